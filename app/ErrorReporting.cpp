#include "app/ErrorReporting.h"

#include "ui/Guard.h"
#include "ui/MessageBoxes.h"

namespace ErrorReporting {

QString withFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + QLatin1Char('.');
    return text;
}

void report(const QString &errorText)
{
    MessageBoxes::showStop(withFullStop(errorText));
}

void install()
{
    Guard::setReporter(&report);
}

} // namespace ErrorReporting
