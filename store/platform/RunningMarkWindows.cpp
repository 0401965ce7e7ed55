#include "store/platform/RunningMark.h"

#include <windows.h>

namespace RunningMark {

void holdForLifetime()
{
    // Not owned and never closed: the system drops the handle when the process ends, and the
    // name exists while any copy holds one. The installer takes a name it may not open (another
    // user's copy) as a running copy too.
    static const HANDLE mark = CreateMutexW(nullptr, FALSE, Name);
    (void)mark;
}

} // namespace RunningMark
