#include "StoreError.h"

StoreError::StoreError(const QString &text)
    : std::runtime_error(text.toStdString())
{
}

StoreError StoreError::database(const QString &detail)
{
    return StoreError(QStringLiteral("Ошибка базы данных: %1").arg(detail));
}

QString StoreError::text() const
{
    return QString::fromUtf8(what());
}
