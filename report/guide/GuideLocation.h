#pragma once

#include <QString>
#include <QStringList>

// Where the user's guide (the Russian chapters, `NN-name.md`, with their `images/`) is, for a
// program in `programFolder`, in this order: `doc/ru` beside the program (a build in build/, the
// Windows portable folder), `doc/ru` one folder up (the Windows installer puts the programs in
// `bin\` below it), and `share/doc/ustoyan/ru` one folder up (an installed program on Linux, any
// prefix: /usr/bin finds /usr/share/doc/ustoyan/ru). A folder counts when it holds a chapter.
namespace GuideLocation {

// The folders looked at, in order.
QStringList candidates(const QString &programFolder);

// The first candidate that holds a chapter; empty when none does.
QString find(const QString &programFolder);

// find() for the running program.
QString forThisProgram();

// The chapter files of `folder` (`NN-name.md`, NN two digits), ordered by NN and then by name.
QStringList chapters(const QString &folder);

} // namespace GuideLocation
