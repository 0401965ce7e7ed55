#pragma once

#include "store/transfer/ResultFilter.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QPushButton;

// The choice of results the views share: a unit (or «все») and a range of examination dates, each
// bound optional, and «Показать». The window that holds it adds its own controls to its row.
class ResultChoiceBar : public QWidget
{
    Q_OBJECT
public:
    explicit ResultChoiceBar(QWidget *parent = nullptr);

    ResultFilter choice() const;
    // Offers «все» and `units`, keeping the unit chosen before when it is still among them.
    void offerUnits(const QStringList &units);

    QComboBox *unitBox() const { return m_unit; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    QPushButton *showButton() const { return m_show; }
    QHBoxLayout *row() const { return m_row; }

private:
    QComboBox *m_unit;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QPushButton *m_show;
    QHBoxLayout *m_row;
};
