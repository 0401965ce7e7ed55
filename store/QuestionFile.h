#pragma once

#include <QByteArray>
#include <QString>
#include <map>

// The text form of the question table: one question per line as "number<TAB>text", UTF-8.
// Empty lines and lines starting with "#" are ignored. Every number from 1 to the expected
// count must occur exactly once.
namespace QuestionFile {

// Question number -> text. Raises StoreError naming the offending line.
std::map<int, QString> parse(const QByteArray &content, const QString &fileName, int expectedCount);

} // namespace QuestionFile
