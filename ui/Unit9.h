#pragma once

#include <QWidget>

class Form9 : public QWidget
{
    Q_OBJECT
public:
    explicit Form9(QWidget *parent = nullptr);
    void FormCreate();
};
