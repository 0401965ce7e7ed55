#pragma once

#include "engine/AnswerProtocol.h"
#include "report/export/ExportCell.h"
#include "engine/ProtocolSummary.h"

#include <vector>

// One result on its way to a file: its stored fields as cells in the order of
// ExportColumns::storedFields(), its decoded answers and, when they are exported, the time of
// each answer by question (-1 where none).
struct ExportRow
{
    std::vector<ExportCell> stored;
    AnswerProtocol::ItemAnswers items;
    AnswerTimes::ItemTimes times;
};

// A file type the results are written in. Rows come one at a time and are not kept.
class ResultSink
{
public:
    virtual ~ResultSink() = default;
    virtual void writeHeader() = 0;
    virtual void writeRow(const ExportRow &row) = 0;
    // Completes the file; without it (a failure, a cancel) the sink discards what it wrote.
    virtual void finish() = 0;
};
