#include "app/ErrorReporting.h"

#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"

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
