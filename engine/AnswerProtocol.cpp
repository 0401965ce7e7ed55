#include "engine/AnswerProtocol.h"

#include "engine/NumberedTokens.h"

#include <QStringList>

namespace {
const QChar YesMark(u'Д');
const QChar NoMark(u'Н');
const QChar Separator(u' ');
// The marks as stored, in UTF-8: both two bytes with the same lead byte.
constexpr char MarkLead = '\xD0';
constexpr char YesTrail = '\x94';
constexpr char NoTrail = '\x9D';

// Calls visit(number, answer) for every token of the protocol in order; false at the first
// token that is not decimal digits followed by an answer mark, or that visit refuses.
template <typename Visit>
bool forEachToken(QByteArrayView utf8, Visit &&visit)
{
    return NumberedTokens::forEach(utf8, [&](int number, QByteArrayView mark) {
        if (mark.size() != 2 || mark[0] != MarkLead || (mark[1] != YesTrail && mark[1] != NoTrail))
            return false;
        return visit(number, mark[1] == YesTrail ? ScoringKey::Answer::Yes : ScoringKey::Answer::No);
    });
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
    const bool ok = forEachToken(text.toUtf8(), [&](int number, ScoringKey::Answer answer) {
        protocol.add(number, answer);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return protocol;
}

bool AnswerProtocol::decodeItems(QByteArrayView utf8, ItemAnswers &items)
{
    items.fill(std::nullopt);
    const bool ok = forEachToken(utf8, [&](int number, ScoringKey::Answer answer) {
        if (number < 1 || number > ScoringKey::QuestionCount)
            return false;
        items[static_cast<std::size_t>(number - 1)] = answer;
        return true;
    });
    if (!ok)
        items.fill(std::nullopt);
    return ok;
}
