#include "store/cursor/RowFilter.h"

#include "store/base/StoreError.h"

#include <QRegularExpression>

RowFilter RowFilter::parse(const QString &text, const QString &table)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*'((?:[^']|'')*)'\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        throw StoreError(QStringLiteral("Условие отбора «%1» таблицы «%2» не поддерживается: "
                                        "допустима только запись ПОЛЕ='значение'.").arg(text, table));
    return {match.captured(1), match.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"))};
}
