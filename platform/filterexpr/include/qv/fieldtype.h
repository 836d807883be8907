#pragma once
namespace qv { enum class FieldType { Unknown, String, FixedChar, WideString, Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32, AutoInc, Boolean, Float, Currency, BCD, Date, Time, DateTime, Memo, Blob, Guid }; }
