#pragma once

#include "TestSupport.h"

#include <functional>

// The whole program's windows over a data folder of their own, with message boxes answered by a
// recorder; torn down again at the end of the test function.
class ProgramFixture
{
public:
    using Preparation = std::function<void(const QString &databaseFile)>;

    // `prepare` may change the fresh database before the windows are created.
    explicit ProgramFixture(TempDataFolder::Contents contents = TempDataFolder::Full,
                            const Preparation &prepare = {});
    ~ProgramFixture();

    TempDataFolder folder;
    MessageRecorder messages;
};
