#pragma once

#include "store/base/StoreError.h"

#include <QSqlDatabase>
#include <QSqlError>

// Runs `work` as one transaction: committed when it returns, rolled back when it raises.
template <typename Work>
void inTransaction(QSqlDatabase &db, Work &&work)
{
    if (!db.transaction())
        throw StoreError::database(db.lastError().text());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw StoreError::database(db.lastError().text());
}
