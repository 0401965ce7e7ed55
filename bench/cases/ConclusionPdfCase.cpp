// One conclusion written to PDF through the widget-free page drawing (the conclusion library, as
// the data tool's conclusions use it): the record read, the page drawn, the file written.
// Against an empty A4 page written to PDF by the same writer.
#include "Samples.h"

#include "report/ConclusionPage.h"
#include "store/files/DatabaseFile.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString Connection = QStringLiteral("bench-conclusion-pdf");

ConclusionRecord firstResult()
{
    QSqlQuery query(QSqlDatabase::database(Connection));
    query.exec(QStringLiteral("SELECT * FROM Result LIMIT 1"));
    query.next();
    return ConclusionRecord::read([&](QLatin1String field) { return query.value(QString(field)); });
}

} // namespace

void runConclusionPdfCase(const CaseSetting &setting, const SampleLog &log)
{
    {
        // The small folder holds one result.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(DatabaseFile::in(setting.smallFolder));
        db.open();
    }
    const QString conclusionFile = QDir(setting.scratch).filePath(QStringLiteral("conclusion.pdf"));
    const QString emptyFile = QDir(setting.scratch).filePath(QStringLiteral("empty.pdf"));
    for (int round = 0; round < setting.rounds; ++round) {
        log.ours("conclusion.pdf", elapsedMs([&] {
            QPdfWriter writer(conclusionFile);
            ConclusionPage::setUpPdfWriter(writer);
            QPainter painter(&writer);
            drawConclusionPage(painter, firstResult());
        }));
        log.floor("conclusion.pdf", elapsedMs([&] {
            QPdfWriter writer(emptyFile);
            ConclusionPage::setUpPdfWriter(writer);
            QPainter painter(&writer);
        }));
    }
    QSqlDatabase::database(Connection).close();
    QSqlDatabase::removeDatabase(Connection);
}
