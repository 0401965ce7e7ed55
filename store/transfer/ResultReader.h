#pragma once

#include "ResultFilter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads the results of a database forward only, one row at a time, so a million results take
// no more memory than one. The caller names the fields it wants in the order it wants them;
// a field the table lacks (an older database) reads as null. Rows come in record-number order.
class ResultReader
{
public:
    ResultReader(QSqlDatabase &db, const QStringList &fields, const ResultFilter &filter);

    // How many results pass the filter (a query of its own, for progress).
    qint64 count();

    bool next();
    QVariant value(int field) const { return m_query.value(field); }

private:
    QString whereClause() const;
    void bindFilter(QSqlQuery &query) const;
    QSqlQuery prepared(const QString &sql) const;

    QSqlDatabase m_db;
    ResultFilter m_filter;
    QSqlQuery m_query;
    bool m_started = false;
    QString m_selectSql;
};
