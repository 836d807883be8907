// The packet a result set becomes: every column type the back ends describe,
// with the kinds of values they hand over, byte for byte.
#include "gatecore.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace qv::gate;

namespace {

// Reads a literal as UTF-8, so the Cyrillic names and values reach the packet as the characters
// written here.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
// A null QVariant that still carries its type, the way a back end reports a NULL in a typed
// column; the second row is built from these.
QVariant nullOf(QMetaType t) { return QVariant(t); }

} // namespace

// One column per SqlType, plus an empty name and a repeated name, filled by three rows: values as
// the ODBC gate reads them, typed nulls, and the embedded server's looser types. The packet must
// match the expected text exactly, and again after stripPacketAttributes.
TEST(ResultSetPacket, EveryColumnTypeByteForByte)
{
    // Mirrors the Column fields it fills: name, type, size, precision, scale, and whether the
    // column is an identity; the Column flag between scale and identity is always false here.
    struct ColumnCase {
        const char *name;
        SqlType type;
        int size, precision, scale;
        bool identity;
    };
    // The numbers choose the field form, as the expected text shows: a Decimal of precision 9
    // becomes i4, precision 12 scale 2 becomes fixed with DECIMALS=2 WIDTH=12, and precision 30
    // becomes r8. A WVarChar of size 0 gets WIDTH=255, the nameless column is called COLUMN1, and
    // the second "i" becomes i_1.
    const ColumnCase columns[] = {
        {"ch", SqlType::Char, 3, 0, 0, false},       {"vc", SqlType::VarChar, 5, 0, 0, false},
        {"wc", SqlType::WChar, 2, 0, 0, false},      {"wv", SqlType::WVarChar, 0, 0, 0, false},
        {"txt", SqlType::LongVarChar, 0, 0, 0, false}, {"bit", SqlType::Bit, 0, 0, 0, false},
        {"ti", SqlType::TinyInt, 0, 0, 0, false},    {"si", SqlType::SmallInt, 0, 0, 0, false},
        {"id", SqlType::Integer, 0, 0, 0, true},     {"i", SqlType::Integer, 0, 0, 0, false},
        {"bi", SqlType::BigInt, 0, 0, 0, false},     {"n9", SqlType::Decimal, 0, 9, 0, false},
        {"n12", SqlType::Decimal, 0, 12, 2, false},  {"n30", SqlType::Decimal, 0, 30, 4, false},
        {"m", SqlType::Money, 0, 0, 0, false},       {"r", SqlType::Real, 0, 0, 0, false},
        {"f", SqlType::Float, 0, 0, 0, false},       {"d", SqlType::Date, 0, 0, 0, false},
        {"t", SqlType::Time, 0, 0, 0, false},        {"dt", SqlType::DateTime, 0, 0, 0, false},
        {"bin", SqlType::Binary, 2, 0, 0, false},    {"vb", SqlType::VarBinary, 0, 0, 0, false},
        {"img", SqlType::LongVarBinary, 0, 0, 0, false}, {"gu", SqlType::Guid, 0, 0, 0, false},
        {"u", SqlType::Unknown, 0, 0, 0, false},     {"", SqlType::Integer, 0, 0, 0, false},
        {"i", SqlType::Integer, 0, 0, 0, false},
    };
    ResultSet set;
    for (const ColumnCase &c : columns)
        set.columns.push_back(Column{S(c.name), c.type, c.size, c.precision, c.scale, false, c.identity});
    // Type tokens for nullOf; the bool and qlonglong nulls are spelled out where they are used.
    const QMetaType text = QMetaType::fromType<QString>(), integer = QMetaType::fromType<int>(),
                    real = QMetaType::fromType<double>(), moment = QMetaType::fromType<QDateTime>(),
                    bytes = QMetaType::fromType<QByteArray>();
    // What the ODBC gate reads.
    set.rows.push_back({S("AB "), S("Пять&<"), S("юю"), S("\"кавычки\""), S("строка\r\nвторая"), true, 255, -32768, 1, -7,
                        qlonglong(9007199254740993LL), 123456789, 1234.56, 3.14159, 12.5, 0.5f, 0.1, QDate(2024, 1, 31),
                        QTime(13, 14, 15), QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5, 250)),
                        QByteArray("\x01\xAB", 2), QByteArray("xyz"), QByteArray(),
                        S("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), S("что-то"), qlonglong(5), 6});
    // Nulls as each back end types them; an invalid value is no value either.
    set.rows.push_back({nullOf(text), nullOf(text), nullOf(text), nullOf(text), nullOf(text),
                        nullOf(QMetaType::fromType<bool>()), nullOf(integer), nullOf(integer), nullOf(integer),
                        nullOf(integer), nullOf(QMetaType::fromType<qlonglong>()), nullOf(real), nullOf(real),
                        nullOf(real), nullOf(real), nullOf(real), nullOf(real), nullOf(moment), nullOf(moment),
                        nullOf(moment), nullOf(bytes), nullOf(bytes), nullOf(bytes), nullOf(text), nullOf(text), QVariant(),
                        nullOf(integer)});
    // What the embedded server hands over: integers as 64 bits, decimals kept as text, dates as date and time.
    set.rows.push_back({qlonglong(1), S(""), S("ab"), S(""), S(""), qlonglong(0), qlonglong(0), qlonglong(1), qlonglong(2),
                        qlonglong(3), 4, qlonglong(123456789), S("1234.565"), S("-0.00005"), 1, qlonglong(2), qlonglong(3),
                        QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QDateTime(QDate(1900, 1, 1), QTime(23, 59, 59, 999)),
                        QDateTime(QDate(1753, 1, 1), QTime(0, 0)), S("ab"), QByteArray(""), QByteArray("\0\0", 2),
                        S("{00000000-0000-0000-0000-000000000000}"), 7, qlonglong(-1), qlonglong(0)});

    // Values are cut to the column width (vc keeps 5 of its 6 characters) and escaped (& as &amp;,
    // quote as &quot;, CR LF as &#13;&#10;). Dates are written as yyyymmdd, and times carry their
    // milliseconds straight after the seconds (13:14:15 and 0 ms give 13:14:15000).
    // 9007199254740993 survives whole, bytes come out as upper-case hex, and an all-null row is an
    // empty <ROW/>. In the third row, text decimals are rounded to the scale (1234.565 gives
    // 1234.57), and a date or time column takes its part of a QDateTime.
    const QByteArray expected =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ch\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"3\"/>"
        "<FIELD attrname=\"vc\" fieldtype=\"string\" WIDTH=\"5\"/>"
        "<FIELD attrname=\"wc\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"2\"/>"
        "<FIELD attrname=\"wv\" fieldtype=\"string.uni\" WIDTH=\"255\"/>"
        "<FIELD attrname=\"txt\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
        "<FIELD attrname=\"bit\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"ti\" fieldtype=\"ui1\"/>"
        "<FIELD attrname=\"si\" fieldtype=\"i2\"/>"
        "<FIELD attrname=\"id\" fieldtype=\"i4\" SUBTYPE=\"Autoinc\"/>"
        "<FIELD attrname=\"i\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"bi\" fieldtype=\"i8\"/>"
        "<FIELD attrname=\"n9\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"n12\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"12\"/>"
        "<FIELD attrname=\"n30\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"m\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
        "<FIELD attrname=\"r\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"f\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"d\" fieldtype=\"date\"/>"
        "<FIELD attrname=\"t\" fieldtype=\"time\"/>"
        "<FIELD attrname=\"dt\" fieldtype=\"dateTime\"/>"
        "<FIELD attrname=\"bin\" fieldtype=\"bin.hex\" WIDTH=\"2\"/>"
        "<FIELD attrname=\"vb\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
        "<FIELD attrname=\"img\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
        "<FIELD attrname=\"gu\" fieldtype=\"string\" SUBTYPE=\"Guid\" WIDTH=\"38\"/>"
        "<FIELD attrname=\"u\" fieldtype=\"string.uni\" WIDTH=\"255\"/>"
        "<FIELD attrname=\"COLUMN1\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"i_1\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA>"
        "<ROWDATA>"
        "<ROW ch=\"AB \" vc=\"Пять&amp;\" wc=\"юю\" wv=\"&quot;кавычки&quot;\" txt=\"строка&#13;&#10;вторая\" bit=\"TRUE\" ti=\"255\" si=\"-32768\" id=\"1\" i=\"-7\" bi=\"9007199254740993\" n9=\"123456789\" n12=\"1234.56\" n30=\"3.14159\" m=\"12.5\" r=\"0.5\" f=\"0.1\" d=\"20240131\" t=\"13:14:15000\" dt=\"20261214T10:30:05250\" bin=\"01AB\" vb=\"78797A\" img=\"\" gu=\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\" u=\"что-то\" COLUMN1=\"5\" i_1=\"6\"/>"
        "<ROW/>"
        "<ROW ch=\"1\" vc=\"\" wc=\"ab\" wv=\"\" txt=\"\" bit=\"FALSE\" ti=\"0\" si=\"1\" id=\"2\" i=\"3\" bi=\"4\" n9=\"123456789\" n12=\"1234.57\" n30=\"-5e-05\" m=\"1\" r=\"2\" f=\"3\" d=\"20240229\" t=\"23:59:59999\" dt=\"17530101T00:00:00000\" bin=\"6162\" vb=\"\" img=\"0000\" gu=\"{00000000-0000-0000-0000-000000000000}\" u=\"7\" COLUMN1=\"-1\" i_1=\"0\"/></ROWDATA></DATAPACKET>";
    EXPECT_EQ(packetOf(set), expected);
    // Of all the attributes in this packet, stripPacketAttributes takes away only the Autoinc
    // subtype on id; FixedChar, Money, Guid, Binary and Text stay.
    EXPECT_EQ(stripPacketAttributes(packetOf(set)), QByteArray(expected).replace(" SUBTYPE=\"Autoinc\"", ""));
}

// A TinyInt goes out as ui1; 255 is accepted in the test above, but 300 is out of range, so
// packetOf throws rather than writing the packet.
TEST(ResultSetPacket, AValueThatDoesNotFitItsColumnIsRefused)
{
    ResultSet set;
    // Only a name and a type: the remaining Column fields take their defaults.
    set.columns.push_back(Column{S("n"), SqlType::TinyInt});
    set.rows.push_back({300});
    EXPECT_THROW(packetOf(set), std::runtime_error);
}
