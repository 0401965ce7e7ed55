/*
 * Turns the outcome of opening the data folder into one message for the user, with its kind and
 * guide section. The checks run from the most basic to the most general and the first match wins:
 * the folder itself, then an opening without error, then causes with advice of their own, then the
 * server, then a catch-all.
 */
#include "engine/StartupProblem.h"

#include "store/cursor/TableCursor.h"
#include "store/database/server/ServerSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Kind = StartupProblem::Kind;

StartupProblem problem(Kind kind, const QString &line, const QString &anchor)
{
    return {kind, line, anchor};
}

} // namespace

StartupProblem StartupProblem::of(const QString &folder, const std::optional<StoreError> &error, const TableCursor &results)
{
    // For the messages only; the checks use the folder as given. On Windows "C:/Data/../Bd/" is
    // shown as "C:\Bd".
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // Checked before the error, since without the folder whatever the opening raised is only a
    // consequence. A plain file of that name counts as missing too.
    if (!QFileInfo(folder).isDir())
        return problem(Kind::MissingFolder,
                       QStringLiteral("Не найдена папка данных «%1». Верните папку Bd на место (или установите программу "
                                      "заново) и запустите программу снова.")
                           .arg(shown),
                       QStringLiteral("startup-missing-folder"));
    if (!error) {
        // An opening that succeeded may still have fallen back to reading only, which the cursor
        // knows and no error tells.
        if (const std::optional<QString> why = results.readOnlyReason())
            return problem(Kind::ReadOnly,
                           QStringLiteral("База данных открыта только для чтения (%1): результаты можно смотреть, печатать "
                                          "и сохранять, но обследовать и изменять записи нельзя.")
                               .arg(*why),
                           QStringLiteral("startup-read-only"));
        // Kind::None with empty texts: nothing stands in the way.
        return {};
    }
    // Settings for a server in the folder are what tells a server database from a local one here.
    const bool server = ServerSettings::read(folder).has_value();
    switch (error->cause()) {
    case StoreError::Cause::Locked:
        return problem(Kind::Locked,
                       QStringLiteral("База данных занята другой программой. Закройте ту программу: таблицы откроются "
                                      "сами, перезапускать «Устоянь» не нужно."),
                       QStringLiteral("startup-locked"));
    case StoreError::Cause::Damaged:
    case StoreError::Cause::NotADatabase:
        return problem(Kind::Damaged,
                       QStringLiteral("База данных повреждена. Восстановите её из резервной копии; что повреждено и что "
                                      "ещё читается, покажет команда «ustoyan-bd check %1».")
                           .arg(shown),
                       QStringLiteral("startup-damaged"));
    // Same kind and guide section as the read-only case above, but here the tables did not open at
    // all, so the advice differs.
    case StoreError::Cause::ReadOnly:
        return problem(Kind::ReadOnly,
                       QStringLiteral("В базу данных нельзя записывать, а открыть её только для чтения не удалось (она "
                                      "старой версии). Скопируйте папку данных на диск компьютера и запустите программу снова."),
                       QStringLiteral("startup-read-only"));
    // Other causes say too little alone; whether a server is configured decides below.
    default:
        break;
    }
    // Comes after the switch, so a lock or damage is reported as such even when a server is
    // configured.
    if (server)
        return problem(Kind::ServerUnreachable,
                       QStringLiteral("Нет связи с сервером базы данных. Проверьте сеть и сервер: когда он станет "
                                      "доступен, таблицы откроются сами."),
                       QStringLiteral("startup-server"));
    return problem(Kind::Other,
                   QStringLiteral("Таблицы базы данных не открылись (причина — в сообщении выше). Исправьте причину и "
                                  "запустите программу снова."),
                   QStringLiteral("startup-other"));
}
