#pragma once

#include <QWidget>

class Form5 : public QWidget
{
    Q_OBJECT
public:
    explicit Form5(QWidget *parent = nullptr);
    void FormCreate();

signals:
    void conclusionRequested();
};
