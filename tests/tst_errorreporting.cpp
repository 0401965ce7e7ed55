// The general error reporting, the event-handler guard and the message boxes themselves.
#include "app/ErrorReporting.h"
#include "ProgramFixture.h"
#include "store/base/StoreError.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// A handler's body that fails in its own way.
using Failure = std::function<void()>;
// Registers the callable with Qt's meta-type system, so that a test table can hold it in a column
// and QFETCH can take it out again.
Q_DECLARE_METATYPE(Failure)

class ErrorReportingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once for
    // each row it made.
    void fullStopRule_data();
    void fullStopRule();
    void guardHandsErrorsToStopBox_data();
    void guardHandsErrorsToStopBox();
    void plainBoxLooks();
    void confirmationBoxButtons();
};

// The rows fix the rule by the last character: a letter, digit, question mark, colon or closing
// guillemet gets a full stop, while empty text and text ending in a full stop, space, exclamation
// mark or closing parenthesis stay as they are.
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

// Each row throws a different kind of exception. The first text already ends in a full stop and
// stays the same, "сбой" gains one, and the thrown int carries no text, so a fixed sentence is
// expected.
void ErrorReportingTest::guardHandsErrorsToStopBox_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("shown");
    QTest::newRow("store error") << Failure([] { throw StoreError("Таблица «FIO» не открыта."); })
                                 << "Таблица «FIO» не открыта.";
    QTest::newRow("standard error") << Failure([] { throw std::runtime_error("сбой"); }) << "сбой.";
    QTest::newRow("anything else") << Failure([] { throw 42; }) << "Непредвиденная ошибка.";
}

void ErrorReportingTest::guardHandsErrorsToStopBox()
{
    QFETCH(Failure, failure);
    QFETCH(QString, shown);
    MessageRecorder messages;
    ErrorReporting::install();
    bool after = false;
    Guard::guarded(failure);
    // Reached only if the guard returned normally; an exception passing through it would leave the
    // test before this line.
    after = true;
    QVERIFY(after);
    // A failed comparison returns from the test, so first() below is never called on an empty
    // list.
    QCOMPARE(messages.requests.size(), 1);
    const MessageBoxes::Request request = messages.requests.first();
    QCOMPARE(request.icon, MessageBoxes::Icon::Stop);
    QCOMPARE(request.caption, QStringLiteral("Устоянь"));
    QCOMPARE(request.text, shown);
    QVERIFY(!request.yesNo);
}

void ErrorReportingTest::plainBoxLooks()
{
    // The box is built but never executed, so no modal loop waits for a click; the unique_ptr
    // deletes it.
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
    // Sorted so that the check does not depend on the order in which the box lists its buttons.
    texts.sort();
    QCOMPARE(texts, (QStringList{"&No", "&Yes"}));
    // Enter answers Yes and Escape answers No.
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("&Yes"));
    QCOMPARE(box->escapeButton()->text(), QStringLiteral("&No"));
}

QTEST_MAIN(ErrorReportingTest)
#include "tst_errorreporting.moc"
