// Packets written straight from rows of values, as the gates make them: each
// field type with each kind of value a gate or a caller hands over, byte for
// byte, and the same text as a dataset holding those rows writes.
#include "qv/clientdataset.h"

#include <QDateTime>
#include <QUuid>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv;

namespace {

// Checks ClientDataSet's packet writers against exact bytes. packetOfRows turns a field list and
// rows of QVariant values into the whole XML text in one call. RowPacketWriter does the same in
// steps: start, then addRow or addCells once per row, then finish. Expected packets in the table
// are the text after the shared packetHead, so each case spells out only its FIELD element onward.
// Other tests require that a dataset filled by append, setValue and post gives the same packet,
// that a reused writer matches a fresh one and that cells match the values they stand for; the
// rest cover packetCopy, the whole date range and a packet of many megabytes written into storage
// prepared in different ways.
const char packetHead[] = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";

// Builds a QString from a UTF-8 literal; every non-ASCII text in the tests goes through it, so the
// given and expected texts decode the same way.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// One table entry: a single field and its values, each written as a row of its own. Whether packet
// is null decides whether the entry expects the packet tail or the refusal message in error.
struct WriterCase {
    const char *name;
    Field field;
    QVariantList values; // one row each
    const char *packet;  // after the packet head; null when the rows are refused
    const char *error;   // the message when they are refused
};

} // namespace

