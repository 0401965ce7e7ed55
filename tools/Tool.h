#pragma once

#include "store/base/StoreError.h"
#include "store/transfer/ResultFilter.h"
#include "tools/CommandLine.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What every command of ustoyan-bd shares: the one-line failure and the command table.
namespace Tool {

// Prints "ustoyan-bd: <text>" on the standard error; returns the failure exit code 1.
int fail(const QString &text);
// Prints a line on the standard output.
void say(const QString &text);

// How a command that writes a file ends: "<counted>: N, файл FILE" and the notes; or, when the
// writing stopped because the tool was asked to end (SIGTERM, SIGINT, SIGHUP, a console's
// Ctrl+C), one line saying that the file was not written, and the status 128 + the signal.
int fileWritten(bool completed, qint64 count, const QString &counted, const QString &file, const QStringList &notes);

// The one way a command line the tool cannot take is told, whatever is wrong with it:
// "ustoyan-bd: <text>; справка: ustoyan-bd --help" on one line; returns the exit code 2.
int commandLineProblem(const QString &text);

// Raised by a command whose command line is wrong in a way only the command knows (a date that
// is no date, an option without the one it belongs with, a file name of no format it writes);
// told by commandLineProblem.
class UsageError : public StoreError
{
public:
    using StoreError::StoreError;
};

// What `ustoyan-bd КОМАНДА --help` says, in plain Russian for the person who runs it: the
// arguments after the command's name, one line for the list of commands, what it does, and an
// example. Every command fills it in where it is registered.
struct CommandHelp
{
    const char *synopsis = "";  // e.g. "ПАПКА ФАЙЛ [--from ДАТА]"
    const char *summary = "";   // one line for the list of commands
    const char *text = "";      // what it does; lines of at most 84 characters, ending in "\n"
    const char *example = "";   // one command line, without "ustoyan-bd "
};

struct Command
{
    CommandSyntax syntax;
    int (*run)(const CommandLine &);
    CommandHelp help = {};
};

// The help of one command: its synopsis, what it does and its example.
QString commandHelpText(const Command &command);

} // namespace Tool

// One function per command, each in its own file under commands/.
namespace Commands {
int init(const CommandLine &line);
int importQuestions(const CommandLine &line);
int initServer(const CommandLine &line);
int copyToServer(const CommandLine &line);
int exportResults(const CommandLine &line);
int backup(const CommandLine &line);
int check(const CommandLine &line);
int merge(const CommandLine &line);
int outbox(const CommandLine &line);
int operatorPassword(const CommandLine &line);
int conclusions(const CommandLine &line); // built where the report's page drawing is
int importRegister(const CommandLine &line);
int exportRegister(const CommandLine &line);

int attention(const CommandLine &line);
int followUp(const CommandLine &line);

// The date after the option `name`, nothing when it is not given; raises UsageError for a text
// that is not a date.
std::optional<QDate> dateOption(const CommandLine &line, const QString &name);
// The --from, --to and --unit options; raises UsageError for a date that is not a date and for a
// period that ends before it begins.
ResultFilter filterOf(const CommandLine &line);
} // namespace Commands

// The own help texts of the register's commands.
namespace RegisterCommandsHelp {
extern const Tool::CommandHelp ImportRegister;
extern const Tool::CommandHelp ExportRegister;
} // namespace RegisterCommandsHelp
