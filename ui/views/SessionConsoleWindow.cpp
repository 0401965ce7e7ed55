/*
 * Shows the seats of a group session as table lines that a SessionWatcher keeps current.
 * showWatching reads the server settings and makes the watcher, whose rowsRead signal brings whole
 * lists to showRows; that sorts them into m_rows and has fill draw the table. Line numbers of the
 * table are indexes into m_rows, and the selection and the opening of results rely on this.
 * Between readings m_ticker redraws the same rows with their age taken from m_readAt. Closing the
 * window destroys the watcher, and the next showWatching makes a new one.
 */
#include "ui/views/SessionConsoleWindow.h"

#include "engine/ScoringKey.h"
#include "engine/SessionWatcher.h"
#include "report/views/SessionPage.h"
#include "store/database/server/ServerSettings.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/look/WindowLook.h"
#include "ui/views/ProtocolWindow.h"
#include "ui/views/ViewOutput.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString NeedsServer = QStringLiteral(
    "Ход группового обследования можно наблюдать, только когда программа работает с сервером базы данных "
    "(файл server.ini в папке данных). Сейчас результаты записываются в файл на этом компьютере.");
const QString Waiting = QStringLiteral("Подключение к серверу…");
const QString Watching = QStringLiteral("Связь с сервером есть; строки обновляются сами.");
const QColor NoContact(0xB0, 0x10, 0x10);

QString documentsFolder()
{
    // The standard location may name a folder that does not exist; the home folder is taken then.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

SessionConsoleWindow::SessionConsoleWindow(const QString &dataFolder, QWidget *parent)
    : QWidget(parent)
    , m_dataFolder(dataFolder)
    , m_settings(SessionSettings::standard())
    , m_thresholds(CarelessnessThresholds::standard())
{
    setObjectName(QStringLiteral("SessionConsoleWindow"));
    WindowLook::setUp(this, QStringLiteral("Ход обследования"), Qt::WindowMaximizeButtonHint);
    resize(980, 520);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
    StatusLabel->setFont(WindowLook::font(12, true));

    OrderBox = new QComboBox(this);
    OrderBox->setObjectName(QStringLiteral("OrderBox"));
    OrderBox->addItems({QStringLiteral("по месту"), QStringLiteral("по состоянию")});
    // Connected after the items are added: the first item moves the index from -1 to 0, and
    // showRows would then run while SeatsTable is still null.
    connect(OrderBox, &QComboBox::currentIndexChanged, this, [this] { Guard::guarded([this] { showRows(m_rows); }); });

    SeatsTable = new QTableWidget(0, ColumnCount, this);
    SeatsTable->setObjectName(QStringLiteral("SeatsTable"));
    QStringList headings = SessionRows::headings();
    // SessionRows knows nothing of the progress bar's column, so a heading is put in at Bar.
    // Without it every heading from Start on would stand one column too far left. fill does the
    // same with the texts.
    headings.insert(Bar, QStringLiteral("Ход"));
    SeatsTable->setHorizontalHeaderLabels(headings);
    SeatsTable->verticalHeader()->hide();
    SeatsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SeatsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // selectedLine reads only the first selected row, which is enough because one line at most can
    // be selected.
    SeatsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    SeatsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    SeatsTable->horizontalHeader()->setSectionResizeMode(Person, QHeaderView::Stretch);
    connect(SeatsTable, &QTableWidget::cellDoubleClicked, this, [this] { Guard::guarded([this] { openCurrent(); }); });
    connect(SeatsTable, &QTableWidget::itemSelectionChanged, this, [this] { showWhatOpens(); });

    OpenButton = new QPushButton(QStringLiteral("Открыть результат"), this);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    OpenButton->setEnabled(false);
    PreviewButton = new QPushButton(QStringLiteral("Печать…"), this);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    PdfButton = new QPushButton(QStringLiteral("Сохранить в PDF…"), this);
    PdfButton->setObjectName(QStringLiteral("PdfButton"));
    ClearButton = new QPushButton(QStringLiteral("Очистить список…"), this);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    // Enabled in showWatching once there is a watcher to pass the request to.
    ClearButton->setEnabled(false);
    connect(ClearButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { clearList(); }); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { openCurrent(); }); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { preview(); }); });
    connect(PdfButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { saveAsPdf(); }); });

    auto *top = new QHBoxLayout;
    top->addWidget(StatusLabel, 1);
    top->addWidget(new QLabel(QStringLiteral("Порядок:"), this));
    top->addWidget(OrderBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OpenButton);
    buttons->addWidget(ClearButton);
    buttons->addStretch();
    buttons->addWidget(PreviewButton);
    buttons->addWidget(PdfButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SeatsTable, 1);
    layout->addLayout(buttons);

    // The times since a seat's start and last answer go on between the readings.
    m_ticker = new QTimer(this);
    m_ticker->setInterval(1000);
    connect(m_ticker, &QTimer::timeout, this, [this] { Guard::guarded([this] { fill(); }); });
}

