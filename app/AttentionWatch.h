#pragma once

#include <QObject>
#include <QPointer>

class Form1;
class QThread;
class SeatLock;

// The start window's line of results waiting for a talk and persons due for a further
// examination: read on a thread of its own whenever the start window shows in operator mode (and
// every few minutes while it does), so that the window never waits on the database; hidden in
// examinee mode.
class AttentionWatch : public QObject
{
    Q_OBJECT
public:
    AttentionWatch(Form1 &start, SeatLock &lock, const QString &folder);
    ~AttentionWatch() override; // waits for a reading under way

    static constexpr int RereadInterval = 180'000; // milliseconds

    // Reads the counts anew when the start window shows in operator mode; hides the line otherwise.
    void look();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(bool read, qint64 waiting, qint64 due);

    Form1 &m_start;
    SeatLock &m_lock;
    QString m_folder;
    QPointer<QThread> m_reading;
};
