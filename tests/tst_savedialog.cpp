// The save dialog on Qt's own widgets, used with the keyboard as a person would: the typed suffix
// decides the type, a name without one gets the chosen type's, and a folder typed into the name
// box stays when another type is chosen.
#include "ui/look/FileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The results window's types, in its order, and its check box (which makes the dialog Qt's own).
const QStringList Types = {QStringLiteral("Книга Excel (*.xlsx)"), QStringLiteral("CSV для статистических программ (*.csv)"),
                           QStringLiteral("Данные SPSS, PSPP, jamovi (*.sav)"), QStringLiteral("Данные Stata (*.dta)")};

// Types a text key by key, Cyrillic letters too (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

class SaveDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void typedNameDecides_data();
    void typedNameDecides();
    void decisionWithoutTheDialog_data();
    void decisionWithoutTheDialog();
};

void SaveDialogTest::typedNameDecides_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("typeMoves"); // how many times ↓ is pressed in the type list after typing
    QTest::addColumn<QString>("file");  // relative to the starting folder
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("boxAfterMoves"); // the name box once the type was changed
    QTest::newRow("csv typed, workbook chosen") << "rezultaty.csv" << 0 << "rezultaty.csv" << 1 << "rezultaty.csv";
    QTest::newRow("sav typed in capitals") << "итоги.SAV" << 0 << "итоги.SAV" << 2 << "итоги.SAV";
    QTest::newRow("no suffix: the chosen type's") << "итоги" << 3 << "итоги.dta" << 3 << "итоги";
    QTest::newRow("another suffix is kept and the type's added") << "итоги.2026" << 0 << "итоги.2026.xlsx" << 0 << "итоги.2026";
    QTest::newRow("the type changes the suffix") << "rezultaty.xlsx" << 1 << "rezultaty.csv" << 1 << "rezultaty.csv";
    QTest::newRow("a folder typed stays when the type changes")
        << "papka/rezultaty.xlsx" << 2 << "papka/rezultaty.sav" << 2 << "papka/rezultaty.sav";
    QTest::newRow("a folder typed with an absolute path") << "@/drugaya/итоги.csv" << 3 << "drugaya/итоги.dta" << 3
                                                         << "@/drugaya/итоги.dta";
}

void SaveDialogTest::typedNameDecides()
{
    QFETCH(QString, typed);
    QFETCH(int, typeMoves);
    QFETCH(QString, file);
    QFETCH(int, type);
    QFETCH(QString, boxAfterMoves);
    QTemporaryDir start;
    QVERIFY(QDir(start.path()).mkpath("papka") && QDir(start.path()).mkpath("drugaya"));
    typed.replace('@', start.path());
    boxAfterMoves.replace('@', start.path());

    QString boxSeen;
    bool answered = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        auto *box = dialog->findChild<QLineEdit *>("fileNameEdit");
        auto *types = dialog->findChild<QComboBox *>("fileTypeCombo");
        QVERIFY(box && types);
        QCOMPARE(types->currentIndex(), 0);
        QCOMPARE(box->text(), QStringLiteral("Результаты.xlsx"));
        // Into the name box as a person goes there: the dialog active, the box in focus.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, typed);
        types->setFocus();
        for (int i = 0; i < typeMoves; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(types->currentIndex(), typeMoves);
        boxSeen = box->text();
        auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
        QVERIFY(buttons);
        QPushButton *save = buttons->button(QDialogButtonBox::Save) ? buttons->button(QDialogButtonBox::Save)
                                                                    : buttons->button(QDialogButtonBox::Open);
        QVERIFY(save);
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 5000); // the dialog checks the name as its events run
        QTest::mouseClick(save, Qt::LeftButton);
        answered = true;
    });
    QTimer::singleShot(15000, this, [] {
        if (QWidget *left = QApplication::activeModalWidget())
            left->close(); // a failed check leaves the dialog open: the test then ends instead of waiting
    });
    const std::optional<FileChooser::Choice> choice = FileChooser::chooseFileToSave(
        {QStringLiteral("Сохранить результаты"), QDir(start.path()).filePath("Результаты.xlsx"), Types,
         QStringLiteral("Время каждого ответа (столбцы T1…T165)")});
    QVERIFY(answered);
    QCOMPARE(boxSeen, boxAfterMoves);
    QVERIFY(choice);
    QCOMPARE(choice->file, QDir(start.path()).filePath(file));
    QCOMPARE(choice->type, type);
    QVERIFY(!choice->option);
}

void SaveDialogTest::decisionWithoutTheDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("type");
    QTest::newRow("the suffix of a listed type wins") << "/a/b.dta" << 0 << "/a/b.dta" << 3;
    QTest::newRow("a suffix in other letters") << "/a/b.Csv" << 2 << "/a/b.Csv" << 1;
    QTest::newRow("no suffix") << "/a/b" << 2 << "/a/b.sav" << 2;
    QTest::newRow("a dot in a folder is no suffix") << "/a.csv/b" << 0 << "/a.csv/b.xlsx" << 0;
    QTest::newRow("an unlisted suffix") << "/a/b.pdf" << 1 << "/a/b.pdf.csv" << 1;
}

void SaveDialogTest::decisionWithoutTheDialog()
{
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    QFETCH(QString, file);
    QFETCH(int, type);
    const FileChooser::Choice choice = FileChooser::decided({typed, chosen, true}, Types);
    QCOMPARE(choice.file, file);
    QCOMPARE(choice.type, type);
    QVERIFY(choice.option);
}

QTEST_MAIN(SaveDialogTest)
#include "tst_savedialog.moc"
