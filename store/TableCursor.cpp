#include "TableCursor.h"

#include "Connection.h"
#include "DataFolder.h"
#include "StoreError.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

constexpr int BlockSize = 128;
constexpr size_t MaxCachedBlocks = 64;

QString quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

FieldKind kindFromDeclaredType(const QString &type)
{
    const QString upper = type.toUpper();
    if (upper.contains(QLatin1String("INT")))
        return FieldKind::Integer;
    if (upper.contains(QLatin1String("DATE")))
        return FieldKind::Date;
    return FieldKind::Text;
}

[[noreturn]] void failQuery(const QSqlQuery &query, const QString &table)
{
    throw StoreError(QStringLiteral("Ошибка при работе с таблицей «%1»: %2").arg(table, query.lastError().text()));
}

} // namespace

TableCursor::TableCursor(const QString &tableName, QObject *parent)
    : QObject(parent)
    , m_tableName(tableName)
{
}

TableCursor::~TableCursor()
{
    if (isOpen())
        close();
}

void TableCursor::setLocation(const QString &folder)
{
    m_location = folder;
}

// ---------------------------------------------------------------- opening

void TableCursor::open()
{
    if (isOpen())
        return;
    const QString folder = m_location.isEmpty() ? DataFolder::path() : m_location;
    if (!QDir(folder).exists())
        throw StoreError(QStringLiteral("Не удалось открыть таблицу «%1»: нет папки данных «%2».")
                             .arg(m_tableName, QDir::toNativeSeparators(folder)));
    m_filePath = DataFolder::databaseFile(folder);
    m_db = Connection::acquire(m_filePath, m_tableName);
    try {
        loadColumns();
        checkRequiredFields(m_filePath);
    } catch (...) {
        m_db = QSqlDatabase();
        Connection::release(m_filePath);
        m_fieldNames.clear();
        m_fieldKinds.clear();
        throw;
    }
    m_state = State::Browse;
    m_filtered = false;
    m_activeFilter = {};
    reloadRows();
    setCurrent(m_rowCount > 0 ? 0 : -1);
}

void TableCursor::loadColumns()
{
    QSqlQuery lookup(m_db);
    lookup.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
    lookup.addBindValue(m_tableName);
    if (!lookup.exec() || !lookup.next())
        throw StoreError(QStringLiteral("Не удалось открыть таблицу «%1»: её нет в базе данных «%2».")
                             .arg(m_tableName, QDir::toNativeSeparators(m_filePath)));
    const QString storedName = lookup.value(0).toString();
    const TableDef *def = Schema::table(m_tableName);

    QSqlQuery info(m_db);
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(storedName))))
        failQuery(info, m_tableName);
    m_fieldNames.clear();
    m_fieldKinds.clear();
    while (info.next()) {
        const QString name = info.value(1).toString();
        FieldKind kind = kindFromDeclaredType(info.value(2).toString());
        if (def)
            for (const FieldDef &field : def->requiredFields)
                if (field.name.compare(name, Qt::CaseInsensitive) == 0)
                    kind = field.kind;
        m_fieldNames << name;
        m_fieldKinds << kind;
    }
    m_storedName = storedName;
}

void TableCursor::checkRequiredFields(const QString &file) const
{
    const TableDef *def = Schema::table(m_tableName);
    if (!def)
        return;
    for (const FieldDef &field : def->requiredFields)
        if (fieldIndex(field.name) < 0)
            throw StoreError(QStringLiteral("Не удалось открыть таблицу «%1»: в базе данных «%2» у неё нет поля «%3».")
                                 .arg(m_tableName, QDir::toNativeSeparators(file), field.name));
}

void TableCursor::close()
{
    if (!isOpen())
        return;
    m_buffer.clear();
    m_modified.clear();
    m_state = State::Inactive;
    invalidateRows();
    m_rowCount = 0;
    m_currentRow = -1;
    m_currentRowid = -1;
    m_current.clear();
    m_eof = true;
    m_filtered = false;
    m_activeFilter = {};
    m_db = QSqlDatabase();
    Connection::release(m_filePath);
    emit contentReset();
    emit currentChanged();
}

// ---------------------------------------------------------------- checks

void TableCursor::requireOpen() const
{
    if (!isOpen())
        throw StoreError(QStringLiteral("Таблица «%1» не открыта.").arg(m_tableName));
}

void TableCursor::requireRecord() const
{
    requireOpen();
    if (m_state == State::Browse && m_currentRow < 0)
        throw StoreError(QStringLiteral("В таблице «%1» нет текущей записи.").arg(m_tableName));
}

