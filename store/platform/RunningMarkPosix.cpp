#include "store/platform/RunningMark.h"

namespace RunningMark {

// The installer that looks for the mark is Windows' alone.
void holdForLifetime() {}

} // namespace RunningMark
