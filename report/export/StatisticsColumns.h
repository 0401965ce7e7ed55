#pragma once

#include "report/export/ExportColumns.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The exported columns as variables of a statistics program's file (SPSS .sav, Stata .dta): a
// name every such program accepts, a Russian label, a measurement level, and the words behind
// the values where values stand for words.
namespace StatisticsColumns {

// The file types, each with its own limits on names and labels.
enum class Flavor { Spss, Stata };

enum class Level { Nominal, Ordinal, Scale };

// Which words the values of a variable stand for.
enum class Words { None, YesNo, Group, Resumed, Decision };

struct Variable
{
    QByteArray name;  // ASCII
    QByteArray label; // UTF-8, within the file type's limit
    Level level;
    Words words;
};

// The variables of the columns ExportColumns::all(options) lists, in the same order.
std::vector<Variable> variables(const ExportOptions &options, Flavor flavor);

// The words of a value-label set, value by value, each within the file type's limit.
std::vector<std::pair<int, QByteArray>> valueLabels(Words words, Flavor flavor);
// The label set's own name (a name the file type accepts).
QByteArray labelSetName(Words words);

// Names made acceptable to both programs: ASCII letters, digits and '_', beginning with a
// letter, at most 32 bytes, unique without regard to letter case (as SPSS compares them), and
// no reserved word of either. A name that is fine is kept as it is.
QList<QByteArray> legalNames(const QStringList &wanted);

// UTF-8 text cut to at most `bytes` bytes and `characters` characters, at a character boundary.
QByteArray shortened(const QString &text, int bytes, int characters);

// The limits of a variable label, a value label and the file label in each file type.
struct Limits
{
    int labelBytes, labelCharacters;
    int valueLabelBytes, valueLabelCharacters;
    int fileLabelBytes, fileLabelCharacters;
};
Limits limits(Flavor flavor);

} // namespace StatisticsColumns
