#include "store/crypto/SecretMemory.h"

#include "store/base/StoreError.h"

#include <sodium.h>

#include <utility>

namespace {

void initialise()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(QStringLiteral("Не удалось подготовить библиотеку libsodium для проверки пароля."));
}

// The whole allocation behind a Qt string's characters, from before its first character to the
// end of its capacity; empty for constant data, which is not ours to write.
template <typename Pointer>
void wipeShared(Pointer &d)
{
    if (!d.isMutable() || d.allocatedCapacity() == 0)
        return;
    auto *start = d.data() - d.freeSpaceAtBegin();
    sodium_memzero(start, std::size_t(d.allocatedCapacity()) * sizeof(*start));
}

} // namespace

SecretMemory::SecretMemory(std::size_t bytes)
{
    initialise();
    const std::size_t size = bytes == 0 ? 1 : bytes;
    m_data = sodium_malloc(size);
    if (!m_data)
        throw StoreError(QStringLiteral("Не хватает памяти для пароля."));
    sodium_memzero(m_data, size);
    m_size = size;
}

SecretMemory::~SecretMemory()
{
    release();
}

SecretMemory::SecretMemory(SecretMemory &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

SecretMemory &SecretMemory::operator=(SecretMemory &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void SecretMemory::release()
{
    if (m_data)
        sodium_free(m_data); // wipes before it gives the pages back
    m_data = nullptr;
    m_size = 0;
}

void SecretMemory::wipe(QString &text)
{
    wipeShared(text.data_ptr());
    text = QString();
}

void SecretMemory::wipe(QByteArray &bytes)
{
    wipeShared(bytes.data_ptr());
    bytes = QByteArray();
}

void SecretMemory::wipe(void *data, std::size_t bytes)
{
    if (data && bytes > 0)
        sodium_memzero(data, bytes);
}