// Integer rounds halves away from zero (2.5 to 3, -2.5 to -3), trims " 12 " and takes true as 1,
// but refuses 1<<40 and "12a". Boolean takes 0 as FALSE and 2 as TRUE. Float writes 0.1+0.2 as
// 0.30000000000000004, keeps -0, inf and nan, and reads "1 234,5" as 1234.5 with a point, not a
// comma. BCD with two decimals rounds 12.345 to 12.35 and "-1,005" to -1.01, pads 42 to 42.00, and
// refuses 123 once the width is 4.
TEST(PacketOfRows, WritesEachTypeAndValueKindByteForByte)
{
    // With width 5, "abcdefgh" is cut to "abcde", but "Груз" (4 letters, 8 UTF-8 bytes) stays
    // whole, so width counts characters, not bytes. The control characters of the third value fall
    // past the fifth character and are cut. Non-text values are converted: 1.5 gives "1,5", true
    // gives "True" and both dates are cut to "31.01". An empty QString writes s="", while a typed
    // null QString, an invalid QVariant and nullVariant() each write a bare ROW with no attribute.
    const WriterCase cases[] = {
        {"string", Field("s", FieldType::String, 5), {S("abc"), S("abcdefgh"), S("<&>\"'\n\r\t"), S("Груз"), S("😀x"), QString(QChar(0xD800)) + "z", QByteArray("ж"), 42, 1.5, true, QDate(2024,1,31), QDateTime(QDate(2024,1,31), QTime(12,30)), S(""), QVariant(QMetaType::fromType<QString>()), QVariant(), nullVariant()},
         "<FIELD attrname=\"s\" fieldtype=\"string\" WIDTH=\"5\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW s=\"abc\"/><ROW s=\"abcde\"/><ROW s=\"&lt;&amp;&gt;&quot;'\"/><ROW s=\"Груз\"/><ROW s=\"😀x\"/><ROW s=\"\xED""\xA0""\x80""z\"/><ROW s=\"ж\"/><ROW s=\"42\"/><ROW s=\"1,5\"/><ROW s=\"True\"/><ROW s=\"31.01\"/><ROW s=\"31.01\"/><ROW s=\"\"/><ROW/><ROW/><ROW/></ROWDATA></DATAPACKET>",
         nullptr},
        {"fixedchar", Field("fc", FieldType::FixedChar, 3), {S("AB "), S("ABCD")},
         "<FIELD attrname=\"fc\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"3\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW fc=\"AB \"/><ROW fc=\"ABC\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"widestring", Field("ws", FieldType::WideString, 4), {S("юникод"), qlonglong(-12345)},
         "<FIELD attrname=\"ws\" fieldtype=\"string.uni\" WIDTH=\"4\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW ws=\"юник\"/><ROW ws=\"-123\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"guid", Field("g", FieldType::Guid, 38), {S("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), QUuid("{6f9619ff-8b86-d011-b42d-00c04fc964ff}")},
         "<FIELD attrname=\"g\" fieldtype=\"string\" SUBTYPE=\"Guid\" WIDTH=\"38\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW g=\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\"/><ROW g=\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"memo", Field("m", FieldType::Memo), {S("строка 1\r\nстрока 2\tтаб & <конец>"), QString(7, QChar(u'я'))},
         "<FIELD attrname=\"m\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW m=\"строка 1&#13;&#10;строка 2&#9;таб &amp; &lt;конец&gt;\"/><ROW m=\"яяяяяяя\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"integer", Field("i", FieldType::Integer), {7, qlonglong(-5), true, 2.5, -2.5, S(" 12 "), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), QVariant(QMetaType::fromType<int>())},
         "<FIELD attrname=\"i\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW i=\"7\"/><ROW i=\"-5\"/><ROW i=\"1\"/><ROW i=\"3\"/><ROW i=\"-3\"/><ROW i=\"12\"/><ROW i=\"-2147483648\"/><ROW i=\"2147483647\"/><ROW/></ROWDATA></DATAPACKET>",
         nullptr},
        {"integer too big", Field("i", FieldType::Integer), {qlonglong(1) << 40},
         nullptr,
         "Значение 1099511627776 вне допустимого диапазона поля «i»"},
        {"integer not a number", Field("i", FieldType::Integer), {S("12a")},
         nullptr,
         "«12a» не является целым числом (поле «i»)"},
        {"autoinc", Field("ai", FieldType::AutoInc), {3, qlonglong(4)},
         "<FIELD attrname=\"ai\" fieldtype=\"i4\" SUBTYPE=\"Autoinc\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW ai=\"3\"/><ROW ai=\"4\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"shortint", Field("i1", FieldType::ShortInt), {-128, 127},
         "<FIELD attrname=\"i1\" fieldtype=\"i1\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW i1=\"-128\"/><ROW i1=\"127\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"shortint over", Field("i1", FieldType::ShortInt), {128},
         nullptr,
         "Значение 128 вне допустимого диапазона поля «i1»"},
        {"byte", Field("u1", FieldType::Byte), {0, 255},
         "<FIELD attrname=\"u1\" fieldtype=\"ui1\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW u1=\"0\"/><ROW u1=\"255\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"byte under", Field("u1", FieldType::Byte), {-1},
         nullptr,
         "Значение -1 вне допустимого диапазона поля «u1»"},
        {"smallint", Field("i2", FieldType::SmallInt), {-32768, 32767},
         "<FIELD attrname=\"i2\" fieldtype=\"i2\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW i2=\"-32768\"/><ROW i2=\"32767\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"word", Field("u2", FieldType::Word), {0, 65535},
         "<FIELD attrname=\"u2\" fieldtype=\"ui2\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW u2=\"0\"/><ROW u2=\"65535\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"longword", Field("u4", FieldType::LongWord), {qlonglong(4294967295LL), 0u},
         "<FIELD attrname=\"u4\" fieldtype=\"ui4\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW u4=\"4294967295\"/><ROW u4=\"0\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"largeint", Field("i8", FieldType::LargeInt), {qlonglong(-9007199254740993LL), std::numeric_limits<qlonglong>::max(), std::numeric_limits<qlonglong>::min(), 1e15},
         "<FIELD attrname=\"i8\" fieldtype=\"i8\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW i8=\"-9007199254740993\"/><ROW i8=\"9223372036854775807\"/><ROW i8=\"-9223372036854775808\"/><ROW i8=\"1000000000000000\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"boolean", Field("b", FieldType::Boolean), {true, false, 0, qlonglong(2), S("да"), S(" FALSE ")},
         "<FIELD attrname=\"b\" fieldtype=\"boolean\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW b=\"TRUE\"/><ROW b=\"FALSE\"/><ROW b=\"FALSE\"/><ROW b=\"TRUE\"/><ROW b=\"TRUE\"/><ROW b=\"FALSE\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"boolean text", Field("b", FieldType::Boolean), {S("может быть")},
         nullptr,
         "Значение «может быть» не подходит для поля «b»"},
        {"float", Field("r8", FieldType::Float), {0.1 + 0.2, 1e300, -0.0, 5e-324, 3, qlonglong(1) << 60, S("1 234,5"), std::numeric_limits<double>::infinity(), std::nan("")},
         "<FIELD attrname=\"r8\" fieldtype=\"r8\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW r8=\"0.30000000000000004\"/><ROW r8=\"1e+300\"/><ROW r8=\"-0\"/><ROW r8=\"5e-324\"/><ROW r8=\"3\"/><ROW r8=\"1152921504606846976\"/><ROW r8=\"1234.5\"/><ROW r8=\"inf\"/><ROW r8=\"nan\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"float text", Field("r8", FieldType::Float), {S("x1")},
         nullptr,
         "«x1» не является числом (поле «r8»)"},
        {"currency", Field("cur", FieldType::Currency), {1234.56, -0.01},
         "<FIELD attrname=\"cur\" fieldtype=\"r8\" SUBTYPE=\"Money\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW cur=\"1234.56\"/><ROW cur=\"-0.01\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"bcd", Field("bcd", FieldType::BCD, 2, 10), {12.345, -12.345, S("-1,005"), 42, qlonglong(-7), S("0.5"), 0.0},
         "<FIELD attrname=\"bcd\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW bcd=\"12.35\"/><ROW bcd=\"-12.35\"/><ROW bcd=\"-1.01\"/><ROW bcd=\"42.00\"/><ROW bcd=\"-7.00\"/><ROW bcd=\"0.50\"/><ROW bcd=\"0.00\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"bcd over precision", Field("bcd", FieldType::BCD, 2, 4), {123.0},
         nullptr,
         "Значение 123 вне допустимого диапазона поля «bcd»"},
        {"date", Field("d", FieldType::Date), {QDate(2024,1,31), QDate(1899,12,30), QDate(1,1,1), QDateTime(QDate(2024,2,29), QTime(23,59)), S("31.01.2024"), S("20240131")},
         "<FIELD attrname=\"d\" fieldtype=\"date\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW d=\"20240131\"/><ROW d=\"18991230\"/><ROW d=\"00010101\"/><ROW d=\"20240229\"/><ROW d=\"20240131\"/><ROW d=\"20240131\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"date text", Field("d", FieldType::Date), {S("31.02.2024")},
         nullptr,
         "«31.02.2024» не является датой (поле «d»)"},
        {"time", Field("t", FieldType::Time), {QTime(23,59,58,999), QTime(0,0), QDateTime(QDate(2024,1,31), QTime(12,30,1,5)), S("12:30")},
         "<FIELD attrname=\"t\" fieldtype=\"time\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW t=\"23:59:58999\"/><ROW t=\"00:00:00000\"/><ROW t=\"12:30:01005\"/><ROW t=\"12:30:00000\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"datetime", Field("dt", FieldType::DateTime), {QDateTime(QDate(2026,12,14), QTime(10,30,5,250)), QDateTime(QDate(1899,12,30), QTime(0,0)), QDateTime(QDate(1,1,1), QTime(0,0,0,1)), QDateTime(QDate(9999,12,31), QTime(23,59,59,999)), QDate(2024,1,31), S("2024-01-31T12:30:00"), S("31.01.2024 12:30"), S("31.01.2024")},
         "<FIELD attrname=\"dt\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW dt=\"20261214T10:30:05250\"/><ROW dt=\"18991230T00:00:00000\"/><ROW dt=\"00010101T00:00:00001\"/><ROW dt=\"99991231T23:59:59999\"/><ROW dt=\"20240131T00:00:00000\"/><ROW dt=\"20240131T12:30:00000\"/><ROW dt=\"20240131T12:30:00000\"/><ROW dt=\"20240131T00:00:00000\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"datetime text", Field("dt", FieldType::DateTime), {S("вчера")},
         nullptr,
         "«вчера» не является датой и временем (поле «dt»)"},
        {"blob", Field("blob", FieldType::Blob), {QByteArray("\x00\xFF\x10 bin", 8), S("ab"), QByteArray()},
         "<FIELD attrname=\"blob\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW blob=\"00FF102062696E00\"/><ROW blob=\"6162\"/><ROW blob=\"\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"bytes", Field("by", FieldType::Bytes, 2), {QByteArray("\x01\x02", 2)},
         "<FIELD attrname=\"by\" fieldtype=\"bin.hex\" WIDTH=\"2\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW by=\"0102\"/></ROWDATA></DATAPACKET>",
         nullptr},
        {"bytes too long", Field("by", FieldType::Bytes, 2), {QByteArray("abc")},
         nullptr,
         "Значение длиннее поля «by» (2 байт)"},
    };
    // One value per row, so the expected ROW elements line up one to one with the values, and a
    // refused case fails on its single value.
    for (const WriterCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<QVariant>> rows;
        for (const QVariant &v : c.values)
            rows.push_back({v});
        QByteArray packet;
        QString error;
        const bool ok = ClientDataSet::packetOfRows({c.field}, rows, &packet, &error);
        // A null expected packet marks a case the writer must refuse.
        if (c.packet) {
            ASSERT_TRUE(ok) << error.toStdString();
            // Date writes yyyyMMdd even for year 1 (00010101). Time puts the milliseconds straight
            // after the seconds (23:59:58999). DateTime joins both with a T, and a QDate becomes
            // midnight. Blob writes uppercase hex, takes a QString as its text bytes ("ab" to
            // 6162) and writes an empty QByteArray as an empty attribute rather than leaving it
            // out.
            EXPECT_EQ(packet, QByteArray(packetHead) + c.packet);
        } else {
            // On refusal only the result and the exact message are checked; whatever is left in
            // packet is not compared.
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, QString::fromUtf8(c.error));
        }
    }
}

