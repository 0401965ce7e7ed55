#pragma once

#include "ui/look/MessageBoxes.h"
#include "TestSupport.h"

#include <QList>

#include <functional>
#include <optional>

// Answers every message box instead of a screen and records what was asked.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();

    QList<MessageBoxes::Request> requests;
    QList<MessageBoxes::Answer> answers; // consumed in order for yes/no boxes; Yes when empty
    // Yes/no questions are recorded, then put to the real box (which the test ends itself).
    bool realQuestionBoxes = false;

    // The password boxes: what they asked, and the passwords typed into them, consumed in order;
    // a box is cancelled when none is left.
    QStringList passwordRequests;
    QStringList passwords;
    // Once the passwords are used up, the real password box is shown (which the test ends itself).
    bool realPasswordBoxes = false;

    QStringList texts() const;
    void clear() { requests.clear(); }
};

// The whole program's windows over the data folder at `folderPath`, created as at start-up and
// destroyed again, with the data folder forgotten, at the end of the test function.
class ProgramWindows
{
public:
    explicit ProgramWindows(const QString &folderPath);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;
};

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

private:
    std::optional<ProgramWindows> m_windows;
};
