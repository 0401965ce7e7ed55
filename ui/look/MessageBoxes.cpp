/*
 * Turns each kind of message into a Request and gets its Answer. The helpers go through ask(),
 * which checks for a refusal by ModalDialogs first, then for a responder, and only then shows a
 * real box. askOnScreen() builds that box, runs it and deletes it.
 */
#include "ui/look/MessageBoxes.h"

#include "ui/look/ModalDialogs.h"
#include "ui/look/WindowLook.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxes {
namespace {

Responder &responder()
{
    static Responder current;
    return current;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

Answer ask(const Request &request)
{
    // This comes before the responder so that a test's answers are refused too, as real boxes are.
    // A question then counts as No, and a plain message as acknowledged.
    if (ModalDialogs::refusing())
        return request.yesNo ? Answer::No : Answer::Ok;
    if (responder())
        return responder()(request);
    return askOnScreen(request);
}

} // namespace

Answer askOnScreen(const Request &request)
{
    QMessageBox *box = build(request, QApplication::activeWindow());
    const bool cancelled = ModalDialogs::exec(*box) == ModalDialogs::Cancelled;
    // A cancelled box is never a Yes, whatever button it reports. The No button lacks the
    // property, which then reads as false.
    const bool yes = !cancelled && box->clickedButton() && box->clickedButton()->property("answerYes").toBool();
    delete box;
    if (!request.yesNo)
        return Answer::Ok;
    return yes ? Answer::Yes : Answer::No;
}

// The caller must delete the box if no parent is given.
QMessageBox *build(const Request &request, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(request.caption);
    box->setText(request.text);
    box->setIcon(toQt(request.icon));
    box->setWindowModality(Qt::ApplicationModal);
    if (request.yesNo) {
        QPushButton *yes = box->addButton(request.yesText, QMessageBox::YesRole);
        QPushButton *no = box->addButton(request.noText, QMessageBox::NoRole);
        // The mark lets the answer be read from the button itself, independent of its caption or
        // language.
        yes->setProperty("answerYes", true);
        box->setDefaultButton(yes);
        // Escape or closing the window counts as No, while Enter takes the default Yes.
        box->setEscapeButton(no);
    } else {
        QPushButton *ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    // The size is settled first, because centring depends on it.
    box->adjustSize();
    WindowLook::centreOnScreen(box);
    return box;
}

void showPlain(const QString &text)
{
    ask({Icon::None, ApplicationTitle, text, false});
}

void showStop(const QString &text)
{
    ask({Icon::Stop, ApplicationTitle, text, false});
}

bool confirm(const QString &text)
{
    return ask({Icon::Warning, QStringLiteral("Warning"), text, true}) == Answer::Yes;
}

bool question(const QString &text)
{
    return ask(Request{Icon::Question, ApplicationTitle, text, true, QStringLiteral("&Да"), QStringLiteral("&Нет")})
           == Answer::Yes;
}

void setResponder(Responder newResponder)
{
    responder() = std::move(newResponder);
}

} // namespace MessageBoxes
