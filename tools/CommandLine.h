#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// One command of the tool: its name, how many plain arguments it takes, which options (each
// followed by a value) and which switches (without a value) it knows.
struct CommandSyntax
{
    QString name;
    int argumentCount;
    QStringList options;  // e.g. "--from"
    QStringList switches = {}; // e.g. "--times"
};

// A command line taken apart for one command: plain arguments and option values.
// "--name value" and "--name=value" are both understood; "--" ends the options. An option given
// twice is a problem, not a choice of the last one.
class CommandLine
{
public:
    enum class Problem { None, TooFewArguments, TooManyArguments, UnknownOption, MissingValue, RepeatedOption };

    CommandLine(const CommandSyntax &syntax, const QStringList &arguments);

    Problem problem() const { return m_problem; }
    // The option at fault, or the first argument too many.
    const QString &offending() const { return m_offending; }
    int argumentCount() const { return static_cast<int>(m_arguments.size()); }

    const QString &argument(int index) const { return m_arguments.at(index); }
    std::optional<QString> option(const QString &name) const;
    bool isSet(const QString &switchName) const { return m_switches.contains(switchName); }

private:
    void parse(const CommandSyntax &syntax, const QStringList &arguments);

    QStringList m_arguments;
    QHash<QString, QString> m_options;
    QStringList m_switches;
    Problem m_problem = Problem::None;
    QString m_offending;
};
