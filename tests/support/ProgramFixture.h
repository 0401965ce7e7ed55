#pragma once

#include "TestSupport.h"

// The whole program's windows over a data folder of their own, with message boxes answered by a
// recorder; torn down again at the end of the test function.
class ProgramFixture
{
public:
    explicit ProgramFixture(TempDataFolder::Contents contents = TempDataFolder::Full);
    ~ProgramFixture();

    TempDataFolder folder;
    MessageRecorder messages;
};
