/*
 * Writes a result as readable text when it could be saved nowhere else. write builds the name and
 * the text once and tries the given folder, then the system's temporary one. A failed attempt is
 * an empty path, not an exception, so the caller learns from the return value that both failed.
 */
#include "store/keeping/LastResortFile.h"

#include "store/files/PrivateFiles.h"
#include "store/files/UserDataFolder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

namespace LastResortFile {
namespace {

QByteArray text(const PendingResult &result, const QString &why)
{
    // Each arg() is applied to its own line before the lines are joined, so a placeholder sign
    // inside the reason is left as it is.
    QString lines = QStringLiteral("Результат обследования, не записанный в базу данных\n")
                    + QStringLiteral("Причина: %1\n").arg(why)
                    + QStringLiteral("Время: %1\n\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    for (const auto &[field, value] : result.fields) {
        const QString shown = value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                                 : value.toString();
        lines += field + QStringLiteral(": ") + shown + QLatin1Char('\n');
    }
    return lines.toUtf8();
}

QString writeInto(const QString &folder, const QString &name, const QByteArray &content)
{
    if (!PrivateFiles::makeFolder(folder))
        return {};
    // In the shared temporary folder above all, no other user may open it while it is written.
    const QString path = QDir(folder).filePath(name);
    return PrivateFiles::writeNewFile(path, content) ? path : QString();
}

} // namespace

QString write(const PendingResult &result, const QString &why, const QString &folder)
{
    // The beginning of the identifier helps to keep apart results written in the same second.
    const QString name = QStringLiteral("ustoyan-result-%1-%2.txt")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                  result.uuid.left(8));
    const QByteArray content = text(result, why);
    const QString path = writeInto(folder, name, content);
    return path.isEmpty() ? writeInto(QDir::tempPath(), name, content) : path;
}

} // namespace LastResortFile