// Field lists are checked before any row. Names clash whatever their case, so "a" followed by "A"
// is refused and the message names the second. An empty name and the Unknown type are refused too,
// but only the clash's message is pinned.
TEST(PacketOfRows, RefusesFieldsADatasetRefuses)
{
    QByteArray packet;
    QString error;
    EXPECT_FALSE(ClientDataSet::packetOfRows({Field("a", FieldType::Integer), Field("A", FieldType::String, 3)}, {},
                                             &packet, &error));
    EXPECT_EQ(error, S("Поле «A» описано дважды"));
    EXPECT_FALSE(ClientDataSet::packetOfRows({Field("", FieldType::Integer)}, {}, &packet, &error));
    EXPECT_FALSE(ClientDataSet::packetOfRows({Field("u", FieldType::Unknown)}, {}, &packet, &error));
}

// The same rows are built two ways, through packetOfRows and through a dataset filled by append,
// setValue and post, and the bytes must match. The text must then load back and be written out
// unchanged.
TEST(PacketOfRows, SameTextAsADatasetHoldingTheRows)
{
    // One field of every type, plus a non-ASCII field name, so attribute names are also checked
    // against the dataset's output.
    const QList<Field> fields = {
        {"s", FieldType::String, 6}, {"fc", FieldType::FixedChar, 3}, {"ws", FieldType::WideString, 10},
        {"g", FieldType::Guid, 38}, {"i1", FieldType::ShortInt}, {"u1", FieldType::Byte},
        {"i2", FieldType::SmallInt}, {"u2", FieldType::Word}, {"i4", FieldType::Integer},
        {"ai", FieldType::AutoInc}, {"u4", FieldType::LongWord}, {"i8", FieldType::LargeInt},
        {"b", FieldType::Boolean}, {"r8", FieldType::Float}, {"cur", FieldType::Currency},
        {"bcd", FieldType::BCD, 4, 18}, {"d", FieldType::Date}, {"t", FieldType::Time},
        {"dt", FieldType::DateTime}, {"memo", FieldType::Memo}, {"blob", FieldType::Blob},
        {"by", FieldType::Bytes, 4}, {S("Груз_№"), FieldType::String, 8},
    };
    // Row one holds each field's natural type. Row two holds the kinds servers send instead:
    // qlonglong for small integers, text for numbers, QDateTime for Date, QDate for DateTime. Row
    // three holds typed nulls or nullVariant() in every column except the autoinc one. The BCD
    // text -12345678901234.5678 uses all 18 digits of width 18 with four decimals.
    const std::vector<std::vector<QVariant>> rows = {
        {S("O'Brien & <Co>"), S("AB "), S("юникод ✓"), S("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), -128, 255,
         -32768, 65535, std::numeric_limits<int>::min(), 17, qlonglong(4294967295LL), qlonglong(-9007199254740993LL),
         true, 0.1 + 0.2, 1234.56, S("-12345678901234.5678"), QDate(1899, 12, 30), QTime(23, 59, 58, 999),
         QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5, 250)), S("строка 1\r\nстрока 2\tтаб"),
         QByteArray("\x00\xFF\x10 bin", 8), QByteArray("\x01\x02", 2), S("длинный текст")},
        // the kinds of values the servers hand over for the same fields
        {qlonglong(12), S("x"), QByteArray("ж"), QUuid("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"), qlonglong(-1),
         qlonglong(0), true, qlonglong(7), qlonglong(-2147483648LL), 2.0, 42, 1e15, qlonglong(0), 7, S("1 234,5"),
         12.34567, QDateTime(QDate(2024, 2, 29), QTime(23, 59)), QDateTime(QDate(2024, 1, 31), QTime(1, 2, 3, 4)),
         QDate(1, 1, 1), QString(), QByteArray(), S("ab"), 3.25},
        {QVariant(QMetaType::fromType<QString>()), nullVariant(), nullVariant(), nullVariant(),
         QVariant(QMetaType::fromType<int>()), nullVariant(), nullVariant(), nullVariant(), nullVariant(), 1,
         QVariant(QMetaType::fromType<qlonglong>()), nullVariant(), QVariant(QMetaType::fromType<bool>()),
         QVariant(QMetaType::fromType<double>()), nullVariant(), nullVariant(), QVariant(QMetaType::fromType<QDate>()),
         nullVariant(), QVariant(QMetaType::fromType<QDateTime>()), nullVariant(),
         QVariant(QMetaType::fromType<QByteArray>()), nullVariant(), nullVariant()},
    };
    QByteArray packet;
    QString error;
    ASSERT_TRUE(ClientDataSet::packetOfRows(fields, rows, &packet, &error)) << error.toStdString();

    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet(fields));
    // Values are set by column index in field order; a refused setValue or post stops the test and
    // prints the dataset's error text.
    for (const auto &row : rows) {
        ds.append();
        for (int i = 0; i < int(row.size()); ++i)
            ASSERT_TRUE(ds.setValue(i, row[size_t(i)])) << i << ds.errorText().toStdString();
        ASSERT_TRUE(ds.post()) << ds.errorText().toStdString();
    }
    // The dataset's own packet is the reference, so any difference in conversion, escaping or null
    // handling between the two writers shows here.
    EXPECT_EQ(packet, ds.packet());

    ClientDataSet back;
    ASSERT_TRUE(back.loadPacket(packet)) << back.errorText().toStdString();
    EXPECT_EQ(back.recordCount(), 3);
    // Writing out the loaded packet again must give it back byte for byte, so loading loses or
    // reformats nothing.
    EXPECT_EQ(back.packet(), packet);
}

