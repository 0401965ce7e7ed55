/*
 * Finds the guide by trying fixed folders relative to the program and taking the first that holds
 * at least one chapter file. chapters() decides both what counts as a guide and the order
 * GuideDocument reads it in.
 */
#include "report/guide/GuideLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace GuideLocation {

QStringList candidates(const QString &programFolder)
{
    const QDir program(programFolder);
    // cleanPath() resolves ".." in the text alone, so a candidate need not exist.
    return {QDir::cleanPath(program.filePath(QStringLiteral("doc/ru"))),
            QDir::cleanPath(program.filePath(QStringLiteral("../doc/ru"))),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/doc/ustoyan/ru")))};
}

QStringList chapters(const QString &folder)
{
    // The "*.md" filter below also lets through names like "README.md"; this pattern drops them.
    static const QRegularExpression chapterName(QStringLiteral("^[0-9]{2}-[^/\\\\]+\\.md$"));
    QStringList found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.md")}, QDir::Files | QDir::Readable, QDir::Name))
        if (chapterName.match(name).hasMatch())
            found << dir.filePath(name);
    return found; // the names begin with NN, so their order is the chapters' order
}

QString find(const QString &programFolder)
{
    for (const QString &folder : candidates(programFolder))
        if (!chapters(folder).isEmpty())
            return folder;
    return {};
}

QString forThisProgram()
{
    return find(QCoreApplication::applicationDirPath());
}

} // namespace GuideLocation
