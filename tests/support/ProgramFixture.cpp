#include "ProgramFixture.h"

#include "DataFolder.h"
#include "ErrorReporting.h"
#include "WindowSet.h"

ProgramFixture::ProgramFixture(TempDataFolder::Contents contents)
    : folder(contents)
{
    ErrorReporting::install();
    DataFolder::overrideForTesting(folder.path());
    WindowSet::create();
}

ProgramFixture::~ProgramFixture()
{
    WindowSet::destroy();
    DataFolder::overrideForTesting(QString());
}