int TableCursor::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TableCursor::requireField(const QString &field) const
{
    requireOpen();
    const int index = fieldIndex(field);
    if (index < 0)
        throw StoreError(QStringLiteral("В таблице «%1» нет поля «%2».").arg(m_tableName, field));
    return index;
}

// ---------------------------------------------------------------- rows

QString TableCursor::selectList() const
{
    QStringList columns{QStringLiteral("rowid")};
    for (const QString &name : m_fieldNames)
        columns << quoted(name);
    return columns.join(QLatin1Char(','));
}

QString TableCursor::whereClause(const QString &extra) const
{
    QStringList terms;
    if (m_activeFilter.column >= 0)
        terms << quoted(m_fieldNames[m_activeFilter.column]) + QStringLiteral(" = :filterValue");
    if (!extra.isEmpty())
        terms << extra;
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

void TableCursor::bindFilter(QSqlQuery &query) const
{
    if (m_activeFilter.column >= 0)
        query.bindValue(QStringLiteral(":filterValue"), m_activeFilter.value);
}

void TableCursor::invalidateRows()
{
    m_blocks.clear();
    m_blockUse.clear();
    m_blockStarts.clear();
}

void TableCursor::reloadRows()
{
    invalidateRows();
    countRows();
    emit contentReset();
}

void TableCursor::countRows()
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT count(*) FROM ") + quoted(m_storedName) + whereClause());
    bindFilter(query);
    if (!query.exec() || !query.next())
        failQuery(query, m_tableName);
    m_rowCount = query.value(0).toInt();
}

int TableCursor::recordCount() const
{
    requireOpen();
    return m_rowCount;
}

int TableCursor::visibleRowCount() const
{
    return isOpen() ? m_rowCount : 0;
}

TableCursor::Block TableCursor::fetchBlock(int index) const
{
    const int firstRow = index * BlockSize;
    const int wanted = std::min(BlockSize, m_rowCount - firstRow);
    QString sql = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + quoted(m_storedName);
    bool descending = false;
    qint64 offset = 0;
    const auto start = m_blockStarts.find(index);
    if (start != m_blockStarts.end()) {
        sql += whereClause(QStringLiteral("rowid >= :start")) + QStringLiteral(" ORDER BY rowid");
    } else {
        // Reach the block from whichever end of the table is nearer.
        descending = firstRow > m_rowCount / 2;
        offset = descending ? m_rowCount - firstRow - wanted : firstRow;
        sql += whereClause() + (descending ? QStringLiteral(" ORDER BY rowid DESC") : QStringLiteral(" ORDER BY rowid"));
    }
    sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(wanted).arg(offset);

    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(sql);
    bindFilter(query);
    if (start != m_blockStarts.end())
        query.bindValue(QStringLiteral(":start"), start->second);
    if (!query.exec())
        failQuery(query, m_tableName);
    Block block;
    const int columns = m_fieldNames.size();
    while (query.next()) {
        block.rowids << query.value(0).toLongLong();
        QVector<QVariant> record(columns);
        for (int c = 0; c < columns; ++c)
            record[c] = query.value(c + 1);
        block.values << record;
    }
    if (descending) {
        std::reverse(block.rowids.begin(), block.rowids.end());
        std::reverse(block.values.begin(), block.values.end());
    }
    if (!block.rowids.isEmpty()) {
        m_blockStarts[index] = block.rowids.first();
        if (block.rowids.size() == BlockSize)
            m_blockStarts[index + 1] = block.rowids.last() + 1;
    }
    return block;
}

const TableCursor::Block &TableCursor::block(int index) const
{
    auto found = m_blocks.find(index);
    if (found != m_blocks.end()) {
        m_blockUse.remove(index);
        m_blockUse.push_front(index);
        return found->second;
    }
    if (m_blocks.size() >= MaxCachedBlocks) {
        m_blocks.erase(m_blockUse.back());
        m_blockUse.pop_back();
    }
    m_blockUse.push_front(index);
    return m_blocks.emplace(index, fetchBlock(index)).first->second;
}

QVariant TableCursor::valueAt(int row, int column) const
{
    if (!isOpen() || row < 0 || row >= m_rowCount || column < 0 || column >= m_fieldNames.size())
        return {};
    const Block &rows = block(row / BlockSize);
    const int inBlock = row % BlockSize;
    if (inBlock >= rows.values.size())
        return {};
    return rows.values[inBlock][column];
}

