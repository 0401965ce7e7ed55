#pragma once

#include <QString>

// The blank test: every character up to and including the space character is removed at both
// ends (blanks and control characters); a text with nothing left is blank.
namespace BlankText {

QString trimmed(const QString &text);
inline bool isBlank(const QString &text) { return trimmed(text).isEmpty(); }

} // namespace BlankText
