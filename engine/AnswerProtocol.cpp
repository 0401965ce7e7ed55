#include "AnswerProtocol.h"

#include <QStringList>

namespace {
const QChar YesMark(u'Д');
const QChar NoMark(u'Н');
} // namespace

QString AnswerProtocol::toText() const
{
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const auto &[number, answer] : m_entries)
        parts << QString::number(number) + (answer == ScoringKey::Answer::Yes ? YesMark : NoMark);
    return parts.join(QLatin1Char(' '));
}

std::optional<AnswerProtocol> AnswerProtocol::fromText(const QString &text)
{
    AnswerProtocol protocol;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.size() < 2)
            return std::nullopt;
        const QChar mark = part.back();
        if (mark != YesMark && mark != NoMark)
            return std::nullopt;
        bool ok = false;
        const int number = part.first(part.size() - 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        protocol.add(number, mark == YesMark ? ScoringKey::Answer::Yes : ScoringKey::Answer::No);
    }
    return protocol;
}
