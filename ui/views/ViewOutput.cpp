/*
 * Sends a finished ViewDocument to a print preview or a PDF file, drawing both through
 * ViewDrawing. saveAsPdf starts in a folder shared by all its callers and kept for the run, unless
 * the suggested name is an absolute path, which QDir::filePath leaves as it is.
 */
#include "ui/views/ViewOutput.h"

#include "ui/look/FileChooser.h"
#include "ui/look/MessageBoxes.h"
#include "ui/look/ModalDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace ViewOutput {
namespace {

const QString PdfType = QStringLiteral("Документ PDF (*.pdf)");

QString &lastFolder()
{
    // Worked out on the first call only; later calls return the folder that saveAsPdf last stored.
    static QString folder = [] {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }();
    return folder;
}

} // namespace

void preview(const ViewDocument &document, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    ViewDrawing::setUpPage(printer);
    printer.setDocName(document.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // The dialog asks for painting again when its settings change, so each request draws the whole
    // document anew onto the printer it is given.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&document](QPrinter *target) {
        target->setFullPage(true);
        ViewDrawing::print(document, *target);
    });
    ModalDialogs::exec(dialog);
}

void saveAsPdf(const ViewDocument &document, const QString &suggestedName, QWidget *parent)
{
    const std::optional<FileChooser::Choice> choice = FileChooser::chooseFileToSave(
        {QStringLiteral("Сохранить в PDF"), QDir(lastFolder()).filePath(suggestedName), {PdfType}}, parent);
    if (!choice)
        return;
    QString file = choice->file;
    // The suffix is compared without case: "a.PDF" stays, while "a.v2" becomes "a.v2.pdf".
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".pdf");
    lastFolder() = QFileInfo(file).absolutePath();
    ViewDrawing::writePdf(document, file);
    MessageBoxes::showPlain(QStringLiteral("Записан файл «%1».").arg(QDir::toNativeSeparators(file)));
}

} // namespace ViewOutput
