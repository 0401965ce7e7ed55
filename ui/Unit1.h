#pragma once

#include <QWidget>

class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    void FormCreate();

signals:
    void runEnded();
};
