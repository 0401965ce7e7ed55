#pragma once

// VmHWM of this process, in KiB; -1 when it cannot be read. The export programs print it when
// done, for bench/run.sh's memory cases.
long peakMemoryKib();
