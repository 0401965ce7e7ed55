#include "store/cursor/TableCursor.h"

#include "store/base/StoreError.h"
#include "store/cursor/FieldValues.h"
#include "store/cursor/RowCache.h"
#include "store/cursor/RowFilter.h"
#include "store/cursor/TableRows.h"
#include "store/database/Connection.h"
#include "store/folder/DataFolder.h"

#include <QDir>

namespace {

std::function<void()> &beforeRepositioning()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

TableCursor::TableCursor(const QString &tableName, QObject *parent)
    : QObject(parent)
    , m_tableName(tableName)
    , m_def(Schema::table(tableName))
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

void TableCursor::setBeforeRepositioning(std::function<void()> hook)
{
    beforeRepositioning() = std::move(hook);
}

// ---------------------------------------------------------------- opening

void TableCursor::open()
{
    if (isOpen())
        return;
    attach();
    reloadAt(std::nullopt, Missing::FirstRow);
}

void TableCursor::openTogether(const QList<TableCursor *> &cursors)
{
    QList<TableCursor *> attached;
    try {
        for (TableCursor *cursor : cursors)
            if (!cursor->isOpen()) {
                cursor->attach();
                attached << cursor;
            }
    } catch (...) {
        readFirstRows(attached); // those before the failure open as open() would have opened them
        throw;
    }
    readFirstRows(attached);
}

// The database and the columns, all of the opening but the first rows.
void TableCursor::attach()
{
    const QString folder = m_location.isEmpty() ? DataFolder::path() : m_location;
    if (!QDir(folder).exists())
        throw StoreError::missingFolder(m_tableName, folder);
    Database db = Connection::acquireFolder(folder, m_tableName);
    try {
        loadColumns(db);
    } catch (...) {
        Connection::release(db);
        throw;
    }
    m_db = db;
    m_cache = std::make_unique<RowCache>(*m_rows);
    m_state = State::Browse;
    m_filtered = false;
}

void TableCursor::detach()
{
    m_state = State::Inactive;
    m_cache.reset();
    m_rows.reset();
    Connection::release(m_db);
}

// The first rows of cursors just attached, read together where their database takes that; else
// each alone in their order, and those after a failure are not opened.
void TableCursor::readFirstRows(const QList<TableCursor *> &cursors)
{
    QStringList reads;
    for (TableCursor *cursor : cursors) {
        const TableRows::Read read = cursor->m_rows->loadRead(std::nullopt, RowCache::BlockSize);
        if (read.values.isEmpty() && cursor->m_db.dialect().readsAtOnce()
            && cursor->m_db.connection().connectionName() == cursors.front()->m_db.connection().connectionName())
            reads << read.sql;
    }
    if (cursors.size() > 1 && reads.size() == cursors.size())
        if (std::optional<QList<QSqlQuery>> rows = cursors.front()->m_db.readTogether(reads)) {
            for (int i = 0; i < cursors.size(); ++i)
                cursors[i]->showLoaded(cursors[i]->m_rows->takeLoaded((*rows)[i]), std::nullopt, Missing::FirstRow);
            return;
        }
    for (int i = 0; i < cursors.size(); ++i) {
        try {
            cursors[i]->reloadAt(std::nullopt, Missing::FirstRow);
        } catch (...) {
            for (int after = i + 1; after < cursors.size(); ++after)
                cursors[after]->detach();
            throw;
        }
    }
}

// The table's columns, less its own key where that is not one of the program's fields.
void TableCursor::loadColumns(Database &db)
{
    const std::optional<Database::StoredTable> stored = db.describe(m_tableName);
    if (!stored)
        throw StoreError::missingTable(m_tableName, db.location());
    const QString storedName = stored->name;
    const TableDef fallback{m_tableName, QString(), {}, QString()};
    const TableDef &def = m_def ? *m_def : fallback;
    const QString key = db.dialect().keyColumn(def);
    const auto hidden = [&](const QString &name) {
        return !def.field(name)
               && (name.compare(key, Qt::CaseInsensitive) == 0 || name.compare(def.key, Qt::CaseInsensitive) == 0
                   || db.dialect().isHiddenColumn(name));
    };

    m_fieldNames.clear();
    m_fieldKinds.clear();
    for (const auto &[name, type] : stored->columns) {
        if (hidden(name))
            continue;
        const FieldDef *known = def.field(name);
        m_fieldNames << name;
        m_fieldKinds << (known ? known->kind : FieldValues::kindFromDeclaredType(type));
    }
    m_rows = std::make_unique<TableRows>(db, m_tableName, storedName, key, m_fieldNames);
    if (db.session().seat)
        m_rows->restrictTo(db.dialect().seatRestriction(def));
}

void TableCursor::close()
{
    if (!isOpen())
        return;
    dropPending();
    detach();
    m_currentRow = -1;
    m_currentKey.reset();
    m_current.clear();
    m_eof = true;
    m_filtered = false;
    emit contentReset();
    emit currentChanged();
}

// ---------------------------------------------------------------- checks

void TableCursor::requireOpen() const
{
    if (!isOpen())
        throw StoreError::notOpen(m_tableName);
}

void TableCursor::requireRecord() const
{
    requireOpen();
    if (m_state == State::Browse && !m_currentKey)
        throw StoreError::noCurrentRecord(m_tableName);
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
        throw StoreError::missingField(m_tableName, m_db.location(), field);
    return index;
}

// ---------------------------------------------------------------- rows

// Reads the table's bounds again and makes the record with `key` current; when it is gone (or
// filtered out), the one that followed it or the first row.
void TableCursor::reloadAt(std::optional<qint64> key, Missing missing)
{
    if (m_db.dialect().readsAtOnce()) {
        loadAt(key, missing);
        return;
    }
    int position = 0;
    std::optional<Row> found;
    {
        // The record and its position are read in the same snapshot as the count. The rows
        // around a record found are read when a view shows them, as any other block is (rows
        // added meanwhile stay out of view, rows deleted leave empty places): storing a record
        // does not wait for a block of rows it does not show.
        Database::Snapshot snapshot(m_db);
        m_rows->takeBounds();
        if (key) {
            found = m_rows->byKey(*key);
            position = m_rows->positionOf(*key, key == m_currentKey ? m_currentRow : -1);
        }
        if (!found && (missing == Missing::FirstRow || !key))
            position = 0;
        m_cache->reset(m_rows->count());
        position = std::min(position, m_rows->count() - 1);
        if (!found)
            m_cache->row(position);
    }
    emit contentReset();
    if (found) {
        showRow(position, &*found);
        return;
    }
    setCurrent(position);
}

// The same by one statement: the count, the position and the rows around it are one state of
// the data by themselves.
void TableCursor::loadAt(std::optional<qint64> key, Missing missing)
{
    showLoaded(m_rows->load(key, RowCache::BlockSize), key, missing);
}

void TableCursor::showLoaded(TableRows::Loaded loaded, std::optional<qint64> key, Missing missing)
{
    const int at = loaded.position - loaded.blockStart;
    const bool found = key && at >= 0 && at < loaded.block.size() && loaded.block[at].key == *key;
    if (key && !found && missing == Missing::FirstRow)
        loaded = m_rows->load(std::nullopt, RowCache::BlockSize);
    m_cache->reset(m_rows->count());
    m_cache->place(loaded.blockStart, loaded.block);
    const int position = found ? loaded.position : std::min(key && missing == Missing::Following ? loaded.position : 0,
                                                            m_rows->count() - 1);
    emit contentReset();
    setCurrent(position);
}

int TableCursor::recordCount() const
{
    requireOpen();
    return m_cache->rowCount();
}

int TableCursor::visibleRowCount() const
{
    return isOpen() ? m_cache->rowCount() : 0;
}

QVariant TableCursor::valueAt(int row, int column) const
{
    if (!isOpen() || column < 0 || column >= m_fieldNames.size())
        return {};
    const Row *stored = m_cache->row(row);
    return stored ? stored->values.value(column) : QVariant();
}

void TableCursor::setCurrent(int row)
{
    showRow(row, row >= 0 ? m_cache->row(row) : nullptr);
}

void TableCursor::showRow(int row, const Row *stored)
{
    m_currentRow = row;
    m_eof = row < 0;
    m_current = stored ? stored->values : QVector<QVariant>();
    m_currentKey = stored ? std::optional<qint64>(stored->key) : std::nullopt;
    emit currentChanged();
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
    setCurrent(m_cache->rowCount() > 0 ? 0 : -1);
}

void TableCursor::next()
{
    requireOpen();
    savePending();
    if (m_currentRow + 1 < m_cache->rowCount())
        setCurrent(m_currentRow + 1);
    else
        m_eof = true;
}

void TableCursor::moveTo(int row)
{
    requireOpen();
    if (row < 0 || row >= m_cache->rowCount() || (row == m_currentRow && m_state == State::Browse))
        return;
    savePending();
    setCurrent(row);
}

void TableCursor::refresh()
{
    requireOpen();
    savePending();
    reloadAt(m_currentKey, Missing::Following);
}

std::optional<QString> TableCursor::readOnlyReason() const
{
    if (!isOpen())
        return std::nullopt;
    return m_db.session().readOnly;
}

void TableCursor::requireWritable() const
{
    requireOpen();
    m_db.requireWritable(m_tableName);
}

QString TableCursor::sqliteFile() const
{
    if (!isOpen() || m_db.connection().driverName() != QLatin1String("QSQLITE"))
        return {};
    return m_db.location();
}

void TableCursor::setLockWait(std::chrono::milliseconds wait)
{
    if (!sqliteFile().isEmpty())
        m_db.run(QStringLiteral("PRAGMA busy_timeout = %1").arg(qint64(wait.count())), {}, m_tableName);
}

void TableCursor::refreshAt(qint64 key)
{
    requireOpen();
    savePending();
    reloadAt(key, Missing::Following);
}

// ---------------------------------------------------------------- changes

void TableCursor::append()
{
    requireOpen();
    m_db.requireWritable(m_tableName);
    savePending();
    m_state = State::Insert;
    m_buffer = QVector<QVariant>(m_fieldNames.size());
    m_modified = QVector<bool>(m_fieldNames.size(), false);
    emit currentChanged();
}

void TableCursor::beginChange()
{
    requireRecord();
    m_db.requireWritable(m_tableName);
    if (m_state == State::Browse) {
        m_state = State::Edit;
        m_buffer = m_current;
        m_modified = QVector<bool>(m_fieldNames.size(), false);
    }
}

void TableCursor::setFieldVariant(int column, const QVariant &value)
{
    beginChange();
    m_buffer[column] = value;
    m_modified[column] = true;
    emit currentChanged();
}

void TableCursor::setFieldText(const QString &field, const QString &value)
{
    const int column = requireField(field);
    setFieldVariant(column, FieldValues::fromText(m_fieldKinds[column], value, field));
}

void TableCursor::setFieldInteger(const QString &field, qint64 value)
{
    const int column = requireField(field);
    setFieldVariant(column, FieldValues::fromInteger(m_fieldKinds[column], value, field));
}

void TableCursor::setFieldDate(const QString &field, const QDate &value)
{
    const int column = requireField(field);
    setFieldVariant(column, FieldValues::fromDate(m_fieldKinds[column], value, field));
}

std::pair<QStringList, QVariantList> TableCursor::modifiedValues() const
{
    std::pair<QStringList, QVariantList> result;
    for (int c = 0; c < m_fieldNames.size(); ++c)
        if (m_modified[c]) {
            result.first << m_fieldNames[c];
            result.second << m_buffer[c];
        }
    return result;
}

void TableCursor::dropPending()
{
    m_buffer.clear();
    m_modified.clear();
    if (m_state != State::Inactive)
        m_state = State::Browse;
}

void TableCursor::post()
{
    requireOpen();
    if (m_state == State::Insert)
        postInsert();
    else if (m_state == State::Edit)
        postEdit();
}

// One statement in autocommit mode is one committed transaction (durable at return).
void TableCursor::postInsert()
{
    const auto [columns, values] = modifiedValues();
    const qint64 key = m_rows->insert(columns, values);
    dropPending();
    if (beforeRepositioning())
        beforeRepositioning()();
    reloadAt(key, Missing::FirstRow);
}

void TableCursor::postEdit()
{
    const auto [columns, values] = modifiedValues();
    const qint64 key = *m_currentKey;
    if (!columns.isEmpty()) {
        // Read back as it was read first, so that equal means unchanged whatever the engine's types.
        const std::optional<Row> before = m_rows->byKey(key);
        if (before && before->values != m_current)
            recordWasChanged(*before);
        if (!before || m_rows->update(key, columns, values) == 0)
            recordWasGone(StoreError::recordGone(m_tableName, m_db.location()));
    }
    dropPending();
    const std::optional<Row> stored = m_rows->byKey(key);
    if (!stored) { // filtered out by the change, or deleted just after it
        reloadAt(key, Missing::Following);
        return;
    }
    m_cache->replace(m_currentRow, *stored);
    showRow(m_currentRow, &*stored);
    emit rowUpdated(m_currentRow);
}

// Another writer deleted the record: the change is dropped, the cursor moves to the record that
// followed it, and the user is told.
void TableCursor::recordWasGone(const StoreError &message)
{
    dropPending();
    reloadAt(m_currentKey, Missing::Following);
    throw RecordGone(message.text());
}

// Another writer changed the record since it was read: its version shows, and the values typed
// here stay pending over it for the user to save again or drop.
void TableCursor::recordWasChanged(const Row &stored)
{
    for (int c = 0; c < m_buffer.size(); ++c)
        if (!m_modified[c])
            m_buffer[c] = stored.values.value(c);
    m_current = stored.values;
    m_cache->replace(m_currentRow, stored);
    emit rowUpdated(m_currentRow);
    emit currentChanged();
    throw StoreError::recordChanged(m_tableName, m_db.location());
}

void TableCursor::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    dropPending();
    emit currentChanged();
}

