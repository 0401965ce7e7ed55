#pragma once

#include <QString>
#include <stdexcept>

// An error of the data store. The text is Russian and meant for the user;
// what() returns it in UTF-8 so any catcher of std::exception can show it.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &text);
    QString text() const;

    // A failure reported by the database engine itself.
    static StoreError database(const QString &detail);
};
