#pragma once

#include <QProcess>
#include <QString>

// The examinee program of the tests (tests/helpers/examinee.cpp): the program's own examination
// code in a process of its own, on a data folder with its journals and outbox. It answers
// `answers` questions in `mode`, says "ready" and waits to be killed or to finish.
class ExamineeProcess
{
public:
    ExamineeProcess(const QString &folder, const QString &journals, const QString &outbox, int answers,
                    const QString &mode);
    ~ExamineeProcess(); // kills it when it still runs
    ExamineeProcess(const ExamineeProcess &) = delete;
    ExamineeProcess &operator=(const ExamineeProcess &) = delete;

    static QString programPath();

    // Returns once it said "ready" (true) or has ended without saying it.
    bool ready();
    bool finishes() { return m_process.waitForFinished(60'000) && m_process.exitCode() == 0; }
    // SIGKILL, as a crash or a power cut would end it.
    bool killed();

private:
    QProcess m_process;
};
