#pragma once

#include <QFont>
#include <QString>

// The pages are laid out in the classic Windows fonts. Where a machine lacks them, their
// metric-compatible Liberation substitutes draw them, so a page breaks its lines the same in the
// program's windows, its print-outs and the data tool's PDFs.
namespace PageFonts {

// A page font of `family`; the substitutes are in place before it is first measured or drawn.
QFont font(const QString &family);

// Puts the substitutes in place (once; later calls do nothing).
void installSubstitutes();

} // namespace PageFonts
