#pragma once

#include <QString>

// Russian agreement of a word with the number before it, the one rule for every message that
// counts: 1, 21, 101 take the first form ("результат"); 2-4, 22-24 the second ("результата");
// 0, 5-20, 11-14, 111 and the rest the third ("результатов").
namespace Plural {

// The three forms of a word (or of a phrase: "одинаковый ответ", "одинаковых ответа",
// "одинаковых ответов") after 1, after 2 and after 5.
struct Forms
{
    QString one;
    QString few;
    QString many;
};

// The form that goes with `count`.
const QString &form(qint64 count, const Forms &forms);
// The number and its word: "21 результат", "3 результата".
QString counted(qint64 count, const Forms &forms);
// A verb or pronoun whose subject is `count` things: the singular after 1, 21, 101 ("ожидает",
// "он будет записан"), else the plural ("ожидают", "они будут записаны").
const QString &agreeing(qint64 count, const QString &singular, const QString &plural);

} // namespace Plural
