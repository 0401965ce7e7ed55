#include "ui/lock/PasswordDialog.h"

#include "ui/look/MessageBoxes.h"
#include "ui/look/ModalDialogs.h"
#include "ui/look/WindowLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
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
    Edit1 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMinimumWidth(280);
    Label1->setBuddy(Edit1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setFocus();
    adjustSize();
    WindowLook::centreOnScreen(this);
}

QString PasswordDialog::password() const
{
    return Edit1->text();
}

namespace MessageBoxes {
namespace {

PasswordResponder &passwordResponder()
{
    static PasswordResponder current;
    return current;
}

} // namespace

std::optional<QString> askPassword(const QString &text)
{
    if (ModalDialogs::refusing())
        return std::nullopt;
    if (passwordResponder())
        return passwordResponder()(text);
    return askPasswordOnScreen(text);
}

std::optional<QString> askPasswordOnScreen(const QString &text)
{
    PasswordDialog dialog(text, QApplication::activeWindow());
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

void setPasswordResponder(PasswordResponder newResponder)
{
    passwordResponder() = std::move(newResponder);
}

} // namespace MessageBoxes
