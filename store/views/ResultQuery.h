#pragma once

// The pieces every query of the views is made of: the conditions and their bound values, the
// seat's restriction, the filter, the result card's columns and their reading. Shared by the
// views' sources only.

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/database/Schema.h"
#include "store/transfer/ResultFilter.h"
#include "store/views/ResultViews.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace ResultQuery {

inline QString q(const QString &identifier)
{
    return Dialect::quoted(identifier);
}

// The conditions of one query and the values bound to them, in order.
struct Where
{
    const Dialect *dialect = nullptr;
    QStringList conditions;
    QVariantList values;

    void add(const QString &condition) { conditions << condition; }
    // `comparison` ends where its value's place goes.
    void add(const QString &comparison, const QVariant &value)
    {
        values << value;
        conditions << comparison + dialect->placeholder(int(values.size()));
    }
    QString sql() const
    {
        return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    }
};

// Every read starts here: a seat of a group session reads back only its own results.
inline Where readableBy(const Database &db)
{
    Where where;
    where.dialect = &db.dialect();
    if (db.session().seat)
        if (const TableDef *def = Schema::table(Tables::Results))
            if (const QString own = db.dialect().seatRestriction(*def); !own.isEmpty())
                where.add(own);
    return where;
}

// Dates are compared as yyyy-MM-dd: SQLite keeps them as that text, and a server casts it.
inline void addFilter(Where &where, const ResultFilter &filter)
{
    if (filter.from)
        where.add(QStringLiteral("%1 >= ").arg(q(ResultField::DAT)), filter.from->toString(Qt::ISODate));
    if (filter.to)
        where.add(QStringLiteral("%1 <= ").arg(q(ResultField::DAT)), filter.to->toString(Qt::ISODate));
    if (filter.unit)
        where.add(QStringLiteral("%1 = ").arg(q(ResultField::CH)), *filter.unit);
}

inline QString storedTable(Database &db)
{
    const QVariant stored = db.scalar(db.dialect().tableLookupSql(), {QString(Tables::Results)}, Tables::Results);
    if (stored.isNull())
        throw StoreError::missingTable(Tables::Results, db.location());
    return q(stored.toString());
}

// The card's columns, in the order readCard takes them.
inline QString cardColumns()
{
    QStringList columns;
    for (const QLatin1String field : {ResultField::NN, ResultField::F, ResultField::I, ResultField::O, ResultField::CH, ResultField::DAT, ResultField::LOG, ResultField::PRSten, ResultField::KPSten, ResultField::MNSten,
                                      ResultField::Leg4Sten, ResultField::Leg4Grup})
        columns << q(field);
    return columns.join(QLatin1String(", "));
}

inline QDate dateOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

inline ResultCard readCard(const QSqlQuery &query)
{
    ResultCard card;
    card.number = query.value(0).toLongLong();
    card.surname = query.value(1).toString();
    card.name = query.value(2).toString();
    card.patronymic = query.value(3).toString();
    card.unit = query.value(4).toString();
    card.date = dateOf(query.value(5));
    card.lie = query.value(6).toInt();
    card.behaviour = query.value(7).toInt();
    card.communication = query.value(8).toInt();
    card.morality = query.value(9).toInt();
    card.overall = query.value(10).toInt();
    card.group = query.value(11).toInt();
    return card;
}

} // namespace ResultQuery
