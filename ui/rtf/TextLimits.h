#pragma once

#include <QString>

// Limits that keep any text, rich or plain, displayable: text layout time grows with the square
// of a word's length, so absurdly long "words" get invisible break opportunities, and a text is
// cut at a size no sensible document reaches.
namespace Rtf {

inline constexpr qsizetype MaxTextChars = 4'000'000; // characters put into a document
inline constexpr int MaxWordLength = 1000;           // longer unbroken text gets a break opportunity

// Gives long words break opportunities (U+200B) in text that may arrive in pieces: the length
// of the word in progress is carried from one piece to the next.
class LongWordBreaker
{
public:
    void breakIn(QString &text);
    void endWord() { m_wordLength = 0; }

private:
    int m_wordLength = 0;
};

// Plain text made safe to show: cut to `maxChars`, long words given break opportunities.
QString displayablePlainText(QString text, qsizetype maxChars = MaxTextChars);

} // namespace Rtf