// A writer kept from packet to packet (as a gate keeps one for its answers)
// writes each packet as a new writer would, whether the fields stay the same,
// differ only in a detail of one field, or a packet before was refused.
TEST(PacketOfRows, AWriterUsedAgainWritesWhatANewOneWrites)
{
    // key and requiredKey differ only in the required flag, one of the details a reused writer
    // must notice between packets.
    const Field key("id", FieldType::Integer);
    Field requiredKey = key;
    requiredKey.required = true;
    struct Step {
        QList<Field> fields;
        std::vector<QVariant> row;
    };
    // Each step changes one thing from the step before: a new value with the same fields, the key
    // made required, the key renamed only in case, the first field narrowed to SmallInt, a
    // seven-letter text refused at width 2, the same field then taking a text that fits, a wider
    // field, and finally the first field list again.
    const Step steps[] = {
        {{Field("result", FieldType::Integer), key}, {1, 41}},
        {{Field("result", FieldType::Integer), key}, {1, 42}},
        {{Field("result", FieldType::Integer), requiredKey}, {0, 43}},
        {{Field("result", FieldType::Integer), Field("ID", FieldType::Integer)}, {1, 44}},
        {{Field("result", FieldType::SmallInt), key}, {1, 45}},
        {{Field("s", FieldType::String, 2)}, {S("слишком")}}, // refused: too long
        {{Field("s", FieldType::String, 2)}, {S("ок")}},
        {{Field("s", FieldType::String, 3)}, {S("три")}},
        {{Field("result", FieldType::Integer), key}, {1, 46}},
    };
    // One writer lives through all the steps; a fresh writer made in each step is the reference.
    ClientDataSet::RowPacketWriter reused;
    for (const Step &step : steps) {
        // The trace names each step by the last value in its row, which differs from step to step.
        SCOPED_TRACE(step.row.back().toString().toStdString());
        QString error, freshError;
        ClientDataSet::RowPacketWriter fresh;
        ASSERT_TRUE(reused.start(step.fields, 1, &error));
        ASSERT_TRUE(fresh.start(step.fields, 1, &freshError));
        // The result and the message must both match, so a refusal reads the same whether or not
        // the writer was used before.
        const bool added = reused.addRow(step.row.data(), qsizetype(step.row.size()), &error);
        EXPECT_EQ(added, fresh.addRow(step.row.data(), qsizetype(step.row.size()), &freshError));
        EXPECT_EQ(error, freshError);
        // finish is compared only after an accepted row. After the refused step the reused writer
        // goes straight to the next start, which must drop the unfinished packet for the next
        // output to match.
        if (added)
            EXPECT_EQ(reused.finish(), fresh.finish());
    }
}

