/*
 * Describes the exported columns to a statistics file: a legal variable name, a label, a
 * measurement level and the words behind coded numbers. variables() takes the column list, has
 * legalNames() turn the field names into unique ASCII ones, and lets describe() add the rest from
 * the StoredFields table or from the question number. Each label goes through shortened() with the
 * limits of the chosen flavor. valueLabels() and labelSetName() supply the word sets a variable
 * refers to through its Words value.
 */
#include "report/export/StatisticsColumns.h"

#include "engine/FollowUp.h"
#include "report/views/ScaleNames.h"
#include "store/base/Fields.h"
#include "store/transfer/FollowUpColumns.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace StatisticsColumns {
namespace {

// Names are made of ASCII only, so bytes and characters are the same here and a cut cannot split a
// letter.
constexpr int MostNameBytes = 32;

// One row of the table below. The label is a UTF-16 literal and becomes a shortened UTF-8 text
// only in describe(), when the limits are known.
struct Described
{
    QLatin1String field;
    const char16_t *label;
    Level level;
    Words words = Words::None;
};

// The stored fields' labels and levels; the items and the times follow their own rule below.
const Described StoredFields[] = {
    {ResultField::F, u"Фамилия", Level::Nominal},
    {ResultField::I, u"Имя", Level::Nominal},
    {ResultField::O, u"Отчество", Level::Nominal},
    {ResultField::CH, u"В/Ч", Level::Nominal},
    {ResultField::DAT, u"Дата обследования", Level::Scale},
    {ResultField::LOG, u"Уровень лжи (наибольший 13; выше 10 — результат не объективен)", Level::Scale},
    {ResultField::PRSten, u"Поведенческая регуляция (стен)", Level::Scale},
    {ResultField::KPSten, u"Коммуникативный потенциал (стен)", Level::Scale},
    {ResultField::MNSten, u"Морально-нравственная нормативность (стен)", Level::Scale},
    {ResultField::Leg4Sten, u"Оценка по шкале 4-го уровня (стен)", Level::Scale},
    {ResultField::Leg4Grup, u"Группа адаптации", Level::Ordinal, Words::Group},
    {ResultField::NN, u"№ записи", Level::Nominal},
    {ResultField::PRIM, u"Примечание", Level::Nominal},
    {ResultField::PR, u"Поведенческая регуляция (сырой балл)", Level::Scale},
    {ResultField::KP, u"Коммуникативный потенциал (сырой балл)", Level::Scale},
    {ResultField::MN, u"Морально-нравственная нормативность (сырой балл)", Level::Scale},
    {ResultField::Leg4, u"Сумма сырых баллов трёх шкал", Level::Scale},
    {ResultField::Uuid, u"Идентификатор результата", Level::Nominal},
    {ResultField::Answers, u"Протокол ответов (номер вопроса, Д — да, Н — нет)", Level::Nominal},
    {ResultField::StartedAt, u"Начало обследования", Level::Nominal},
    {ResultField::EndedAt, u"Окончание обследования", Level::Nominal},
    {ResultField::NetSeconds, u"Чистое время ответов, с", Level::Scale},
    {ResultField::Resumed, u"Возобновлений после прерывания", Level::Scale, Words::Resumed},
    {ResultField::AnswerTimes, u"Время ответов по протоколу, мс", Level::Nominal},
    {FollowUpColumns::Count, u"Записей о беседах", Level::Scale},
    {FollowUpColumns::TalkDate, u"Дата последней беседы", Level::Scale},
    {FollowUpColumns::Decision, u"Решение после беседы", Level::Nominal, Words::Decision},
    {FollowUpColumns::DueDate, u"Повторное обследование к", Level::Scale},
    {FollowUpColumns::Note, u"Заметка о беседе", Level::Nominal},
    {FollowUpColumns::RecordedBy, u"Кто записал беседу", Level::Nominal},
};

// Returns a pointer into the static table, valid for the whole run, or nullptr for a field without
// a row, which sends describe() to the caption.
const Described *describedField(const QString &field)
{
    for (const Described &described : StoredFields)
        if (described.field == field)
            return &described;
    return nullptr;
}

Variable describe(const ExportColumn &column, const QByteArray &name, const Limits &limit)
{
    const auto label = [&](const QString &text) { return shortened(text, limit.labelBytes, limit.labelCharacters); };
    // The kind is looked at before the field name: the per-question columns have no row in the
    // table and build their label from the question number.
    switch (column.kind) {
    case ColumnKind::Item:
        return {name, label(QStringLiteral("Ответ на вопрос %1").arg(column.question)), Level::Nominal, Words::YesNo};
    case ColumnKind::ItemTime:
        return {name, label(QStringLiteral("Время ответа на вопрос %1, мс").arg(column.question)), Level::Scale, Words::None};
    default:
        break;
    }
    if (const Described *described = describedField(column.field))
        return {name, label(QString::fromUtf16(described->label)), described->level, described->words};
    // A field added to the export later and not described here yet: its spreadsheet caption.
    return {name, label(column.caption), column.kind == ColumnKind::Text ? Level::Nominal : Level::Scale, Words::None};
}

// Compared without regard to case. The pattern takes in "str" followed by digits alone, so "STR12"
// is reserved and "street" is not.
bool isReserved(const QByteArray &name)
{
    // SPSS's reserved words and Stata's (those beginning with '_' cannot occur here).
    static const QSet<QByteArray> words{"all", "and", "by", "eq", "ge", "gt", "le", "lt", "ne", "not", "or", "to", "with",
                                        "byte", "double", "float", "if", "in", "int", "long", "strl", "using"};
    static const QRegularExpression stataString(QStringLiteral("^str[0-9]+$"));
    const QByteArray lower = name.toLower();
    return words.contains(lower) || stataString.match(QString::fromLatin1(lower)).hasMatch();
}

// Each UTF-16 unit that is not a Latin letter or digit becomes one underscore, so "a-b" gives
// "a_b". Different texts may therefore end up the same, which legalNames() sorts out.
QByteArray asciiName(const QString &wanted)
{
    QByteArray name;
    for (const QChar c : wanted) {
        const char16_t u = c.unicode();
        const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        const bool digit = u >= '0' && u <= '9';
        name += letter || digit ? static_cast<char>(u) : '_';
    }
    // A name must begin with a letter: "4a" becomes "V4a" and "Имя", three underscores by now,
    // becomes "V___". This comes before the truncation so that the added letter counts towards the
    // limit.
    if (name.isEmpty() || !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        name.prepend('V');
    name.truncate(MostNameBytes);
    // Checked after the cut, since shortening could itself produce a reserved word. Room is made
    // for the underscore first, so the result never exceeds 32 bytes; "in" becomes "in_".
    if (isReserved(name))
        name = name.left(MostNameBytes - 1) + '_';
    return name;
}

} // namespace

Limits limits(Flavor flavor)
{
    // SPSS counts bytes: 256 for a variable label (255 kept, as some readers do), 120 for a value
    // label, 64 for the file label. Stata 118 counts characters: 80 for a variable label and the
    // data label, each in at most 320 bytes; a value label may take 32,000 bytes.
    if (flavor == Flavor::Spss)
        return {255, 255, 120, 120, 64, 64};
    // 80 characters of at most four UTF-8 bytes each make the 320. Where both numbers of a pair
    // are equal, the byte limit decides, as no character takes less than one byte.
    return {320, 80, 32000, 32000, 320, 80};
}

// Cuts at whichever limit is reached first and only between whole characters, so the result stays
// valid UTF-8. "Да" with 3 bytes allowed gives "Д": its two bytes fit, and the next letter would
// make four.
QByteArray shortened(const QString &text, int bytes, int characters)
{
    QByteArray utf8;
    int count = 0;
    // `count` counts characters and moves in the loop header; `i` counts UTF-16 units and moves in
    // the body by one or two.
    for (qsizetype i = 0; i < text.size() && count < characters; ++count) {
        // A letter outside the basic plane is two UTF-16 units and one character.
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray letter = text.mid(i, units).toUtf8();
        if (utf8.size() + letter.size() > bytes)
            break;
        utf8 += letter;
        i += units;
    }
    return utf8;
}

// Returns one name per wanted text, in the same order, so callers may pair them by index. "A-1"
// and "A_1" both reduce to "A_1"; the first keeps it and the second becomes "A_1_2".
QList<QByteArray> legalNames(const QStringList &wanted)
{
    QList<QByteArray> names;
    // SPSS does not tell names apart by letter case, so "Pr" and "PR" must count as a clash.
    QSet<QByteArray> taken; // in lower case
    for (const QString &one : wanted) {
        const QByteArray base = asciiName(one);
        QByteArray name = base;
        for (int serial = 2; taken.contains(name.toLower()); ++serial) {
            const QByteArray suffix = '_' + QByteArray::number(serial);
            // The number is added to the base and not to the last attempt, so "_3" replaces "_2".
            // A base of 32 bytes keeps its first 30 before "_2". No reserved word contains an
            // underscore, so the result needs no second check.
            name = base.left(MostNameBytes - suffix.size()) + suffix;
        }
        taken.insert(name.toLower());
        names << name;
    }
    return names;
}

std::vector<Variable> variables(const ExportOptions &options, Flavor flavor)
{
    const std::vector<ExportColumn> &columns = ExportColumns::all(options);
    QStringList wanted;
    for (const ExportColumn &column : columns)
        wanted << column.field;
    // All names are made in one call because uniqueness must hold over the whole file,
    // per-question columns included.
    const QList<QByteArray> names = legalNames(wanted);
    const Limits limit = limits(flavor);
    std::vector<Variable> result;
    for (std::size_t i = 0; i < columns.size(); ++i)
        result.push_back(describe(columns[i], names[static_cast<qsizetype>(i)], limit));
    return result;
}

// Pairs each stored number with its word, cut to the flavor's limits. The codes must be the
// numbers the rows carry, or the file would show the wrong words.
std::vector<std::pair<int, QByteArray>> valueLabels(Words words, Flavor flavor)
{
    const Limits limit = limits(flavor);
    const auto label = [&](const QString &text) {
        return shortened(text, limit.valueLabelBytes, limit.valueLabelCharacters);
    };
    switch (words) {
    case Words::None:
        return {};
    case Words::YesNo:
        return {{1, label(QStringLiteral("Да"))}, {0, label(QStringLiteral("Нет"))}};
    case Words::Group:
        return {{1, label(ScaleNames::group(1))}, {2, label(ScaleNames::group(2))}, {3, label(ScaleNames::group(3))}};
    case Words::Resumed:
        // Only zero gets a word; any other value is a real count and shows as its number.
        return {{0, label(QStringLiteral("Без прерываний"))}};
    case Words::Decision: {
        std::vector<std::pair<int, QByteArray>> decisions;
        // Both bounds are included, and the codes and words come from FollowUpDecision, so this
        // set follows that list without a copy of its own.
        for (int decision = FollowUpDecision::First; decision <= FollowUpDecision::Last; ++decision)
            decisions.push_back({decision, label(FollowUpDecision::words(decision))});
        return decisions;
    }
    }
    return {};
}

// The name under which a set of value labels is known inside the file, so each set needs a
// different one. Words::None has no labels and gets an empty name.
QByteArray labelSetName(Words words)
{
    switch (words) {
    case Words::YesNo:
        return "yesno";
    case Words::Group:
        return "adaptgroup";
    case Words::Resumed:
        return "resumed";
    case Words::Decision:
        return "decision";
    case Words::None:
        break;
    }
    return {};
}

} // namespace StatisticsColumns
