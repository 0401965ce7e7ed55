#include "report/export/ResultExport.h"

#include "report/export/CsvWriter.h"
#include "report/export/ExportColumns.h"
#include "report/export/ReadStatWriter.h"
#include "report/export/XlsxWriter.h"
#include "store/base/Fields.h"
#include "store/transfer/ResultSource.h"
#include "store/platform/StopRequest.h"
#include "store/transfer/TargetFile.h"

#include <QFileInfo>
#include <memory>

namespace ResultExport {
namespace {

struct Extension
{
    Format format;
    QLatin1String suffix;
};

constexpr Extension Extensions[] = {
    {Format::Csv, QLatin1String("csv")},
    {Format::Xlsx, QLatin1String("xlsx")},
    {Format::Sav, QLatin1String("sav")},
    {Format::Dta, QLatin1String("dta")},
};

bool isStatisticsFile(Format format)
{
    return format == Format::Sav || format == Format::Dta;
}

// What a statistics file declares before its first case: how many results there are and how
// long each text field's longest value is.
ReadStatWriter::Shape measure(ResultSource &reader, const ExportOptions &options)
{
    std::vector<int> texts;
    const std::vector<ExportColumn> &columns = ExportColumns::all(options);
    const auto stored = static_cast<int>(ExportColumns::storedFields(options).size());
    for (int i = 0; i < stored; ++i)
        if (columns[static_cast<std::size_t>(i)].kind == ColumnKind::Text)
            texts.push_back(i);
    const ResultSource::Extent extent = reader.extent(texts);
    ReadStatWriter::Shape shape{extent.rows, std::vector<qint64>(static_cast<std::size_t>(stored), 0)};
    for (std::size_t i = 0; i < texts.size(); ++i)
        shape.textBytes[static_cast<std::size_t>(texts[i])] = extent.longest[i];
    return shape;
}

std::unique_ptr<ResultSink> makeSink(Format format, const QString &temporary, const QString &shownName,
                                     const ExportOptions &options, const ReadStatWriter::Shape &shape)
{
    switch (format) {
    case Format::Xlsx:
        return std::make_unique<XlsxWriter>(temporary, shownName, options);
    case Format::Sav:
        return std::make_unique<ReadStatWriter>(temporary, shownName, ReadStatWriter::Type::Sav, options, shape);
    case Format::Dta:
        return std::make_unique<ReadStatWriter>(temporary, shownName, ReadStatWriter::Type::Dta, options, shape);
    case Format::Csv:
        break;
    }
    return std::make_unique<CsvWriter>(temporary, shownName, options);
}

int storedIndex(const ExportOptions &options, QLatin1String field)
{
    return static_cast<int>(ExportColumns::storedFields(options).indexOf(field));
}

class RowAssembler
{
public:
    explicit RowAssembler(const ExportOptions &options)
        : m_kinds(kinds(options))
        , m_answers(storedIndex(options, ResultField::Answers))
        , m_times(storedIndex(options, ResultField::AnswerTimes))
    {
        m_row.stored.resize(m_kinds.size());
        m_row.times.fill(-1);
    }

    const ExportRow &read(const ResultSource &reader)
    {
        for (std::size_t i = 0; i < m_kinds.size(); ++i)
            m_row.stored[i] = ExportCell::from(reader.value(static_cast<int>(i)), m_kinds[i]);
        const ExportCell &protocol = m_row.stored[static_cast<std::size_t>(m_answers)];
        AnswerProtocol::decodeItems(protocol.text, m_row.items); // none or an unreadable one leaves them empty
        if (m_times >= 0) // none, unreadable ones, or as many as answers no longer: all -1
            AnswerTimes::decodeItems(protocol.text, m_row.stored[static_cast<std::size_t>(m_times)].text, m_row.times);
        return m_row;
    }

private:
    static std::vector<ColumnKind> kinds(const ExportOptions &options)
    {
        std::vector<ColumnKind> result;
        for (const ExportColumn &column : ExportColumns::all(options))
            if (column.kind != ColumnKind::Item && column.kind != ColumnKind::ItemTime)
                result.push_back(column.kind);
        return result;
    }

    std::vector<ColumnKind> m_kinds;
    int m_answers;
    int m_times; // -1 when the times are not exported
    ExportRow m_row;
};

} // namespace

std::optional<Format> formatOf(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    for (const Extension &extension : Extensions)
        if (suffix == extension.suffix)
            return extension.format;
    return std::nullopt;
}

QString extensionOf(Format format)
{
    for (const Extension &extension : Extensions)
        if (extension.format == format)
            return extension.suffix;
    return {};
}

Outcome write(const QString &folder, const QString &file, Format format, const ResultFilter &filter, const Progress &progress,
              const ExportOptions &options)
{
    const std::unique_ptr<ResultSource> source = ResultSource::open(folder, ExportColumns::storedFields(options), filter);
    ResultSource &reader = *source;
    const ReadStatWriter::Shape shape = isStatisticsFile(format) ? measure(reader, options) : ReadStatWriter::Shape{};
    ProgressCount count(progress, !progress ? 0 : isStatisticsFile(format) ? shape.rows : reader.count());
    reader.setBetweenChunks([&] { return count.report(); });
    TargetFile target(file);
    {
        const std::unique_ptr<ResultSink> sink = makeSink(format, target.temporaryPath(), file, options, shape);
        sink->writeHeader();
        RowAssembler assembler(options);
        if (!count.report())
            return count.cancelled();
        while (reader.next()) {
            sink->writeRow(assembler.read(reader));
            count.step();
        }
        if (reader.stopped())
            return count.cancelled();
        sink->finish();
    }
    if (ProgressCount::stopRequested())
        return count.cancelled();
    target.commit();
    Outcome outcome = count.finish();
    outcome.notes = target.leftAlone();
    return outcome;
}

ProgressCount::ProgressCount(const Progress &progress, qint64 total)
    : m_progress(progress)
    , m_total(total)
{
}

bool ProgressCount::report() const
{
    if (stopRequested())
        return false;
    return !m_progress || m_progress(m_done, m_total);
}

bool ProgressCount::stopRequested()
{
    return StopRequest::requested();
}

Outcome ProgressCount::finish() const
{
    if (m_progress)
        m_progress(m_done, m_total);
    return {true, m_done, {}};
}

} // namespace ResultExport
