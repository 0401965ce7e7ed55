#pragma once

#include "report/export/ResultSink.h"
#include "report/export/StatisticsColumns.h"

#include <QFile>
#include <QString>

#include <string>
#include <vector>

struct readstat_writer_s;
struct readstat_variable_s;
struct readstat_label_set_s;

// Results as a statistics program's data file through ReadStat: SPSS .sav (compressed, UTF-8;
// read by SPSS, PSPP, jamovi, R and Python) or Stata .dta (format 118, UTF-8). One case per
// result, one variable per exported column, each with a Russian label and a measurement level;
// the answers are numbers with the words «Да» and «Нет» as value labels, the adaptation group
// carries its words, the examination date is a date.
//
// Both formats declare the number of cases and the width of every text variable before the
// first case: the caller measures them (ResultSource::extent) and the writer holds the rows to
// them. A row that breaks them (a result deleted or a note lengthened while the file was being
// written) ends the export with a message; nothing is cut or made up.
class ReadStatWriter : public ResultSink
{
public:
    enum class Type { Sav, Dta };

    struct Shape
    {
        qint64 rows = 0;
        // The most bytes each stored field's text takes, in the order of storedFields(); 0 for a
        // number or a date.
        std::vector<qint64> textBytes;
    };

    ReadStatWriter(const QString &file, const QString &shownName, Type type, const ExportOptions &options, const Shape &shape);
    ~ReadStatWriter() override;
    ReadStatWriter(const ReadStatWriter &) = delete;
    ReadStatWriter &operator=(const ReadStatWriter &) = delete;

    void writeHeader() override;
    void writeRow(const ExportRow &row) override;
    void finish() override;

    // The most bytes a text variable holds: 32,767 in SPSS, 2,045 in Stata (longer texts would
    // need Stata's strL, which cannot be written row by row).
    static qint64 mostTextBytes(Type type);

    // The data writer ReadStat calls; false when the file could not take the bytes.
    bool take(const void *data, std::size_t size);

private:
    void declareLabelSets();
    void declareVariables(const Shape &shape);
    void insertStored(std::size_t index, const ExportCell &cell);
    void insertNumber(readstat_variable_s *variable, std::size_t index, const ExportCell &cell);
    void insertDate(readstat_variable_s *variable, std::size_t index, const ExportCell &cell);
    void insertText(readstat_variable_s *variable, std::size_t index, const ExportCell &cell);
    [[noreturn]] void refuseValue(std::size_t index, const QString &why) const;
    void check(int error) const;
    bool flush();

    QFile m_file;
    QString m_shownName;
    Type m_type;
    StatisticsColumns::Flavor m_flavor;
    ExportOptions m_options;
    qint64 m_rows;
    std::vector<ExportColumn> m_columns;
    std::vector<qint64> m_widths; // of the stored text fields
    readstat_writer_s *m_writer = nullptr;
    std::vector<readstat_variable_s *> m_variables;
    std::vector<readstat_label_set_s *> m_labelSets; // by StatisticsColumns::Words
    std::string m_buffer;
    QString m_failure; // why the file could not take the bytes
    qint64 m_row = 0;
};
