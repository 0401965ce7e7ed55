#include "ui/look/FileChooser.h"

#include "ui/look/ModalDialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QRegularExpression>

#include <algorithm>

namespace FileChooser {
namespace {

Responder &responder()
{
    static Responder current;
    return current;
}

// The file name suffix a type names, as in "Книга Excel (*.xlsx)".
QString suffixOf(const QString &type)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.(\\w+)\\)"));
    return pattern.match(type).captured(1);
}

// Choosing another type changes the typed name's suffix when it is one of the types' own.
void followTypeWithSuffix(QFileDialog &dialog, const QStringList &types)
{
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, types](const QString &type) {
        const QStringList typed = dialog.selectedFiles();
        if (typed.size() != 1)
            return;
        const QFileInfo file(typed.first());
        for (const QString &other : types) {
            if (file.suffix().compare(suffixOf(other), Qt::CaseInsensitive) == 0) {
                dialog.selectFile(file.completeBaseName() + QLatin1Char('.') + suffixOf(type));
                return;
            }
        }
    });
}

// A check box under the dialog's own controls (so the dialog is Qt's own, not the desktop's).
QCheckBox *addOption(QFileDialog &dialog, const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid)
        return nullptr;
    auto *box = new QCheckBox(text, &dialog);
    box->setObjectName(QStringLiteral("option"));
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
    dialog.setDirectory(suggested.absolutePath());
    dialog.selectFile(suggested.fileName());
    followTypeWithSuffix(dialog, request.types);
    QCheckBox *option = addOption(dialog, request.option);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const int type = static_cast<int>(request.types.indexOf(dialog.selectedNameFilter()));
    return Choice{dialog.selectedFiles().first(), std::max(type, 0), option && option->isChecked()};
}

} // namespace

std::optional<Choice> chooseFileToSave(const SaveRequest &request, QWidget *parent)
{
    if (ModalDialogs::refusing())
        return std::nullopt;
    if (responder())
        return responder()(request);
    return askOnScreen(request, parent);
}

void setResponder(Responder newResponder)
{
    responder() = std::move(newResponder);
}

} // namespace FileChooser
