#pragma once

#include <QString>

// How a stored cell value reads as text, the same in every reader.
namespace CellText {

// A number as a spreadsheet's general format shows it: 12345 and 12345.0 are «12345», 0.5 is
// «0.5», never an exponent for a whole number of up to 15 digits. A text that is no number is
// returned as it is.
QString number(const QString &stored);

// The index of the column named by the letters of a cell reference ("A1" 0, "AB7" 27), and its
// row; false when `reference` is no cell reference.
bool parseReference(QStringView reference, qint64 &column, qint64 &row);

} // namespace CellText
