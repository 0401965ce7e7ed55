/*
 * Builds statements from the texts an engine's dialect hands over once, and supplies defaults that
 * a dialect may override. of() picks the dialect for a connection; callers then ask it for
 * statements and bind their values at the places placeholder() names. Names are escaped before
 * filledIn() puts them into a template.
 */
#include "store/database/Dialect.h"

#include "store/database/PostgresDialect.h"
#include "store/database/Schema.h"
#include "store/database/SqliteDialect.h"

namespace {

// `text` with each %1…%9 replaced by that argument, in one pass (an argument's own "%" stays);
// unlike QString::arg, %3 is the third argument even where %1 is absent.
QString filledIn(const QString &text, const QStringList &arguments)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "%" with no digit after it, or with a number beyond the arguments, is copied as it
        // stands. Only one digit is read: with the single argument "a", "%10" becomes "a0".
        const int number = i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        if (text[i] == QLatin1Char('%') && number >= 1 && number <= arguments.size()) {
            result += arguments[number - 1];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

QStringList filledIn(const QStringList &templates, const QStringList &arguments)
{
    QStringList statements;
    for (const QString &text : templates)
        statements << filledIn(text, arguments);
    return statements;
}

} // namespace

Dialect::Dialect(EngineTexts texts)
    : m_texts(std::move(texts))
{
}

const Dialect &Dialect::of(const QSqlDatabase &db)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (db.driverName() == QLatin1String("QPSQL"))
        return postgres;
    return sqlite;
}

// The name a"b becomes "a""b", outer quotes included. It takes the bare name: one already quoted
// would gain a second pair.
QString Dialect::quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString Dialect::literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString Dialect::placeholder(int number) const
{
    return filledIn(m_texts.placeholder, {QString::number(number)});
}

QString Dialect::placeholders(int first, int count) const
{
    QStringList places;
    for (int number = first; number < first + count; ++number)
        places << placeholder(number);
    return places.join(QLatin1Char(','));
}

QString Dialect::columnType(FieldKind kind) const
{
    switch (kind) {
    case FieldKind::Integer:
        return m_texts.integerType;
    case FieldKind::Date:
        return m_texts.dateType;
    case FieldKind::Text:
        break;
    }
    return m_texts.textType;
}

QStringList Dialect::setSchemaVersionSql(int version) const
{
    return filledIn(m_texts.setSchemaVersion, {QString::number(version)});
}

QStringList Dialect::writeProbeSql(int schemaVersion) const
{
    return filledIn(m_texts.writeProbe, {QString::number(schemaVersion)});
}

QStringList Dialect::keptCountSetupSql(const QString &tableName, const QString &storedName) const
{
    const QString inQuotes = QString(tableName).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return m_texts.keptCountPreamble + filledIn(m_texts.keptCountSetup, {literal(tableName), quoted(storedName), inQuotes});
}

QString Dialect::uniqueIndexSql(const QString &storedName, const QString &column) const
{
    if (column.isEmpty())
        return {};
    return filledIn(m_texts.uniqueIndex, {quoted(storedName + QLatin1Char('_') + column), quoted(storedName), quoted(column)});
}

QString Dialect::plainInsertSql(const QString &table, const QStringList &columns) const
{
    // The engines do not accept an empty column list with VALUES (), hence the separate form.
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table));
    QStringList names;
    for (const QString &column : columns)
        names << quoted(column);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoted(table), names.join(QLatin1Char(',')), placeholders(1, int(columns.size())));
}

// The engine needs a unique index on `uniqueColumn`, such as uniqueIndexSql() describes, or it
// rejects the statement. A clash on another unique column still fails.
QString Dialect::insertIfAbsentSql(const QString &table, const QStringList &columns, const QString &uniqueColumn) const
{
    return plainInsertSql(table, columns) + QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(quoted(uniqueColumn));
}

bool Dialect::isHiddenColumn(const QString &) const
{
    return false;
}

QString Dialect::seatRestriction(const TableDef &) const
{
    return {};
}

QString Dialect::explain(const QSqlError &error) const
{
    // Trimming comes after the choice, so a database text of spaces alone ends as the fixed
    // message, not as error.text().
    const QString text = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return text.isEmpty() ? QStringLiteral("причина не сообщена") : text;
}
