#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;
class QLineEdit;
class QTextDocument;
class QWidget;

// Small helpers the window tests share: driving controls as the user does, and filling the
// program's cursors behind the windows.
namespace GuiHelpers {

// A click on a button, which must be in sight.
void click(QAbstractButton *button);
// "Обследуемый" on the start window, choosing the register's row `row` (Escape closes the
// register on the highlighted person).
void choosePerson(int row);

// Typing into a control as the keyboard does, one character at a time (any alphabet).
void typeText(QWidget *widget, const QString &text);

// Runs `body` while the modal window is open, then closes it if the body has not.
void whileModal(QDialog *dialog, std::function<void()> body);

// The five boxes of the start window's examinee card, in order: surname, first name,
// patronymic, unit, note.
QList<QLineEdit *> cardBoxes();
// Puts the texts into the card's boxes, as many as are given.
void fillCard(const QStringList &texts);

// Appends a person to the register through the start window's register cursor; a field
// without a value is left null.
void addPerson(const std::optional<QString> &surname, const std::optional<QString> &name,
               const std::optional<QString> &patronymic, const std::optional<QString> &unit,
               const std::optional<QString> &note = std::nullopt);

// One result record, field by field as the result table names them.
struct ResultFields
{
    QString F, I, O, CH, PRIM;
    QDate DAT;
    int LOG = 0, PR = 0, KP = 0, MN = 0, Leg4 = 0, Leg4Sten = 0, Leg4Grup = 0, PRSten = 0, KPSten = 0, MNSten = 0;
};
// Appends one result record through the question window's result cursor.
void addResult(const ResultFields &fields);

// Whether some text of the document, other than white space, is bold.
bool hasBoldText(const QTextDocument &document);

} // namespace GuiHelpers
