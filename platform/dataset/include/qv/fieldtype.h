#pragma once
// Field types of the client dataset and the two kinds of "no value".
// Kept apart from the dataset so that expression code can include it alone.

#include <QVariant>

namespace qv {

enum class FieldType : quint8 {
    Unknown,
    String,     // text of at most size characters
    FixedChar,  // text padded by the server to size characters
    WideString, // text of at most size characters (Unicode in the source database)
    Guid,       // text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    ShortInt,   // 8-bit signed
    Byte,       // 8-bit unsigned
    SmallInt,   // 16-bit signed
    Word,       // 16-bit unsigned
    Integer,    // 32-bit signed
    AutoInc,    // 32-bit signed, numbered by the dataset on insert when left empty
    LongWord,   // 32-bit unsigned
    LargeInt,   // 64-bit signed
    Boolean,
    Float,      // double
    Currency,   // double shown with two decimals
    BCD,        // exact decimal: precision digits, size of them after the point
    Date,
    Time,
    DateTime,
    Memo,       // long text
    Blob,       // long binary
    Bytes,      // binary of at most size bytes
};

// QVariant conventions used across the dataset layer:
//   Empty: an invalid QVariant (a value never assigned);
//   Null:  a valid QVariant holding nullptr (QVariant::isNull() is true);
//   otherwise a typed value (an empty QString is a value, not Null).
inline QVariant nullVariant() { return QVariant::fromValue(nullptr); }
inline bool isEmptyVariant(const QVariant &v) { return !v.isValid(); }
inline bool isNullVariant(const QVariant &v) { return v.isValid() && v.isNull(); }
// Null or Empty: no value at all.
inline bool hasNoValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

inline bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::WideString
        || t == FieldType::Guid || t == FieldType::Memo;
}
inline bool isIntegerType(FieldType t)
{
    return t >= FieldType::ShortInt && t <= FieldType::LargeInt;
}
inline bool isNumericType(FieldType t)
{
    return isIntegerType(t) || t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD;
}
inline bool isBinaryType(FieldType t) { return t == FieldType::Blob || t == FieldType::Bytes; }

} // namespace qv
