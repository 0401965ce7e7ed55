#pragma once

#include "store/base/StoreError.h"
#include "store/database/DatabaseIdentity.h"
#include "store/database/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <QHash>
#include <QList>
#include <QVector>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

// An open connection with its dialect and the database it reaches. It runs statements and turns
// an engine's failure into a StoreError naming the table, the database and the real cause.
class Database
{
public:
    Database() = default;
    Database(const QSqlDatabase &connection, const QString &location);

    // How long a statement on an SQLite file waits for a lock another program holds.
    static constexpr std::chrono::milliseconds UsualLockWait{5000};

    // A table as the database stores it: its name and its columns (name, declared type) in order.
    struct StoredTable
    {
        QString name;
        QList<std::pair<QString, QString>> columns;
    };

    // What every user of one connection shares: whether it is a seat of a group session, and
    // whether the connection can be opened again when a server dropped it.
    struct Session
    {
        bool seat = false;
        bool reconnects = false;
        // Opened for reading only (a write-protected file or folder): why it cannot be written.
        std::optional<QString> readOnly;
        int snapshots = 0; // snapshots open now
        DatabaseIdentity identity; // read when the connection opened
        QString settingsAfterOpening; // sent after every opening, where the settings could not come with it
        // Every table with its columns by lower-case name, where the engine reads them at once;
        // read at the first cursor's opening, after any upgrade.
        std::optional<QHash<QString, StoredTable>> catalogue;
    };
    Session &session() const { return *m_session; }

    bool isValid() const { return m_connection.isValid(); }
    QSqlDatabase &connection() { return m_connection; }
    const QSqlDatabase &connection() const { return m_connection; }
    const Dialect &dialect() const { return *m_dialect; }
    QString location() const { return m_location; } // the database file, for messages

    // Runs `sql` with `values` at the dialect's placeholders, forward only; values are never
    // written into the text. When a server dropped the connection, it is opened again and the
    // statement fails: it may have been carried out.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}, const QString &table = {},
                  StoreError::Moment moment = StoreError::Moment::Using) const;
    // The same for a statement that gives the same outcome when sent twice (a read, an insert that
    // skips a record already there): it is sent again after a reconnection outside a snapshot.
    QSqlQuery runRepeatable(const QString &sql, const QVariantList &values = {}, const QString &table = {},
                            StoreError::Moment moment = StoreError::Moment::Using) const;
    // Every row of a statement giving few (a cursor's block, a count, the key an insert gives back),
    // each as its column values, read at once.
    using Rows = QList<QVector<QVariant>>;
    Rows rows(const QString &sql, const QVariantList &values = {}, const QString &table = {}) const;
    // Reads (without values) that see one state of the data, sent together: by one statement on
    // a server, each read's rows in its order. Nothing, with nothing read, where they cannot go
    // so (not a server, a transaction or snapshot open) or when any of them fails: then the
    // caller runs each alone, and a failure names its own table.
    std::optional<QList<QSqlQuery>> readTogether(const QStringList &reads) const;
    // The first column of the first row of a read, or a null value when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {}, const QString &table = {}) const;

    // The table named `table` (without regard to case) as stored, or nothing when there is none.
    std::optional<StoredTable> describe(const QString &table) const;
    // Whether there is a table named `table` (without regard to case); where the engine reads
    // all its tables at once, that one reading answers.
    bool hasTable(const QString &table) const;
    // Keeps the catalogue read by `rows` (table, column name, declared type first in each row, in
    // column order; a row without a table is skipped), from the row the query stands on.
    void takeCatalogue(QSqlQuery &rows) const;

    // Opens a connection the server dropped again, with its session settings; false when it
    // cannot be reached.
    bool reconnect() const;

    // Refuses at once, before anything is changed, a write to a database opened for reading only.
    void requireWritable(const QString &table) const;

    [[noreturn]] void fail(const QSqlError &error, const QString &table,
                           StoreError::Moment moment = StoreError::Moment::Using) const;
    [[noreturn]] void failToReconnect(const QString &table, StoreError::Moment moment) const;

    // Several queries that see one state of the data: rows counted and rows read agree.
    class Snapshot
    {
    public:
        explicit Snapshot(Database &db);
        ~Snapshot();
        Snapshot(const Snapshot &) = delete;
        Snapshot &operator=(const Snapshot &) = delete;

    private:
        bool send(const QString &sql, QSqlError &error) const;

        Database &m_db;
        bool m_begun = false;
    };

private:
    QSqlQuery execute(const QString &sql, const QVariantList &values, const QString &table,
                      StoreError::Moment moment, bool mayRepeat) const;

    QSqlDatabase m_connection;
    const Dialect *m_dialect = nullptr;
    QString m_location;
    std::shared_ptr<Session> m_session = std::make_shared<Session>();
};
