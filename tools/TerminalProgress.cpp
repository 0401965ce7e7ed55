#include "tools/TerminalProgress.h"

#include "tools/Console.h"

#include <QTextStream>

namespace {
constexpr qint64 RedrawMilliseconds = 200;
}

TerminalProgress::TerminalProgress(const QString &verb)
    : m_verb(verb)
    , m_onTerminal(Console::isTerminal(stderr))
{
}

TerminalProgress::~TerminalProgress()
{
    if (m_shown)
        QTextStream(stderr) << '\n';
}

std::function<bool(qint64, qint64)> TerminalProgress::callback()
{
    if (!m_onTerminal)
        return {};
    return [this](qint64 done, qint64 total) { return show(done, total); };
}

bool TerminalProgress::show(qint64 done, qint64 total)
{
    const bool last = done >= total;
    if (m_shown && !last && m_sinceShown.elapsed() < RedrawMilliseconds)
        return true;
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    QTextStream(stderr) << '\r' << m_verb << ": " << done << " из " << total << " (" << percent << "%)" << Qt::flush;
    m_shown = true;
    m_sinceShown.start();
    return true;
}
