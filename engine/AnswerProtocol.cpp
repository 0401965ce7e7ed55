#include "engine/AnswerProtocol.h"

#include "engine/NumberedTokens.h"

#include <QStringList>

#include <cstring>

namespace {
const QChar YesMark(u'Д');
const QChar NoMark(u'Н');
const QChar Separator(u' ');
// The marks as stored, in UTF-8: two bytes each.
constexpr char YesUtf8[] = "\xD0\x94";
constexpr char NoUtf8[] = "\xD0\x9D";

// Calls visit(number, answer) for every token of the protocol in order; false at the first
// token that is not decimal digits followed by an answer mark, or that visit refuses.
template <typename Visit>
bool forEachToken(QByteArrayView utf8, Visit &&visit)
{
    return NumberedTokens::forEach(utf8, [&](int number, QByteArrayView mark) {
        if (mark.size() != 2)
            return false;
        const bool yes = std::memcmp(mark.data(), YesUtf8, 2) == 0;
        if (!yes && std::memcmp(mark.data(), NoUtf8, 2) != 0)
            return false;
        return visit(number, yes ? ScoringKey::Answer::Yes : ScoringKey::Answer::No);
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

bool AnswerProtocol::decodeItems(QByteArrayView utf8, ItemAnswers &items)
{
    items.fill(std::nullopt);
    const bool ok = forEachToken(utf8, [&](int number, ScoringKey::Answer answer) {
        if (number < 1 || number > ScoringKey::QuestionCount)
            return false;
        items[static_cast<std::size_t>(number - 1)] = answer;
        return true;
    });
    return ok || failed(items);
}
