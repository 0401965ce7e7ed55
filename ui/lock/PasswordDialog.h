#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The box that asks for the operator's password: the request, a field that shows no characters,
// "OK" and "Отмена". Shown through MessageBoxes::askPassword (below), so tests answer it instead.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(const QString &text, QWidget *parent = nullptr);

    QString password() const;

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
};

// The password box is asked for like the other boxes, under the same name, and tests answer it
// the same way; it lives with the lock's windows.
namespace MessageBoxes {

// The operator's password asked for in a box that shows no characters ("OK", "Отмена"): the
// text typed, or nullopt when the box was cancelled or closed.
std::optional<QString> askPassword(const QString &text);
// The real box, shown modally, whatever responder is installed.
std::optional<QString> askPasswordOnScreen(const QString &text);
// Tests answer the password boxes instead of a shown one.
using PasswordResponder = std::function<std::optional<QString>(const QString &text)>;
void setPasswordResponder(PasswordResponder responder);

} // namespace MessageBoxes
