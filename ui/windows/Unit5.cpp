#include "ui/windows/Unit5.h"

#include "engine/ResultCaptions.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataEdit.h"
#include "ui/controls/DataGrid.h"
#include "ui/look/Guard.h"
#include "ui/look/MenuShortcuts.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/look/ShownAgain.h"
#include "ui/look/WindowLook.h"

#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

constexpr int ClientWidth = 806;
constexpr int ClientHeight = 248;
constexpr int GridHeight = 165;
constexpr int ButtonWidth = 159;
constexpr int ButtonHeight = 36;
constexpr int UnsavedPanelHeight = 44;
// Below the tool bar, a row of our own: the button that opens every further action.
constexpr int ActionsRowHeight = 30;
constexpr int WindowHeight = ClientHeight + ActionsRowHeight;

// How wide each of the results grid's columns is, in the grid's order.
struct ColumnWidth
{
    int pixels; // a fixed width, or 0 for the field's default width
    int digits; // the field's display width in digits, for the default width
};

// Texts are 20 characters at entry; integer fields show up to 11 digits.
constexpr ColumnWidth Widths[] = {
    {0, 20}, {0, 20}, {0, 20}, // Фамилия, Имя, Отчество
    {44, 0}, {68, 0}, {51, 0}, {72, 0}, // № В/Ч, Дата обслед., Бал лжи, Повед. регуляция
    {0, 11}, {0, 11}, {0, 11}, {0, 11}, // the other scores
};
static_assert(std::size(Widths) == ResultGridCaptions.size());

} // namespace

Form5::Form5(TableCursor &results, QWidget *parent)
    : FormWindow<QWidget>(parent)
    , m_results(results)
{
    WindowLook::registerPictures();
    WindowLook::setUp(this, QStringLiteral("Обработка результатов"));
    setFixedSize(ClientWidth, WindowHeight);

    buildGrid(results);

    Label1 = WindowLook::noteCaption(this, {4, 176});

    DBEdit1 = new DataEdit(results, ResultField::PRIM, this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setGeometry(114, 172, 691, 21);
    QPalette notePalette = DBEdit1->palette();
    notePalette.setColor(QPalette::Base, QColor(0xE3, 0xE3, 0xE3)); // the light 3-D colour
    DBEdit1->setPalette(notePalette);

    buildToolBar();
    buildActionsButton();
    buildUnsavedPanel();
    WindowLook::centreOnScreen(this);
}

void Form5::FormCreate()
{
}

void Form5::buildGrid(TableCursor &results)
{
    QVector<CursorTableModel::Column> columns;
    for (const ResultCaption &column : ResultGridCaptions)
        columns.append({column.text(), column.field});
    DBGrid1 = new DataGrid(results, columns, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(0, 0, ClientWidth, GridHeight);
    DBGrid1->setShowGrid(true);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ExportMenu = new ResultsExportMenu(*DBGrid1, results);
    connect(ExportMenu, &ResultsExportMenu::protocolRequested, this, &Form5::protocolRequested);

    // A column without a fixed width is as wide as its field's display width in digits plus
    // 4 pixels, or as its caption plus 4 pixels when that is wider.
    QHeaderView *header = DBGrid1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(8);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics cells = DBGrid1->fontMetrics();
    const QFontMetrics titles = header->fontMetrics();
    const int titleMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int index = 0; index < int(std::size(Widths)); ++index) {
        const ColumnWidth &column = Widths[index];
        const int width = column.pixels > 0
            ? column.pixels
            : std::max(column.digits * cells.horizontalAdvance(QLatin1Char('0')) + 4,
                       titles.horizontalAdvance(ResultGridCaptions[index].text()) + 4 + titleMargins);
        header->resizeSection(index, width);
    }
}

QToolButton *Form5::addToolButton(int index, const QString &caption, const QString &hint, const QString &picture)
{
    auto *button = new QToolButton(ToolBar1);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(QIcon(QStringLiteral(":/results/") + picture));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(false);
    QFont bold = font();
    bold.setBold(true);
    button->setFont(bold);
    const int inner = ToolBar1->frameWidth() + 1; // the frame, then a 1-pixel border
    button->setGeometry(inner + index * ButtonWidth, inner, ButtonWidth, ButtonHeight);
    return button;
}

void Form5::buildToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    ToolBar1->setLineWidth(1);
    ToolBar1->setGeometry(0, 204, 805, 45);

    // Pictures in the window's order: an open book, a hand writing on a sheet, a sheet with an
    // arrow into a tray, a stack of sheets.
    const QString book = QStringLiteral("book.png");
    const QString writing = QStringLiteral("writing.png");
    const QString tray = QStringLiteral("tray.png");
    const QString sheets = QStringLiteral("sheets.png");

    ToolButton2 = addToolButton(0, QStringLiteral("Выполнить тестирование"),
                                QStringLiteral("Тестирование начинается с указания обследуемого лица"), writing);
    ToolButton3 = addToolButton(1, QStringLiteral("Добавит обследуемого"),
                                QStringLiteral("Заполнение базы данных с параметрами обследуемых лиц"), tray);
    ToolButton1 = addToolButton(2, QStringLiteral("Заключение"),
                                QStringLiteral("Вывести заключение по текущему обследуемомому"), book);
    ToolButton5 = addToolButton(3, QStringLiteral("Оценка результата"),
                                QStringLiteral("Правила интерпертации результатов"), sheets);
    ToolButton4 = addToolButton(4, QStringLiteral("Инструкция"),
                                QStringLiteral("Иструкция по применению психологических методов коррекции "
                                               "функцианального состояния военнослужащих"),
                                tray);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    ToolButton4->setObjectName(QStringLiteral("ToolButton4"));
    ToolButton5->setObjectName(QStringLiteral("ToolButton5"));

    connect(ToolButton1, &QToolButton::clicked, this, &Form5::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Form5::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Form5::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Form5::ToolButton4Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Form5::ToolButton5Click);
}