SessionConsoleWindow::~SessionConsoleWindow() = default;

// Redraws at once, so the rows already read get their marks by the new limits without waiting for
// the next reading.
void SessionConsoleWindow::setSettings(const SessionSettings &settings, const CarelessnessThresholds &thresholds)
{
    m_settings = settings;
    m_thresholds = thresholds;
    fill();
}

void SessionConsoleWindow::showWatching()
{
    show();
    raise();
    activateWindow();
    // Already watching: a repeated call only brings the window to the front and keeps the running
    // watcher with its connection.
    if (m_watcher)
        return;
    std::optional<ServerSettings> settings;
    try {
        // Read at each opening that has no watcher, so a changed settings file takes effect after
        // the window is closed and opened again. A failed read puts its reason in the status line
        // and leaves m_watcher null, so the next call tries again.
        settings = ServerSettings::read(m_dataFolder);
    } catch (const std::exception &error) {
        StatusLabel->setText(QString::fromUtf8(error.what()));
        return;
    }
    // No settings means that the data folder has no server. No watcher is made then, the ticker is
    // not started, and printing and PDF are disabled.
    m_onServer = settings.has_value();
    PreviewButton->setEnabled(m_onServer);
    PdfButton->setEnabled(m_onServer);
    if (!m_onServer) {
        StatusLabel->setText(NeedsServer);
        return;
    }
    StatusLabel->setText(Waiting);
    m_watcher = std::make_unique<SessionWatcher>(*settings);
    connect(m_watcher.get(), &SessionWatcher::rowsRead, this,
            [this](const QList<SeatRow> &rows) { Guard::guarded([&] { showRows(rows); }); });
    connect(m_watcher.get(), &SessionWatcher::connectionLost, this,
            [this](const QString &reason) { Guard::guarded([&] { connectionLost(reason); }); });
    connect(m_watcher.get(), &SessionWatcher::connected, this, [this] { Guard::guarded([this] { connectionBack(); }); });
    // An empty refusal means that the list was cleared, which needs no message; otherwise it holds
    // the reason to show.
    connect(m_watcher.get(), &SessionWatcher::cleared, this, [](const QString &refusal) {
        Guard::guarded([&] {
            if (!refusal.isEmpty())
                MessageBoxes::showPlain(QStringLiteral("Список не очищен: %1").arg(refusal));
        });
    });
    ClearButton->setEnabled(true);
    m_ticker->start();
}

// Closed, the window watches no more: its connection goes with the watcher.
void SessionConsoleWindow::closeEvent(QCloseEvent *event)
{
    // The ticker stops with the watcher, since nothing would renew the rows it ages. m_rows stays,
    // so a reopened window shows the last rows until a new reading comes.
    m_ticker->stop();
    m_watcher.reset();
    m_connected = false;
    QWidget::closeEvent(event);
}

// Leaves m_rows and m_readAt alone: the last rows stay in the table and the ticker goes on ageing
// them. The red style lasts until connectionBack removes it.
void SessionConsoleWindow::connectionLost(const QString &reason)
{
    m_connected = false;
    StatusLabel->setText(reason + QStringLiteral("\nСтроки ниже — последние полученные; связь восстанавливается сама."));
    StatusLabel->setStyleSheet(QStringLiteral("color: #B01010"));
}

void SessionConsoleWindow::connectionBack()
{
    m_connected = true;
    StatusLabel->setText(Watching);
    StatusLabel->setStyleSheet(QString());
}

void SessionConsoleWindow::showRows(QList<SeatRow> rows)
{
    if (!m_connected)
        connectionBack();
    SessionRows::sort(rows, OrderBox->currentIndex() == 1 ? SessionRows::Order::ByState : SessionRows::Order::BySeat);
    // The selection is remembered by seat, since sorting or a new reading can move a seat to
    // another line. It must be read before m_rows is replaced, while the line numbers still fit
    // the old list.
    const int before = selectedLine();
    const QString selected = before >= 0 ? m_rows[before].seat : QString();
    m_rows = std::move(rows);
    m_readAt.start();
    fill();
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].seat == selected)
            SeatsTable->selectRow(row);
    // Needed although selection changes call it too: when a seat's state becomes Stored on the
    // same selected line, no selection signal comes, and the button would stay disabled.
    showWhatOpens();
    emit rowsShown();
}

