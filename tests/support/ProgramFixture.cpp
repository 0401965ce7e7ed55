#include "ProgramFixture.h"

#include "app/ErrorReporting.h"
#include "app/WindowSet.h"
#include "store/folder/DataFolder.h"
#include "ui/lock/PasswordDialog.h"

ProgramWindows::ProgramWindows(const QString &folderPath)
{
    ErrorReporting::install();
    DataFolder::overrideForTesting(folderPath);
    WindowSet::create();
}

ProgramWindows::~ProgramWindows()
{
    WindowSet::destroy();
    DataFolder::overrideForTesting(QString());
}

ProgramFixture::ProgramFixture(TempDataFolder::Contents contents, const Preparation &prepare)
    : folder(contents)
{
    if (prepare)
        prepare(folder.databaseFile());
    m_windows.emplace(folder.path());
}

ProgramFixture::~ProgramFixture() = default;

MessageRecorder::MessageRecorder()
{
    MessageBoxes::setResponder([this](const MessageBoxes::Request &request) {
        requests << request;
        if (!request.yesNo)
            return MessageBoxes::Answer::Ok;
        if (realQuestionBoxes)
            return MessageBoxes::askOnScreen(request);
        return answers.isEmpty() ? MessageBoxes::Answer::Yes : answers.takeFirst();
    });
    MessageBoxes::setPasswordResponder([this](const QString &text) -> std::optional<QString> {
        passwordRequests << text;
        if (passwords.isEmpty() && realPasswordBoxes) {
            const std::optional<PasswordText> typed = MessageBoxes::askPasswordOnScreen(text);
            if (!typed)
                return std::nullopt;
            return QString::fromUtf8(typed->utf8(), qsizetype(typed->utf8Size()));
        }
        if (passwords.isEmpty())
            return std::nullopt;
        return passwords.takeFirst();
    });
}

MessageRecorder::~MessageRecorder()
{
    MessageBoxes::setResponder({});
    MessageBoxes::setPasswordResponder({});
}

QStringList MessageRecorder::texts() const
{
    QStringList result;
    for (const MessageBoxes::Request &request : requests)
        result << request.text;
    return result;
}

