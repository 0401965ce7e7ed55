#pragma once

#include "engine/SessionRows.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class SessionWatcher;

// «Ход обследования»: every seat of a group session on the data folder's server, a line each,
// following the seats as they answer: the person, the state in words with a bar of the
// questions, the times, the marks of careless answering tinted as in the protocol, and «нет
// связи» for a seat not heard from. A line with a stored result opens it. On a data folder
// without a server it says that the watching needs the server.
class SessionConsoleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SessionConsoleWindow(const QString &dataFolder, QWidget *parent = nullptr);
    ~SessionConsoleWindow() override;

    // Shows the window and watches the server while it is open.
    void showWatching();
    // The idle and silence limits and the protocol's thresholds (read from the user's settings
    // file at the window's making).
    void setSettings(const SessionSettings &settings, const CarelessnessThresholds &thresholds);

    QLabel *StatusLabel = nullptr;
    QComboBox *OrderBox = nullptr;    // «по месту», «по состоянию»
    QTableWidget *SeatsTable = nullptr;
    QPushButton *OpenButton = nullptr; // «Открыть результат»
    QPushButton *PreviewButton = nullptr;
    QPushButton *PdfButton = nullptr;
    QPushButton *ClearButton = nullptr; // «Очистить список…»

    const QList<SeatRow> &rows() const { return m_rows; } // as shown, in the order shown
    bool isConnected() const { return m_connected; }
    // The texts of a line as the table shows them, the bar's column as "40/165".
    QStringList lineTexts(int row) const;

    enum Column { Seat, Person, State, Bar, Start, Elapsed, SinceAnswer, Fast, Run, Marks, ColumnCount };

signals:
    // A line with a stored result was opened: the result with this identifier.
    void resultRequested(const QString &uuid);
    // Every reading shown (for tests).
    void rowsShown();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showRows(QList<SeatRow> rows);
    void fill();
    int selectedLine() const; // -1 when none
    void showWhatOpens();
    void openCurrent();
    void preview();
    void saveAsPdf();
    void connectionLost(const QString &reason);
    void connectionBack();
    void clearList();

    QString m_dataFolder;
    bool m_onServer = false;
    SessionSettings m_settings;
    CarelessnessThresholds m_thresholds;
    std::unique_ptr<SessionWatcher> m_watcher;
    QList<SeatRow> m_rows;
    QElapsedTimer m_readAt; // since the rows were read
    QTimer *m_ticker = nullptr;
    bool m_connected = false;
};