// The grid's context menu, also in sight: one menu, so an entry added to it is in both places,
// and every entry's key works anywhere in the window.
void Form5::buildActionsButton()
{
    ActionsButton = new QToolButton(this);
    ActionsButton->setObjectName(QStringLiteral("ActionsButton"));
    ActionsButton->setText(QStringLiteral("&Действия"));
    ActionsButton->setToolTip(QStringLiteral("Протокол, сохранение результатов, заключения в PDF, профиль, сводка по "
                                             "подразделению, пароль психолога (Alt+Д; то же меню — по правой кнопке "
                                             "мыши на таблице)"));
    ActionsButton->setMenu(ExportMenu->menu());
    ActionsButton->setPopupMode(QToolButton::InstantPopup);
    ActionsButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont bold = font();
    bold.setBold(true);
    ActionsButton->setFont(bold);
    ActionsButton->setGeometry(1, ClientHeight + 2, ButtonWidth, ActionsRowHeight - 4);
    MenuShortcuts::follow(*ExportMenu->menu(), *this);
}

void Form5::buildUnsavedPanel()
{
    UnsavedPanel = new UnsavedResultPanel(this);
    UnsavedPanel->setGeometry(0, WindowHeight, ClientWidth, UnsavedPanelHeight);
    connect(UnsavedPanel, &UnsavedResultPanel::conclusionRequested, this,
            [this] { emit unsavedConclusionRequested(UnsavedPanel->result()); });
}

void Form5::showUnsavedResult(const PendingResult &result, UnsavedResultPanel::Fate fate)
{
    UnsavedPanel->showResult(result, fate);
    setFixedSize(ClientWidth, WindowHeight + UnsavedPanelHeight);
    // Held by another program: the table is read once the result is in it, not at this showing.
    if (fate == UnsavedResultPanel::Fate::BeingStored)
        m_resultsJustRead = !isVisible();
}

void Form5::resultStored(const QString &uuid)
{
    if (UnsavedPanel->holdsResult() && UnsavedPanel->result().uuid == uuid)
        hideUnsavedResult();
}

void Form5::keptResultsDelivered(const QStringList &stillKept)
{
    if (UnsavedPanel->holdsResult() && UnsavedPanel->fate() == UnsavedResultPanel::Fate::KeptForLater
        && !stillKept.contains(UnsavedPanel->result().uuid)) {
        hideUnsavedResult();
        ShownAgain::refresh(m_results);
    }
}

void Form5::hideUnsavedResult()
{
    if (!UnsavedPanel->holdsResult())
        return;
    UnsavedPanel->clear();
    setFixedSize(ClientWidth, WindowHeight);
}

// "Заключение": the report holder previews the conclusion for the current record.
void Form5::ToolButton1Click()
{
    Guard::guarded([&] { emit conclusionRequested(); });
}

// "Выполнить тестирование": back to the start window, which shows an empty card.
void Form5::ToolButton2Click()
{
    Guard::guarded([&] {
        hideUnsavedResult();
        emit testRequested();
    });
}

// "Добавит обследуемого": the register window, modal, in adding mode.
void Form5::ToolButton3Click()
{
    Guard::guarded([&] { emit registerRequested(); });
}

// "Инструкция": the instruction on correction methods.
void Form5::ToolButton4Click()
{
    Guard::guarded([&] { emit instructionRequested(); });
}

// "Оценка результата": the explanation of the conclusion.
void Form5::ToolButton5Click()
{
    Guard::guarded([&] { emit explanationRequested(); });
}

// Shown by the program (after an examination, from the start window, back from a reference text):
// results stored meanwhile by another seat or program show, and the current record stays. Right
// after an examination was stored the cursor has just read the table, standing on the new result.
void Form5::FormShow()
{
    if (!std::exchange(m_resultsJustRead, false))
        ShownAgain::refresh(m_results);
}

// Closing the results window closes the start window, which closes the tables and ends the run,
// whether the start window is visible or not.
void Form5::FormClose()
{
    if (m_closing)
        return;
    m_closing = true;
    Guard::guarded([&] { emit closed(); });
    m_closing = false;
}
