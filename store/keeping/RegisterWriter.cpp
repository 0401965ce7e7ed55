/*
 * Turns a list of named values into one INSERT, keeping names and values in step by position and
 * converting each value to the kind its column declares.
 */
#include "store/keeping/RegisterWriter.h"

#include "store/base/Fields.h"
#include "store/cursor/FieldValues.h"
#include "store/database/Database.h"
#include "store/database/Schema.h"

namespace RegisterWriter {

void add(Database &db, const QList<std::pair<QString, QVariant>> &fields)
{
    const TableDef &def = *Schema::table(Tables::Register);
    QStringList names;
    QVariantList values;
    for (const auto &[field, value] : fields) {
        // A field the table definition does not list is still inserted, treated as text.
        const FieldDef *known = def.field(field);
        names << field;
        values << (value.isNull() ? QVariant() : FieldValues::fromVariant(known ? known->kind : FieldKind::Text, value, field));
    }
    const Dialect &dialect = db.dialect();
    db.run(dialect.insertSql(Tables::Register, dialect.keyColumn(def), names), values, Tables::Register);
}

} // namespace RegisterWriter
