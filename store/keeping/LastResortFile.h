#pragma once

#include "store/keeping/PendingResult.h"

#include <QString>

// A result that could be neither stored nor kept in the outbox, written as plain text so that a
// person can still read and enter it: every field with its value, the answers among them.
namespace LastResortFile {

// Writes the text file into `folder` (made if missing, private to its user), else into the
// system's temporary folder; returns its path, or an empty text when neither could be written.
QString write(const PendingResult &result, const QString &why, const QString &folder);

} // namespace LastResortFile
