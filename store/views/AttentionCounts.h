#pragma once

#include "store/views/AttentionViews.h"

#include <QDate>
#include <QString>

#include <optional>

// How many results wait for a talk and how many persons are due for a further examination: read
// over a connection of the caller's own, made and closed here, so that it can run on a thread of
// its own while the windows go on (no connection the windows share is touched). Nothing when the
// database cannot be read now, or when it is a seat of a group session (which has no right on the
// follow-up).
struct AttentionCounts
{
    qint64 waiting = 0;
    qint64 due = 0;

    static std::optional<AttentionCounts> read(const QString &folder, const AttentionCriteria &criteria, const QDate &today);
};
