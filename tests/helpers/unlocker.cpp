// A second program of the same user at the operator's lock, for the tests of the waits:
//   unlocker try FOLDER LOCKSTATE PASSWORD [hold]
//     tries the password once at a fresh lock over the data folder's database and prints the
//     outcome and the wait after it ("Wrong 1"); with "hold" it then waits to be killed.
//   unlocker claim LOCKSTATE PLACE COUNT
//     counts COUNT tries at the place in the lock-state file, each as soon as it may, and
//     prints "claimed COUNT".
#include "engine/OperatorLock.h"
#include "store/files/LockStateFile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

const char *nameOf(OperatorLock::Outcome outcome)
{
    switch (outcome) {
    case OperatorLock::Outcome::Unlocked: return "Unlocked";
    case OperatorLock::Outcome::Wrong: return "Wrong";
    case OperatorLock::Outcome::TooSoon: return "TooSoon";
    case OperatorLock::Outcome::Unreadable: return "Unreadable";
    }
    return "?";
}

int tryOnce(const QStringList &arguments)
{
    LockStateFile::overridePathForTesting(arguments.value(3));
    OperatorLock lock(arguments.value(2));
    const OperatorLock::Attempt attempt = lock.tryUnlock(arguments.value(4));
    std::printf("%s %lld\n", nameOf(attempt.outcome), static_cast<long long>(attempt.wait.count()));
    std::fflush(stdout);
    if (arguments.value(5) == QLatin1String("hold"))
        for (;;)
            ::pause();
    return 0;
}

int claim(const QStringList &arguments)
{
    const LockStateFile file(arguments.value(2));
    const int count = arguments.value(4).toInt();
    int claimed = 0;
    while (claimed < count) {
        try {
            if (file.claimTry(arguments.value(3), claimed, [](const LockStateFile::Tries &) { return true; }))
                ++claimed;
        } catch (...) {
            std::printf("fault after %d\n", claimed);
            return 1;
        }
    }
    std::printf("claimed %d\n", claimed);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("try") && arguments.size() >= 5)
        return tryOnce(arguments);
    if (arguments.value(1) == QLatin1String("claim") && arguments.size() == 5)
        return claim(arguments);
    std::fputs("usage: unlocker try FOLDER LOCKSTATE PASSWORD [hold] | claim LOCKSTATE PLACE COUNT\n", stderr);
    return 2;
}
