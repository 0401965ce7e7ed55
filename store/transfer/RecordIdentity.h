#pragma once

#include "store/database/Schema.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// When a record brought from another database is already in the receiving one. A person is the
// same person when F, I, O and CH agree, an empty value equal to one stored as nothing. A result
// is the same result when its identifier agrees; one without an identifier when every stored
// field (the record number aside) agrees with a result that was there before the transfer began,
// so that two equal results of one seat, two examinations, both come, and repeating a transfer
// takes nothing.
namespace RecordIdentity {

// The register fields that name a person, in this order.
const QStringList &personFields();

// The results and persons of the receiving database, read once before the transfer.
class Known
{
public:
    // Reads `target`'s register by its person fields and its results by `resultFields`, the fields
    // of a result compared when it has no identifier.
    Known(Database &target, const QStringList &resultFields);

    // `person` holds the values of personFields(). A person taken is known from then on.
    bool knowsPerson(const QVariantList &person) const;
    void addPerson(const QVariantList &person);

    // `result` holds the values of the result fields given at construction.
    bool knewResult(const QVariantList &result) const;

private:
    QByteArray resultDigest(const QVariantList &values) const;

    QList<FieldKind> m_resultKinds;
    QSet<QString> m_persons;
    QSet<QByteArray> m_results; // digests: a large table's full values would not fit in memory
};

} // namespace RecordIdentity
