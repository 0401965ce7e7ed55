#include "engine/AnswerProtocol.h"

#include <QStringList>

namespace {
const QChar YesMark(u'Д');
const QChar NoMark(u'Н');
const QChar Separator(u' ');
// The marks as stored, in UTF-8: both two bytes with the same lead byte.
constexpr char MarkLead = '\xD0';
constexpr char YesTrail = '\x94';
constexpr char NoTrail = '\x9D';
constexpr int MostDigits = 9;

// Calls visit(number, answer) for every token of the protocol in order; false at the first
// token that is not decimal digits followed by an answer mark, or that visit refuses.
template <typename Visit>
bool forEachToken(QByteArrayView utf8, Visit &&visit)
{
    const char *position = utf8.data();
    const char *const end = position + utf8.size();
    while (position < end) {
        if (*position == ' ') {
            ++position;
            continue;
        }
        int number = 0;
        int digits = 0;
        for (; position < end && *position >= '0' && *position <= '9'; ++position, ++digits)
            number = number * 10 + (*position - '0');
        if (digits == 0 || digits > MostDigits || end - position < 2 || position[0] != MarkLead)
            return false;
        const char trail = position[1];
        position += 2;
        if ((trail != YesTrail && trail != NoTrail) || (position < end && *position != ' '))
            return false;
        if (!visit(number, trail == YesTrail ? ScoringKey::Answer::Yes : ScoringKey::Answer::No))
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
