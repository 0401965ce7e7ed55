#include "tools/CommandLine.h"

CommandLine::CommandLine(const CommandSyntax &syntax, const QStringList &arguments)
{
    parse(syntax, arguments);
    if (m_problem != Problem::None)
        return;
    if (m_arguments.size() < syntax.argumentCount) {
        m_problem = Problem::TooFewArguments;
    } else if (m_arguments.size() > syntax.argumentCount) {
        m_problem = Problem::TooManyArguments;
        m_offending = m_arguments.at(syntax.argumentCount);
    }
}

void CommandLine::parse(const CommandSyntax &syntax, const QStringList &arguments)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        if (optionsEnded || !word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            m_arguments << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (syntax.switches.contains(word)) {
            m_switches << word;
            continue;
        }
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? word : word.left(equals);
        if (!syntax.options.contains(name)) {
            m_problem = Problem::UnknownOption;
            m_offending = name;
            return;
        }
        if (m_options.contains(name)) {
            m_problem = Problem::RepeatedOption;
            m_offending = name;
            return;
        }
        if (equals >= 0) {
            m_options.insert(name, word.mid(equals + 1));
        } else if (i + 1 < arguments.size()) {
            m_options.insert(name, arguments[++i]);
        } else {
            m_problem = Problem::MissingValue;
            m_offending = name;
            return;
        }
    }
}

std::optional<QString> CommandLine::option(const QString &name) const
{
    const auto found = m_options.constFind(name);
    if (found == m_options.constEnd())
        return std::nullopt;
    return found.value();
}
