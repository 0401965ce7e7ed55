/*
 * Asks for a file to save or to open, through an installed responder if there is one, else through
 * a Qt dialog. A save answer from either source passes through decided(), which makes the file
 * name and the type index agree. The suffix of a type is read from its text by suffixOf(), and
 * both the open dialog and the final decision depend on it. The responders are kept in
 * function-local statics, so they last until replaced.
 */
#include "ui/look/FileChooser.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

namespace FileChooser {
namespace {

// Returned by reference, so setResponder() replaces the stored function; an empty one means the
// dialog is shown.
Responder &responder()
{
    static Responder current;
    return current;
}

OpenResponder &openResponder()
{
    static OpenResponder current;
    return current;
}

// The file name suffix a type names, as in "Книга Excel (*.xlsx)".
QString suffixOf(const QString &type)
{
    // Only a type with a single plain pattern matches: "Книга Excel (*.xlsx)" gives "xlsx", while
    // "(*.xlsx *.csv)" or "(*)" gives an empty string.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.(\\w+)\\)"));
    return pattern.match(type).captured(1);
}

// The type whose suffix the name has; -1 when none has.
int typeOfName(const QString &file, const QStringList &types)
{
    const QString suffix = QFileInfo(file).suffix();
    for (int i = 0; i < types.size(); ++i)
        if (!suffix.isEmpty() && suffix.compare(suffixOf(types[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Choosing another type changes the typed name's suffix when it is one of the types' own; the
// rest of what was typed (a folder too) stays as typed.
void followTypeWithSuffix(QFileDialog &dialog, const QStringList &types)
{
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, types](const QString &type) {
        // Qt's own dialog has this line edit, which holds the text as typed. A native dialog has
        // none, so its single selected file is used instead.
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QStringList selected = dialog.selectedFiles();
        const QString typed = edit ? edit->text() : selected.size() == 1 ? selected.first() : QString();
        if (typeOfName(typed, types) < 0)
            return;
        // Only the suffix is cut and the dot stays: "a.xlsx" loses 4 characters to become "a.",
        // then "csv" makes it "a.csv".
        const QString renamed = typed.left(typed.size() - QFileInfo(typed).suffix().size()) + suffixOf(type);
        if (edit)
            edit->setText(renamed);
        else
            dialog.selectFile(renamed);
    });
}

// A check box under the dialog's own controls (so the dialog is Qt's own, not the desktop's).
QCheckBox *addOption(QFileDialog &dialog, const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    // This comes before layout() is asked for, because a native dialog has no Qt grid to which the
    // box could be added.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid)
        return nullptr;
    auto *box = new QCheckBox(text, &dialog);
    box->setObjectName(QStringLiteral("option"));
    // The row after the last one is used, and a column span of -1 stretches the box to the right
    // edge.
    grid->addWidget(box, grid->rowCount(), 0, 1, -1);
    return box;
}

std::optional<Choice> askOnScreen(const SaveRequest &request, QWidget *parent)
{
    QFileDialog dialog(parent, request.caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.types);
    if (!request.types.isEmpty())
        dialog.selectNameFilter(request.types.first());
    const QFileInfo suggested(request.suggestedFile);
    // The folder and the name are set separately, so the dialog opens in the suggested folder with
    // only the name filled in.
    dialog.setDirectory(suggested.absolutePath());
    dialog.selectFile(suggested.fileName());
    followTypeWithSuffix(dialog, request.types);
    QCheckBox *option = addOption(dialog, request.option);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf() gives -1 when the selected filter is not among the types; the result then falls
    // back to type 0.
    const int type = static_cast<int>(request.types.indexOf(dialog.selectedNameFilter()));
    return Choice{dialog.selectedFiles().first(), std::max(type, 0), option && option->isChecked()};
}

} // namespace

Choice decided(const Choice &typed, const QStringList &types)
{
    // With the types xlsx and csv, "a.csv" typed under type 0 keeps its name and becomes type 1,
    // while "report.v2" under type 0 becomes "report.v2.xlsx". An index out of range, or a type
    // without a readable suffix, leaves the name as it is.
    Choice choice = typed;
    const int named = typeOfName(typed.file, types);
    if (named >= 0)
        choice.type = named;
    else if (typed.type >= 0 && typed.type < types.size() && !suffixOf(types[typed.type]).isEmpty())
        choice.file += QLatin1Char('.') + suffixOf(types[typed.type]);
    return choice;
}

std::optional<Choice> chooseFileToSave(const SaveRequest &request, QWidget *parent)
{
    const std::optional<Choice> typed = responder() ? responder()(request) : askOnScreen(request, parent);
    if (!typed)
        return std::nullopt;
    return decided(*typed, request.types);
}

void setResponder(Responder newResponder)
{
    responder() = std::move(newResponder);
}

std::optional<QString> chooseFileToOpen(const OpenRequest &request, QWidget *parent)
{
    if (openResponder())
        return openResponder()(request);
    const QString file = QFileDialog::getOpenFileName(parent, request.caption, request.folder, request.types);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

void setOpenResponder(OpenResponder newResponder)
{
    openResponder() = std::move(newResponder);
}

} // namespace FileChooser