void TableCursor::remove()
{
    requireOpen();
    m_db.requireWritable(m_tableName);
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    requireRecord();
    if (m_rows->remove(*m_currentKey) == 0)
        recordWasGone(StoreError::recordGoneBeforeDelete(m_tableName, m_db.location()));
    reloadAt(m_currentKey, Missing::Following);
}

bool TableCursor::insertIfAbsent(const QString &uniqueField, const QList<FieldValue> &values, Then then)
{
    requireOpen();
    m_db.requireWritable(m_tableName);
    savePending();
    QStringList columns;
    QVariantList stored;
    for (const auto &[field, value] : values) {
        const int column = requireField(field);
        columns << m_fieldNames[column];
        stored << FieldValues::fromVariant(m_fieldKinds[column], value, field);
    }
    const std::optional<qint64> key = m_rows->insertIfAbsent(columns, stored, m_fieldNames[requireField(uniqueField)]);
    if (!key)
        return false;
    if (then == Then::StayOnCurrent) {
        reloadAt(m_currentKey, Missing::Following);
        return true;
    }
    if (beforeRepositioning())
        beforeRepositioning()();
    reloadAt(*key, Missing::FirstRow);
    return true;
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
    return m_current.value(column);
}

QString TableCursor::displayText(FieldKind kind, const QVariant &value)
{
    return FieldValues::displayText(kind, value);
}

QString TableCursor::fieldText(const QString &field) const
{
    const int column = requireField(field);
    return displayText(m_fieldKinds[column], fieldValue(field));
}

qint64 TableCursor::fieldInteger(const QString &field) const
{
    return FieldValues::toInteger(fieldValue(field), field, m_tableName);
}

// ---------------------------------------------------------------- filtering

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
    std::optional<std::pair<QString, QVariant>> filter;
    if (on && !text.trimmed().isEmpty()) {
        const RowFilter parsed = RowFilter::parse(text, m_tableName);
        filter = std::make_pair(m_fieldNames[requireField(parsed.field)], QVariant(parsed.value));
    }
    savePending();
    m_filtered = on;
    m_rows->setFilter(filter);
    reloadAt(std::nullopt, Missing::FirstRow);
}