// packetCopy returns the text of a NUL-terminated pointer as a QByteArray; a null pointer gives
// the same empty result as an empty string.
TEST(PacketCopy, IsTheSameTextInAnyLength)
{
    EXPECT_EQ(ClientDataSet::packetCopy(nullptr), QByteArray(""));
    EXPECT_EQ(ClientDataSet::packetCopy(""), QByteArray(""));
    EXPECT_EQ(ClientDataSet::packetCopy(packetHead), QByteArray(packetHead));
    // Large enough for the memory of its own kind.
    QByteArray large(20 << 20, 'x');
    // A single 'y' 7 MiB into 20 MiB of 'x' makes any copy that stops short or repeats a stretch
    // compare unequal.
    large[7 << 20] = 'y';
    const QByteArray copy = ClientDataSet::packetCopy(large.constData());
    EXPECT_EQ(copy, large);
    // The copy must have storage of its own, not point at the source.
    EXPECT_NE(copy.constData(), large.constData());
}

// Every day in the spans is written twice, as a QDate and as a QDateTime at noon, and must come
// out as QDate's own yyyyMMdd text. The spans cover 1600 and 2000, 1900 and 2100, the start of
// year 1 and the end of year 9999.
TEST(PacketOfRows, EveryDayOfTheCalendarIsWrittenAsQDateReadsIt)
{
    // Leap years of each kind, the ends of the range, and days outside it.
    struct Span {
        QDate from;
        int days;
    };
    // The span from 9998-11-01 runs 790 days; day 426 is 10000-01-01, so its in-range days come
    // first and the rest follow. The spans at year -2 and year 10000 have no day in range at all.
    const Span spans[] = {
        {QDate(1, 1, 1), 800},        {QDate(1599, 12, 1), 800},    {QDate(1899, 12, 1), 900},
        {QDate(1999, 12, 1), 9000},   {QDate(2099, 12, 1), 500},    {QDate(9998, 11, 1), 790},
        {QDate(-2, 12, 20), 20},      {QDate(10000, 1, 1), 3},
    };
    for (const Span &span : spans) {
        std::vector<std::vector<QVariant>> rows;
        QByteArray expected;
        for (int i = 0; i < span.days; ++i) {
            const QDate d = span.from.addDays(i);
            rows.push_back({d});
            rows.push_back({QDateTime(d, QTime(12, 0))});
            // Only days in years 1 to 9999 get expected text. Days outside that range must still
            // be accepted, since the call below is asserted to succeed, but their output is not
            // checked.
            if (d.year() >= 1 && d.year() <= 9999) {
                const QByteArray day = d.toString(u"yyyyMMdd").toLatin1();
                expected += "<ROW d=\"" + day + "\"/><ROW d=\"" + day + "\"/>";
            }
        }
        QByteArray packet;
        QString error;
        ASSERT_TRUE(ClientDataSet::packetOfRows({Field("d", FieldType::Date)}, rows, &packet, &error));
        if (!expected.isEmpty()) {
            // contains rather than equality: the in-range rows must appear as one unbroken run,
            // while the rows after them are left unchecked.
            EXPECT_TRUE(packet.contains(expected)) << span.from.toString(Qt::ISODate).toStdString();
        }
    }
}

