#pragma once

#include <QString>

// The general error reporting: a stop-icon box with the application title as caption and the
// error's own text, a full stop appended when the text does not already end in punctuation.
namespace ErrorReporting {

// Appends "." when the text is not empty and its last character's code is above the full stop's.
QString withFullStop(const QString &text);
void report(const QString &errorText);
// Routes every error caught by the event-handler guard here.
void install();

} // namespace ErrorReporting
