#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class TableCursor;

// A finished examination's result record: every field in recording order (texts as QString, the
// date as QDate, scores as integers), with its unique identifier among them.
struct PendingResult
{
    QString uuid;
    QList<std::pair<QString, QVariant>> fields;
};

// Results that could not be stored, kept in a small SQLite file of the user's own data location
// until the result table can take them. Each is delivered exactly once: it is inserted unless a
// result with its identifier is already there, and only then removed from the outbox, so a crash
// between the two steps cannot duplicate it.
class ResultOutbox
{
public:
    explicit ResultOutbox(QString filePath);

    // The outbox of the user's data location ("outbox.sqlite"), unless tests redirect it.
    static ResultOutbox standard();
    static QString standardPath();
    static void overridePathForTesting(const QString &filePath); // empty: the real one again

    QString filePath() const { return m_filePath; }

    // Raises StoreError when the outbox cannot be written.
    void keep(const PendingResult &result) const;
    QList<PendingResult> pending() const; // oldest first; empty when there is no outbox file

    // Stores every kept result in `results` and removes it from the outbox; returns how many left
    // the outbox. Stops at the first failure (raised), keeping that result and those after it.
    int deliverTo(TableCursor &results) const;
    // The same for a timer: a failure (the server still down) leaves the rest kept for the next
    // try and raises nothing; a closed cursor is left alone. Returns how many left the outbox.
    int tryDeliverTo(TableCursor &results) const noexcept;

private:
    QString m_filePath;
};
