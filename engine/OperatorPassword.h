#pragma once

#include "store/crypto/PasswordText.h"

#include <QString>

#include <optional>

// The operator's password of a data folder's database (its SQLite file or the server its
// settings name): kept there as an Argon2id hash, so every program and every seat that opens the
// database asks for the same password. The program and ustoyan-bd decide alike through here.
// Every call opens (or shares) the folder's database and raises StoreError when it cannot.
class OperatorPassword
{
public:
    explicit OperatorPassword(QString folder);

    bool isSet() const;
    // Whether `password` is the one set; false when none is set or it is refused (PasswordText).
    // Each call taking a QString makes it a PasswordText first: for a text already at hand (tests);
    // the box and the tool give their PasswordText, so no copy of what was typed is left behind.
    bool matches(const PasswordText &password) const;
    bool matches(const QString &password) const { return matches(PasswordText::fromText(password)); }
    // Sets or replaces the password; raises StoreError for one refused (see refusal()).
    void set(const PasswordText &password) const;
    void set(const QString &password) const { set(PasswordText::fromText(password)); }
    // Removes the password: the program then locks nothing.
    void remove() const;

    // Why a new password cannot be taken (an empty one, or one PasswordText refuses), or nullopt
    // when it can.
    static std::optional<QString> refusal(const PasswordText &password);
    static std::optional<QString> refusal(const QString &password) { return refusal(PasswordText::fromText(password)); }

private:
    QString m_folder;
};
