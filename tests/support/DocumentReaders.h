#pragma once

// Reading back the files the program and the tool write, through readers that have nothing to do
// with the writers: openpyxl for workbooks, poppler's tools for PDF.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace DocumentReaders {

// A Python with openpyxl (Debian's first: a Python on PATH may lack it); empty when there is none.
inline QString pythonWithOpenpyxl()
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(python, {"-c", "import openpyxl"});
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

// Texts are unescaped as the file format says (a carriage return is kept as _x000D_), which this
// openpyxl leaves undone for inline strings.
inline const char *const OpenpyxlDump = R"(
import json, re, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
def text(value):
    return re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), value)
def cell(c):
    if c.value is None: return None
    if c.data_type == 'n': return ['n', c.value]
    if c.data_type == 's': return ['s', text(c.value)]
    if c.data_type == 'd': return ['d', c.value.date().isoformat(), c.number_format]
    return [c.data_type, str(c.value)]
sheet = book.worksheets[0]
out = {'sheets': book.sheetnames, 'freeze': sheet.freeze_panes, 'filter': sheet.auto_filter.ref,
       'rows': [[cell(c) for c in row] for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=sheet.max_column)],
       'columns': [[c.value for c in row] for row in book.worksheets[1].iter_rows()]}
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)";

// A workbook as JSON: "sheets", "freeze", "filter", "rows" of the first sheet (each cell
// ["n", number], ["s", text], ["d", "yyyy-mm-dd", format] or null) and "columns" of the second.
inline QJsonObject readWorkbook(const QString &python, const QString &file)
{
    QProcess reader;
    reader.start(python, {"-c", OpenpyxlDump, file});
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0)
        qFatal("openpyxl failed: %s", reader.readAllStandardError().constData());
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// What a program prints; the test stops when it fails.
inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The number of pages as pdfinfo tells it, -1 when it does not.
inline int pdfPageCount(const QString &pdf)
{
    const QString info = run("pdfinfo", {pdf});
    for (const QString &line : info.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace DocumentReaders
