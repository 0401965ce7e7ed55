#include "GuiHelpers.h"

#include "app/Windows.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataGrid.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit4.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

namespace GuiHelpers {

void click(QAbstractButton *button)
{
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

void choosePerson(int row)
{
    Form4 *form = windows().form4;
    whileModal(form, [form, row] {
        form->DBGrid1->selectRow(row);
        QTest::keyClick(form->DBGrid1, Qt::Key_Escape);
    });
    click(windows().form1->SpeedButton1);
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void whileModal(QDialog *dialog, std::function<void()> body)
{
    QTimer::singleShot(0, dialog, [dialog, body] {
        body();
        if (dialog->isVisible())
            dialog->reject();
    });
}

QList<QLineEdit *> cardBoxes()
{
    Form1 *form = windows().form1;
    return {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5};
}

void fillCard(const QStringList &texts)
{
    const QList<QLineEdit *> boxes = cardBoxes();
    for (int index = 0; index < texts.size(); ++index)
        boxes[index]->setText(texts[index]);
}

void addPerson(const std::optional<QString> &surname, const std::optional<QString> &name,
               const std::optional<QString> &patronymic, const std::optional<QString> &unit,
               const std::optional<QString> &note)
{
    TableCursor *cursor = windows().form1->Table1;
    cursor->append();
    const std::pair<QLatin1String, const std::optional<QString> &> fields[] = {{RegisterField::F, surname},
                                                                               {RegisterField::I, name},
                                                                               {RegisterField::O, patronymic},
                                                                               {RegisterField::CH, unit},
                                                                               {RegisterField::Prim, note}};
    for (const auto &[field, value] : fields)
        if (value)
            cursor->setFieldText(field, *value);
    cursor->post();
}

void addResult(const ResultFields &fields)
{
    TableCursor &results = *windows().form2->Table2;
    results.append();
    using namespace ResultField;
    for (const auto &[field, text] : {std::pair{F, fields.F}, {I, fields.I}, {O, fields.O}, {CH, fields.CH},
                                      {PRIM, fields.PRIM}})
        results.setFieldText(field, text);
    results.setFieldDate(DAT, fields.DAT);
    const int scores[] = {fields.LOG,      fields.PR,       fields.KP,     fields.MN,     fields.Leg4,
                          fields.Leg4Sten, fields.Leg4Grup, fields.PRSten, fields.KPSten, fields.MNSten};
    static_assert(std::size(scores) == ResultField::Scores.size());
    for (std::size_t i = 0; i < ResultField::Scores.size(); ++i)
        results.setFieldInteger(ResultField::Scores[i], scores[i]);
    results.post();
}

bool hasBoldText(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().fontWeight() >= QFont::Bold
                && !fragment.text().trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

} // namespace GuiHelpers
