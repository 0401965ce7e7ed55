/*
 * Sends error text to the installed reporter, or to the stop box of MessageBoxes while none is
 * set.
 */
#include "ui/look/Guard.h"

#include "ui/look/MessageBoxes.h"

namespace Guard {
namespace {
Reporter &reporter()
{
    static Reporter current;
    return current;
}
} // namespace

void setReporter(Reporter newReporter)
{
    reporter() = std::move(newReporter);
}

void report(const QString &errorText)
{
    if (reporter())
        reporter()(errorText);
    else
        MessageBoxes::showStop(errorText);
}

} // namespace Guard
