/*
 * Cuts oversized text and gives long words invisible breaks in one pass, carrying the current
 * word's length between calls.
 */
#include "ui/rtf/TextLimits.h"

namespace Rtf {

void LongWordBreaker::breakIn(QString &text)
{
    QString broken;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isSpace() || ch == QChar(0x200B)) {
            m_wordLength = 0;
        } else if (++m_wordLength > MaxWordLength && !ch.isLowSurrogate()) {
            // Copying starts only at the first break; text without long words is left untouched.
            if (!changed) {
                broken = text.left(i);
                broken.reserve(text.size() + text.size() / MaxWordLength + 1);
                changed = true;
            }
            broken += QChar(0x200B);
            // The current character counts as the new word's first, so 2500 unbroken characters
            // get breaks before indexes 1000 and 2000.
            m_wordLength = 1;
        }
        if (changed)
            broken += ch;
    }
    if (changed)
        text = broken;
}

QString displayablePlainText(QString text, qsizetype maxChars)
{
    if (text.size() > maxChars) {
        // Not between the halves of a surrogate pair.
        qsizetype cut = maxChars;
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    // Breaks are added after the cut, so the result can exceed maxChars.
    LongWordBreaker breaker;
    breaker.breakIn(text);
    return text;
}

} // namespace Rtf