void TableCursor::setCurrent(int row)
{
    m_currentRow = row;
    m_eof = row < 0;
    m_current.clear();
    m_currentRowid = -1;
    if (row >= 0) {
        const Block &rows = block(row / BlockSize);
        const int inBlock = row % BlockSize;
        if (inBlock < rows.values.size()) {
            m_current = rows.values[inBlock];
            m_currentRowid = rows.rowids[inBlock];
        }
    }
    emit currentChanged();
}

int TableCursor::rowOfRowid(qint64 rowid) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT count(*) FROM ") + quoted(m_storedName) + whereClause(QStringLiteral("rowid < :id")));
    bindFilter(query);
    query.bindValue(QStringLiteral(":id"), rowid);
    if (!query.exec() || !query.next())
        failQuery(query, m_tableName);
    return query.value(0).toInt();
}

// ---------------------------------------------------------------- navigation

void TableCursor::savePending()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void TableCursor::first()
{
    requireOpen();
    savePending();
    setCurrent(m_rowCount > 0 ? 0 : -1);
}

void TableCursor::next()
{
    requireOpen();
    savePending();
    if (m_currentRow + 1 < m_rowCount) {
        setCurrent(m_currentRow + 1);
    } else {
        m_eof = true;
    }
}

void TableCursor::moveTo(int row)
{
    requireOpen();
    if (row < 0 || row >= m_rowCount || (row == m_currentRow && m_state == State::Browse))
        return;
    savePending();
    setCurrent(row);
}

// ---------------------------------------------------------------- changes

void TableCursor::append()
{
    requireOpen();
    savePending();
    m_state = State::Insert;
    m_buffer = QVector<QVariant>(m_fieldNames.size());
    m_modified = QVector<bool>(m_fieldNames.size(), false);
    emit currentChanged();
}

void TableCursor::beginChange()
{
    requireRecord();
    if (m_state == State::Browse) {
        m_state = State::Edit;
        m_buffer = m_current;
        m_modified = QVector<bool>(m_fieldNames.size(), false);
    }
}

void TableCursor::setFieldVariant(const QString &field, const QVariant &value)
{
    const int column = requireField(field);
    beginChange();
    m_buffer[column] = value;
    m_modified[column] = true;
    emit currentChanged();
}

void TableCursor::setFieldText(const QString &field, const QString &value)
{
    const int column = requireField(field);
    switch (m_fieldKinds[column]) {
    case FieldKind::Integer: {
        bool ok = false;
        const qint64 number = value.trimmed().toLongLong(&ok);
        if (!ok)
            throw StoreError(QStringLiteral("Значение «%1» не является целым числом (поле «%2»).").arg(value, field));
        setFieldVariant(field, number);
        return;
    }
    case FieldKind::Date: {
        QDate date = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
        if (!date.isValid())
            date = QDate::fromString(value, Qt::ISODate);
        if (!date.isValid())
            throw StoreError(QStringLiteral("Значение «%1» не является датой (поле «%2»).").arg(value, field));
        setFieldDate(field, date);
        return;
    }
    case FieldKind::Text:
        setFieldVariant(field, value);
        return;
    }
}

void TableCursor::setFieldInteger(const QString &field, qint64 value)
{
    const int column = requireField(field);
    if (m_fieldKinds[column] == FieldKind::Date)
        throw StoreError(QStringLiteral("Поле «%1» не может принять число.").arg(field));
    setFieldVariant(field, m_fieldKinds[column] == FieldKind::Text ? QVariant(QString::number(value)) : QVariant(value));
}

void TableCursor::setFieldDate(const QString &field, const QDate &value)
{
    const int column = requireField(field);
    if (m_fieldKinds[column] == FieldKind::Integer)
        throw StoreError(QStringLiteral("Поле «%1» не может принять дату.").arg(field));
    if (!value.isValid())
        throw StoreError(QStringLiteral("Неверная дата для поля «%1».").arg(field));
    setFieldVariant(field, value.toString(Qt::ISODate));
}

void TableCursor::post()
{
    requireOpen();
    if (m_state == State::Insert)
        postInsert();
    else if (m_state == State::Edit)
        postEdit();
}

