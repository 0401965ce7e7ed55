#pragma once

#include <QColor>

#include "ui/look/FormWindow.h"
#include "report/ProtocolPage.h"

#include <QWidget>

class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;
class TableCursor;

// "Протокол обследования": how the current result of the results grid was answered — every
// question's number, the answer and the time it took, and the summary with its marks — with a
// print preview (from which it prints) and a PDF. The program creates it when first asked for.
class ProtocolWindow : public FormWindow<QWidget>
{
    Q_OBJECT
public:
    // The tint of what the marks of careless answering point at (a fast answer here; the
    // session console's marks too).
    static inline const QColor MarkTint{0xFF, 0xE0, 0xB0};

    explicit ProtocolWindow(TableCursor &results, QWidget *parent = nullptr);

    // Reads the result cursor's current record and shows its protocol; with no result, says so.
    // Called under the guard of the handler that asked for it.
    void showCurrentResult();

    const ProtocolRecord &record() const { return m_record; }
    // Renders the protocol onto a printer (the preview's and the real one).
    void printProtocol(QPrinter &printer) const;

    QLabel *PersonLabel = nullptr;
    QTableWidget *AnswersTable = nullptr;
    QLabel *SummaryLabel = nullptr;
    QPushButton *PreviewButton = nullptr; // "Просмотр и печать…"
    QPushButton *PdfButton = nullptr;     // "Сохранить в PDF…"

private:
    void fill();
    void fillTable();
    void previewClick();
    void pdfClick();

    TableCursor &m_results;
    ProtocolRecord m_record;
};
