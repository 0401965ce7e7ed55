#pragma once

#include "store/base/StoreError.h"

#include <QString>

#include <optional>

class TableCursor;

// What stands in the way after the tables' opening at start-up, in one line of our own for the
// start window: the problem, what to do, and the section of the user's guide that says more.
struct StartupProblem
{
    enum class Kind { None, MissingFolder, ReadOnly, Locked, Damaged, ServerUnreachable, Other };

    Kind kind = Kind::None;
    QString line;   // Russian, for the psychologist
    QString anchor; // the guide's section: GuideFile + '#' + anchor

    // The guide's chapter with the start-up messages.
    static QString guideFile() { return QStringLiteral("91-messages-startup.md"); }

    // Whether the tables may open by themselves later (a lock that passes, a server that comes back).
    bool passes() const { return kind == Kind::Locked || kind == Kind::ServerUnreachable; }

    // From the opening of the data folder `folder`: the error it raised (if any) and the result
    // cursor as it stands after it.
    static StartupProblem of(const QString &folder, const std::optional<StoreError> &error, const TableCursor &results);
};
