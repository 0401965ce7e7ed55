#include "store/transfer/ResultSource.h"

#include "store/database/server/ServerSettings.h"
#include "store/transfer/ServerResultReader.h"
#include "store/transfer/SqliteResultReader.h"

std::unique_ptr<ResultSource> ResultSource::open(const QString &folder, const QStringList &fields, const ResultFilter &filter)
{
    if (const std::optional<ServerSettings> settings = ServerSettings::read(folder))
        return std::make_unique<ServerResultReader>(folder, fields, filter);
    return std::make_unique<SqliteResultReader>(folder, fields, filter);
}

bool ResultSource::goOnAfterChunk()
{
    if (m_betweenChunks && !m_betweenChunks()) {
        m_stopped = true;
        return false;
    }
    return true;
}