// Draws m_rows into the table, both after a reading and at each tick. Items and bars are made once
// per line and then reused, which keeps the selection between ticks but means that every changing
// property must be set again each time.
void SessionConsoleWindow::fill()
{
    // Milliseconds since the rows arrived, or 0 before the first reading, when the timer has not
    // been started.
    const qint64 aged = m_readAt.isValid() ? m_readAt.elapsed() : 0;
    SeatsTable->setRowCount(int(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        const SeatRow &seat = m_rows[row];
        const SeatMarks marks = SeatMarks::of(seat, aged, m_settings, m_thresholds);
        QStringList texts = SessionRows::texts(seat, aged, m_settings, m_thresholds);
        texts.insert(Bar, QString());
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem *item = SeatsTable->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                SeatsTable->setItem(row, column, item);
            }
            item->setText(texts[column]);
            const bool tinted = (column == Fast && marks.fast) || (column == Run && marks.longRun)
                                || (column == SinceAnswer && marks.idle);
            // The empty brush takes off a tint left from an earlier pass, when the mark no longer
            // holds or another seat now has this line.
            item->setBackground(tinted ? QBrush(ProtocolWindow::MarkTint) : QBrush());
            item->setForeground(column == Marks && (marks.silent || marks.idle) ? QBrush(NoContact) : QBrush());
        }
        auto *bar = qobject_cast<QProgressBar *>(SeatsTable->cellWidget(row, Bar));
        if (!bar) {
            bar = new QProgressBar;
            bar->setRange(0, ScoringKey::QuestionCount);
            bar->setFormat(QStringLiteral("%v/%m"));
            SeatsTable->setCellWidget(row, Bar, bar);
        }
        // While a seat is answering, its current question is not counted as answered: at question
        // 41 the bar shows 40. In the other states the number is taken as it is.
        const int answered = seat.state == SeatState::Answering ? seat.question - 1 : seat.question;
        // QProgressBar ignores a value outside its range, so an unbounded -1 (answering at
        // question 0) would leave the reused bar at its former value.
        bar->setValue(qBound(0, answered, ScoringKey::QuestionCount));
    }
}

// The item under the bar has an empty text, so that column is read from the bar widget itself. A
// line the table does not have gives an empty string for each column.
QStringList SessionConsoleWindow::lineTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < ColumnCount; ++column) {
        if (column == Bar) {
            const auto *bar = qobject_cast<const QProgressBar *>(SeatsTable->cellWidget(row, Bar));
            texts << (bar ? QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum()) : QString());
        } else {
            const QTableWidgetItem *item = SeatsTable->item(row, column);
            texts << (item ? item->text() : QString());
        }
    }
    return texts;
}

int SessionConsoleWindow::selectedLine() const
{
    const QModelIndexList selected = SeatsTable->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    return row < m_rows.size() ? row : -1;
}

void SessionConsoleWindow::showWhatOpens()
{
    const int row = selectedLine();
    OpenButton->setEnabled(row >= 0 && m_rows[row].state == SeatState::Stored);
}

void SessionConsoleWindow::openCurrent()
{
    const int row = selectedLine();
    if (row < 0)
        return;
    // A double click gets here whatever the state of OpenButton, so the state is checked again.
    // The identifier must be there as well, since it is all that resultRequested hands on.
    if (m_rows[row].state != SeatState::Stored || m_rows[row].resultUuid.isEmpty()) {
        MessageBoxes::showPlain(QStringLiteral("Результат этого места ещё не записан в базу данных."));
        return;
    }
    emit resultRequested(m_rows[row].resultUuid);
}

// Before a new session: the lines of the last one go (a seat still examining comes back at its
// next answer).
void SessionConsoleWindow::clearList()
{
    // There is no watcher without a server or after the window is closed.
    if (!m_watcher)
        return;
    if (!MessageBoxes::question(QStringLiteral("Очистить список рабочих мест? Результаты обследований не удаляются; "
                                               "место, на котором идёт обследование, появится снова при следующем ответе.")))
        return;
    // m_rows is not touched here: the lines change when rowsRead brings the next list, and the
    // outcome comes through the cleared signal.
    m_watcher->clear();
}

// The page is built from m_rows with their age at this moment, in the order last sorted, and not
// from the table's texts.
void SessionConsoleWindow::preview()
{
    ViewOutput::preview(SessionPage::document(m_rows, QDateTime::currentDateTime(), m_readAt.isValid() ? m_readAt.elapsed() : 0,
                                              m_settings, m_thresholds),
                        this);
}

void SessionConsoleWindow::saveAsPdf()
{
    // The time is written with a hyphen, 14:07 as 14-07, because Windows does not allow a colon in
    // a file name.
    const QString name = QStringLiteral("Ход обследования %1.pdf").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm")));
    // The name is passed with its folder. QDir::filePath returns an absolute path unchanged, so
    // the file dialog starts there and not in the folder ViewOutput remembers.
    ViewOutput::saveAsPdf(SessionPage::document(m_rows, QDateTime::currentDateTime(), m_readAt.isValid() ? m_readAt.elapsed() : 0,
                                                m_settings, m_thresholds),
                          QDir(documentsFolder()).filePath(name), this);
}
