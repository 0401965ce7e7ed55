#pragma once

#include "store/crypto/SecretMemory.h"

#include <QString>

#include <cstddef>

// The one rule that turns what was typed (a terminal's or a file's bytes, a box's or a Windows
// console's UTF-16) into the password that is hashed and compared, for the program and ustoyan-bd
// alike:
// - bytes must be valid UTF-8 (and UTF-16 must hold no half of a surrogate pair): anything else is
//   refused with the offending byte and its position, never turned into U+FFFD;
// - the letters are normalised to NFC, so "й" typed as one character or as "и" with a combining
//   breve is the same password;
// - at most MaxLength characters (Unicode code points after NFC).
// The characters are kept only in SecretMemory, as UTF-8; every buffer the rule passes them
// through is wiped.
class PasswordText
{
public:
    static constexpr qsizetype MaxLength = 256;

    // An empty, valid password.
    PasswordText();
    static PasswordText fromUtf8(const char *bytes, std::size_t size);
    static PasswordText fromUtf16(const char16_t *units, std::size_t size);
    static PasswordText fromText(const QString &text);

    PasswordText(PasswordText &&) noexcept = default;
    PasswordText &operator=(PasswordText &&) noexcept = default;

    // Empty for a password that may be used; else why not, in Russian, one sentence.
    const QString &problem() const { return m_problem; }
    bool isValid() const { return m_problem.isEmpty(); }
    // Nothing but white space (or nothing at all).
    bool isBlank() const { return m_blank; }

    // The NFC form's UTF-8 bytes (empty for a refused password).
    const char *utf8() const { return m_bytes.bytes(); }
    std::size_t utf8Size() const { return m_size; }

    // Same characters after normalisation; compared in constant time for equal lengths.
    bool sameAs(const PasswordText &other) const;

    // The refusals' texts.
    static QString tooLong();
    static QString notUtf8(unsigned char byte, std::size_t position);
    static QString loneSurrogate(char16_t unit, std::size_t position);

private:
    static PasswordText refused(QString problem);

    SecretMemory m_bytes;
    std::size_t m_size = 0;
    bool m_blank = true;
    QString m_problem;
};
