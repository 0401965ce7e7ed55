#pragma once

#include <QElapsedTimer>
#include <QString>

// A progress line on the terminal, rewritten in place now and then; nothing at all when the
// standard error is not a terminal (a script, a pipe, a log).
class TerminalProgress
{
public:
    explicit TerminalProgress(const QString &verb); // e.g. "Выгружено"
    ~TerminalProgress();

    // Suits ResultExport::Progress; never cancels.
    bool operator()(qint64 done, qint64 total);

private:
    QString m_verb;
    bool m_onTerminal;
    bool m_shown = false;
    QElapsedTimer m_sinceShown;
};
