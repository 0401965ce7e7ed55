#pragma once

#include "ScoringKey.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The answer protocol kept with each result: every asked question's number followed by its
// answer, "Д" for yes and "Н" for no, in the order asked, separated by single spaces,
// e.g. "1Н 2Д 3Н".
class AnswerProtocol
{
public:
    using Entry = std::pair<int, ScoringKey::Answer>;

    void clear() { m_entries.clear(); }
    void add(int questionNumber, ScoringKey::Answer answer) { m_entries.emplace_back(questionNumber, answer); }
    const std::vector<Entry> &entries() const { return m_entries; }

    QString toText() const;
    static std::optional<AnswerProtocol> fromText(const QString &text);

private:
    std::vector<Entry> m_entries;
};
