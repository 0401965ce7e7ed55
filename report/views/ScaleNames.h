#pragma once

#include "engine/AdaptationGroup.h"
#include "store/base/Plural.h"

#include <QString>

#include <array>

// The four sten scales in the views' order (behaviour, communication, morality, overall) under
// the names the conclusion prints, and the adaptation groups in words (engine/AdaptationGroup).
namespace ScaleNames {

inline const std::array<QString, 4> Full{
    QStringLiteral("Поведенческая регуляция"),
    QStringLiteral("Коммуникативный потенциал"),
    QStringLiteral("Морально нравственная нормативность"),
    QStringLiteral("Оценка по шкале 4-ого уровня"),
};

// "балл" after "свыше": "свыше 10 баллов", "свыше 1 балла".
inline const Plural::Forms PointsAfterAbove{QStringLiteral("балла"), QStringLiteral("баллов"), QStringLiteral("баллов")};

inline QString group(int group)
{
    return AdaptationGroup::words(group);
}

} // namespace ScaleNames
