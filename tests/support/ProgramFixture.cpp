#include "ProgramFixture.h"

#include "DataFolder.h"
#include "ErrorReporting.h"
#include "WindowSet.h"

ProgramFixture::ProgramFixture(TempDataFolder::Contents contents, const Preparation &prepare)
    : folder(contents)
{
    if (prepare)
        prepare(folder.databaseFile());
    ErrorReporting::install();
    DataFolder::overrideForTesting(folder.path());
    WindowSet::create();
}

ProgramFixture::~ProgramFixture()
{
    WindowSet::destroy();
    DataFolder::overrideForTesting(QString());
}
