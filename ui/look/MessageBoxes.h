#pragma once

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// Every message box of the program goes through here, so tests can answer them without a screen.
namespace MessageBoxes {

inline const QString ApplicationTitle = QStringLiteral("Устоянь");

enum class Icon { None, Warning, Stop, Question };
enum class Answer { Ok, Yes, No };

struct Request
{
    Icon icon = Icon::None;
    QString caption;
    QString text;
    bool yesNo = false; // two answers instead of a single "OK"
    // The two answers' captions: the delete confirmation keeps its own "&Yes"/"&No"; the
    // program's own questions ask in Russian.
    QString yesText = QStringLiteral("&Yes");
    QString noText = QStringLiteral("&No");
};

// Plain message box: application title as caption, the text, one "OK", no icon.
void showPlain(const QString &text);
// The general error box: stop icon, application title, one "OK".
void showStop(const QString &text);
// Warning box captioned "Warning" with "&Yes" (default) and "&No"; true only for Yes.
bool confirm(const QString &text);
// Question box with the application title as caption, "&Yes" (default) and "&No"; true only for Yes.
bool question(const QString &text);

// The box itself, built for a request (explicit button texts, centred on the screen).
QMessageBox *build(const Request &request, QWidget *parent = nullptr);

// The real box, shown modally, whatever responder is installed; its answer.
Answer askOnScreen(const Request &request);

// Tests install a responder: requests are then answered by it instead of a shown box.
using Responder = std::function<Answer(const Request &)>;
void setResponder(Responder responder);

} // namespace MessageBoxes
