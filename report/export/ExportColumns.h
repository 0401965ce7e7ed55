#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The columns of an exported results table, in order: the results grid's columns, the other
// stored fields, when asked for the follow-up's columns, then one column per question (Q1...Q165)
// and, when asked for, the time taken by each question's answer (T1...T165, with the stored times
// before the items).
enum class ColumnKind { Text, Integer, Date, Item, ItemTime };

struct ExportOptions
{
    bool answerTimes = false; // T1...T165, in milliseconds
    bool followUp = false;    // the follow-up's count and latest record, asked for on purpose only
};

struct ExportColumn
{
    QString field;   // the stored field's name, or Q<n> for question n
    QString caption; // the spreadsheet's header: the results grid's caption where it has one
    QString meaning; // one sentence for the sheet that explains the columns
    ColumnKind kind;
    int question = 0; // 1..165 for an item or item time column
};

namespace ExportColumns {

const std::vector<ExportColumn> &all(const ExportOptions &options = {});
// The stored fields of all(), in the same order (the item columns follow them).
QStringList storedFields(const ExportOptions &options = {});

} // namespace ExportColumns
