#pragma once

#include <QByteArray>
#include <QString>
#include <map>

// The text form of the question table: one question per line as "number<TAB>text", UTF-8.
// Empty lines and lines starting with "#" are ignored. Every number from 1 to the expected
// count must occur exactly once. A question text is at most MaxTextLength characters and holds
// no control characters (no NUL, no tab, no line break inside it), so the question window can
// always show it at once.
namespace QuestionFile {

inline constexpr int MaxTextLength = 1000;

// Question number -> text. Raises StoreError naming the offending line.
std::map<int, QString> parse(const QByteArray &content, const QString &fileName, int expectedCount);

// The file at `path` read within BoundedFile::QuestionFileCap and parsed; raises StoreError when
// it is not a regular file, is larger than the cap, cannot be read, or does not parse.
std::map<int, QString> read(const QString &path, int expectedCount);

} // namespace QuestionFile
