#pragma once

#include <QDialog>

class Form7 : public QDialog
{
    Q_OBJECT
public:
    explicit Form7(QWidget *parent = nullptr);
    void FormCreate();
};
