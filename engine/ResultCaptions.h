#pragma once

#include "store/base/Fields.h"

#include <QString>

#include <array>

// The columns of the results grid, in its order, with their captions. The exported spreadsheets
// carry the same captions, so they are written here once.
struct ResultCaption
{
    QLatin1String field;
    const char16_t *caption;

    QString text() const { return QString::fromUtf16(caption); }
};

inline constexpr std::array<ResultCaption, 11> ResultGridCaptions{{
    {ResultField::F, u"Фамилия"},
    {ResultField::I, u"Имя"},
    {ResultField::O, u"Отчество"},
    {ResultField::CH, u"№ В/Ч"},
    {ResultField::DAT, u"Дата обслед."},
    {ResultField::LOG, u"Бал лжи"},
    {ResultField::PRSten, u"Повед. регуляция"},
    {ResultField::KPSten, u"Коммуникативный потенциал"},
    {ResultField::MNSten, u"М-н нормативность"},
    {ResultField::Leg4Sten, u"Балы 4-ого уровня"},
    {ResultField::Leg4Grup, u"Уровень боеготовности"},
}};
