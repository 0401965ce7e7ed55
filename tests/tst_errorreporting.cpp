// The general error reporting, the event-handler guard and the message boxes themselves.
#include "ErrorReporting.h"
#include "Guard.h"
#include "MessageBoxes.h"
#include "ProgramFixture.h"
#include "StoreError.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class ErrorReportingTest : public QObject
{
    Q_OBJECT

private slots:
    void fullStopRule_data();
    void fullStopRule();
    void guardHandsErrorsToStopBox_data();
    void guardHandsErrorsToStopBox();
    void plainBoxLooks();
    void confirmationBoxButtons();
    void confirmationEndings_data();
    void confirmationEndings();
};

void ErrorReportingTest::fullStopRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letter") << "Таблица не открыта" << "Таблица не открыта.";
    QTest::newRow("digit") << "Ошибка 5" << "Ошибка 5.";
    QTest::newRow("full stop") << "Готово." << "Готово.";
    QTest::newRow("space") << "Ошибка " << "Ошибка ";
    QTest::newRow("exclamation") << "Ошибка!" << "Ошибка!";
    QTest::newRow("parenthesis") << "Ошибка (1)" << "Ошибка (1)";
    QTest::newRow("question mark") << "Что?" << "Что?.";
    QTest::newRow("colon") << "Поле:" << "Поле:.";
    QTest::newRow("guillemet") << "нет поля «F»" << "нет поля «F».";
}

void ErrorReportingTest::fullStopRule()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReporting::withFullStop(text), shown);
}

void ErrorReportingTest::guardHandsErrorsToStopBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("store error") << 0 << "Таблица «FIO» не открыта.";
    QTest::newRow("standard error") << 1 << "сбой.";
    QTest::newRow("anything else") << 2 << "Непредвиденная ошибка.";
}

void ErrorReportingTest::guardHandsErrorsToStopBox()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    MessageRecorder messages;
    ErrorReporting::install();
    bool after = false;
    Guard::guarded([&] {
        if (kind == 0)
            throw StoreError("Таблица «FIO» не открыта.");
        if (kind == 1)
            throw std::runtime_error("сбой");
        throw 42;
    });
    after = true;
    QVERIFY(after);
    QCOMPARE(messages.requests.size(), 1);
    const MessageBoxes::Request request = messages.requests.first();
    QCOMPARE(request.icon, MessageBoxes::Icon::Stop);
    QCOMPARE(request.caption, QStringLiteral("Устоянь"));
    QCOMPARE(request.text, shown);
    QVERIFY(!request.yesNo);
}

void ErrorReportingTest::plainBoxLooks()
{
    std::unique_ptr<QMessageBox> box(MessageBoxes::build({MessageBoxes::Icon::None, "Устоянь", "Текст", false}));
    QCOMPARE(box->windowTitle(), QStringLiteral("Устоянь"));
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().first()->text(), QStringLiteral("OK"));

    std::unique_ptr<QMessageBox> stop(MessageBoxes::build({MessageBoxes::Icon::Stop, "Устоянь", "Сбой.", false}));
    QCOMPARE(stop->icon(), QMessageBox::Critical);
}

void ErrorReportingTest::confirmationBoxButtons()
{
    std::unique_ptr<QMessageBox> box(MessageBoxes::build({MessageBoxes::Icon::Warning, "Warning", "Удалить?", true}));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    QCOMPARE(texts, (QStringList{"&No", "&Yes"}));
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("&Yes"));
    QCOMPARE(box->escapeButton()->text(), QStringLiteral("&No"));
}

void ErrorReportingTest::confirmationEndings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("Enter takes the default") << "enter" << true;
    QTest::newRow("Yes button") << "yes" << true;
    QTest::newRow("No button") << "no" << false;
    QTest::newRow("Esc") << "escape" << false;
    QTest::newRow("closing the box") << "close" << false;
}

void ErrorReportingTest::confirmationEndings()
{
    QFETCH(QString, ending);
    QFETCH(bool, confirmed);
    MessageBoxes::setResponder({}); // the real box
    QTimer::singleShot(0, [ending] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        if (ending == "enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (ending == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (ending == "close")
            box->close();
        else
            for (QAbstractButton *button : box->buttons())
                if (button->text() == (ending == "yes" ? "&Yes" : "&No"))
                    button->click();
    });
    QCOMPARE(MessageBoxes::confirm("Удалить текущюю запись об обследуемом"), confirmed);
}

QTEST_MAIN(ErrorReportingTest)
#include "tst_errorreporting.moc"
