#pragma once

#include "report/export/ResultSink.h"

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Results as an Excel workbook through libxlsxwriter in its constant-memory mode (each row goes
// to disk as soon as the next begins): one row per result under a header of the results grid's
// captions, frozen, with an autofilter; numbers as numbers, the examination date as a date cell;
// a second sheet explains the columns. Texts are always written as strings, never as formulas.
class XlsxWriter : public ResultSink
{
public:
    XlsxWriter(const QString &file, const QString &shownName, const ExportOptions &options = {});
    ~XlsxWriter() override;

    void writeHeader() override;
    void writeRow(const ExportRow &row) override;
    void finish() override;

private:
    void writeExplanation();
    void writeCell(int column, const ExportCell &cell);
    void check(int error) const;

    QString m_shownName;
    ExportOptions m_options;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_results = nullptr;
    lxw_worksheet *m_columns = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_date = nullptr;
    unsigned m_row = 0;
};
