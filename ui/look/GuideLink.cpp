/*
 * Opens a guide target through the installed opener, or else finds the guide's folder on disk and
 * passes a file URL to the system. With no folder found, the system viewer is not called.
 */
#include "ui/look/GuideLink.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace GuideLink {
namespace {

Opener &opener()
{
    static Opener chosen;
    return chosen;
}

// The guide's folder: beside the program, in a source tree above the build folder, or where the
// package installs it.
QString guideFolder()
{
    const QDir program(QCoreApplication::applicationDirPath());
    // The places are relative to the program's folder, not the working directory, and the first
    // existing folder wins.
    for (const QString &place : {QStringLiteral("docs/ru"), QStringLiteral("../docs/ru"),
                                 QStringLiteral("../share/doc/ustoyan/ru"), QStringLiteral("../share/doc/ustoyan")}) {
        const QString folder = program.absoluteFilePath(place);
        if (QFileInfo(folder).isDir())
            return QDir::cleanPath(folder);
    }
    return {};
}

void openWithSystemViewer(const QString &target)
{
    const QString folder = guideFolder();
    if (folder.isEmpty())
        return;
    // For "91-messages-startup.md#startup-locked" the hash is at 22. The anchor is set as the
    // fragment because fromLocalFile() would treat "#" as part of the file name.
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(hash < 0 ? target : target.left(hash)));
    if (hash >= 0)
        url.setFragment(target.mid(hash + 1));
    QDesktopServices::openUrl(url);
}

} // namespace

void openGuideAt(const QString &target)
{
    if (opener())
        opener()(target);
    else
        openWithSystemViewer(target);
}

void setOpener(Opener chosen)
{
    opener() = std::move(chosen);
}

} // namespace GuideLink
