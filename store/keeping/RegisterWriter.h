#pragma once

#include "store/database/Schema.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

class Database;

// The one way a whole register entry enters the register of a database in one statement.
namespace RegisterWriter {

// Adds an entry with `fields` (name and value; a value given as nothing is stored as nothing) to
// the register of `db`, inside the caller's transaction when there is one. Raises StoreError.
void add(Database &db, const QList<std::pair<QString, QVariant>> &fields);

// Many entries with the same fields, each added as add() adds it, by one statement prepared once
// where the engine keeps it prepared (SQLite): a list of thousands goes in without preparing the
// same insert thousands of times.
class Batch
{
public:
    Batch(Database &db, QStringList fields);
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // `values` in the order of the fields. Raises StoreError.
    void add(const QVariantList &values);

private:
    Database &m_db;
    QStringList m_fields;
    QList<FieldKind> m_kinds;
    QString m_sql;
    std::optional<QSqlQuery> m_prepared;
};

} // namespace RegisterWriter
