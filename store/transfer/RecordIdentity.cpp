/*
 * Decides whether a person or a result is already in the receiving database by turning each into a
 * key and looking it up in a set. The sets are filled from the database when Known is built; later
 * only persons can be added, so results are compared with the state at that moment. Stored rows
 * and incoming rows go through the same key functions, which is what makes them comparable.
 */
#include "store/transfer/RecordIdentity.h"

#include "store/base/Fields.h"
#include "store/database/Database.h"

#include <QCryptographicHash>
#include <QDate>

namespace RecordIdentity {
namespace {

QString personKey(const QVariantList &person)
{
    QStringList parts;
    // Null and empty text give the same key, but letter case and spaces count. The separator keeps
    // "AB", "C" apart from "A", "BC".
    for (const QVariant &value : person)
        parts << (value.isNull() ? QString() : value.toString());
    return parts.join(QChar(0x1F));
}

// One stored value as text that is equal on both engines: dates as yyyy-MM-dd, whole numbers as
// digits; nothing differs from every text, the empty one included.
QByteArray comparable(FieldKind kind, const QVariant &value)
{
    // The marks 0x01 for null and 0x02 before plain text keep null apart from empty text, which
    // becomes 0x02 alone.
    if (value.isNull())
        return QByteArrayLiteral("\x01");
    if (kind == FieldKind::Date) {
        // A server reads a date, SQLite its text.
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : QDate::fromString(value.toString(), Qt::ISODate);
        if (date.isValid())
            return date.toString(Qt::ISODate).toUtf8();
    }
    // A number 7 and the text "007" both become "7". A value that is no whole number falls through
    // to plain text, as an invalid date does.
    if (kind == FieldKind::Integer) {
        bool whole = false;
        const qint64 number = value.toLongLong(&whole);
        if (whole)
            return QByteArray::number(number);
    }
    return '\x02' + value.toString().toUtf8();
}

FieldKind kindOf(const QString &field)
{
    // A field the schema does not know is compared as text.
    const FieldDef *def = Schema::table(Tables::Results)->field(field);
    return def ? def->kind : FieldKind::Text;
}

QString selectSql(const QString &table, const QStringList &fields)
{
    QStringList names;
    for (const QString &field : fields)
        names << Dialect::quoted(field);
    return QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), Dialect::quoted(table));
}

} // namespace

const QStringList &personFields()
{
    static const QStringList fields{RegisterField::F, RegisterField::I, RegisterField::O, RegisterField::CH};
    return fields;
}

Known::Known(Database &target, const QStringList &resultFields)
{
    for (const QString &field : resultFields)
        m_resultKinds << kindOf(field);
    QSqlQuery persons = target.runRepeatable(selectSql(Tables::Register, personFields()), {}, Tables::Register);
    while (persons.next()) {
        QVariantList person;
        for (int i = 0; i < personFields().size(); ++i)
            person << persons.value(i);
        m_persons.insert(personKey(person));
    }
    // Without fields there is nothing to compare, and a SELECT with no columns would not be valid
    // SQL.
    if (resultFields.isEmpty())
        return;
    QSqlQuery results = target.runRepeatable(selectSql(Tables::Results, resultFields), {}, Tables::Results);
    while (results.next()) {
        QVariantList values;
        for (int i = 0; i < resultFields.size(); ++i)
            values << results.value(i);
        m_results.insert(resultDigest(values));
    }
}

bool Known::knowsPerson(const QVariantList &person) const
{
    return m_persons.contains(personKey(person));
}

void Known::addPerson(const QVariantList &person)
{
    m_persons.insert(personKey(person));
}

bool Known::knewResult(const QVariantList &result) const
{
    return m_results.contains(resultDigest(result));
}

QByteArray Known::resultDigest(const QVariantList &values) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < values.size(); ++i) {
        // Kinds are matched to values by position, so callers must pass the values in the order of
        // the fields given at construction.
        const QByteArray value = comparable(m_resultKinds.value(i, FieldKind::Text), values[i]);
        // Each value's length first, so that no two different rows run together into one text.
        hash.addData(QByteArray::number(value.size()) + ':');
        // An integer 42 enters the hash as "2:42".
        hash.addData(value);
    }
    return hash.result();
}

} // namespace RecordIdentity
