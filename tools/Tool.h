#pragma once

#include "tools/CommandLine.h"
#include "store/transfer/ResultFilter.h"
#include "store/StoreError.h"

#include <QString>

// What every command of ustoyan-bd shares: the one-line failure and the command table.
namespace Tool {

// Prints "ustoyan-bd: <text>" on the standard error; returns the failure exit code 1.
int fail(const QString &text);
// Prints a line on the standard output.
void say(const QString &text);

// A command line that names something impossible (the end of a period before its start): one
// line, pointing to the help, exit code 2.
class UsageError : public StoreError
{
public:
    using StoreError::StoreError;
};

struct Command
{
    CommandSyntax syntax;
    int (*run)(const CommandLine &);
};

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

// The --from, --to and --unit options; raises StoreError for a date that is not a date.
ResultFilter filterOf(const CommandLine &line);
} // namespace Commands
