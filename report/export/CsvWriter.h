#pragma once

#include "report/export/ResultSink.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <future>
#include <string>

// Results as CSV for statistics packages and spreadsheet programs in a Russian locale: UTF-8
// with a byte-order mark, ";" between fields, CRLF after each row, fields quoted as RFC 4180
// says (when they hold ";", '"', CR or LF; inner quotes doubled), a header row of field names.
// A text that a spreadsheet would run as a formula gets a leading apostrophe, so it stays text.
class CsvWriter : public ResultSink
{
public:
    // `file` names the (temporary) file to write; the caller decides where it ends up.
    CsvWriter(const QString &file, const QString &shownName, const ExportOptions &options = {});
    ~CsvWriter() override;

    void writeHeader() override;
    void writeRow(const ExportRow &row) override;
    void finish() override;

    // One text field (UTF-8) as it appears in the file (exposed for the tests of the quoting rules).
    static QByteArray field(QByteArrayView utf8);

private:
    static void appendField(std::string &buffer, QByteArrayView utf8);
    void appendCell(const ExportCell &cell);
    void flushIfFull();
    void flush();
    void waitForWrite();

    void appendTimes(const AnswerTimes::ItemTimes &times);

    QFile m_file;
    QString m_shownName;
    ExportOptions m_options;
    std::string m_buffer; // std::string: a million rows of small appends stay inline
    // The buffer written before, on a thread of its own while the next fills: a file larger than
    // the disk's cache waits for the disk, and the rows need not wait with it. Its outcome is
    // empty, or why it was not written.
    std::string m_written;
    std::future<QString> m_writing;
};
