#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

// A progress line on the terminal, rewritten in place now and then; nothing at all when the
// standard error is not a terminal (a script, a pipe, a log).
class TerminalProgress
{
public:
    explicit TerminalProgress(const QString &verb); // e.g. "Выгружено"
    ~TerminalProgress();

    // A progress callback for the exporters that never cancels; none at all off a terminal,
    // which also spares the exporters counting the rows first.
    std::function<bool(qint64, qint64)> callback();

private:
    bool show(qint64 done, qint64 total);

    QString m_verb;
    bool m_onTerminal;
    bool m_shown = false;
    QElapsedTimer m_sinceShown;
};
