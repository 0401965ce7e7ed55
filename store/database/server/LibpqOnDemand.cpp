// The libpq functions the store calls, opened with libpq at the first call (a server session
// only; Qt's PostgreSQL driver has loaded libpq by then). A function newly called needs its
// forwarder here.
#include "store/platform/LibraryOnDemand.h"

#include <libpq-fe.h>

namespace {

// One library object for the process, built when a forwarder is first called; C++ makes that first
// construction happen once even with several threads.
LibraryOnDemand &libpq()
{
    static LibraryOnDemand library(USTOYAN_LIBPQ_FILE);
    return library;
}

} // namespace

// The forwarders carry the names and signatures libpq-fe.h declares, so callers are written as for
// libpq itself and link to these definitions instead. A signature that differs from the header's
// is a compile error here.
ConnStatusType PQstatus(const PGconn *conn) { USTOYAN_CALL_ON_DEMAND(libpq(), PQstatus, conn); }
char *PQerrorMessage(const PGconn *conn) { USTOYAN_CALL_ON_DEMAND(libpq(), PQerrorMessage, conn); }
PGresult *PQexec(PGconn *conn, const char *query) { USTOYAN_CALL_ON_DEMAND(libpq(), PQexec, conn, query); }
int PQsendQuery(PGconn *conn, const char *query) { USTOYAN_CALL_ON_DEMAND(libpq(), PQsendQuery, conn, query); }
// After PQsendQuery this is called until it returns null; only then does the connection accept
// another command.
PGresult *PQgetResult(PGconn *conn) { USTOYAN_CALL_ON_DEMAND(libpq(), PQgetResult, conn); }

PGTransactionStatusType PQtransactionStatus(const PGconn *conn)
{
    USTOYAN_CALL_ON_DEMAND(libpq(), PQtransactionStatus, conn);
}

// The four arrays are passed on untouched, each with nParams entries or null where libpq allows
// it.
PGresult *PQexecParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                       const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                       int resultFormat)
{
    USTOYAN_CALL_ON_DEMAND(libpq(), PQexecParams, conn, command, nParams, paramTypes, paramValues, paramLengths,
                           paramFormats, resultFormat);
}

ExecStatusType PQresultStatus(const PGresult *res) { USTOYAN_CALL_ON_DEMAND(libpq(), PQresultStatus, res); }
char *PQresultErrorMessage(const PGresult *res) { USTOYAN_CALL_ON_DEMAND(libpq(), PQresultErrorMessage, res); }

// Null when the result carries no such field, so the answer is tested before it is made into a
// text.
char *PQresultErrorField(const PGresult *res, int fieldcode)
{
    USTOYAN_CALL_ON_DEMAND(libpq(), PQresultErrorField, res, fieldcode);
}

int PQntuples(const PGresult *res) { USTOYAN_CALL_ON_DEMAND(libpq(), PQntuples, res); }
int PQnfields(const PGresult *res) { USTOYAN_CALL_ON_DEMAND(libpq(), PQnfields, res); }
char *PQfname(const PGresult *res, int field_num) { USTOYAN_CALL_ON_DEMAND(libpq(), PQfname, res, field_num); }
Oid PQftype(const PGresult *res, int field_num) { USTOYAN_CALL_ON_DEMAND(libpq(), PQftype, res, field_num); }
char *PQcmdTuples(PGresult *res) { USTOYAN_CALL_ON_DEMAND(libpq(), PQcmdTuples, res); }

// The pointer belongs to the result and dies with PQclear. An SQL NULL comes as an empty string,
// and only PQgetisnull tells the two apart.
char *PQgetvalue(const PGresult *res, int tup_num, int field_num)
{
    USTOYAN_CALL_ON_DEMAND(libpq(), PQgetvalue, res, tup_num, field_num);
}

int PQgetlength(const PGresult *res, int tup_num, int field_num)
{
    USTOYAN_CALL_ON_DEMAND(libpq(), PQgetlength, res, tup_num, field_num);
}

int PQgetisnull(const PGresult *res, int tup_num, int field_num)
{
    USTOYAN_CALL_ON_DEMAND(libpq(), PQgetisnull, res, tup_num, field_num);
}

int PQsocket(const PGconn *conn) { USTOYAN_CALL_ON_DEMAND(libpq(), PQsocket, conn); }
int PQconsumeInput(PGconn *conn) { USTOYAN_CALL_ON_DEMAND(libpq(), PQconsumeInput, conn); }
PGnotify *PQnotifies(PGconn *conn) { USTOYAN_CALL_ON_DEMAND(libpq(), PQnotifies, conn); }
// Results and other memory from libpq have to be released by the same library, since on Windows it
// may have a heap of its own; hence these two are forwarded as well.
void PQclear(PGresult *res) { USTOYAN_CALL_ON_DEMAND(libpq(), PQclear, res); }
void PQfreemem(void *ptr) { USTOYAN_CALL_ON_DEMAND(libpq(), PQfreemem, ptr); }

// The returned buffer is the caller's to release with PQfreemem.
unsigned char *PQunescapeBytea(const unsigned char *strtext, size_t *retbuflen)
{
    USTOYAN_CALL_ON_DEMAND(libpq(), PQunescapeBytea, strtext, retbuflen);
}
