#include "report/ConclusionPage.h"

#include "report/PageFonts.h"
#include "store/base/Fields.h"

#include <QDate>
#include <QPagedPaintDevice>
#include <QPainter>

#include <utility>

namespace {

enum Style { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

QFont reportFont(const char *family, int points, int style = Plain)
{
    QFont font = PageFonts::font(QString::fromLatin1(family));
    font.setPointSize(points);
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    font.setUnderline(style & Underline);
    return font;
}

ReportItem label(const QString &text, double left, double top, const QFont &font)
{
    return {ReportItem::Kind::Label, text, {left, top}, font, {}};
}

ReportItem field(QLatin1String name, double left, double top, const QFont &font)
{
    return {ReportItem::Kind::Field, name, {left, top}, font, {}};
}

// Each field of the record with its name, in one list.
template <typename Record, typename Visit>
void forEachField(Record &record, Visit visit)
{
    using namespace ResultField;
    const std::pair<QLatin1String, decltype(&record.F)> fields[] = {
        {F, &record.F},       {I, &record.I},         {O, &record.O},           {CH, &record.CH},
        {PRIM, &record.PRIM}, {DAT, &record.DAT},     {LOG, &record.LOG},       {PR, &record.PR},
        {KP, &record.KP},     {MN, &record.MN},       {Leg4, &record.Leg4},     {Leg4Sten, &record.Leg4Sten},
        {Leg4Grup, &record.Leg4Grup}, {PRSten, &record.PRSten}, {KPSten, &record.KPSten}, {MNSten, &record.MNSten},
    };
    for (const auto &[name, value] : fields)
        visit(name, *value);
}

constexpr double PageMargin = 10.0;

} // namespace

ConclusionRecord ConclusionRecord::read(const std::function<QVariant(QLatin1String field)> &valueOf)
{
    ConclusionRecord record;
    forEachField(record, [&](QLatin1String name, QVariant &value) { value = valueOf(name); });
    return record;
}

QString ConclusionRecord::text(const QString &field) const
{
    QString text;
    forEachField(*this, [&](QLatin1String name, const QVariant &value) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            text = shown(field, value);
    });
    return text;
}

QString ConclusionRecord::shown(const QString &field, const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (field.compare(ResultField::DAT, Qt::CaseInsensitive) == 0) {
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                                                              : QDate::fromString(value.toString(), Qt::ISODate);
        if (date.isValid())
            return date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return value.toString();
}

namespace ConclusionPage {

QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(PageMargin, PageMargin, PageMargin, PageMargin), QPageLayout::Millimeter);
}

ReportBand detailBand()
{
    const QFont title = reportFont("Arial", 16, Bold | Italic | Underline);
    const QFont name = reportFont("Courier New", 14, Bold);
    const QFont heading = reportFont("Arial", 12, Bold | Underline);
    const QFont value = reportFont("Arial", 12);
    const QFont caption = reportFont("Arial", 10, Bold | Underline);
    using namespace ResultField;
    return {{190.0, 105.6},
            {
                label(QStringLiteral("РЕЗУЛЬТАТЫ ОБСЛЕДОВАНИЯ :"), 36.0, 12.7, title),
                field(F, 12.7, 24.3, name),
                field(I, 68.8, 24.3, name),
                field(O, 125.9, 24.3, name),
                label(QStringLiteral("В/Ч №"), 12.7, 34.9, heading),
                field(CH, 31.8, 34.9, value),
                label(QStringLiteral("Дата обследования"), 58.2, 34.9, heading),
                field(DAT, 104.8, 34.9, value),
                label(QStringLiteral("Уровень лжи - "), 12.7, 46.6, caption),
                field(LOG, 88.9, 46.6, value),
                label(QStringLiteral("Поведенческая регуляция -"), 12.7, 57.15, caption),
                field(PRSten, 88.9, 57.15, value),
                label(QStringLiteral("Коммуникативный потенциал -"), 12.7, 67.7, caption),
                field(KPSten, 88.9, 66.7, value),
                label(QStringLiteral("Морально нравственная нормативность -"), 12.7, 77.3, caption),
                field(MNSten, 88.9, 77.3, value),
                label(QStringLiteral("Оценка - по шкале 4-ого уровня"), 12.7, 87.8, caption),
                field(Leg4Sten, 88.9, 87.8, value),
                label(QStringLiteral("Группа профессианальной проигодности по тесту ВКТ \"Устоянь\" - "), 12.7, 97.4,
                      caption),
                field(Leg4Grup, 147.1, 96.3, reportFont("Arial", 12, Bold)),
            }};
}

ReportBand summaryBand()
{
    ReportItem note = label(QStringLiteral("       Максимальный уровень лжи равняется 13 балов. Результат с уровнем "
                                           "лжи свыше 10 балов считать не объективным\n"
                                           "\n"
                                           "       Средний бал 4-6 балов. Привышение этих значений свидетельствует "
                                           "о высоком развитие данного качества, а более низкие о недостаточном"),
                            42.3, 1.1, reportFont("MS Serif", 12, Bold | Italic));
    note.fixedSize = {146.3, 33.1};
    return {{190.0, 38.4},
            {
                label(QStringLiteral("ПРИМЕЧАНИЕ :"), 11.6, 2.1, reportFont("Arial", 10, Bold | Underline)),
                note,
            }};
}

void setUpPdfWriter(QPagedPaintDevice &writer)
{
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                     QPageLayout::Millimeter));
}

void draw(QPainter &painter, const ConclusionRecord &record)
{
    const double dotsPerMillimetre = painter.device()->logicalDpiX() / 25.4;
    const ReportBand detail = detailBand();
    const ReportBand summary = summaryBand();
    const auto fieldText = [&record](const QString &name) { return record.text(name); };
    ReportDrawing::drawBand(painter, detail, {PageMargin, PageMargin}, dotsPerMillimetre, fieldText);
    ReportDrawing::drawBand(painter, summary, {PageMargin, PageMargin + detail.size.height()}, dotsPerMillimetre,
                            fieldText);
}

} // namespace ConclusionPage
