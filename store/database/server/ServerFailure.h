#pragma once

#include <QString>

// Why a PostgreSQL server could not be reached or used, read from what libpq reports: the
// SQLSTATE when the server sent one, else libpq's own (English) text. Every message about a
// server names the cause in Russian first and gives the original text after it.
namespace ServerFailure {

enum class Kind {
    Refused,              // nothing listens there (server not running, wrong port or socket)
    Lost,                 // the connection broke while in use
    HostUnknown,          // the host name is not known to the network
    Timeout,              // no answer within the connection timeout
    SslNotOffered,        // sslmode asks for encryption the server does not offer
    CertificateUntrusted, // the server's certificate is not signed by a trusted authority
    HostNameMismatch,     // the certificate was issued for another name
    Authentication,       // wrong password, no password, or not allowed to log in from here
    MissingDatabase,
    MissingRole,
    Other
};

// What the Russian texts may name; empty parts are left out.
struct Names
{
    QString host;
    QString database;
    QString user;
    int connectTimeout = 0;
};

Kind classify(const QString &sqlState, const QString &libpqText);

// libpq's text on one line, without the Qt driver's own remark after it.
QString original(const QString &libpqText);

// The Russian cause, then "сообщение сервера: …" with the original; never empty.
QString explain(Kind kind, const QString &libpqText, const Names &names = {});
inline QString explain(const QString &sqlState, const QString &libpqText, const Names &names = {})
{
    return explain(classify(sqlState, libpqText), libpqText, names);
}

} // namespace ServerFailure
