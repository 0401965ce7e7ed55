#pragma once

#include "report/views/ViewPage.h"

#include <QString>

class QWidget;

// The profile's and the summary's ways out of a window: the print preview (A4, from which the
// user prints) and a PDF file, both drawn by the same page drawing as the window.
namespace ViewOutput {

// Opens the print preview, modal, over `parent`.
void preview(const ViewDocument &document, QWidget *parent);
// Asks where to save (starting at `suggestedName`) and writes the PDF; tells the user where it went.
void saveAsPdf(const ViewDocument &document, const QString &suggestedName, QWidget *parent);

} // namespace ViewOutput
