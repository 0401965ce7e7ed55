/*
 * Runs the examinee helper as a child process, waits for its line of output and kills it on
 * request or on destruction.
 */
#include "ExamineeProcess.h"

ExamineeProcess::ExamineeProcess(const QString &folder, const QString &journals, const QString &outbox, int answers,
                                 const QString &mode)
{
    m_process.start(programPath(), {folder, journals, outbox, QString::number(answers), mode});
}

ExamineeProcess::~ExamineeProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString ExamineeProcess::programPath()
{
    return QStringLiteral(USTOYAN_BINARY_DIR "/tests/examinee_helper");
}

bool ExamineeProcess::ready()
{
    // A read may bring part of a line, so this repeats until a whole one is there or the wait
    // fails.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(30'000)) {
    }
    return m_process.readLine() == "ready\n";
}

bool ExamineeProcess::killed()
{
    m_process.kill();
    // CrashExit sets a kill apart from an ordinary end, which gives false.
    return m_process.waitForFinished(10'000) && m_process.exitStatus() == QProcess::CrashExit;
}
