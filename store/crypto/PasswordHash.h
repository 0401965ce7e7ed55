#pragma once

#include <QString>

class PasswordText;

// A password kept the way password managers keep theirs: libsodium's crypto_pwhash_str, a salted
// Argon2id hash in one self-describing text ("$argon2id$v=19$m=65536,t=2,p=1$…"), never the
// password. The limits are libsodium's interactive ones (2 passes over 64 MiB); a stored hash
// made with other limits still verifies, since the text names its own.
namespace PasswordHash {

inline constexpr unsigned long long Passes = 2;            // crypto_pwhash_OPSLIMIT_INTERACTIVE
inline constexpr unsigned long long MemoryBytes = 64ull << 20; // crypto_pwhash_MEMLIMIT_INTERACTIVE

// A new hash with a fresh random salt; raises StoreError when libsodium cannot make one (no
// memory for it).
QString make(const PasswordText &password);
// Whether `password` is the one `hash` was made of; false for anything that is not such a hash.
bool matches(const QString &hash, const PasswordText &password);

} // namespace PasswordHash
