#pragma once

#include "MessageBoxes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A data folder of its own for one test: a fresh database with the shipped placeholder
// questions and, when asked, the two documents.
class TempDataFolder
{
public:
    enum Contents { Missing, Empty, DatabaseOnly, Full }; // Missing: the folder does not exist
    explicit TempDataFolder(Contents contents = Full);

    QString path() const; // ends with '/'
    QString databaseFile() const;
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// Answers every message box instead of a screen and records what was asked.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();

    QList<MessageBoxes::Request> requests;
    QList<MessageBoxes::Answer> answers; // consumed in order for yes/no boxes; Yes when empty

    QStringList texts() const;
    void clear() { requests.clear(); }
};

namespace TestData {
QString sourceDir();
QString questionSource();  // data/Vopros.txt
QString toolPath();        // the built ustoyan-bd
QString programPath();     // the built ustoyan
} // namespace TestData
