#include "ResultExport.h"

#include "CsvWriter.h"
#include "ExportColumns.h"
#include "Fields.h"
#include "ResultSource.h"
#include "TargetFile.h"
#include "XlsxWriter.h"

#include <QFileInfo>
#include <memory>

namespace ResultExport {
namespace {

std::unique_ptr<ResultSink> makeSink(Format format, const QString &temporary, const QString &shownName)
{
    if (format == Format::Xlsx)
        return std::make_unique<XlsxWriter>(temporary, shownName);
    return std::make_unique<CsvWriter>(temporary, shownName);
}

class RowAssembler
{
public:
    RowAssembler()
        : m_kinds(kinds())
        , m_answers(static_cast<int>(ExportColumns::storedFields().indexOf(ResultField::Answers)))
    {
        m_row.stored.resize(m_kinds.size());
    }

    const ExportRow &read(const ResultSource &reader)
    {
        for (std::size_t i = 0; i < m_kinds.size(); ++i)
            m_row.stored[i] = ExportCell::from(reader.value(static_cast<int>(i)), m_kinds[i]);
        const ExportCell &protocol = m_row.stored[static_cast<std::size_t>(m_answers)];
        AnswerProtocol::decodeItems(protocol.text, m_row.items); // none or an unreadable one leaves them empty
        return m_row;
    }

private:
    static std::vector<ColumnKind> kinds()
    {
        std::vector<ColumnKind> result;
        for (const ExportColumn &column : ExportColumns::all())
            if (column.kind != ColumnKind::Item)
                result.push_back(column.kind);
        return result;
    }

    std::vector<ColumnKind> m_kinds;
    int m_answers;
    ExportRow m_row;
};

} // namespace

std::optional<Format> formatOf(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("xlsx"))
        return Format::Xlsx;
    return std::nullopt;
}

Outcome write(const QString &folder, const QString &file, Format format, const ResultFilter &filter, const Progress &progress)
{
    const std::unique_ptr<ResultSource> source = ResultSource::open(folder, ExportColumns::storedFields(), filter);
    ResultSource &reader = *source;
    ProgressCount count(progress, progress ? reader.count() : 0);
    reader.setBetweenChunks([&] { return count.report(); });
    TargetFile target(file);
    {
        const std::unique_ptr<ResultSink> sink = makeSink(format, target.temporaryPath(), file);
        sink->writeHeader();
        RowAssembler assembler;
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
    target.commit();
    return count.finish();
}

ProgressCount::ProgressCount(const Progress &progress, qint64 total)
    : m_progress(progress)
    , m_total(total)
{
}

bool ProgressCount::report() const
{
    return !m_progress || m_progress(m_done, m_total);
}

Outcome ProgressCount::finish() const
{
    if (m_progress)
        m_progress(m_done, m_total);
    return {true, m_done};
}

} // namespace ResultExport
