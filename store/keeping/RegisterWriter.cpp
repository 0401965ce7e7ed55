/*
 * Inserts register entries into a database, turning each value into the form its field's kind
 * calls for. A batch fixes its field list, kinds and SQL text when it is built, and each later add
 * supplies values for that list by position. On SQLite the statement is prepared once and bound
 * anew for each entry; on other engines the text and values go through the database object each
 * time. A single entry is a batch used once.
 */
#include "store/keeping/RegisterWriter.h"

#include "store/base/Fields.h"
#include "store/cursor/FieldValues.h"
#include "store/database/Database.h"
#include "store/database/Schema.h"

#include <QSqlError>

namespace RegisterWriter {
namespace {

FieldKind kindOf(const QString &field)
{
    const FieldDef *known = Schema::table(Tables::Register)->field(field);
    // A field the schema does not define is handled as text.
    return known ? known->kind : FieldKind::Text;
}

} // namespace

Batch::Batch(Database &db, QStringList fields)
    : m_db(db)
    , m_fields(std::move(fields))
{
    // Kinds stay parallel to the field names: position i in both describes value i of each entry.
    for (const QString &field : m_fields)
        m_kinds << kindOf(field);
    const Dialect &dialect = db.dialect();
    m_sql = dialect.insertSql(Tables::Register, dialect.keyColumn(*Schema::table(Tables::Register)), m_fields);
    // A server's statements go through the store's own road (Database::run); SQLite's stay prepared.
    if (db.connection().driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery query(db.connection());
        if (!query.prepare(m_sql))
            db.fail(query.lastError(), Tables::Register);
        m_prepared = std::move(query);
    }
}

void Batch::add(const QVariantList &values)
{
    QVariantList converted;
    converted.reserve(values.size());
    // A null skips the conversion and goes to the database as a null.
    for (qsizetype i = 0; i < values.size(); ++i)
        converted << (values[i].isNull() ? QVariant() : FieldValues::fromVariant(m_kinds.value(i, FieldKind::Text), values[i], m_fields.value(i)));
    if (!m_prepared) {
        m_db.run(m_sql, converted, Tables::Register);
        return;
    }
    for (qsizetype i = 0; i < converted.size(); ++i)
        m_prepared->bindValue(static_cast<int>(i), converted[i]);
    if (!m_prepared->exec())
        m_db.fail(m_prepared->lastError(), Tables::Register);
}

void add(Database &db, const QList<std::pair<QString, QVariant>> &fields)
{
    QStringList names;
    QVariantList values;
    for (const auto &[field, value] : fields) {
        names << field;
        values << value;
    }
    Batch(db, names).add(values);
}

} // namespace RegisterWriter
