/*
 * Builds the password box and the askPassword functions through which it is opened. askPassword
 * takes its answer from an installed responder, or else runs the dialog; both ways the text passes
 * the PasswordText check before it is returned, in accept for the dialog and in askPassword for
 * the responder. The responder is one setting for the whole program.
 */
#include "ui/lock/PasswordDialog.h"

#include "ui/lock/PasswordField.h"
#include "ui/look/MessageBoxes.h"
#include "ui/look/WindowLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(const QString &text, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(MessageBoxes::ApplicationTitle);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(text, this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Edit1 = new PasswordField(this);
    Edit1->setMinimumWidth(280);
    Label1->setBuddy(Edit1);
    Note = new QLabel(this);
    Note->setTextFormat(Qt::PlainText);
    Note->setWordWrap(true);
    Note->hide();
    // The signal comes when a key or a paste could not be taken in full; the note then stays until
    // the box closes or another text replaces it.
    connect(Edit1, &PasswordField::limitReached, this, [this] {
        Note->setText(limitNote());
        Note->show();
    });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // accept is virtual, so this connection runs PasswordDialog::accept with its check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(Note);
    layout->addWidget(buttons);
    // The box follows its layout's size hint, so it grows when the hidden note appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setFocus();
    adjustSize();
    WindowLook::centreOnScreen(this);
}

PasswordText PasswordDialog::password() const
{
    return Edit1->password();
}

QString PasswordDialog::limitNote()
{
    return QStringLiteral("Пароль не длиннее %1 знаков: больше ввести нельзя.").arg(PasswordText::MaxLength);
}

void PasswordDialog::accept()
{
    const PasswordText typed = password();
    // Returning without the base call keeps the box open with the typed text in place.
    if (!typed.isValid()) {
        Note->setText(typed.problem());
        Note->show();
        return;
    }
    QDialog::accept();
}

namespace MessageBoxes {
namespace {

PasswordResponder &passwordResponder()
{
    static PasswordResponder current;
    return current;
}

} // namespace

std::optional<PasswordText> askPassword(const QString &text)
{
    // An empty std::function tests as false, which is the state until a responder is installed.
    if (!passwordResponder())
        return askPasswordOnScreen(text);
    const std::optional<QString> answer = passwordResponder()(text);
    if (!answer)
        return std::nullopt;
    PasswordText typed = PasswordText::fromText(*answer);
    if (!typed.isValid()) {
        showPlain(typed.problem());
        return std::nullopt;
    }
    return typed;
}

std::optional<PasswordText> askPasswordOnScreen(const QString &text)
{
    PasswordDialog dialog(text, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

void setPasswordResponder(PasswordResponder newResponder)
{
    // Setting an empty function brings the shown box back.
    passwordResponder() = std::move(newResponder);
}

} // namespace MessageBoxes
