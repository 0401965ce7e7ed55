// The register import cases: a personnel list of 10,000 persons read and planned (the preview)
// and then added, each round into a fresh copy of an empty data folder; and the floor of the
// adding: a bare insert of the same rows in one transaction, prepared once, into another fresh
// copy; and the floor of the preview's reading: Qt's XML reader alone stepping through the same
// unpacked parts. Prints "KEY SIDE MS" sample lines.
//   bench-register-import LIST.xlsx EMPTY_FOLDER SCRATCH ROUNDS
#include "store/base/Fields.h"
#include "store/database/Connection.h"
#include "store/sheets/SheetFile.h"
#include "store/sheets/ZipArchive.h"
#include "store/transfer/RegisterImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

QString freshFolder(const QString &empty, const QString &scratch, const QString &name)
{
    const QString folder = scratch + QLatin1Char('/') + name + QLatin1Char('/');
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(empty + QStringLiteral("/ustoyan.sqlite"), folder + QStringLiteral("ustoyan.sqlite"));
    return folder;
}

void sample(const char *key, const char *side, qint64 ms)
{
    std::printf("%s %s %lld\n", key, side, static_cast<long long>(ms));
    std::fflush(stdout);
}

// The floor: the plan's persons to add inserted by one prepared statement in one transaction.
qint64 bareInsert(const QString &folder, const RegisterImport::Plan &plan)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    db.setDatabaseName(folder + QStringLiteral("ustoyan.sqlite"));
    qint64 ms = -1;
    if (db.open()) {
        QElapsedTimer timer;
        timer.start();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO \"FIO\" (\"F\", \"I\", \"O\", \"CH\", \"Prim\") VALUES (?, ?, ?, ?, ?)"));
        for (const RegisterImport::Entry &entry : plan.entries) {
            if (entry.fate != RegisterImport::Fate::Add)
                continue;
            insert.bindValue(0, entry.surname);
            insert.bindValue(1, entry.name);
            insert.bindValue(2, entry.patronymic);
            insert.bindValue(3, entry.unit);
            insert.bindValue(4, entry.note);
            if (!insert.exec())
                std::fprintf(stderr, "%s\n", qPrintable(insert.lastError().text()));
        }
        db.commit();
        ms = timer.elapsed();
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    return ms;
}

// Qt's XML reader over the workbook's shared strings and first sheet, doing nothing else.
qint64 bareXml(const QString &list)
{
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QElapsedTimer timer;
    timer.start();
    ZipArchive zip(file.readAll(), list);
    qint64 tokens = 0;
    for (const QString &part : {QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/worksheets/sheet1.xml")}) {
        if (!zip.has(part))
            continue;
        QXmlStreamReader xml(zip.open(part));
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
    }
    return tokens > 0 ? timer.elapsed() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s LIST.xlsx EMPTY_FOLDER SCRATCH ROUNDS\n", argv[0]);
        return 2;
    }
    const QString list = QString::fromLocal8Bit(argv[1]);
    const QString empty = QString::fromLocal8Bit(argv[2]);
    const QString scratch = QString::fromLocal8Bit(argv[3]);
    const int rounds = QString::fromLocal8Bit(argv[4]).toInt();
    for (int round = 0; round < rounds; ++round) {
        const QString folder = freshFolder(empty, scratch, QStringLiteral("import"));
        Database db = Connection::acquireFolder(folder, Tables::Register);
        QElapsedTimer timer;
        timer.start();
        const RegisterImport::Plan plan = RegisterImport::prepare(db, list, 0);
        const qint64 preview = timer.elapsed();
        timer.restart();
        const qint64 added = RegisterImport::add(db, plan);
        const qint64 insert = timer.elapsed();
        Connection::release(db);
        if (added != plan.count(RegisterImport::Fate::Add)) {
            std::fprintf(stderr, "added %lld of %lld\n", static_cast<long long>(added),
                         static_cast<long long>(plan.count(RegisterImport::Fate::Add)));
            return 1;
        }
        sample("import.time", "ours", preview + insert);
        sample("import.insert", "ours", insert);
        sample("import.xml", "ours", preview);
        sample("import.xml", "floor", bareXml(list));
        sample("import.insert", "floor", bareInsert(freshFolder(empty, scratch, QStringLiteral("floor")), plan));
    }
    return 0;
}
