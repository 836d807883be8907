// A fixture ODBC driver that connects to "Server=...;Port=..." over TCP and
// waits for the server's greeting, however long that takes: a driver that pays
// no heed to the log-in time-out. A peer that closes the connection fails it.
#include <sql.h>
#include <sqlext.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

// The build hides symbols by default; a driver must show the ones the manager looks up.
#define FIXTURE_EXPORT __attribute__((visibility("default")))

namespace {

// One handle type serves every kind the driver manager asks for (environment, connection,
// statement), because SQLAllocHandle ignores the kind; a socket of -1 means nothing is open, so
// SQLFreeHandle closes only a socket that connect created.
struct Handle {
    int socket = -1;
};

std::string attribute(const std::string &conn, const char *name)
{
    const std::string key = std::string(name) + "=";
    size_t at = 0;
    while ((at = conn.find(key, at)) != std::string::npos) {
        if (at == 0 || conn[at - 1] == ';') {
            const size_t end = conn.find(';', at);
            return conn.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
        }
        // Skips past the rejected match so the next find starts beyond it instead of finding it
        // again.
        at += key.size();
    }
    return {};
}

} // namespace

extern "C" {

FIXTURE_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE *out)
{
    *out = new Handle;
    return SQL_SUCCESS;
}

FIXTURE_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE handle)
{
    auto *h = static_cast<Handle *>(handle);
    if (h && h->socket >= 0)
        close(h->socket);
    delete h;
    return SQL_SUCCESS;
}

FIXTURE_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
// Every connection attribute, the log-in time-out among them, is accepted and dropped, so nothing
// bounds the wait in SQLDriverConnect.
FIXTURE_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

FIXTURE_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC dbc, SQLHWND, SQLCHAR *in, SQLSMALLINT inLen, SQLCHAR *, SQLSMALLINT,
                                   SQLSMALLINT *outLen, SQLUSMALLINT)
{
    if (outLen)
        *outLen = 0;
    const std::string conn = inLen == SQL_NTS ? std::string(reinterpret_cast<char *>(in))
                                              : std::string(reinterpret_cast<char *>(in), size_t(inLen));
    auto *h = static_cast<Handle *>(dbc);
    h->socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // A missing or non-numeric Port gives atoi 0, which means port 0.
    addr.sin_port = htons(uint16_t(std::atoi(attribute(conn, "Port").c_str())));
    inet_pton(AF_INET, attribute(conn, "Server").c_str(), &addr.sin_addr);
    // On failure the socket stays in the handle for SQLFreeHandle to close.
    if (connect(h->socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return SQL_ERROR;
    char greeting = 0;
    // Blocks with no time-out until one byte arrives; a peer that closes makes recv return 0,
    // which is SQL_ERROR.
    return recv(h->socket, &greeting, 1, 0) == 1 ? SQL_SUCCESS : SQL_ERROR;
}

FIXTURE_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC) { return SQL_SUCCESS; }

FIXTURE_EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR *, SQLINTEGER *, SQLCHAR *, SQLSMALLINT,
                                SQLSMALLINT *)
{
    // No diagnostics are ever kept, so every request reports no records.
    return SQL_NO_DATA;
}

FIXTURE_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT *len)
{
    // Only the ODBC version is answered, and only when the buffer holds the five characters and
    // the NUL; other requests succeed with value untouched.
    if (type == SQL_DRIVER_ODBC_VER && value && max > 5) {
        std::strcpy(static_cast<char *>(value), "03.00");
        if (len)
            *len = 5;
    }
    return SQL_SUCCESS;
}

} // extern "C"