void TableCursor::postInsert()
{
    QStringList names;
    QStringList marks;
    for (int c = 0; c < m_fieldNames.size(); ++c)
        if (m_modified[c]) {
            names << quoted(m_fieldNames[c]);
            marks << QStringLiteral("?");
        }
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_storedName))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(m_storedName), names.join(','), marks.join(','));
    QSqlQuery query(m_db);
    query.prepare(sql);
    for (int c = 0; c < m_fieldNames.size(); ++c)
        if (m_modified[c])
            query.addBindValue(m_buffer[c]);
    // One statement in autocommit mode is one committed transaction (synchronous=FULL).
    if (!query.exec())
        failQuery(query, m_tableName);
    const qint64 rowid = query.lastInsertId().toLongLong();
    m_state = State::Browse;
    m_buffer.clear();
    m_modified.clear();
    reloadRows();
    int row = rowOfRowid(rowid);
    if (row >= m_rowCount) // filtered out: stay on the first visible record
        row = m_rowCount > 0 ? 0 : -1;
    setCurrent(row);
}

void TableCursor::postEdit()
{
    QStringList assignments;
    for (int c = 0; c < m_fieldNames.size(); ++c)
        if (m_modified[c])
            assignments << quoted(m_fieldNames[c]) + QStringLiteral(" = ?");
    if (!assignments.isEmpty()) {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_storedName), assignments.join(',')));
        for (int c = 0; c < m_fieldNames.size(); ++c)
            if (m_modified[c])
                query.addBindValue(m_buffer[c]);
        query.addBindValue(m_currentRowid);
        if (!query.exec())
            failQuery(query, m_tableName);
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_modified.clear();
    const int row = m_currentRow;
    m_blocks.erase(row / BlockSize);
    m_blockUse.remove(row / BlockSize);
    setCurrent(row);
    emit rowUpdated(row);
}

void TableCursor::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_state = State::Browse;
    m_buffer.clear();
    m_modified.clear();
    emit currentChanged();
}

void TableCursor::remove()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    requireRecord();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_storedName)));
    query.addBindValue(m_currentRowid);
    if (!query.exec())
        failQuery(query, m_tableName);
    const int row = m_currentRow;
    reloadRows();
    setCurrent(m_rowCount == 0 ? -1 : std::min(row, m_rowCount - 1));
}

// ---------------------------------------------------------------- reading

bool TableCursor::fieldIsNull(const QString &field) const
{
    return fieldValue(field).isNull();
}

QVariant TableCursor::fieldValue(const QString &field) const
{
    const int column = requireField(field);
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[column];
    if (m_currentRow < 0)
        return {};
    return m_current.value(column);
}

QString TableCursor::displayText(FieldKind kind, const QVariant &value)
{
    if (value.isNull())
        return {};
    if (kind == FieldKind::Date) {
        const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
        if (date.isValid())
            return date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return value.toString();
}

QString TableCursor::fieldText(const QString &field) const
{
    const int column = requireField(field);
    return displayText(m_fieldKinds[column], fieldValue(field));
}

qint64 TableCursor::fieldInteger(const QString &field) const
{
    const QVariant value = fieldValue(field);
    if (value.isNull())
        throw StoreError(QStringLiteral("Поле «%1» таблицы «%2» пусто: ожидалось целое число.").arg(field, m_tableName));
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw StoreError(QStringLiteral("Значение «%1» поля «%2» таблицы «%3» не является целым числом.")
                             .arg(value.toString(), field, m_tableName));
    return number;
}

// ---------------------------------------------------------------- filtering

TableCursor::Filter TableCursor::parseFilter(const QString &text) const
{
    // FIELD='value' with optional blanks around '='; inside the value a quote is written twice.
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*'((?:[^']|'')*)'\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        throw StoreError(QStringLiteral("Условие отбора «%1» таблицы «%2» не поддерживается: "
                                        "допустима только запись ПОЛЕ='значение'.").arg(text, m_tableName));
    Filter filter;
    filter.column = fieldIndex(match.captured(1));
    if (filter.column < 0)
        throw StoreError(QStringLiteral("В таблице «%1» нет поля «%2».").arg(m_tableName, match.captured(1)));
    filter.value = match.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return filter;
}

void TableCursor::setFilterText(const QString &filter)
{
    if (filter == m_filterText)
        return;
    if (m_filtered)
        applyFilter(filter, true);
    m_filterText = filter;
}

void TableCursor::setFiltered(bool on)
{
    applyFilter(m_filterText, on);
}

// A switch of the filter first saves a pending change, then shows the first visible record.
void TableCursor::applyFilter(const QString &text, bool on)
{
    requireOpen();
    const Filter parsed = on && !text.trimmed().isEmpty() ? parseFilter(text) : Filter{};
    savePending();
    m_filtered = on;
    m_activeFilter = parsed;
    reloadRows();
    setCurrent(m_rowCount > 0 ? 0 : -1);
}
