#include "GuiHelpers.h"

#include "TableCursor.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Windows.h"

#include <QDialog>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

namespace GuiHelpers {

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
    const std::pair<const char *, const std::optional<QString> &> fields[] = {
        {"F", surname}, {"I", name}, {"O", patronymic}, {"CH", unit}, {"Prim", note}};
    for (const auto &[field, value] : fields)
        if (value)
            cursor->setFieldText(QString::fromLatin1(field), *value);
    cursor->post();
}

void addResult(const ResultFields &fields)
{
    TableCursor &results = *windows().form2->Table2;
    results.append();
    results.setFieldText(QStringLiteral("F"), fields.F);
    results.setFieldText(QStringLiteral("I"), fields.I);
    results.setFieldText(QStringLiteral("O"), fields.O);
    results.setFieldText(QStringLiteral("CH"), fields.CH);
    results.setFieldText(QStringLiteral("PRIM"), fields.PRIM);
    results.setFieldDate(QStringLiteral("DAT"), fields.DAT);
    results.setFieldInteger(QStringLiteral("LOG"), fields.LOG);
    results.setFieldInteger(QStringLiteral("PR"), fields.PR);
    results.setFieldInteger(QStringLiteral("KP"), fields.KP);
    results.setFieldInteger(QStringLiteral("MN"), fields.MN);
    results.setFieldInteger(QStringLiteral("Leg4"), fields.Leg4);
    results.setFieldInteger(QStringLiteral("Leg4Sten"), fields.Leg4Sten);
    results.setFieldInteger(QStringLiteral("Leg4Grup"), fields.Leg4Grup);
    results.setFieldInteger(QStringLiteral("PRSten"), fields.PRSten);
    results.setFieldInteger(QStringLiteral("KPSten"), fields.KPSten);
    results.setFieldInteger(QStringLiteral("MNSten"), fields.MNSten);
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
