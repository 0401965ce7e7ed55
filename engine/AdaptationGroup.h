#pragma once

#include <QString>

// The adaptation group (1 to 3, from the overall sten) under its one name, and in words, for every
// text a person reads: the profile, the summary, the export's column notes. Group 1 is the best
// adapted, group 3 the least.
namespace AdaptationGroup {

inline QString name()
{
    return QStringLiteral("Группа адаптации");
}

// "высокая", "удовлетворительная", "низкая"; empty for a value that is no group.
inline QString level(int group)
{
    switch (group) {
    case 1:
        return QStringLiteral("высокая");
    case 2:
        return QStringLiteral("удовлетворительная");
    case 3:
        return QStringLiteral("низкая");
    }
    return {};
}

// "2 — удовлетворительная", for a table's cell; "—" for a value that is no group.
inline QString cell(int group)
{
    return level(group).isEmpty() ? QStringLiteral("—") : QStringLiteral("%1 — %2").arg(group).arg(level(group));
}

// "2 группа — удовлетворительная адаптированность".
inline QString words(int group)
{
    if (level(group).isEmpty())
        return QStringLiteral("группа не определена");
    QString line = QStringLiteral("%1 группа — %2 адаптированность").arg(group).arg(level(group));
    if (group == 3)
        line += QStringLiteral(", требует внимания");
    return line;
}

} // namespace AdaptationGroup
