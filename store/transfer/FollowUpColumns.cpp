/*
 * Builds the correlated subqueries that give an export its follow-up columns, one column name at a
 * time. Each subquery finds the follow-up records by the identifier of the current result row.
 */
#include "store/transfer/FollowUpColumns.h"

#include "store/base/Fields.h"
#include "store/database/Dialect.h"

namespace FollowUpColumns {
namespace {

QString q(const QString &identifier)
{
    return Dialect::quoted(identifier);
}

// The latest record is the one with the highest Id, not the latest talk date. A result without
// follow-up gives NULL here, whereas the count gives 0. `results` goes in as it stands, so the
// caller must have quoted it.
QString latest(const QLatin1String field, const QString &results)
{
    return QStringLiteral("(SELECT f.%1 FROM %2 f WHERE f.%3 = %4.%5 ORDER BY f.%6 DESC LIMIT 1)")
        .arg(q(field), q(Tables::FollowUp), q(FollowUpField::ResultUuid), results, q(ResultField::Uuid),
             q(FollowUpField::Id));
}

} // namespace

const QStringList &all()
{
    static const QStringList columns{Count, TalkDate, Decision, DueDate, Note, RecordedBy};
    return columns;
}

std::optional<QString> expression(const QString &column, const QString &results)
{
    namespace F = FollowUpField;
    if (column == Count)
        return QStringLiteral("(SELECT count(*) FROM %1 f WHERE f.%2 = %3.%4)")
            .arg(q(Tables::FollowUp), q(F::ResultUuid), results, q(ResultField::Uuid));
    if (column == TalkDate)
        return latest(F::TalkDate, results);
    if (column == Decision)
        return latest(F::Decision, results);
    if (column == DueDate)
        return latest(F::DueDate, results);
    if (column == Note)
        return latest(F::Note, results);
    if (column == RecordedBy)
        return latest(F::RecordedBy, results);
    return std::nullopt;
}

} // namespace FollowUpColumns
