#include "FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace FileChooser {
namespace {

Responder &responder()
{
    static Responder current;
    return current;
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const int type = static_cast<int>(request.types.indexOf(dialog.selectedNameFilter()));
    return Choice{dialog.selectedFiles().first(), std::max(type, 0)};
}

} // namespace

std::optional<Choice> chooseFileToSave(const SaveRequest &request, QWidget *parent)
{
    if (responder())
        return responder()(request);
    return askOnScreen(request, parent);
}

void setResponder(Responder newResponder)
{
    responder() = std::move(newResponder);
}

} // namespace FileChooser
