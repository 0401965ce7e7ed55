#include "tools/Console.h"

#include <unistd.h>

namespace Console {

void useUtf8() {}

bool isTerminal(FILE *stream)
{
    return isatty(fileno(stream)) == 1;
}

} // namespace Console
