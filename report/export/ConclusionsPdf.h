#pragma once

#include "report/export/ResultExport.h"
#include "store/transfer/ResultFilter.h"

#include <QString>

// The conclusions of many results in one PDF: one page per result, drawn by the report's own
// page drawing (the same as the preview's), in record-number order. Needs a QGuiApplication.
namespace ConclusionsPdf {

// What each result gets: its conclusion, or its conclusion followed by a page with its profile.
enum class Pages { ConclusionOnly, WithProfile };

// Like ResultExport::write: streamed, the file appears only when complete, a cancel or a
// failure leaves none. Raises StoreError with a one-line Russian text.
ResultExport::Outcome write(const QString &folder, const QString &file, const ResultFilter &filter,
                            const ResultExport::Progress &progress = {}, Pages pages = Pages::ConclusionOnly);

} // namespace ConclusionsPdf
