#pragma once

#include "store/sheets/Sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// Loading the register from a personnel list: first a plan that says, row by row, what becomes
// of each person, with nothing written; then the persons to add, all in one transaction. A
// person is in the register already when F, I, O and CH agree with an entry (the rule of
// RecordIdentity, which merging follows too); such a person, and one the list repeats, is
// skipped, never doubled. Texts are taken without the blanks around them.
namespace RegisterImport {

// The register's own limit for a surname, a name and a patronymic, as its entry boxes keep it.
inline constexpr int NameLimit = 20;

enum class Fate { Add, InRegister, Repeated, Refused };

struct Entry
{
    int row = 0; // its number in the list
    QString surname, name, patronymic, unit, note;
    Fate fate = Fate::Add;
    QString reason; // why it is refused (Russian), or which row it repeats
};

struct Plan
{
    QString path;
    QStringList sheetNames;
    int sheet = 0;
    int headerRow = 0;
    QStringList ignoredColumns; // as «header» (столбец C)
    QList<Entry> entries;

    qint64 count(Fate fate) const;
};

// The plan for `sheet` of the list `path` against the register of `db` (only read). Raises
// StoreError for a list that cannot be read or lacks the columns the register needs.
Plan prepare(Database &db, const Sheet &sheet, const QString &path);
Plan prepare(Database &db, const QString &path, int sheet);

// Adds the plan's persons to add in one transaction, all or none, skipping any that has reached
// the register since the plan was made; returns how many were added. Raises StoreError,
// changing nothing, on any failure.
qint64 add(Database &db, const Plan &plan);

// The fate of an entry in words: «будет добавлен», «уже есть в списке обследуемых», «повторяет
// строку 7», «не принят: не указано отчество».
QString fateText(const Entry &entry);
// A one-line account of the plan: «Будет добавлено 12, уже есть 3, повторов 1, не принято 2».
QString summary(const Plan &plan);

} // namespace RegisterImport
