#include "store/keeping/ResultWriter.h"

#include "store/base/Fields.h"
#include "store/cursor/FieldValues.h"
#include "store/cursor/TableCursor.h"
#include "store/database/Connection.h"
#include "store/database/Dialect.h"

#include <functional>

namespace ResultWriter {
namespace {

// Fields an older result table may lack; the record is stored without them.
bool isOptional(const QString &field)
{
    namespace F = ResultField;
    for (const QLatin1String optional : {F::Answers, F::Uuid, F::AnswerTimes, F::StartedAt, F::EndedAt, F::NetSeconds, F::Resumed})
        if (field == optional)
            return true;
    return false;
}

using HasField = std::function<bool(const QString &field)>;

void checkFields(const HasField &has, const QString &table, const PendingResult &result)
{
    if (result.uuid.isEmpty() || result.fields.isEmpty() || result.value(ResultField::Uuid).toString() != result.uuid)
        throw RefusedRecord(QStringLiteral("запись результата неполна (нет полей или нет идентификатора)"));
    for (const auto &[field, value] : result.fields) {
        if (field.isEmpty())
            throw RefusedRecord(QStringLiteral("в записи результата есть поле без имени"));
        if (!isOptional(field) && !has(field))
            throw RefusedRecord(QStringLiteral("в таблице результатов «%1» нет поля «%2»").arg(table, field));
    }
}

// The fields of `result` the table keeps: an optional one it lacks stays behind.
QList<std::pair<QString, QVariant>> storedFields(const HasField &has, const PendingResult &result)
{
    QList<std::pair<QString, QVariant>> fields;
    for (const auto &field : result.fields)
        if (!isOptional(field.first) || has(field.first))
            fields.append(field);
    return fields;
}

} // namespace

void check(const TableCursor &results, const PendingResult &result)
{
    if (!results.isOpen())
        throw StoreError::notOpen(results.tableName());
    checkFields([&](const QString &field) { return results.fieldIndex(field) >= 0; }, results.tableName(), result);
}

bool write(TableCursor &results, const PendingResult &result, Placement placement)
{
    check(results, result);
    const QList<TableCursor::FieldValue> fields =
        storedFields([&](const QString &field) { return results.fieldIndex(field) >= 0; }, result);
    // The identifier is unique in the table: a result stored already (from this seat or any other,
    // even at the same moment) is not stored again, and one statement finds that out and stores.
    if (results.fieldIndex(ResultField::Uuid) >= 0)
        return results.insertIfAbsent(ResultField::Uuid, fields,
                                      placement == Placement::OnTheNewRecord ? TableCursor::Then::MoveToNew
                                                                             : TableCursor::Then::StayOnCurrent);
    results.append();
    try {
        for (const auto &[field, value] : fields) {
            if (value.typeId() == QMetaType::QDate)
                results.setFieldDate(field, value.toDate());
            else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                results.setFieldInteger(field, value.toLongLong());
            else
                results.setFieldText(field, value.toString());
        }
        results.post();
    } catch (...) {
        results.cancel();
        throw;
    }
    return true;
}

bool write(Database &db, const QStringList &columns, const PendingResult &result)
{
    const HasField has = [&](const QString &field) { return columns.contains(field, Qt::CaseInsensitive); };
    checkFields(has, Tables::Results, result);
    const TableDef &def = *Schema::table(Tables::Results);
    QStringList names;
    QVariantList values;
    for (const auto &[field, value] : storedFields(has, result)) {
        const FieldDef *known = def.field(field);
        names << field;
        values << (value.isNull() ? QVariant() : FieldValues::fromVariant(known ? known->kind : FieldKind::Text, value, field));
    }
    const Dialect &dialect = db.dialect();
    if (!has(ResultField::Uuid)) {
        db.run(dialect.insertSql(Tables::Results, dialect.keyColumn(def), names), values, Tables::Results);
        return true;
    }
    return db.runRepeatable(dialect.insertIfAbsentSql(Tables::Results, names, ResultField::Uuid), values, Tables::Results)
               .numRowsAffected()
           > 0;
}

bool isStored(Database &db, const QString &uuid)
{
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = CAST(%3 AS TEXT)")
                            .arg(Dialect::quoted(Tables::Results), Dialect::quoted(ResultField::Uuid),
                                 db.dialect().placeholder(1));
    return !db.scalar(sql, {uuid}, Tables::Results).isNull();
}

} // namespace ResultWriter
