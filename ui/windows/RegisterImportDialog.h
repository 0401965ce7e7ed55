#pragma once

#include "store/transfer/RegisterImport.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TableCursor;

// Loading the register from a personnel list: the file, the sheet, and before anything is written
// a preview of every row with its fate and the reason; «Добавить N записей» adds them all in one
// transaction, and the register cursor then shows them.
class RegisterImportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RegisterImportDialog(TableCursor &registerCursor, QWidget *parent = nullptr);

    // Reads `file` (its first sheet) and shows the preview; the file button's road, open to tests.
    void load(const QString &file);

    QLineEdit *fileBox = nullptr;
    QPushButton *chooseButton = nullptr;
    QComboBox *sheetBox = nullptr;
    QLabel *ignoredLabel = nullptr;
    QTableWidget *preview = nullptr;
    QLabel *summaryLabel = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *closeButton = nullptr;

    // The columns of the preview.
    enum Column { RowColumn, SurnameColumn, NameColumn, PatronymicColumn, UnitColumn, NoteColumn, FateColumn, ColumnCount };

private:
    void chooseFile();
    void readSheet(int sheet);
    void showPlan();
    void showProblem(const QString &text);
    void addAll();

    TableCursor &m_registerCursor;
    QString m_file;
    std::optional<RegisterImport::Plan> m_plan;
};
