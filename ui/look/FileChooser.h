#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Every file dialog of the program goes through here, so tests can answer them without a screen.
namespace FileChooser {

struct SaveRequest
{
    QString caption;
    QString suggestedFile; // folder and name the dialog starts with
    QStringList types;     // the dialog's file types, e.g. "Книга Excel (*.xlsx)"; the first is chosen first
    QString option = {};   // the text of a check box below, off at first; empty: none
};

struct Choice
{
    QString file;
    int type = 0; // index into the request's types
    bool option = false; // the check box was on
};

// Asks where to save; nothing when the user gave up. The real dialog asks before replacing a file.
// The name decides the type: a name typed with the suffix of one of the types is of that type,
// whichever was chosen in the list; any other name gets the chosen type's suffix.
std::optional<Choice> chooseFileToSave(const SaveRequest &request, QWidget *parent = nullptr);

// That decision, for the name typed and the type chosen in the dialog.
Choice decided(const Choice &typed, const QStringList &types);

// Tests install a responder: requests are then answered by it instead of a shown dialog.
using Responder = std::function<std::optional<Choice>(const SaveRequest &)>;
void setResponder(Responder responder);

struct OpenRequest
{
    QString caption;
    QString folder;    // where the dialog starts
    QString types;     // the dialog's file types as one filter, e.g. "Списки (*.xlsx *.csv);;Все файлы (*)"
};

// Asks which existing file to read; nothing when the user gave up.
std::optional<QString> chooseFileToOpen(const OpenRequest &request, QWidget *parent = nullptr);

// Tests answer the question which file to read the same way.
using OpenResponder = std::function<std::optional<QString>(const OpenRequest &)>;
void setOpenResponder(OpenResponder responder);

} // namespace FileChooser
