#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Memory for a password's characters: taken from libsodium (sodium_malloc: kept out of swap where
// the system allows, guarded pages around it) and wiped when given back, so that no copy of a
// typed password outlives its use in the process's memory (a core image shows none).
class SecretMemory
{
public:
    SecretMemory() = default;
    // `bytes` of zeros; raises StoreError when libsodium cannot give them.
    explicit SecretMemory(std::size_t bytes);
    ~SecretMemory();
    SecretMemory(SecretMemory &&other) noexcept;
    SecretMemory &operator=(SecretMemory &&other) noexcept;
    SecretMemory(const SecretMemory &) = delete;
    SecretMemory &operator=(const SecretMemory &) = delete;

    char *bytes() { return static_cast<char *>(m_data); }
    const char *bytes() const { return static_cast<const char *>(m_data); }
    char16_t *units() { return static_cast<char16_t *>(m_data); }
    const char16_t *units() const { return static_cast<const char16_t *>(m_data); }
    std::size_t size() const { return m_size; }

    // Overwrites every character `text` (or `bytes`) has room for, in the buffer it shares with
    // its copies, and empties it: for Qt's own strings a password passed through. A string over
    // constant data (a literal) is only emptied.
    static void wipe(QString &text);
    static void wipe(QByteArray &bytes);
    static void wipe(void *data, std::size_t bytes);

private:
    void release();

    void *m_data = nullptr;
    std::size_t m_size = 0;
};
