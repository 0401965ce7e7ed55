// ustoyan-bd outbox: what the user's outbox keeps and for which database, and, on the operator's
// explicit decision, delivering one database's kept results to another data folder.
#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/database/DatabaseIdentity.h"
#include "store/files/PrivateFiles.h"
#include "store/keeping/ResultOutbox.h"
#include "tools/Tool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <map>

namespace {

// Either lists the results waiting in the user's outbox, grouped by the database they were meant
// for, or delivers one database's results to another folder. Delivery first settles which database
// is meant, then opens the target, hands the open cursor to the outbox, and records the decision
// in a log beside the outbox. An ambiguous or empty choice is a StoreError, so nothing is
// delivered on a guess.
const QString Unknown = QStringLiteral("неизвестна");

// Serves both the list and the delivery log, so a result with no recorded database is described by
// a phrase instead of empty quotes.
QString databaseLabel(const DatabaseIdentity &database)
{
    if (!database.isKnown())
        return QStringLiteral("база данных не записана (результат сохранён прежней версией программы)");
    return QStringLiteral("«%1» (идентификатор %2)").arg(database.name, database.id);
}

QString describe(const PendingResult &result)
{
    // An empty part would leave a double or trailing space in the joined name; simplified() below
    // removes it. All three values go to one call of arg, so a percent sequence inside one of them
    // isn't filled by the next.
    const QStringList name{result.value(ResultField::F).toString(), result.value(ResultField::I).toString(),
                           result.value(ResultField::O).toString()};
    return QStringLiteral("%1, %2, обследован %3")
        .arg(name.join(QLatin1Char(' ')).simplified(), result.uuid,
             result.value(ResultField::DAT).toDate().toString(QStringLiteral("dd.MM.yyyy")));
}

int list(const ResultOutbox &outbox)
{
    QStringList notices;
    const QList<KeptResult> kept = outbox.entries(&notices);
    for (const QString &notice : notices)
        Tool::say(notice);
    Tool::say(QStringLiteral("Файл отложенных результатов: %1").arg(QDir::toNativeSeparators(outbox.filePath())));
    if (kept.isEmpty()) {
        Tool::say(QStringLiteral("Отложенных результатов нет."));
        return 0;
    }
    // Differs from an empty key, so the first entry gets its heading even then.
    QString current = QStringLiteral("\x01");
    for (const KeptResult &entry : kept) {
        // A heading is printed whenever the key changes, so one heading per database depends on
        // the order of entries: keys A, A, B give two headings, A, B, A would give three.
        if (ResultOutbox::databaseKey(entry.database) != current) {
            current = ResultOutbox::databaseKey(entry.database);
            Tool::say(QStringLiteral("Для базы данных %1:").arg(databaseLabel(entry.database)));
        }
        Tool::say(QStringLiteral("  %1%2").arg(describe(entry.result),
                                               entry.setAside.isEmpty() ? QString()
                                                                        : QStringLiteral(" — отложен в сторону: ") + entry.setAside));
    }
    return 0;
}

bool samePath(const QString &recorded, const QString &given)
{
    // The comparison is textual: "/data/bd/" equals "/data/./bd", but symbolic links aren't
    // resolved and a relative path doesn't match an absolute one. An empty recorded path matches
    // nothing.
    return !recorded.isEmpty() && QDir::cleanPath(QDir::fromNativeSeparators(recorded)) == QDir::cleanPath(QDir::fromNativeSeparators(given));
}

// The database whose results are to go: the one named (by its identifier, or by its folder or
// server when one identifier waits at several places), else the only one with results waiting.
DatabaseIdentity chosenDatabase(const QList<KeptResult> &kept, const std::optional<QString> &named)
{
    std::map<QString, DatabaseIdentity> waiting; // by database and place
    // Results set aside don't count as waiting, so a database that has only those can't be chosen.
    // Several results under one key collapse into one entry.
    for (const KeptResult &entry : kept)
        if (entry.setAside.isEmpty())
            waiting[ResultOutbox::databaseKey(entry.database)] = entry.database;
    if (named) {
        // The word for an unknown database becomes an empty identifier, which selects the results
        // whose database was never recorded.
        const QString wanted = *named == Unknown ? QString() : *named;
        std::map<QString, DatabaseIdentity> matching;
        // Path comparison is skipped for an empty `wanted`, leaving only the identifier to match.
        // One identifier kept under two places gives two matches and is refused below; naming the
        // folder instead narrows it to one.
        for (const auto &[key, database] : waiting)
            if (database.id == wanted || (!wanted.isEmpty() && (samePath(database.name, wanted) || samePath(database.place, wanted))))
                matching[key] = database;
        if (matching.empty())
            throw StoreError(QStringLiteral("Для базы данных «%1» отложенных результатов нет; список: ustoyan-bd outbox").arg(*named));
        if (matching.size() > 1)
            throw StoreError(QStringLiteral("Базу данных с идентификатором «%1» ждут результаты в нескольких местах; "
                                            "укажите одно из них параметром --database ПАПКА (список: ustoyan-bd outbox)")
                                 .arg(*named));
        return matching.begin()->second;
    }
    // Without a name the choice is made only when it is unique: two waiting databases are an
    // error, not a reason to take the first.
    if (waiting.size() > 1)
        throw StoreError(QStringLiteral("Отложенные результаты ждут нескольких баз данных; укажите одну параметром "
                                        "--database ИДЕНТИФИКАТОР (список: ustoyan-bd outbox)"));
    if (waiting.empty())
        throw StoreError(QStringLiteral("Отложенных результатов, ожидающих записи, нет."));
    return waiting.begin()->second;
}

// The decision is written down beside the outbox, line by line, never replaced.
void log(const ResultOutbox &outbox, const QString &text)
{
    QFile file(QFileInfo(outbox.filePath()).dir().filePath(QStringLiteral("outbox-deliveries.log")));
    // The file is captured by reference, so the message is built from its name at the moment of
    // failure.
    const auto cannotWrite = [&file](const QString &reason) {
        return StoreError(QStringLiteral("Не удалось записать журнал «%1»: %2").arg(file.fileName(), reason));
    };
    // The log is created here because opening for append would itself create a missing file, with
    // permissions left to the user's umask. errno is read at once, before another call can
    // overwrite it.
    if (!PrivateFiles::createIfMissing(file.fileName()))
        throw cannotWrite(qt_error_string(errno));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        throw cannotWrite(file.errorString());
    // The temporary stream flushes at the end of the statement, while the file is still open.
    QTextStream(&file) << QDateTime::currentDateTime().toString(Qt::ISODate) << ' ' << text << '\n';
}

int deliverInstead(const ResultOutbox &outbox, const QString &folder, const std::optional<QString> &named)
{
    const QList<KeptResult> kept = outbox.entries();
    // Chosen before the target is opened, so a wrong or ambiguous --database ends the command
    // without touching that folder.
    const DatabaseIdentity intended = chosenDatabase(kept, named);
    TableCursor results(Tables::Results);
    // The location is passed with a closing slash: "/data/bd" becomes "/data/bd/", and one already
    // there isn't doubled.
    results.setLocation(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    results.open();
    // Taken while the cursor is open and kept as a value, since the text below is put together
    // after close().
    const DatabaseIdentity target = CursorIdentity::of(results);
    QStringList notices;
    const int delivered = outbox.deliverInstead(intended, results, &notices);
    results.close();
    for (const QString &notice : notices)
        Tool::say(notice);
    const QString text = QStringLiteral("Результаты, отложенные для базы данных %1, записаны по решению оператора в базу данных %2: %3.")
                             .arg(databaseLabel(intended), databaseLabel(target))
                             .arg(delivered);
    log(outbox, text);
    Tool::say(text);
    return 0;
}

} // namespace

namespace Commands {

int outbox(const CommandLine &line)
{
    const std::optional<QString> folder = line.option(QStringLiteral("--deliver-to"));
    // On its own --database would have no effect, so it is refused rather than ignored and
    // followed by a plain list.
    if (!folder && line.option(QStringLiteral("--database")))
        throw Tool::UsageError(QStringLiteral("параметр --database нужен только вместе с --deliver-to"));
    const ResultOutbox outbox = ResultOutbox::standard();
    if (folder)
        return deliverInstead(outbox, *folder, line.option(QStringLiteral("--database")));
    return list(outbox);
}

} // namespace Commands
