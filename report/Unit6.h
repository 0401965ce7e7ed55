/*
 * Declares a report widget that needs FormCreate() after construction.
 */
#pragma once

#include <QWidget>

class Form6 : public QWidget
{
    Q_OBJECT
public:
    explicit Form6(QWidget *parent = nullptr);
    void FormCreate();
    void showConclusion() {}
};
