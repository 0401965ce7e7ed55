#include "app/FontWarmUp.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <dlfcn.h>
#endif

namespace {

using FcInitFunction = int (*)();

// fontconfig is already in the process as a library of Qt's; looked up there, so the program
// does not link it itself. fontconfig makes its configuration once and publishes it atomically:
// whichever of this thread and Qt's font database comes second uses the first one's.
FcInitFunction fontconfigInit()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
#else
    return nullptr;
#endif
}

} // namespace

FontWarmUp::FontWarmUp()
{
    if (const FcInitFunction init = fontconfigInit())
        m_thread = std::thread(init);
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
