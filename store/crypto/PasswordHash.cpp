#include "store/crypto/PasswordHash.h"

#include "store/base/StoreError.h"

#include <QByteArray>

#include <sodium.h>

static_assert(PasswordHash::Passes == crypto_pwhash_OPSLIMIT_INTERACTIVE);
static_assert(PasswordHash::MemoryBytes == crypto_pwhash_MEMLIMIT_INTERACTIVE);

namespace PasswordHash {
namespace {

void initialise()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(QStringLiteral("Не удалось подготовить библиотеку libsodium для проверки пароля."));
}

// The password's bytes, wiped when no longer needed.
class SecretBytes
{
public:
    explicit SecretBytes(const QString &text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return (unsigned long long)(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

QString make(const QString &password)
{
    initialise();
    const SecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), Passes, size_t(MemoryBytes)) != 0)
        throw StoreError(QStringLiteral("Не удалось вычислить хэш пароля: не хватает памяти."));
    return QString::fromLatin1(hash);
}

bool matches(const QString &hash, const QString &password)
{
    initialise();
    const QByteArray stored = hash.toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const SecretBytes secret(password);
    return crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size()) == 0;
}

} // namespace PasswordHash
