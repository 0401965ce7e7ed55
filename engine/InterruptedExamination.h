#pragma once

#include "store/keeping/ExamJournal.h"

#include <QString>

class ResultOutbox;

// What an examination's journal found at start-up asks for. Its result may have reached the
// database (or the outbox) before the program was killed, with only the journal's removal left
// undone; every question may have been answered with only the storing left undone; or it was
// interrupted while the questions were answered.
namespace InterruptedExamination {

enum class Stage {
    Answering, // questions are left: offered to be continued
    Answered,  // every question answered, the result not stored: it is stored, nothing is asked again
    Settled,   // the result is stored or kept already: the journal only has to go
};

// `folder` is the data folder whose database the journal belongs to. When that database cannot
// be asked, the journal counts as not stored: storing it later finds it by its identifier and
// never adds it twice.
Stage stageOf(const JournalContents &journal, const QString &folder, const ResultOutbox &outbox);

} // namespace InterruptedExamination
