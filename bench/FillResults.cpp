// Fills a data folder's result table with generated records, the same way the tests do:
//   bench-fill FOLDER COUNT [answers]
// With "answers" every record also gets a whole answer protocol (an answer to each of the 165
// questions), as a finished examination stores it: the export cases write those out.
#include "engine/AnswerProtocol.h"
#include "SqlHelpers.h"
#include "store/files/DatabaseFile.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

QString wholeProtocol()
{
    AnswerProtocol protocol;
    for (int question = 1; question <= ScoringKey::QuestionCount; ++question)
        protocol.add(question, question % 3 == 0 ? ScoringKey::Answer::Yes : ScoringKey::Answer::No);
    return protocol.toText();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const bool answers = argc == 4 && std::strcmp(argv[3], "answers") == 0;
    if (argc != 3 && !answers) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT [answers]\n", argv[0]);
        return 2;
    }
    const QString database = DatabaseFile::in(QString::fromLocal8Bit(argv[1]));
    SqlHelpers::fillResults(database, std::atoi(argv[2]));
    if (answers)
        SqlHelpers::exec(database, QStringLiteral("UPDATE Result SET Answers = ?"), {wholeProtocol()});
    return 0;
}
