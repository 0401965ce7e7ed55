#include "store/database/server/ServerFailure.h"

#include <QRegularExpression>

namespace ServerFailure {

namespace {

bool has(const QString &lowered, const char *phrase)
{
    return lowered.contains(QLatin1String(phrase));
}

QString named(const QString &name)
{
    return name.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(name);
}

QString russian(Kind kind, const Names &names)
{
    switch (kind) {
    case Kind::Refused:
        return QStringLiteral("сервер не принимает подключения (не запущен, или адрес и порт указаны неверно)");
    case Kind::Lost:
        return QStringLiteral("связь с сервером прервалась (сервер остановлен или сеть недоступна)");
    case Kind::HostUnknown:
        return QStringLiteral("сервер%1 не найден: такого имени в сети нет").arg(named(names.host));
    case Kind::Timeout:
        return names.connectTimeout > 0 ? QStringLiteral("сервер не ответил за %1 с").arg(names.connectTimeout)
                                        : QStringLiteral("сервер не ответил вовремя");
    case Kind::SslNotOffered:
        return QStringLiteral("сервер не предлагает защищённого соединения (SSL), а настройка sslmode его требует");
    case Kind::CertificateUntrusted:
        return QStringLiteral("сертификату сервера нет доверия: он не заверен известным удостоверяющим центром "
                              "или корневой сертификат не установлен");
    case Kind::HostNameMismatch:
        return QStringLiteral("сертификат сервера выдан на другое имя, не на%1").arg(named(names.host));
    case Kind::Authentication:
        return QStringLiteral("сервер не принял пользователя%1 (неверный пароль или нет права входа)").arg(named(names.user));
    case Kind::MissingDatabase:
        return QStringLiteral("на сервере нет базы данных%1").arg(named(names.database));
    case Kind::MissingRole:
        return QStringLiteral("на сервере нет пользователя%1").arg(named(names.user));
    case Kind::Other:
        break;
    }
    return {};
}

} // namespace

Kind classify(const QString &sqlState, const QString &libpqText)
{
    const QString text = libpqText.toLower();
    // Texts first where one SQLSTATE covers several causes (28000: a missing role as well as a
    // refused login).
    if (has(text, "role \"") && has(text, "does not exist"))
        return Kind::MissingRole;
    if (sqlState == QLatin1String("3D000") || (has(text, "database \"") && has(text, "does not exist")))
        return Kind::MissingDatabase;
    if (sqlState == QLatin1String("28P01") || sqlState == QLatin1String("28000") || has(text, "authentication failed")
        || has(text, "no password supplied") || has(text, "no pg_hba.conf entry"))
        return Kind::Authentication;
    if (has(text, "does not match host name"))
        return Kind::HostNameMismatch;
    if (has(text, "certificate verify failed") || has(text, "root certificate file") || has(text, "unable to get local issuer")
        || has(text, "self-signed certificate") || has(text, "self signed certificate"))
        return Kind::CertificateUntrusted;
    if (has(text, "server does not support ssl"))
        return Kind::SslNotOffered;
    if (has(text, "could not translate host name") || has(text, "name or service not known"))
        return Kind::HostUnknown;
    if (has(text, "timeout expired") || has(text, "timed out"))
        return Kind::Timeout;
    if (has(text, "connection refused") || (has(text, "on socket") && has(text, "no such file or directory")))
        return Kind::Refused;
    if (sqlState.startsWith(QLatin1String("57P0")) || sqlState.startsWith(QLatin1String("08")))
        return Kind::Lost;
    static const char *const lost[] = {"server closed the connection", "no connection to the server", "terminating connection",
                                       "could not send data", "could not receive data", "connection not open",
                                       "ssl connection has been closed", "ssl syscall error", "eof detected",
                                       "connection is bad", "connection reset", "broken pipe"};
    for (const char *phrase : lost)
        if (has(text, phrase))
            return Kind::Lost;
    return Kind::Other;
}

QString original(const QString &libpqText)
{
    QString text = libpqText;
    text.remove(QRegularExpression(QStringLiteral("QPSQL: [^\\n]*$")));
    text = text.simplified();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString explain(Kind kind, const QString &libpqText, const Names &names)
{
    const QString said = original(libpqText);
    const QString cause = russian(kind, names);
    if (cause.isEmpty())
        return said.isEmpty() ? QStringLiteral("сервер не сообщил причину") : said;
    if (said.isEmpty())
        return cause;
    return cause + QStringLiteral("; сообщение сервера: ") + said;
}

} // namespace ServerFailure
