#pragma once

#include "ui/look/FormWindow.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The about window, shown modally from the start window's credit line. It has no frame of its own
// besides its raised panel and no key handling: only "Закрыть" closes it.
class Form7 : public FormWindow<QDialog>
{
    Q_OBJECT
public:
    explicit Form7(QWidget *parent = nullptr);
    void FormCreate();

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;   // title
    QLabel *Label2 = nullptr;   // maker line
    QLabel *Memo1 = nullptr;    // basis text
    QPushButton *Button1 = nullptr;
    // Our own, in the free strip beside "Закрыть": the program's version and the way to the guide.
    QLabel *VersionLabel = nullptr;
    QPushButton *GuideButton = nullptr;

signals:
    void guideRequested();

protected:
    bool FormKeyPress(QObject *receiver, const QKeyEvent &key) override;
    void showEvent(QShowEvent *event) override;

private:
    void Button1Click();

    bool m_labelsSized = false;
};
