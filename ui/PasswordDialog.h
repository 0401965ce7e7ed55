#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The box that asks for the operator's password: the request, a field that shows no characters,
// "OK" and "Отмена". Shown through MessageBoxes::askPassword, so tests answer it instead.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(const QString &text, QWidget *parent = nullptr);

    QString password() const;

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
};
