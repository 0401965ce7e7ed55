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

bool failed(AnswerProtocol::ItemAnswers &items)
{
    items.fill(std::nullopt);
    return false;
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

// The same reading as forEachToken, written out byte by byte: an export decodes a protocol per
// result, a million of them, and the general reading through its callbacks took most of its time.
bool AnswerProtocol::decodeItems(QByteArrayView utf8, ItemAnswers &items)
{
    items.fill(std::nullopt);
    const char *position = utf8.data();
    const char *const end = position + utf8.size();
    while (position < end) {
        if (*position == ' ') {
            ++position;
            continue;
        }
        int number = 0;
        const char *const digits = position;
        while (position < end && static_cast<unsigned char>(*position - '0') < 10) {
            if (position - digits == NumberedTokens::MostDigits)
                return failed(items);
            number = number * 10 + (*position - '0');
            ++position;
        }
        if (position == digits || end - position < 2 || position[0] != MarkLead
            || (position[1] != YesTrail && position[1] != NoTrail) || (end - position > 2 && position[2] != ' ')
            || number < 1 || number > ScoringKey::QuestionCount)
            return failed(items);
        items[static_cast<std::size_t>(number - 1)] = position[1] == YesTrail ? ScoringKey::Answer::Yes : ScoringKey::Answer::No;
        position += 2;
    }
    return true;
}
