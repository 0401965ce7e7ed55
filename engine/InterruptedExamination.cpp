/*
 * Sorts a journal by looking for its result identifier first in the outbox, then in the folder's
 * database, and only then by counting its answers. Both lookups turn a standard exception into
 * false, so a failed one leads on to the next check, not out of stageOf().
 */
#include "engine/InterruptedExamination.h"

#include "engine/ScoringKey.h"
#include "store/base/Fields.h"
#include "store/database/Connection.h"
#include "store/keeping/ResultOutbox.h"
#include "store/keeping/ResultWriter.h"

#include <exception>

namespace InterruptedExamination {
namespace {

bool storedIn(const QString &folder, const QString &uuid)
{
    try {
        // Acquired outside the inner try: if this throws, there is no connection to release.
        Database db = Connection::acquireFolder(folder, Tables::Results);
        bool stored = false;
        try {
            stored = ResultWriter::isStored(db, uuid);
        } catch (...) {
            Connection::release(db);
            throw;
        }
        Connection::release(db);
        return stored;
    } catch (const std::exception &) {
        return false;
    }
}

bool keptIn(const ResultOutbox &outbox, const QString &uuid)
{
    try {
        return outbox.holds(uuid);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

Stage stageOf(const JournalContents &journal, const QString &folder, const ResultOutbox &outbox)
{
    const QString &uuid = journal.head.resultUuid;
    // A result found in either place outweighs the answer count, and a hit in the outbox spares
    // opening the database.
    if (keptIn(outbox, uuid) || storedIn(folder, uuid))
        return Stage::Settled;
    return journal.answers.size() >= ScoringKey::QuestionCount ? Stage::Answered : Stage::Answering;
}

} // namespace InterruptedExamination
