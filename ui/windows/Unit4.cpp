#include "ui/windows/Unit4.h"

#include "engine/BlankText.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataGrid.h"
#include "ui/controls/DataMemo.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/look/ShownAgain.h"
#include "ui/controls/SpeedButton.h"
#include "ui/look/WindowLook.h"
#include "ui/windows/RegisterImportDialog.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int ClientWidth = 469;
// The row marker's column of the grid, fixed so that the columns can line up with the boxes.
constexpr int MarkerWidth = 14;

const QString PersonIncomplete = QStringLiteral("Не вписаны обязательные сведения об обследуемом");
const QString DeleteQuestion = QStringLiteral("Удалить текущюю запись об обследуемом");
const QString NotDeleted = QStringLiteral("Запись НЕ будет удалятся");
const QString DeleteFailed = QStringLiteral("Ошибка удаления ");

bool isWithin(const QObject *object, const QWidget *widget)
{
    for (; object; object = object->parent())
        if (object == widget)
            return true;
    return false;
}

} // namespace

Form4::Form4(TableCursor &examinees, QWidget *parent)
    : FormWindow<QDialog>(parent)
    , m_registerCursor(examinees)
{
    WindowLook::registerPictures();
    WindowLook::setUp(this, QStringLiteral("Обследуемые лица"), {}, Qt::Dialog);
    setFixedSize(ClientWidth, AddingHeight - FrameHeight);

    DBGrid1 = new DataGrid(registerCursor(),
                           {{QStringLiteral("Фамилия"), RegisterField::F},
                            {QStringLiteral("Имя"), RegisterField::I},
                            {QStringLiteral("Отчество"), RegisterField::O},
                            {QStringLiteral("№ В/Ч"), RegisterField::CH}},
                           this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(0, 0, ClientWidth, 217);

    Label1 = WindowLook::noteCaption(this, {4, 228});

    DBMemo1 = new DataMemo(registerCursor(), RegisterField::Prim, this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setGeometry(0, 248, ClientWidth, 69);

    // The adding panel; its boxes and buttons are placed in window coordinates minus its own.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 324, ClientWidth, 69);
    const QPoint panel = Panel1->pos();
    const struct
    {
        QLineEdit *&edit;
        const char *name;
        QString placeholder;
        int x;
        int width;
        int maxLength;
    } boxes[] = {
        {Edit1, "Edit1", QStringLiteral("Фамилия"), 4, 121, 20},
        {Edit2, "Edit2", QStringLiteral("Имя"), 136, 121, 20},
        {Edit3, "Edit3", QStringLiteral("Отчество"), 268, 121, 20},
        {Edit4, "Edit4", QStringLiteral("№ В/Ч"), 404, 61, 0},
    };
    for (const auto &box : boxes) {
        box.edit = new QLineEdit(Panel1);
        box.edit->setObjectName(QString::fromLatin1(box.name));
        box.edit->setPlaceholderText(box.placeholder);
        box.edit->setGeometry(QRect(QPoint(box.x, 328) - panel, QSize(box.width, 21)));
        if (box.maxLength > 0)
            box.edit->setMaxLength(box.maxLength);
    }

    lineUpColumns();

    SpeedButton2 = new SpeedButton(QStringLiteral("Удалить"), Panel1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGeometry(QRect(QPoint(236, 360) - panel, QSize(105, 25)));
    SpeedButton2->setGlyph(QPixmap(QStringLiteral(":/card/delete.png")));
    SpeedButton1 = new SpeedButton(QStringLiteral("Добавить"), Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(QRect(QPoint(360, 360) - panel, QSize(105, 25)));
    SpeedButton1->setGlyph(QPixmap(QStringLiteral(":/card/add.png")));
    // Loading a personnel list sits in the panel's free left part, so nothing laid out moves.
    LoadListButton = new SpeedButton(QStringLiteral("Загрузить список…"), Panel1);
    LoadListButton->setObjectName(QStringLiteral("LoadListButton"));
    LoadListButton->setGeometry(QRect(QPoint(4, 360) - panel, QSize(180, 25)));
    LoadListButton->setToolTip(QStringLiteral("Добавить людей из списка личного состава (Excel, LibreOffice или CSV)"));
    connect(LoadListButton, &QToolButton::clicked, this, &Form4::LoadListButtonClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &Form4::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Form4::SpeedButton2Click);

    // The window sees every key before its controls do.
    previewKeys();

    setTabOrder(DBGrid1, DBMemo1);
    setTabOrder(DBMemo1, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
}

void Form4::FormCreate()
{
}

// Each column of the grid stands above its input box: a column ends where the next box begins,
// the last one with its box.
void Form4::lineUpColumns()
{
    DBGrid1->verticalHeader()->setFixedWidth(MarkerWidth);
    const QList<QLineEdit *> boxes{Edit1, Edit2, Edit3, Edit4};
    int left = DBGrid1->frameWidth() + MarkerWidth;
    for (int column = 0; column < boxes.size(); ++column) {
        const QRect box(boxes[column]->mapTo(this, QPoint(0, 0)), boxes[column]->size());
        const int right = column + 1 < boxes.size() ? boxes[column + 1]->mapTo(this, QPoint(0, 0)).x()
                                                    : box.right() + 1;
        DBGrid1->horizontalHeader()->resizeSection(column, right - left);
        left = right;
    }
}

void Form4::ShowForSelection()
{
    showInMode(SelectionHeight, false);
}

void Form4::ShowForAdding()
{
    showInMode(AddingHeight, true);
}

// Selection mode cuts the adding panel off: none of its controls is shown or reachable.
void Form4::showInMode(int outerHeight, bool adding)
{
    setFixedSize(ClientWidth, outerHeight - FrameHeight);
    Panel1->setVisible(adding);
    DBMemo1->setEditable(adding);
    WindowLook::centreOnScreen(this);
    DBGrid1->setFocus();
    exec();
}

// ---------------------------------------------------------------- events

// Other seats' and programs' changes to the register show; the current person stays chosen
// while still there.
void Form4::FormShow()
{
    ShownAgain::refresh(registerCursor());
}

// Closed by its close box: a note change still pending is saved now.
void Form4::FormClose()
{
    TableCursor &cursor = registerCursor();
    if (cursor.state() == TableCursor::State::Edit)
        cursor.post();
}

// Esc closes the window; from the note view or the grid a note change not yet saved is
// abandoned first, so the stored note shows again.
bool Form4::FormKeyPress(QObject *receiver, const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Escape)
        return false;
    if (isWithin(receiver, DBMemo1) || isWithin(receiver, DBGrid1))
        DBMemo1->abandonChange();
    reject();
    return true;
}

// "Добавить": a new person with the four boxes exactly as typed; the boxes are emptied for the
// next one.
void Form4::SpeedButton1Click()
{
    Guard::guarded([&] {
        for (QLineEdit *box : {Edit1, Edit2, Edit3, Edit4}) {
            if (BlankText::isBlank(box->text())) {
                MessageBoxes::showPlain(PersonIncomplete);
                return;
            }
        }
        TableCursor &cursor = registerCursor();
        cursor.append();
        cursor.setFieldText(RegisterField::F, Edit1->text());
        cursor.setFieldText(RegisterField::I, Edit2->text());
        cursor.setFieldText(RegisterField::O, Edit3->text());
        cursor.setFieldText(RegisterField::CH, Edit4->text());
        cursor.post();
        for (QLineEdit *box : {Edit1, Edit2, Edit3, Edit4})
            box->clear();
        DBMemo1->clear();
        Edit1->setFocus();
    });
}

// "Удалить": the selected person, after a Yes to the question.
void Form4::SpeedButton2Click()
{
    Guard::guarded([&] {
        if (!MessageBoxes::confirm(DeleteQuestion)) {
            MessageBoxes::showPlain(NotDeleted);
            return;
        }
        try {
            registerCursor().remove();
        } catch (const TableCursor::RecordGone &gone) {
            MessageBoxes::showPlain(gone.text()); // the grid has already let the row go
        } catch (...) {
            MessageBoxes::showPlain(DeleteFailed);
        }
    });
}

// «Загрузить список…»: the import dialog over this window; the grid shows what it added.
void Form4::LoadListButtonClick()
{
    Guard::guarded([&] {
        TableCursor &cursor = registerCursor();
        if (cursor.state() == TableCursor::State::Edit)
            cursor.post(); // a note being typed is kept before the register is read again
        RegisterImportDialog dialog(cursor, this);
        dialog.exec();
    });
}
