#include "AnswerProtocol.h"

#include <QStringList>

namespace {
const QChar YesMark(u'Д');
const QChar NoMark(u'Н');
const QChar Separator(u' ');

// Calls visit(number, answer) for every token of the protocol in order; false at the first
// token that is not a number followed by an answer mark.
template <typename Visit>
bool forEachToken(QStringView text, Visit &&visit)
{
    const qsizetype size = text.size();
    qsizetype position = 0;
    while (position < size) {
        if (text[position] == Separator) {
            ++position;
            continue;
        }
        const qsizetype start = position;
        while (position < size && text[position] != Separator)
            ++position;
        const QStringView token = text.sliced(start, position - start);
        if (token.size() < 2)
            return false;
        const QChar mark = token.back();
        if (mark != YesMark && mark != NoMark)
            return false;
        bool ok = false;
        const int number = token.chopped(1).toInt(&ok);
        if (!ok || !visit(number, mark == YesMark ? ScoringKey::Answer::Yes : ScoringKey::Answer::No))
            return false;
    }
    return true;
}

} // namespace

QString AnswerProtocol::toText() const
{
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const auto &[number, answer] : m_entries)
        parts << QString::number(number) + (answer == ScoringKey::Answer::Yes ? YesMark : NoMark);
    return parts.join(Separator);
}

std::optional<AnswerProtocol> AnswerProtocol::fromText(const QString &text)
{
    AnswerProtocol protocol;
    const bool ok = forEachToken(text, [&](int number, ScoringKey::Answer answer) {
        protocol.add(number, answer);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return protocol;
}

bool AnswerProtocol::decodeItems(QStringView text, ItemAnswers &items)
{
    items.fill(std::nullopt);
    const bool ok = forEachToken(text, [&](int number, ScoringKey::Answer answer) {
        if (number < 1 || number > ScoringKey::QuestionCount)
            return false;
        items[static_cast<std::size_t>(number - 1)] = answer;
        return true;
    });
    if (!ok)
        items.fill(std::nullopt);
    return ok;
}
