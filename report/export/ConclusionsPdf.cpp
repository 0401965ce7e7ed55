/*
 * Streams the results that pass a filter into one PDF, with one page or two for each. A single
 * reader feeds the drawing: write() moves it forward, and drawPage() and drawProfilePage() take
 * their values from the row it stands on, so both have to run before the next call of next().
 * Columns are found by a field's place in printedFields(), the same list the reader was opened
 * with. The PDF grows at a temporary path, and commit() is reached only after the painter has
 * ended and the writer is gone; each earlier return or throw leaves the target uncommitted.
 */
#include "report/export/ConclusionsPdf.h"

#include "report/ConclusionPage.h"
#include "report/PdfIdentity.h"
#include "report/views/ProfilePage.h"
#include "store/base/Fields.h"
#include "store/base/Plural.h"
#include "store/base/StoreError.h"
#include "store/transfer/ResultSource.h"
#include "store/transfer/TargetFile.h"

#include <QPainter>
#include <QPdfWriter>

namespace ConclusionsPdf {
namespace {

// The position in this list is the column number passed to reader.value(): R::DAT stands sixth, so
// its value is column 5. A field that one of the drawings asks for has to be listed here,
// otherwise indexOf() gives -1 as the column.
const QStringList &printedFields()
{
    namespace R = ResultField;
    static const QStringList fields = {R::F,  R::I,    R::O,        R::CH,       R::PRIM,   R::DAT,    R::LOG,    R::PR,
                                       R::KP, R::MN, R::Leg4, R::Leg4Sten, R::Leg4Grup, R::PRSten, R::KPSten, R::MNSten};
    return fields;
}

QVariant asVariant(const StoredValue &value)
{
    switch (value.type) {
    case StoredValue::Type::Null:
        return {};
    case StoredValue::Type::Integer:
        return value.integer;
    case StoredValue::Type::Real:
        return value.real;
    case StoredValue::Type::Text:
        return QString::fromUtf8(value.text);
    }
    return {};
}

// The one place that knows the report's drawing: switching it is this function.
void drawPage(QPainter &painter, const ResultSource &reader)
{
    const ConclusionRecord record = ConclusionRecord::read([&](QLatin1String field) {
        return asVariant(reader.value(static_cast<int>(printedFields().indexOf(field))));
    });
    drawConclusionPage(painter, record);
}

// The profile of the same result, without its history: the page the profile window prints.
void drawProfilePage(QPainter &painter, const ResultSource &reader)
{
    const auto number = [&](QLatin1String field) {
        return int(reader.value(static_cast<int>(printedFields().indexOf(field))).integer);
    };
    const auto text = [&](QLatin1String field) {
        return asVariant(reader.value(static_cast<int>(printedFields().indexOf(field)))).toString();
    };
    namespace R = ResultField;
    ResultCard card;
    card.surname = text(R::F);
    card.name = text(R::I);
    card.patronymic = text(R::O);
    card.unit = text(R::CH);
    // Only the first ten characters are parsed, so "2024-03-05T10:00:00" gives 5 March 2024. A
    // text that does not start with an ISO date gives an invalid QDate.
    card.date = QDate::fromString(text(R::DAT).left(10), Qt::ISODate);
    card.lie = number(R::LOG);
    card.behaviour = number(R::PRSten);
    card.communication = number(R::KPSten);
    card.morality = number(R::MNSten);
    card.overall = number(R::Leg4Sten);
    card.group = number(R::Leg4Grup);
    ViewDrawing::draw(painter, ProfilePage::page(card));
}

// «Заключение — Иванов Иван Иванович» for one result, «Заключения — 12 результатов» for more.
QString titleOf(const QString &folder, const ResultFilter &filter, qint64 results, Pages pages)
{
    const QString document = pages == Pages::WithProfile ? QStringLiteral("Заключение с профилем") : QStringLiteral("Заключение");
    if (results != 1)
        return PdfIdentity::title(
            pages == Pages::WithProfile ? QStringLiteral("Заключения с профилем") : QStringLiteral("Заключения"),
            Plural::counted(results, {QStringLiteral("результат"), QStringLiteral("результата"), QStringLiteral("результатов")}));
    namespace R = ResultField;
    // A source of its own, because reading the name from write()'s reader would use up the row
    // that has to be printed. If that row is gone by now, the title is the bare document name.
    const std::unique_ptr<ResultSource> names = ResultSource::open(folder, {R::F, R::I, R::O}, filter);
    if (!names->next())
        return document;
    QStringList person;
    for (int i = 0; i < 3; ++i)
        person << QString::fromUtf8(names->value(i).text);
    return PdfIdentity::title(document, person.join(QLatin1Char(' ')));
}

} // namespace

ResultExport::Outcome write(const QString &folder, const QString &file, const ResultFilter &filter,
                            const ResultExport::Progress &progress, Pages pages)
{
    const std::unique_ptr<ResultSource> source = ResultSource::open(folder, printedFields(), filter);
    ResultSource &reader = *source;
    const qint64 total = reader.count();
    ResultExport::ProgressCount count(progress, total);
    // The answer of report() goes back to the reader, which is how a cancel gets into the middle
    // of a long read; the loop below then learns of it through stopped().
    reader.setBetweenChunks([&] { return count.report(); });
    TargetFile target(file);
    {
        // The inner block ends the lives of the painter and then the writer before commit(), so
        // nothing still holds the temporary file open when it is put in place.
        QPdfWriter writer(target.temporaryPath());
        PdfIdentity::mark(writer, titleOf(folder, filter, total, pages));
        ConclusionPage::setUpPdfWriter(writer);
        QPainter painter;
        if (!painter.begin(&writer))
            throw StoreError(TargetFile::cannotWrite(file, QStringLiteral("не удалось начать PDF")));
        if (!count.report())
            return count.cancelled();
        while (reader.next()) {
            // begin() has already opened the first page, so only later results ask for one. Three
            // results with profiles make six pages from five newPage() calls: two here and three
            // below.
            if (count.done() > 0 && !writer.newPage())
                throw StoreError(TargetFile::cannotWrite(file, QStringLiteral("не удалось начать страницу")));
            drawPage(painter, reader);
            if (pages == Pages::WithProfile) {
                if (!writer.newPage())
                    throw StoreError(TargetFile::cannotWrite(file, QStringLiteral("не удалось начать страницу")));
                drawProfilePage(painter, reader);
            }
            count.step();
        }
        // next() also returns false after a cancel, so without this test a partly drawn PDF would
        // go on to be committed.
        if (reader.stopped())
            return count.cancelled();
        if (count.done() == 0)
            throw StoreError(QStringLiteral("Нет результатов для заключений: файл «%1» не записан.").arg(file));
        // Ended explicitly, since the painter's destructor could not report that the PDF was not
        // completed.
        if (!painter.end())
            throw StoreError(TargetFile::cannotWrite(file, QStringLiteral("не удалось завершить PDF")));
    }
    // The last chance to cancel: after commit() the file is in its place.
    if (ResultExport::ProgressCount::stopRequested())
        return count.cancelled();
    target.commit();
    ResultExport::Outcome outcome = count.finish();
    outcome.notes = target.leftAlone();
    return outcome;
}

} // namespace ConclusionsPdf
