#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// A finished examination's result record: every field in recording order (texts as QString, the
// date as QDate, scores as integers), with its unique identifier among them.
struct PendingResult
{
    QString uuid;
    QList<std::pair<QString, QVariant>> fields;

    QVariant value(const QString &field) const
    {
        for (const auto &[name, value] : fields)
            if (name == field)
                return value;
        return {};
    }
};
