#include "store/crypto/PasswordHash.h"

#include "store/base/StoreError.h"
#include "store/crypto/PasswordText.h"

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

} // namespace

QString make(const PasswordText &password)
{
    initialise();
    if (!password.isValid())
        throw StoreError(password.problem());
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.utf8(), password.utf8Size(), Passes, size_t(MemoryBytes)) != 0)
        throw StoreError(QStringLiteral("Не удалось вычислить хэш пароля: не хватает памяти."));
    return QString::fromLatin1(hash);
}

bool matches(const QString &hash, const PasswordText &password)
{
    initialise();
    const QByteArray stored = hash.toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    return password.isValid()
           && crypto_pwhash_str_verify(stored.constData(), password.utf8(), password.utf8Size()) == 0;
}

} // namespace PasswordHash
