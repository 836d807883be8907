#pragma once
// What a database back end hands a gate: typed result sets and diagnostics.
// The gate turns them into data packets and error HTML.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace qv::gate {

enum class SqlType {
    Unknown,
    Char,        // fixed-length text
    VarChar,
    WChar,
    WVarChar,
    LongVarChar, // text / ntext / varchar(max)
    Bit,
    TinyInt,
    SmallInt,
    Integer,
    BigInt,
    Decimal,     // decimal / numeric with precision and scale
    Money,
    Real,
    Float,
    Date,
    Time,
    DateTime,
    Binary,
    VarBinary,
    LongVarBinary, // image / varbinary(max)
    Guid,
};

struct Column {
    QString name; // as the back end names it: may be empty or repeated
    SqlType type = SqlType::Unknown;
    int size = 0; // characters or bytes
    int precision = 0;
    int scale = 0;
    bool rowId = false;         // a row identifier column: hidden in the packet
    bool autoIncrement = false; // identity: SUBTYPE="Autoinc"
};

struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows; // a null QVariant is SQL NULL
    // A back end that wrote the rows straight into a packet while reading
    // them leaves rows empty and the packet here, or why it could not be made.
    QByteArray packet;
    QString packetError;
};

// One entry of the connection's error collection.
struct Diag {
    QString state;
    int native = 0;
    QString message;
};

} // namespace qv::gate