// A row handed over as cells (the form a database reader holds its values in)
// is written byte for byte as the row of the values the cells stand for, and
// refused with the same message: every field type against every kind of cell,
// texts with whatever UTF-8 a file may hold.
TEST(PacketOfRows, CellsWriteWhatTheValuesTheyStandForWrite)
{
    // Each cell below is tried against each of these fields, one field at a time.
    const QList<Field> fields = {
        Field("s", FieldType::String, 5),   Field("fc", FieldType::FixedChar, 3), Field("ws", FieldType::WideString, 4),
        Field("g", FieldType::Guid, 38),    Field("m", FieldType::Memo),           Field("i", FieldType::Integer),
        Field("i2", FieldType::SmallInt),   Field("i8", FieldType::LargeInt),      Field("u4", FieldType::LongWord),
        Field("b", FieldType::Boolean),     Field("r8", FieldType::Float),         Field("cur", FieldType::Currency),
        Field("bcd", FieldType::BCD, 2, 10), Field("d", FieldType::Date),          Field("t", FieldType::Time),
        Field("dt", FieldType::DateTime),   Field("blob", FieldType::Blob),        Field("by", FieldType::Bytes, 2),
    };
    // The texts mix valid UTF-8 with malformed and cut-short sequences, an embedded NUL, control
    // bytes and texts that read as numbers, booleans, dates or a GUID. Every field's parsing and
    // width cutting meets each of them.
    const QByteArray texts[] = {
        "", "abc", "abcdef", "<&>\"'", "a\nb\rc\td", QByteArray("x\0y", 3), "\x01\x1F", "Груз", "ГрузЫ",
        "\xEE\x80\x80", "\xEE\x80\xA0", "ab\xF0\x9F\x98\x80", "abc\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80x",
        "\x80", "\xC0\x80", "\xED\xA0\x80", "\xD0", "\xE2\x82", "\xF5\x80\x80\x80", "\xFF", "\xEF\xBB\xBFx",
        "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xEF\xB7\x90", "\xF0\x9F\xBF\xBE", "12", "-7", "1,5", "true", "20240131",
        "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "2024-01-31 12:30:05",
        // Runs of plain bytes and pairs broken by each kind of thing that is not one.
        "Груз 12-3 & <ящик> \"№7\"\tё", "абв\xC2", "аб\xC2Zв", "z\xDF\xBFy\x7F~ \x01Ж", "ёё\xE2\x82\xACёё\xF0\x9F\x98\x80ё",
        "Ёж\xC1\xBF", "\xC2\x80\xDF\xBF",
    };
    const QByteArray dates[] = {"2024-01-31 12:30:05", "0001-01-01 00:00:00", "9999-12-31 23:59:59", "2024-02-29 00:00:01"};
    // The integers sit on either side of the bounds of the 8-, 16-, 32- and 64-bit signed and
    // unsigned ranges.
    const qint64 integers[] = {0, -1, 1, 127, 128, 255, 32767, 32768, -32769, 65536, 2147483647LL, -2147483648LL,
                               4294967295LL, 4294967296LL, std::numeric_limits<qint64>::max(),
                               std::numeric_limits<qint64>::min()};
    // The reals include halves that round, the smallest subnormal, infinity and NaN.
    const double reals[] = {0.0, -0.0, 1.5, 0.1 + 0.2, 1e300, 5e-324, 2.5, -2.5, 12.345,
                            std::numeric_limits<double>::infinity(), std::nan("")};
    const QVariant values[] = {QVariant(), QVariant(QMetaType::fromType<QString>()), QByteArray("\x01\x02", 2), true,
                               QDate(2024, 1, 31), QTime(1, 2, 3, 4)};

    // Each cell is paired with the QVariant the writer must treat it as: Utf8 as QString::fromUtf8
    // of the same bytes, DateTime as its text parsed with yyyy-MM-dd hh:mm:ss, Int32 and Int64 as
    // int and qlonglong, Real as double, and Value as the QVariant it points to.
    std::vector<std::pair<PacketCell, QVariant>> cells; // each cell and the value it stands for
    // A default PacketCell stands for null and is paired with an invalid QVariant.
    cells.push_back({PacketCell{}, QVariant()});
    for (const QByteArray &t : texts) {
        PacketCell c;
        c.kind = PacketCell::Utf8;
        // The cell only points into t, an element of texts that outlives every use of the cell;
        // size carries the length, so the embedded NUL is kept.
        c.bytes = t.constData();
        c.size = t.size();
        cells.push_back({c, QString::fromUtf8(t)});
    }
    for (const QByteArray &t : dates) {
        PacketCell c;
        c.kind = PacketCell::DateTime;
        c.bytes = t.constData();
        c.size = t.size();
        cells.push_back({c, QDateTime::fromString(QString::fromLatin1(t), u"yyyy-MM-dd hh:mm:ss")});
    }
    for (qint64 n : integers) {
        PacketCell c;
        c.integer = n;
        // A value that fits in int is offered both as an Int32 and as an Int64 cell: the same
        // object gets a new kind and is pushed a second time. Wider values are offered only as
        // Int64.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
            c.kind = PacketCell::Int32;
            cells.push_back({c, int(n)});
        }
        c.kind = PacketCell::Int64;
        cells.push_back({c, qlonglong(n)});
    }
    for (double r : reals) {
        PacketCell c;
        c.kind = PacketCell::Real;
        c.real = r;
        cells.push_back({c, r});
    }
    for (const QVariant &v : values) {
        PacketCell c;
        c.kind = PacketCell::Value;
        // v refers into the values array, so the pointer stays valid through the loops below.
        c.value = &v;
        cells.push_back({c, v});
    }

    // Each pair gets two fresh one-field writers. The cell path must agree with the value path on
    // acceptance, on the message and, when accepted, on the finished bytes.
    for (const Field &field : fields) {
        for (const auto &[cell, value] : cells) {
            // typeName is null for an invalid QVariant, hence the "none" fallback.
            SCOPED_TRACE(field.name.toStdString() + " <- " + value.toString().toStdString() + " ("
                         + (value.typeName() ? value.typeName() : "none") + ")");
            ClientDataSet::RowPacketWriter byCells, byValues;
            QString cellError, valueError;
            ASSERT_TRUE(byCells.start({field}, 1, &cellError));
            ASSERT_TRUE(byValues.start({field}, 1, &valueError));
            const bool cellOk = byCells.addCells(&cell, 1, &cellError);
            const bool valueOk = byValues.addRow(&value, 1, &valueError);
            ASSERT_EQ(cellOk, valueOk) << cellError.toStdString() << valueError.toStdString();
            EXPECT_EQ(cellError, valueError);
            if (cellOk)
                EXPECT_EQ(byCells.finish(), byValues.finish());
        }
    }
}

