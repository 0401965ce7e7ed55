/*
 * Opens the shared library when its first symbol is asked for, and turns a failed opening or
 * lookup into a StoreError.
 */
#include "store/platform/LibraryOnDemand.h"

#include "store/base/StoreError.h"

#include <dlfcn.h>

#include <mutex>

void *LibraryOnDemand::symbol(const char *name)
{
    static std::mutex opening;
    std::lock_guard lock(opening);
    // A failed opening leaves m_handle null, so the next call tries again.
    if (!m_handle)
        m_handle = dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
    void *found = m_handle ? dlsym(m_handle, name) : nullptr;
    if (!found) {
        const char *why = dlerror();
        throw StoreError::libraryMissing(QString::fromUtf8(m_fileName), QString::fromLocal8Bit(why ? why : name));
    }
    return found;
}
