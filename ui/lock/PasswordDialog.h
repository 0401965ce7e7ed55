#pragma once

#include "store/crypto/PasswordText.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class PasswordField;
class QLabel;

// The box that asks for the operator's password: the request, a field that shows no characters
// (and keeps them where they are wiped), "OK" and "Отмена". A password longer than
// PasswordText::MaxLength cannot be typed: the box says so under the field. Shown through
// MessageBoxes::askPassword (below), so tests answer it instead.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(const QString &text, QWidget *parent = nullptr);

    PasswordText password() const;
    void accept() override;

    // The longest password, as the note under the field tells it.
    static QString limitNote();

    QLabel *Label1 = nullptr;
    PasswordField *Edit1 = nullptr;
    QLabel *Note = nullptr; // shown when a character was refused or the password cannot be taken
};

// The password box is asked for like the other boxes, under the same name, and tests answer it
// the same way; it lives with the lock's windows.
namespace MessageBoxes {

// The operator's password asked for in a box that shows no characters ("OK", "Отмена"): the
// password typed (always one PasswordText takes), or nullopt when the box was cancelled or closed.
std::optional<PasswordText> askPassword(const QString &text);
// The real box, shown modally, whatever responder is installed.
std::optional<PasswordText> askPasswordOnScreen(const QString &text);
// Tests answer the password boxes instead of a shown one, with the text "typed"; one the rule
// refuses is told in a plain box and counts as cancelled.
using PasswordResponder = std::function<std::optional<QString>(const QString &text)>;
void setPasswordResponder(PasswordResponder responder);

} // namespace MessageBoxes
