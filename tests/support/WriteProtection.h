#pragma once

#include <QString>

#include <memory>

// Makes a file or a folder really write-protected until the returned value goes, for any user:
// a user other than root loses the write permission; root, whom permissions do not stop, gets
// the file system's immutable mark (as a write-protected stick or a CD stops every user).
// Nothing (a null pointer) when neither stops writing here.
namespace WriteProtection {

std::shared_ptr<void> protect(const QString &path);

} // namespace WriteProtection
