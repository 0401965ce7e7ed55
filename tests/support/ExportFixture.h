#pragma once

// The results a spreadsheet export is tried on, and what CSV and XLSX must hold for them, written
// by hand. Shared by the export tests of both engines: the same fixture on a server must export
// to the very same files.
#include "store/transfer/ResultSource.h"
#include "TransferFixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QVariantMap>

#include <map>
#include <memory>

namespace ExportFixture {

// Three results chosen to trouble a spreadsheet: a note that is a formula, quotes, semicolons,
// line breaks, Cyrillic, a null field, a repeated question and a result without a protocol. The
// first was answered with its times recorded and resumed once; the others were stored before
// times were kept.
inline QList<QVariantMap> fixtureResults()
{
    return {
        {{"F", "Иванов"}, {"I", "Иван"}, {"O", "Иванович"}, {"CH", "1234"}, {"PRIM", "=СУММ(A1:A2)"},
          {"DAT", "2026-03-01"}, {"LOG", 3}, {"PR", 20}, {"KP", 10}, {"MN", 8}, {"Leg4", 38}, {"Leg4Sten", 7},
          {"Leg4Grup", 1}, {"PRSten", 6}, {"KPSten", 7}, {"MNSten", 8}, {"Answers", "1Д 2Н 165Д"}, {"Uuid", "a1"},
          {"AnswerTimes", "4100 1900 2500"}, {"StartedAt", "2026-03-01T09:00:00"}, {"EndedAt", "2026-03-01T09:21:40"},
          {"NetSeconds", 1300}, {"Resumed", 1}},
        {{"F", "Петров \"Пётр\""}, {"I", "Пётр;Павел"}, {"CH", "+7"}, {"PRIM", "строка 1\r\nстрока 2\nстрока 3"},
          {"DAT", "2026-03-15"}, {"LOG", 11}, {"PR", 50}, {"KP", 20}, {"MN", 15}, {"Leg4", 85}, {"Leg4Sten", 1},
          {"Leg4Grup", 3}, {"PRSten", 3}, {"KPSten", 2}, {"MNSten", 4}, {"Answers", "3Н 1Д 3Д"}, {"Uuid", "b2"}},
        {{"F", "@admin"}, {"I", "-"}, {"O", "Ёлкин"}, {"CH", "5678"}, {"PRIM", "\tтаб"}, {"DAT", "2026-04-02"},
          {"LOG", 0}, {"PR", 1}, {"KP", 2}, {"MN", 3}, {"Leg4", 6}, {"Leg4Sten", 10}, {"Leg4Grup", 1},
          {"PRSten", 10}, {"KPSten", 10}, {"MNSten", 10}},
    };
}

// The fixture in a data folder's SQLite database.
inline void addFixtureResults(const QString &db)
{
    TransferFixture::ensureUuidColumn(db);
    for (const QVariantMap &result : fixtureResults())
        TransferFixture::addResult(db, result);
}

// The 165 item fields of a CSV row, each preceded by ';'.
inline QByteArray csvItems(const std::map<int, char> &answers)
{
    QByteArray text;
    for (int q = 1; q <= 165; ++q) {
        text += ';';
        if (answers.count(q))
            text += answers.at(q);
    }
    return text;
}

inline QByteArray expectedCsv()
{
    QByteArray header = "\xEF\xBB\xBF" "F;I;O;CH;DAT;LOG;PRSten;KPSten;MNSten;Leg4Sten;Leg4Grup;NN;PRIM;PR;KP;MN;Leg4;Uuid;Answers;"
                        "StartedAt;EndedAt;NetSeconds;Resumed";
    for (int q = 1; q <= 165; ++q)
        header += ";Q" + QByteArray::number(q);
    return header + "\r\n"
           + QByteArray("Иванов;Иван;Иванович;1234;2026-03-01;3;6;7;8;7;1;1;'=СУММ(A1:A2);20;10;8;38;a1;1Д 2Н 165Д;"
                        "2026-03-01T09:00:00;2026-03-01T09:21:40;1300;1")
           + csvItems({{1, '1'}, {2, '0'}, {165, '1'}}) + "\r\n"
           + QByteArray("\"Петров \"\"Пётр\"\"\";\"Пётр;Павел\";;'+7;2026-03-15;11;3;2;4;1;3;2;"
                        "\"строка 1\r\nстрока 2\nстрока 3\";50;20;15;85;b2;3Н 1Д 3Д;;;;")
           + csvItems({{1, '1'}, {3, '1'}}) + "\r\n"
           + QByteArray("'@admin;'-;Ёлкин;5678;2026-04-02;0;10;10;10;10;1;3;'\tтаб;1;2;3;6;;;;;;") + csvItems({}) + "\r\n";
}

// XLSX cells as the reader reports them: ["n", number], ["s", text], ["d", "yyyy-mm-dd", format], null.
inline QJsonValue n(double value) { return QJsonArray{"n", value}; }
inline QJsonValue s(const QString &text) { return QJsonArray{"s", text}; }
inline QJsonValue d(const QString &date) { return QJsonArray{"d", date, "dd.mm.yyyy"}; }

inline QJsonArray xlsxRow(QJsonArray stored, const std::map<int, int> &answers)
{
    for (int q = 1; q <= 165; ++q)
        stored.append(answers.count(q) ? n(answers.at(q)) : QJsonValue());
    return stored;
}

inline QJsonArray expectedXlsxRows()
{
    const QJsonValue none;
    return {
        xlsxRow({s("Иванов"), s("Иван"), s("Иванович"), s("1234"), d("2026-03-01"), n(3), n(6), n(7), n(8), n(7), n(1), n(1),
                 s("=СУММ(A1:A2)"), n(20), n(10), n(8), n(38), s("a1"), s("1Д 2Н 165Д"), s("2026-03-01T09:00:00"),
                 s("2026-03-01T09:21:40"), n(1300), n(1)},
                {{1, 1}, {2, 0}, {165, 1}}),
        xlsxRow({s("Петров \"Пётр\""), s("Пётр;Павел"), none, s("+7"), d("2026-03-15"), n(11), n(3), n(2), n(4), n(1), n(3),
                 n(2), s("строка 1\r\nстрока 2\nстрока 3"), n(50), n(20), n(15), n(85), s("b2"), s("3Н 1Д 3Д"), none, none,
                 none, none},
                {{1, 1}, {3, 1}}),
        xlsxRow({s("@admin"), s("-"), s("Ёлкин"), s("5678"), d("2026-04-02"), n(0), n(10), n(10), n(10), n(10), n(1), n(3),
                 s("\tтаб"), n(1), n(2), n(3), n(6), none, none, none, none, none, none},
                {}),
    };
}
// Where a workbook's rows after its header differ from expectedXlsxRows(); empty when they agree.
inline QString differenceFromExpectedRows(const QJsonArray &rows)
{
    const QJsonArray expected = expectedXlsxRows();
    if (rows.size() != expected.size() + 1)
        return QStringLiteral("%1 rows instead of %2").arg(rows.size()).arg(expected.size() + 1);
    const auto shown = [](const QJsonValue &cell) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{cell}).toJson(QJsonDocument::Compact));
    };
    for (int r = 0; r < expected.size(); ++r) {
        const QJsonArray actualRow = rows[r + 1].toArray();
        const QJsonArray expectedRow = expected[r].toArray();
        if (actualRow.size() != expectedRow.size())
            return QStringLiteral("row %1: %2 cells instead of %3").arg(r + 2).arg(actualRow.size()).arg(expectedRow.size());
        for (int c = 0; c < expectedRow.size(); ++c)
            if (actualRow[c] != expectedRow[c])
                return QStringLiteral("row %1 column %2: %3 instead of %4").arg(r + 2).arg(c + 1).arg(shown(actualRow[c]), shown(expectedRow[c]));
    }
    return {};
}

inline QByteArray readAll(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The record numbers of the folder's results that pass `filter`, in the order they are read.
inline QList<qint64> readNumbers(const QString &folder, const ResultFilter &filter)
{
    const std::unique_ptr<ResultSource> reader = ResultSource::open(folder, {"NN"}, filter);
    QList<qint64> numbers;
    while (reader->next())
        numbers << reader->value(0).integer;
    return numbers;
}

} // namespace ExportFixture
