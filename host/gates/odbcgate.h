#pragma once
// The gates that reach a real server through unixODBC. In its connection-string
// form it takes the built-in ADO gate's place (any ODBC driver: FreeTDS or
// Microsoft's driver for SQL Server); in its data-source-name form it takes the
// BDE gate's place, with that gate's narrower rules.

#include "qvGate.h"

#include <QByteArray>
#include <QString>

namespace qv::gate {

extern "C" {
void CreateAdoGate(IDbGate **Gate, const char *GuidText);
void CreateBdeGate(IDbGate **Gate, const char *GuidText);
}

// The value part of one ODBC connection attribute, braced (inner "}" doubled)
// always, or only when it holds a character that would end or open an attribute.
QByteArray odbcAttributeValue(const QByteArray &value, bool always = true);

// The connection text of the connection-string form: the data source's
// parameters, then the log-in's own attributes (or integrated security).
QByteArray odbcConnectionString(const QString &connectionParams, const TLoginInfo *login);
// Empty when the log-in's name and password may stand in a connection text;
// otherwise the Russian reason to refuse it: a driver that does not read "}}"
// inside braces would end the value at a "}" and read the rest as attributes.
QString odbcLoginRefusal(const TLoginInfo *login);
// The connection text of the data-source-name form.
QByteArray odbcDataSourceString(const QString &dataSource, const TLoginInfo *login);

// The data source's "loginTimeout" attribute: seconds to wait for the server at
// log-in; missing or not a positive number: the default.
constexpr int kOdbcLoginTimeoutDefault = 15;
int odbcLoginTimeout(const QString &attribute);

// The Russian line shown above a driver's diagnostics, by the first record's state.
QString odbcReason(const QString &sqlState, bool connecting);

} // namespace qv::gate
