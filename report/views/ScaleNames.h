#pragma once

#include "store/base/Plural.h"

#include <QString>

#include <array>

// The four sten scales in the views' order (behaviour, communication, morality, overall) under
// the names the conclusion prints, and the adaptation groups in words.
namespace ScaleNames {

inline const std::array<QString, 4> Full{
    QStringLiteral("Поведенческая регуляция"),
    QStringLiteral("Коммуникативный потенциал"),
    QStringLiteral("Морально нравственная нормативность"),
    QStringLiteral("Оценка по шкале 4-ого уровня"),
};

// "балл" after "свыше": "свыше 10 баллов", "свыше 1 балла".
inline const Plural::Forms PointsAfterAbove{QStringLiteral("балла"), QStringLiteral("баллов"), QStringLiteral("баллов")};

// Group 1 is the best adapted, group 3 the least.
inline QString group(int group)
{
    switch (group) {
    case 1:
        return QStringLiteral("1 группа — высокая адаптированность");
    case 2:
        return QStringLiteral("2 группа — удовлетворительная адаптированность");
    case 3:
        return QStringLiteral("3 группа — низкая адаптированность, требует внимания");
    }
    return QStringLiteral("группа не определена");
}

} // namespace ScaleNames