// A packet of a large view is written into whatever room it is given: grown
// from nothing (through the sizes whose pages are advised), in room too small
// or large enough, over a packet written before; never over bytes somebody
// else still holds. Each time the same text.
TEST(PacketOfRows, ALargePacketIsTheSameTextInWhateverRoomItIsWritten)
{
    // Six fields of mixed kinds over 60000 rows give a packet past 12 MiB.
    const QList<Field> fields = {Field("s", FieldType::String, 60), Field("m", FieldType::Memo),
                                 Field("i", FieldType::Integer),    Field("r8", FieldType::Float),
                                 Field("dt", FieldType::DateTime),  Field("bcd", FieldType::BCD, 2, 12)};
    std::vector<std::vector<QVariant>> rows;
    constexpr int count = 60000;
    for (int r = 0; r < count; ++r) {
        // Every seventh row has a null string and the row after it an empty one. The others hold
        // text that needs quotes, ampersands and angle brackets escaped.
        const QString text = r % 7 == 0   ? QString()
                             : r % 7 == 1 ? S("")
                                          : S("Груз «%1» & <партия> \"№%2\"").arg(r).arg(-r);
        // Every thousandth row from row 3 gets a 3000-letter memo, every fifth integer is null,
        // and every third float is 1e300 divided down.
        rows.push_back({r % 7 == 0 ? nullVariant() : QVariant(text),
                        r % 1000 == 3 ? QVariant(QString(3000, QChar(u'ё'))) : QVariant(S("строка\r\n%1\t").arg(r).repeated(4)),
                        r % 5 == 0 ? nullVariant() : QVariant(r % 2 ? -r * 37 : r * 53),
                        QVariant(r % 3 == 0 ? 1e300 / (r + 1) : -0.1 * r),
                        // Wall-clock values: a local one would be invalid at an hour the clocks skip.
                        QVariant(QDateTime(QDate(1 + r % 9999, 1 + r % 12, 1 + r % 28), QTime(r % 24, r % 60, r % 60),
                                           Qt::UTC)),
                        QVariant(S("%1.%2").arg(r - count / 2).arg(r % 100, 2, 10, QLatin1Char('0')))});
    }
    // Starts a writer with the given storage moved in, adds every row and returns what finish
    // gives, so the cases differ only in the storage handed over.
    auto write = [&](QByteArray storage) {
        ClientDataSet::RowPacketWriter writer;
        QString error;
        EXPECT_TRUE(writer.start(fields, 0, &error, std::move(storage))) << error.toStdString();
        for (const std::vector<QVariant> &row : rows)
            EXPECT_TRUE(writer.addRow(row.data(), qsizetype(row.size()), &error)) << error.toStdString();
        return writer.finish();
    };
    const QByteArray grown = write({});
    ASSERT_GT(grown.size(), 12 << 20); // grown past a block whose pages were advised
    QByteArray expected;
    // The one-call writer is the reference here, called with a null error pointer.
    ASSERT_TRUE(ClientDataSet::packetOfRows(fields, rows, &expected, nullptr));
    EXPECT_EQ(grown, expected);

    // The storages: 1 MiB of 'x', too small for the packet; an empty array with enough room
    // reserved; the bytes of an earlier packet; and an array whose data holder also shares.
    QByteArray tooSmall(1 << 20, 'x');
    QByteArray roomy;
    roomy.reserve(grown.size() + 4096);
    QByteArray writtenBefore = write({});
    QByteArray shared = QByteArray(grown.size() + 4096, 'z');
    // holder shares the data of shared, so writing into that storage in place would change holder;
    // the check after the loop finds it still all 'z'.
    const QByteArray holder = shared;
    struct Case {
        const char *name;
        QByteArray *storage;
    } cases[] = {{"too small", &tooSmall}, {"room enough", &roomy}, {"a packet before", &writtenBefore},
                 {"held by another", &shared}};
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each storage is moved into the writer and not touched again; the text must equal grown
        // whatever bytes or capacity the storage started with.
        EXPECT_EQ(write(std::move(*c.storage)), grown);
    }
    EXPECT_EQ(holder, QByteArray(grown.size() + 4096, 'z'));

    ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(grown)) << ds.errorText().toStdString();
    ASSERT_EQ(ds.recordCount(), count);
    // Record 1004 is row 1003: 1003 % 7 is 2, so the text is used; 1003 % 1000 is 3, so the memo
    // is the long one; and the BCD text is 1003 - 30000 = -28997 followed by ".03".
    ds.setRecNo(1004);
    EXPECT_EQ(ds.value(1), QVariant(QString(3000, QChar(u'ё'))));
    EXPECT_EQ(ds.value(0), QVariant(S("Груз «1003» & <партия> \"№-1003\"")));
    // decimalText reads the BCD column as text, so the decimals come back exactly as written.
    EXPECT_EQ(ds.decimalText(5), S("-28997.03"));
}
