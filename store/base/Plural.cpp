#include "store/base/Plural.h"

namespace Plural {
namespace {

enum class Kind { One, Few, Many };

Kind kindOf(qint64 count)
{
    const qint64 lastTwo = (count < 0 ? -count : count) % 100;
    const qint64 last = lastTwo % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return Kind::Many;
    if (last == 1)
        return Kind::One;
    if (last >= 2 && last <= 4)
        return Kind::Few;
    return Kind::Many;
}

} // namespace

const QString &form(qint64 count, const Forms &forms)
{
    switch (kindOf(count)) {
    case Kind::One:
        return forms.one;
    case Kind::Few:
        return forms.few;
    case Kind::Many:
        break;
    }
    return forms.many;
}

QString counted(qint64 count, const Forms &forms)
{
    return QStringLiteral("%1 %2").arg(count).arg(form(count, forms));
}

const QString &agreeing(qint64 count, const QString &singular, const QString &plural)
{
    return kindOf(count) == Kind::One ? singular : plural;
}

} // namespace Plural
