#pragma once

#include "engine/ScoringKey.h"

#include <QString>
#include <QByteArrayView>
#include <array>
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
    // The answer to each question, question n at index n - 1; empty where it was not asked.
    using ItemAnswers = std::array<std::optional<ScoringKey::Answer>, ScoringKey::QuestionCount>;

    void clear() { m_entries.clear(); }
    void add(int questionNumber, ScoringKey::Answer answer) { m_entries.emplace_back(questionNumber, answer); }
    const std::vector<Entry> &entries() const { return m_entries; }

    QString toText() const;
    static std::optional<AnswerProtocol> fromText(const QString &text);

    // Decodes a protocol in UTF-8, as stored, straight into per-question answers without
    // building the entry list (export reads a million of them). A question asked twice keeps
    // its last answer. Returns false, leaving every item empty, when the text is not a protocol
    // or names a question outside 1..QuestionCount.
    static bool decodeItems(QByteArrayView utf8, ItemAnswers &items);

private:
    std::vector<Entry> m_entries;
};
