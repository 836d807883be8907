#pragma once
// The gates that reach a real server through unixODBC. In its connection-string
// form it takes the built-in ADO gate's place (any ODBC driver: FreeTDS or
// Microsoft's driver for SQL Server); in its data-source-name form it takes the
// BDE gate's place, with that gate's narrower rules.

#include "qvGate.h"

#include <QByteArray>

namespace qv::gate {

extern "C" {
void CreateAdoGate(IDbGate **Gate, const char *GuidText);
void CreateBdeGate(IDbGate **Gate, const char *GuidText);
}

// The value part of one ODBC connection attribute, braced (inner "}" doubled)
// always, or only when it holds a character that would end or open an attribute.
QByteArray odbcAttributeValue(const QByteArray &value, bool always = true);

} // namespace qv::gate
