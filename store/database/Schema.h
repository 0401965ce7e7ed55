#pragma once

#include <QString>
#include <QVariant>
#include <vector>

class Database;

enum class FieldKind { Text, Integer, Date };

struct FieldDef
{
    QString name;
    FieldKind kind;
};

struct TableDef
{
    QString name;
    // The table's own key column when it has one ("NN", "Id"); it is hidden from the views unless
    // it is also one of the fields. Empty: the engine's own row key serves.
    QString key;
    std::vector<FieldDef> fields; // every field the program knows, in table order
    QString uniqueField;          // a field whose values are unique, or empty

    const FieldDef *field(const QString &fieldName) const; // case-insensitive
};

namespace Schema {

// Version 1: FIO, Vopros and Result. Version 2: Result keeps the answer protocol in "Answers".
// Version 3: FIO gets a key that is never reused ("Id"), every result a unique "Uuid", and every
// table a record count kept with each insert and delete. Version 4: the database's own
// identifier ("UstoyanIdentity"). Version 5: every result keeps how it was answered (per-answer
// times, start, end, net time, resumptions). Version 6: the database's own settings
// ("UstoyanSettings", e.g. the operator's password hash). Version 7: the follow-up of results
// ("FollowUp"), and every result records its scoring key ("KeyId") and two figures of how it was
// answered ("LongestRun", "MeanAnswerMs").
inline constexpr int Version = 7;

const std::vector<TableDef> &tables();
const TableDef *table(const QString &name); // case-insensitive; nullptr when unknown

// Creates every table in an empty database and stamps the version (inside the caller's transaction).
void create(Database &db);

// Brings an older database up to Version in one transaction; leaves a newer one alone (the
// connection refuses it before).
void upgrade(Database &db);
// The same when the stored version is known already.
void upgrade(Database &db, int version);

int userVersion(Database &db); // -1 when it cannot be read

// The figures of how a result was answered ("LongestRun", "MeanAnswerMs", either null when it
// cannot be told) from its stored "Answers" and "AnswerTimes". Reading answers is the engine's;
// it installs this before any database opens, and the upgrade to version 7 fills the figures of
// the results stored before with it (without it they stay empty).
struct AnswerFigures
{
    QVariant longestRun;
    QVariant meanAnswerMs;
};
using FiguresOfAnswers = AnswerFigures (*)(const QString &answers, const QString &answerTimes);
void setFiguresOfAnswers(FiguresOfAnswers figures);

} // namespace Schema
