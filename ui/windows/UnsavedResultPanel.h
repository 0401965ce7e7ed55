#pragma once

#include "store/keeping/PendingResult.h"

#include <QFrame>

class QLabel;
class QPushButton;

// A finished examination that is not in the result table (kept to be stored later, or not saved
// at all): the results window names it in this strip, and its button previews its conclusion so
// that it can be printed at once.
class UnsavedResultPanel : public QFrame
{
    Q_OBJECT
public:
    explicit UnsavedResultPanel(QWidget *parent = nullptr);

    // BeingStored: another program holds the database and the result is being stored meanwhile.
    enum class Fate { BeingStored, KeptForLater, NotSaved };
    void showResult(const PendingResult &result, Fate fate);
    void clear();
    bool holdsResult() const { return !m_result.fields.isEmpty(); }
    const PendingResult &result() const { return m_result; }
    Fate fate() const { return m_fate; }

    QLabel *Caption = nullptr;
    QPushButton *ConclusionButton = nullptr;

signals:
    void conclusionRequested();

private:
    PendingResult m_result;
    Fate m_fate = Fate::NotSaved;
};
