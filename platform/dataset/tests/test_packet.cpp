/*
 * Tests the XML data packet that ClientDataSet writes and loads. The tests cover several things.
 * Every field type round-trips with equal values, value types and bytes. Packets written by other
 * writers are read, including attributes such as SUBTYPE, WIDTH and DECIMALS. Malformed text is
 * refused with error text, and the dataset is left as it was. Partial packets hold one record,
 * chosen bookmarks or only metadata. PacketIo has two readers: readFast, which may give up at any
 * time, and readGeneral. The tests check that both accept and refuse the same texts and build
 * stores that PacketIo::write turns into the same bytes, even when the fast reader splits the rows
 * into parts. Dates are checked against QDate, and numbers written by putShortest are checked
 * against std::to_chars.
 */
#include "qv/clientdataset.h"
#include "packet_p.h"

#include <QDate>
#include <gtest/gtest.h>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace qv;

namespace {

// One field of every type; the order matters because sampleRow gives its values by the same index.
// Index 9 is the AutoInc field, and "bcd" has size 4 and precision 18.
QList<Field> everyType()
{
    QList<Field> f = {
        {"s", FieldType::String, 20}, {"fc", FieldType::FixedChar, 3}, {"ws", FieldType::WideString, 10},
        {"g", FieldType::Guid, 38}, {"i1", FieldType::ShortInt}, {"u1", FieldType::Byte},
        {"i2", FieldType::SmallInt}, {"u2", FieldType::Word}, {"i4", FieldType::Integer},
        {"ai", FieldType::AutoInc}, {"u4", FieldType::LongWord}, {"i8", FieldType::LargeInt},
        {"b", FieldType::Boolean}, {"r8", FieldType::Float}, {"cur", FieldType::Currency},
        {"bcd", FieldType::BCD, 4, 18}, {"d", FieldType::Date}, {"t", FieldType::Time},
        {"dt", FieldType::DateTime}, {"memo", FieldType::Memo}, {"blob", FieldType::Blob},
        {"by", FieldType::Bytes, 4},
    };
    // Making the first field required forces the all-null row below to give it a value.
    f[0].required = true;
    return f;
}

// Values by index for everyType. They cover: a text with XML special characters and both quote
// kinds; a fixed text with a trailing blank; INT_MIN; a 64-bit integer beyond 2^53 that no double
// holds exactly; 0.1 + 0.2; an 18-digit BCD given as text; times with milliseconds; a memo with CR
// LF and a tab; and a blob starting with a zero byte, kept whole by its explicit length 8.
QVariantList sampleRow()
{
    return {QString("O'Brien & <Co> \"ж\""), QString("AB "), QString("юникод ✓"),
            QString("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), -128, 255, -32768, 65535,
            std::numeric_limits<int>::min(), 17, qlonglong(4294967295LL), qlonglong(-9007199254740993LL), true,
            0.1 + 0.2, 1234.56, QString("-12345678901234.5678"), QDate(1899, 12, 30), QTime(23, 59, 58, 999),
            QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5, 250)), QString("строка 1\r\nстрока 2\tтаб"),
            QByteArray("\x00\xFF\x10 bin", 8), QByteArray("\x01\x02", 2)};
}

} // namespace

TEST(Packet, EveryTypeRoundTripsExactly)
{
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet(everyType()));
    const QVariantList row = sampleRow();
    ds.append();
    // i in the message names the field that refused its value.
    for (int i = 0; i < row.size(); ++i)
        ASSERT_TRUE(ds.setValue(i, row[i])) << i << ds.errorText().toStdString();
    ASSERT_TRUE(ds.post()) << ds.errorText().toStdString();
    // A second row checks that an empty string and nulls survive the packet.
    ds.append(); // a row of Nulls apart from the required text, which is empty
    ds.setValue(0, QString(""));
    for (int i = 1; i < row.size(); ++i)
        ds.setValue(i, nullVariant());
    // The loop already nulled index 9. Leaving the autoincrement empty makes post number it: 18,
    // one past the 17 in the first row.
    ds.setValue(9, nullVariant());
    ASSERT_TRUE(ds.post());

    // The bytes kept here are compared with the reloaded dataset's own packet at the end.
    const QByteArray text = ds.packet();
    ClientDataSet back;
    ASSERT_TRUE(back.loadPacket(text)) << back.errorText().toStdString();
    ASSERT_EQ(back.fieldCount(), ds.fieldCount());
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field &a = ds.field(i), &b = back.field(i);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.type, b.type) << a.name.toStdString();
        EXPECT_EQ(a.required, b.required);
        EXPECT_EQ(a.readOnly, b.readOnly);
        // Size is compared only for BCD and the sized text types; a Memo's size is not expected to
        // survive.
        if (a.type == FieldType::BCD || (isTextType(a.type) && a.type != FieldType::Memo)) {
            EXPECT_EQ(a.size, b.size) << a.name.toStdString();
        }
    }
    EXPECT_EQ(back.recordCount(), 2);
    back.first();
    ds.first();
    for (int i = 0; i < row.size(); ++i) {
        EXPECT_EQ(back.value(i), ds.value(i)) << back.field(i).name.toStdString();
        // Equal values are not enough: the QVariant type must match too, so an integer must not
        // come back as a double.
        EXPECT_EQ(back.value(i).typeId(), ds.value(i).typeId()) << back.field(i).name.toStdString();
    }
    // decimalText gives the BCD's full 18 digits, with nothing lost to a double.
    EXPECT_EQ(back.decimalText(15), "-12345678901234.5678");
    back.next();
    EXPECT_EQ(back.value(0).toString(), "");
    // After reload an empty string stays distinct from null.
    EXPECT_FALSE(back.value(0).isNull());
    EXPECT_EQ(back.value(9).toInt(), 18) << "an autoincrement left empty is numbered";
    for (int i = 1; i < row.size(); ++i) {
        if (i != 9) {
            EXPECT_TRUE(isNullVariant(back.value(i))) << i;
        }
    }
    // Writing the reloaded dataset gives the same bytes, and the loaded rows count as unchanged.
    EXPECT_EQ(back.packet(), text);
    EXPECT_EQ(back.changeCount(), 0);
    EXPECT_EQ(back.updateStatus(), UpdateStatus::Unmodified);
}

TEST(Packet, ReadsTheForeignFormAndItsAttributes)
{
    // A packet as another writer produces it. It has an i4 marked SUBTYPE Autoinc and readonly, a
    // string WIDTH, a fixed with DECIMALS and WIDTH, and a bin.hex with SUBTYPE Text. The rows use
    // RowState and attributes in any order, and the second row carries only its id.
    const QByteArray text =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"packet_id\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
        "<FIELD attrname=\"name\" fieldtype=\"string\" WIDTH=\"60\"/>"
        "<FIELD attrname=\"price\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"19\"/>"
        "<FIELD attrname=\"note\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
        "</FIELDS><PARAMS DEFAULT_ORDER=\"1\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" name=\"Ящик\" packet_id=\"5\" price=\"7\"/><ROW packet_id=\"6\"/>"
        "</ROWDATA></DATAPACKET>";
    ClientDataSet ds;
    // WIDTH of a fixed field becomes its precision; 19 is refused while 18 loads.
    ASSERT_FALSE(ds.loadPacket(text)) << "precision 19 does not fit";
    QByteArray fixed = text;
    // Only the width attribute changes, so any other failure would still show.
    fixed.replace("WIDTH=\"19\"", "WIDTH=\"18\"");
    ASSERT_TRUE(ds.loadPacket(fixed)) << ds.errorText().toStdString();
    EXPECT_EQ(ds.field(0).type, FieldType::AutoInc);
    EXPECT_TRUE(ds.field(0).readOnly);
    EXPECT_EQ(ds.field(1).size, 60);
    // For a fixed field, DECIMALS becomes size and WIDTH becomes precision.
    EXPECT_EQ(ds.field(2).size, 2);
    EXPECT_EQ(ds.field(2).precision, 18);
    EXPECT_EQ(ds.field(3).type, FieldType::Memo);
    EXPECT_EQ(ds.value(1).toString(), "Ящик");
    // "7" is shown with the field's two decimals.
    EXPECT_EQ(ds.decimalText(2), "7.00");
    ds.next();
    // An attribute missing from a row reads as null.
    EXPECT_TRUE(isNullVariant(ds.value(1)));
    // The highest loaded id is 6, so the appended row gets 7.
    ds.append(); // the next number follows the highest loaded one
    ds.setValue(1, QStringLiteral("Бочка"));
    ds.post();
    EXPECT_EQ(ds.value(0).toInt(), 7);
}

TEST(Packet, MalformedPacketsAreRefusedAndChangeNothing)
{
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({Field{"n", FieldType::Integer}, Field{"s", FieldType::String, 5}}));
    ds.append();
    ds.setValue(0, 1);
    ds.post();
    // The good packet is compared after each failed load to show nothing changed.
    const QByteArray good = ds.packet();
    const QByteArray head = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    // Bad texts include: empty and blank input, a packet cut at half and three bytes short, a
    // wrong root, a root with no metadata, a field with no name or an unknown type, and two names
    // differing only in letter case. They also include values a field's type cannot hold, an odd
    // count of hex digits for binary, an unclosed ROW, rows with no metadata, a second root, and
    // bytes that are not text.
    const QList<QByteArray> bad = {
        "",
        "   ",
        "not xml at all",
        good.left(good.size() / 2),
        good.left(good.size() - 3),
        "<OTHER/>",
        "<DATAPACKET Version=\"2.0\"></DATAPACKET>",
        head + "<FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"nope\"/></FIELDS></METADATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"i4\"/><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW a=\"x1\"/></ROWDATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"i2\"/></FIELDS></METADATA><ROWDATA><ROW a=\"99999999999\"/></ROWDATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"date\"/></FIELDS></METADATA><ROWDATA><ROW a=\"20261332\"/></ROWDATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"dateTime\"/></FIELDS></METADATA><ROWDATA><ROW a=\"20261212X\"/></ROWDATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"boolean\"/></FIELDS></METADATA><ROWDATA><ROW a=\"maybe\"/></ROWDATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/></FIELDS></METADATA><ROWDATA><ROW a=\"ABC\"/></ROWDATA></DATAPACKET>",
        head + "<FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW a=\"1\"></ROWDATA></DATAPACKET>",
        "<DATAPACKET><ROWDATA><ROW a=\"1\"/></ROWDATA></DATAPACKET>",
        good + "<DATAPACKET/>",
        "\xFF\xFE<\x00",
    };
    // Each must fail, set error text, and leave the packet and both fields as they were.
    for (const QByteArray &text : bad) {
        EXPECT_FALSE(ds.loadPacket(text)) << text.toStdString();
        EXPECT_FALSE(ds.errorText().isEmpty());
        EXPECT_EQ(ds.packet(), good);
        EXPECT_EQ(ds.fieldCount(), 2);
    }
    // Cutting five bytes leaves the packet unfinished; the error text must hold the word the test
    // looks for.
    ds.loadPacket(good.left(good.size() - 5));
    EXPECT_TRUE(ds.errorText().contains("оборван")) << ds.errorText().toStdString();
}

TEST(Packet, PartialPacketsAndMetadata)
{
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({Field{"n", FieldType::Integer}}));
    for (int i = 1; i <= 4; ++i) {
        ds.append();
        ds.setValue(0, i);
        ds.post();
    }
    // setRecNo counts from 1, and rows were appended holding 1 to 4, so record 3 holds 3.
    ds.setRecNo(3);
    ClientDataSet one;
    // recordPacket writes only the current record.
    ASSERT_TRUE(one.loadPacket(ds.recordPacket()));
    ASSERT_EQ(one.recordCount(), 1);
    EXPECT_EQ(one.value(0).toInt(), 3);

    ds.setRecNo(4);
    const Bookmark b4 = ds.bookmark();
    ds.setRecNo(2);
    const Bookmark b2 = ds.bookmark();
    ClientDataSet sel;
    // packetOf writes rows in the order of the bookmarks given, so b4's row comes first.
    ASSERT_TRUE(sel.loadPacket(ds.packetOf({b4, b2})));
    ASSERT_EQ(sel.recordCount(), 2);
    EXPECT_EQ(sel.value(0).toInt(), 4);

    ClientDataSet meta;
    // metadataPacket carries the fields and no rows.
    ASSERT_TRUE(meta.loadPacket(ds.metadataPacket()));
    EXPECT_EQ(meta.recordCount(), 0);
    EXPECT_EQ(meta.field(0).name, "n");

    ds.setRecNo(1);
    // Removing record 1 leaves three rows; the deleted row is not written.
    ds.remove();
    ClientDataSet rest;
    ASSERT_TRUE(rest.loadPacket(ds.packet()));
    EXPECT_EQ(rest.recordCount(), 3) << "deleted rows are not written";
}

// Packets written by other hands (comments, single quotes, character
// references, blanks between attributes, an element the dataset does not
// know) read the same as our own packet of those values.
TEST(Packet, EveryWayOfWritingTheSameValuesReadsTheSame)
{
    // A header with a string field and an integer field, shared by every variant.
    const QByteArray head = R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                            R"(<FIELD attrname="name" fieldtype="string" WIDTH="40"/><FIELD attrname="n" fieldtype="i4"/>)"
                            R"(</FIELDS><PARAMS/></METADATA>)";
    // The variants are: references by name and by number; single quotes and blanks around "="; a
    // RowState attribute; a row closed by an end tag; a comment; an unknown element; blanks before
    // and after the packet.
    const QByteArray variants[] = {
        head + R"(<ROWDATA><ROW name="a&amp;b &quot;в&quot;&#10;x" n="7"/><ROW n="8"/></ROWDATA></DATAPACKET>)",
        head + R"(<ROWDATA><ROW  name = 'a&amp;b "в"&#xA;x'  n='7' RowState="4" /><ROW n="8"></ROW></ROWDATA></DATAPACKET>)",
        head + R"(<ROWDATA><!-- два ряда --><ROW name="a&amp;b &quot;в&quot;&#10;x" n="7"/><ROW n="8"/></ROWDATA></DATAPACKET>)",
        head + R"(<ROWDATA><ROW name="a&amp;b &#34;в&#34;&#10;x" n="7"/><ROW n="8"/></ROWDATA><EXTRA/></DATAPACKET>)",
        "\n  " + head + R"(<ROWDATA><ROW name="a&amp;b &quot;в&quot;&#10;x" n="7"/><ROW n="8"/></ROWDATA></DATAPACKET>  )",
    };
    for (const QByteArray &text : variants) {
        ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(text)) << text.constData() << "\n" << ds.errorText().toStdString();
        ASSERT_EQ(ds.recordCount(), 2);
        // &#10; and &#xA; both read as a line break.
        EXPECT_EQ(ds.value(0).toString(), QStringLiteral("a&b \"в\"\nx"));
        EXPECT_EQ(ds.value(1).toInt(), 7);
        ds.next();
        // The second row names only n, so name is null.
        EXPECT_TRUE(ds.isNull(0));
    }
}

TEST(Packet, WhatAnyXmlReaderRefusesIsRefused)
{
    const QByteArray head = R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="n" fieldtype="i4"/>)"
                            R"(</FIELDS></METADATA><ROWDATA>)";
    // Each text breaks a rule of XML itself, not of the packet.
    const QByteArray bad[] = {
        head + R"(<ROW n="1" n="2"/></ROWDATA></DATAPACKET>)",      // an attribute twice
        head + R"(<ROW n="1"/></ROWDATA></DATAPACKETS>)",            // mismatched end
        head + R"(<ROW n="&nope;"/></ROWDATA></DATAPACKET>)",        // unknown entity
        head + "<ROW n=\"\xC3\"/></ROWDATA></DATAPACKET>",          // broken UTF-8
        head + R"(<ROW n="1"/></ROWDATA></DATAPACKET><DATAPACKET/>)", // a second root
        head + R"(<ROW n="1"/>)",                                    // cut short
    };
    for (const QByteArray &text : bad) {
        ClientDataSet ds;
        EXPECT_FALSE(ds.loadPacket(text)) << text.constData();
    }
}

// ---- the two readers agree

namespace {

// Builds a packet with an i4, a 20-wide string and an r8 field, the given declaration (possibly
// empty) and the given rows.
QByteArray readersPacket(const QByteArray &declaration, const QByteArray &rows)
{
    return declaration
           + R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="n" fieldtype="i4"/>)"
             R"(<FIELD attrname="s" fieldtype="string" WIDTH="20"/><FIELD attrname="f" fieldtype="r8"/>)"
             R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)"
           + rows + "</ROWDATA></DATAPACKET>";
}

const QByteArray kDecl = R"(<?xml version="1.0" standalone="yes"?>)";

// what labels the trace; accepted is what readGeneral and loadPacket must give.
struct ReaderCase
{
    const char *what;
    QByteArray text;
    bool accepted;
};

// A refused store is written as a marker, so two refusals compare equal and a refusal never equals
// a store.
QByteArray rewritten(const std::shared_ptr<DataStore> &store)
{
    return store ? PacketIo::write(*store, store->order) : QByteArray("<refused>");
}

} // namespace

// The fast reader may give up on anything, but what it reads the general XML
// reader reads the same way, and what the general one refuses it refuses too;
// loading a packet then never depends on which reader took it.
namespace {

// Accepted texts vary the declaration, a byte order mark, blanks, comments, references, unknown
// elements and attributes, C1 and private characters, and field names in other letter case.
// Refused texts break the declaration rules or XML well-formedness, or carry control characters
// (raw or referenced), noncharacters, an undeclared namespace prefix, non-finite floats, or the
// form labelled escaped NUL.
std::vector<ReaderCase> readerCases()
{
    // A row that sets all three fields.
    const QByteArray row = R"(<ROW n="1" s="x" f="1.5"/>)";
    return {
        {"as written", readersPacket(kDecl, row), true},
        {"no declaration", readersPacket("", row), true},
        {"declaration with encoding", readersPacket(R"(<?xml version="1.0" encoding="UTF-8"?>)", row), true},
        {"declaration in single quotes", readersPacket("<?xml version='1.0' standalone='no' ?>", row), true},
        {"byte order mark", "\xEF\xBB\xBF" + readersPacket(kDecl, row), true},
        {"blank lines first", "\r\n \t" + readersPacket(kDecl, row), true},
        {"blanks around =", readersPacket(kDecl, R"(<ROW n = "1"  s='x'	f="1.5" />)"), true},
        {"row state and other attributes", readersPacket(kDecl, R"(<ROW RowState="4" n="1" x="&amp;"/>)"), true},
        {"comment between rows", readersPacket(kDecl, row + "<!-- c -->" + row), true},
        {"character references", readersPacket(kDecl, R"(<ROW s="&#x41;&#66;&#10;&gt;"/>)"), true},
        {"element of no meaning", readersPacket(kDecl, row + "<NOTE a=\"1\"/>"), true},
        {"C1 and private characters", readersPacket(kDecl, "<ROW s=\"\xC2\x85\xEE\x80\x81\"/>"), true},
        // Names of fields are found in any letter case; a stored file may hold such a row.
        {"a field's name in other letter case", readersPacket(kDecl, R"(<ROW N="7" s="x"/>)"), true},

        {"bogus declaration", readersPacket("<?xml bogus?>", row), false},
        {"declaration without a version", readersPacket("<?xml standalone=\"yes\"?>", row), false},
        {"declaration of another version", readersPacket("<?xml version=\"2.0\"?>", row), false},
        {"declaration glued together", readersPacket("<?xml version=\"1.0\"standalone=\"yes\"?>", row), false},
        {"standalone neither yes nor no", readersPacket("<?xml version=\"1.0\" standalone=\"maybe\"?>", row), false},
        {"declaration not at the start", readersPacket("<!-- c --><?xml version=\"1.0\"?>", row), false},
        {"second declaration", kDecl + readersPacket(kDecl, row), false},
        {"attributes without a blank", readersPacket(kDecl, R"(<ROW s="1"n="2"/>)"), false},
        {"bad entity in a field", readersPacket(kDecl, R"(<ROW s="&nope;"/>)"), false},
        {"bad entity naming no field", readersPacket(kDecl, R"(<ROW n="1" x="&nope;"/>)"), false},
        {"bad entity in the packet element", "<DATAPACKET Version=\"&nope;\">" + readersPacket("", row).mid(26), false},
        {"attribute of no field twice", readersPacket(kDecl, R"(<ROW n="1" x="1" x="2"/>)"), false},
        {"field twice", readersPacket(kDecl, R"(<ROW s="1" n="1" s="2"/>)"), false},
        {"control character in a value", readersPacket(kDecl, "<ROW s=\"a\x01" "b\"/>"), false},
        {"control character naming no field", readersPacket(kDecl, "<ROW n=\"1\" x=\"\x1F\"/>"), false},
        {"control character in a field description",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\x02\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
         false},
        {"reference to a control character", readersPacket(kDecl, R"(<ROW s="&#1;"/>)"), false},
        {"reference to a noncharacter", readersPacket(kDecl, R"(<ROW s="&#xFFFE;"/>)"), false},
        {"raw noncharacter", readersPacket(kDecl, "<ROW s=\"\xEF\xBF\xBF\"/>"), false},
        {"undeclared namespace", readersPacket(kDecl, R"(<ROW n="1" p:x="1"/>)"), false},
        {"number that is not finite", readersPacket(kDecl, R"(<ROW f="inf"/>)"), false},
        {"not a number", readersPacket(kDecl, R"(<ROW f="nan"/>)"), false},
        {"escaped NUL", readersPacket(kDecl, "<ROW s=\"\xEE\x80\x80\xEE\x80\x80\"/>"), false},
    };
}

} // namespace

TEST(PacketReaders, AcceptAndRefuseTheSameTexts)
{
    // readGeneral must match accepted, and give error text when it refuses. readFast may return
    // null on any text, but a store it returns must come from an accepted text and be written the
    // same as the general reader's store. loadPacket must agree as well.
    for (const ReaderCase &c : readerCases()) {
        SCOPED_TRACE(c.what);
        QString error;
        const auto general = PacketIo::readGeneral(c.text, &error);
        EXPECT_EQ(bool(general), c.accepted) << error.toStdString();
        if (!general) {
            EXPECT_FALSE(error.isEmpty());
        }
        const auto fast = PacketIo::readFast(c.text);
        if (fast) {
            EXPECT_TRUE(c.accepted) << "the fast reader took what the general one refuses";
            EXPECT_EQ(rewritten(fast), rewritten(general));
        }
        ClientDataSet ds;
        EXPECT_EQ(ds.loadPacket(c.text), c.accepted);
    }
}

// The fast reader takes every packet as packets are written: the general one
// is only the fallback.
TEST(PacketReaders, FastReaderTakesWrittenPackets)
{
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({Field("n", FieldType::Integer), Field("s", FieldType::String, 30)}));
    ASSERT_TRUE(ds.append());
    ASSERT_TRUE(ds.setValue(0, 1));
    // Quotes, angle brackets, ampersand, line break, tab and apostrophe: the fast reader must take
    // the dataset's own escaping of all of them.
    ASSERT_TRUE(ds.setValue(1, QStringLiteral("a\"b<c>&\n\t'")));
    ASSERT_TRUE(ds.post());
    EXPECT_TRUE(PacketIo::readFast(ds.packet()));
}

// Any control character in a text comes back after a save and a reload,
// whichever reader reads it, and so does the character the packet uses to
// carry them.
TEST(PacketReaders, ControlCharactersSurviveSaveAndReload)
{
    QStringList texts;
    // Every control character from 1 to 0x1F, each between two letters.
    for (char16_t c = 1; c < 0x20; ++c)
        texts << QStringLiteral("a") + QChar(c) + QStringLiteral("b");
    // Private characters from U+E000, which the packet uses when carrying control characters,
    // alone and next to control characters, so that their own carrying is checked too.
    texts << QString(QChar(0xE000)) << QString(QChar(0xE000)) + QChar(0xE001) << QString(QChar(0xE020))
          << QString(QChar(0xE000)) + QChar(0xE020) << QString(QChar(0xE000)) + QChar(0x1B) + QChar(0xE000)
          << QStringLiteral("\x1B[1mжирный\x1B[0m");
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({Field("s", FieldType::String, 20), Field("m", FieldType::Memo)}));
    for (const QString &t : texts) {
        ASSERT_TRUE(ds.append());
        ASSERT_TRUE(ds.setValue(0, t));
        ASSERT_TRUE(ds.setValue(1, t + t));
        ASSERT_TRUE(ds.post());
    }
    const QByteArray packet = ds.packet();
    QString error;
    // Both readers build a store from one packet; error is filled only by readGeneral.
    const auto stores = {PacketIo::readFast(packet), PacketIo::readGeneral(packet, &error)};
    int reader = 0;
    for (const auto &store : stores) {
        SCOPED_TRACE(reader++ == 0 ? "fast reader" : "general reader");
        ASSERT_TRUE(store) << error.toStdString();
        ASSERT_EQ(store->order.size(), size_t(texts.size()));
        for (int i = 0; i < texts.size(); ++i) {
            // order gives the row index r that the columns store the row's values at.
            const quint32 r = store->order[size_t(i)];
            EXPECT_EQ(store->cols[0].textAt(r).toString(), texts[i]) << "text " << i;
            EXPECT_EQ(store->cols[1].textAt(r).toString(), texts[i] + texts[i]) << "memo " << i;
        }
    }
    ClientDataSet back;
    ASSERT_TRUE(back.loadPacket(packet)) << back.errorText().toStdString();
    // Reloading and writing again gives the same bytes.
    EXPECT_EQ(back.packet(), packet);
}

// Both readers keep the value of a row attribute that names its field in other letter case.
TEST(PacketReaders, AFieldNamedInOtherLetterCaseKeepsItsValue)
{
    // The row names the field N while the field is n; the readers must agree, and the value 7 must
    // be kept.
    const QByteArray packet = readersPacket(kDecl, R"(<ROW N="7" s="x"/>)");
    QString error;
    const auto general = PacketIo::readGeneral(packet, &error);
    ASSERT_TRUE(general) << error.toStdString();
    const auto fast = PacketIo::readFast(packet);
    if (fast) {
        EXPECT_EQ(rewritten(fast), rewritten(general));
    }
    ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(packet));
    EXPECT_EQ(ds.value(0).toInt(), 7);
}

// A server allows any text as a column's name: every one comes back from a
// packet as it was, with its values, whichever reader reads it, and a
// dataset holding it writes the same packet again.
TEST(PacketReaders, AnyColumnNameAServerAllowsRoundTrips)
{
    // Names with blanks, punctuation, XML special characters, names that look like the _x0020_
    // escape, "xmlns", "RowState", tab and line break, a character outside the BMP, and non-ASCII
    // letters.
    const QString names[] = {
        QStringLiteral("Дата прибытия"), QStringLiteral("Кол-во, шт."), QStringLiteral("count(*)"),
        QStringLiteral("qv_int ( 1 + 1 )"), QStringLiteral("1-й столбец"), QStringLiteral("a:b"),
        QStringLiteral("xmlns"), QStringLiteral("_x0020_"), QStringLiteral("a_x0041_b"), QStringLiteral("_x00410042_"),
        QStringLiteral("цена \"с НДС\" & <скидкой>"), QStringLiteral("RowState"), QStringLiteral("перевод\tстроки\n"),
        QStringLiteral("\U0001F6A2 судно"), QStringLiteral("-"), QStringLiteral("."), QStringLiteral("_"),
        QStringLiteral("é·ß"), QStringLiteral("plain_name"),
    };
    QList<Field> fields;
    for (const QString &n : names)
        fields << Field(n, FieldType::String, 40);
    // An integer field after all the names, found by name below.
    fields << Field(QStringLiteral("n"), FieldType::Integer);
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet(fields)) << ds.errorText().toStdString();
    ASSERT_TRUE(ds.append());
    for (int i = 0; i < int(std::size(names)); ++i)
        ASSERT_TRUE(ds.setValue(i, QStringLiteral("значение %1").arg(i)));
    ASSERT_TRUE(ds.setValue(int(std::size(names)), 42));
    ASSERT_TRUE(ds.post());
    const QByteArray packet = ds.packet();

    QString error;
    const auto general = PacketIo::readGeneral(packet, &error);
    ASSERT_TRUE(general) << error.toStdString() << "\n" << packet.toStdString();
    const auto fast = PacketIo::readFast(packet);
    if (fast) {
        EXPECT_EQ(rewritten(fast), rewritten(general));
    }
    ClientDataSet back;
    ASSERT_TRUE(back.loadPacket(packet)) << back.errorText().toStdString();
    ASSERT_EQ(back.fieldCount(), fields.size());
    for (int i = 0; i < int(std::size(names)); ++i) {
        EXPECT_EQ(back.field(i).name, names[i]);
        // value looks a column up by its name.
        EXPECT_EQ(back.value(names[i]).toString(), QStringLiteral("значение %1").arg(i)) << names[i].toStdString();
    }
    EXPECT_EQ(back.value(QStringLiteral("n")).toInt(), 42);
    EXPECT_EQ(back.packet(), packet);

    // A plain name is written as it was: packets of such fields are unchanged.
    EXPECT_TRUE(packet.contains(" plain_name=\""));
    // A blank in a name is written as _x0020_, while names that already look like that escape
    // still come back as they were.
    EXPECT_TRUE(packet.contains(" Дата_x0020_прибытия=\""));
}

// A name no XML text can carry is refused with the field named, never
// written into a packet that would not load.
TEST(PacketReaders, ANameThePacketCannotCarryIsRefused)
{
    // A control character, a lone surrogate and U+FFFF cannot be carried in XML text.
    for (const QString &name : {QStringLiteral("a\x01b"), QString(QChar(0xD800)) + u'x', QStringLiteral("z\uFFFF")}) {
        ClientDataSet ds;
        EXPECT_FALSE(ds.createDataSet({Field(name, FieldType::String, 10)}));
        // createDataSet refuses, and the error text names the field.
        EXPECT_TRUE(ds.errorText().contains(u"Имя поля «")) << ds.errorText().toStdString();
        QByteArray packet;
        QString error;
        // The static packetOfRows refuses the same name and gives its own error.
        EXPECT_FALSE(ClientDataSet::packetOfRows({Field(name, FieldType::String, 10)}, {{QStringLiteral("x")}},
                                                 &packet, &error));
        EXPECT_TRUE(error.contains(u"управляющие символы")) << error.toStdString();
    }
}

// ---- rows read in parts, each on a thread of its own

namespace {

// Rows of every type and of the forms a packet may give them: nulls, texts
// with entities, references, control characters and letters of one to four
// bytes, blanks and line breaks between rows, a row written with an end tag,
// an attribute of no field, a number spelt with a character reference.
QByteArray variedRows(int count)
{
    // Builds count rows of every type, then rewrites the packet text. Blanks and a line break go
    // between rows, a row in the middle gets an end tag and RowState, and a minus sign is spelt as
    // a character reference.
    ClientDataSet ds;
    EXPECT_TRUE(ds.createDataSet(everyType()));
    const QVariantList sample = sampleRow();
    const QString texts[] = {QStringLiteral("Груз 17-3"), QStringLiteral("a&b<c>\"d\"'e"), QString(),
                             QStringLiteral("\U0001F6A2 судно"), QStringLiteral("упр\x01\x1F") + QChar(0xE000),
                             QStringLiteral("строка\r\nвторая\tтаб")};
    for (int r = 0; r < count; ++r) {
        EXPECT_TRUE(ds.append());
        for (int i = 0; i < sample.size(); ++i) {
            // A value set on index 9 would keep the AutoInc from numbering the row.
            if (i == 9)
                continue; // the autoincrement numbers itself
            // Example: r = 0 nulls field 3, and r = 1 nulls field 2. Field 0 is never nulled
            // because it is required.
            if ((r + i) % 7 == 3 && i != 0) {
                ds.setValue(i, nullVariant());
                continue;
            }
            QVariant v = sample[i];
            switch (ds.field(i).type) {
            // left(20) keeps the text within the String field's width of 20.
            case FieldType::String: v = texts[size_t(r) % std::size(texts)].left(20); break;
            case FieldType::Memo: v = texts[size_t(r + 1) % std::size(texts)].repeated(1 + r % 3); break;
            case FieldType::Integer: v = r * 7919 - 40000; break;
            case FieldType::Float: v = r * 1.25 - 3.5; break;
            // r * 37 % 900 - 450 spreads days from 450 before to 449 after the start.
            case FieldType::Date: v = QDate(2026, 1, 1).addDays(r * 37 % 900 - 450); break;
            // addSecs wraps past midnight, so r * 611 seconds walks times through the day.
            case FieldType::DateTime: v = QDateTime(QDate(2025, 3, 30).addDays(r % 40), QTime(0, 0).addSecs(r * 611)); break;
            default: break;
            }
            EXPECT_TRUE(ds.setValue(i, v)) << i << ds.errorText().toStdString();
        }
        EXPECT_TRUE(ds.post()) << ds.errorText().toStdString();
    }
    QByteArray text = ds.packet();
    text.replace("/><ROW ", "/>\n \t<ROW ");
    // Searching from the middle finds a row near the centre; with one row there may be none, and
    // then -1 skips the edit.
    const qsizetype middle = text.indexOf("<ROW ", text.size() / 2);
    if (middle > 0) {
        const qsizetype close = text.indexOf("/>", middle);
        // The end tag replaces the self-closing end first, at a position after middle, so middle +
        // 4 still points just past "<ROW" for the insert.
        text.replace(close, 2, "></ROW >");
        text.insert(middle + 4, " RowState=\"4\"");
    }
    // &#45; is a minus sign written as a character reference.
    text.replace(" i2=\"-32768\"", " i2=\"&#45;32768\"");
    return text;
}

} // namespace

// However many parts the rows are read in, the store is the one a single
// reader makes: every packet the readers are tried on, taken or refused
// alike, and rows of every kind cut at any place, parts with no row at all
// included.
TEST(PacketReaders, RowsReadInPartsAsInOne)
{
    struct Input
    {
        std::string what;
        QByteArray text;
    };
    std::vector<Input> inputs;
    for (const ReaderCase &c : readerCases())
        inputs.push_back({c.what, c.text});
    for (int rows : {1, 2, 3, 64, 501})
        inputs.push_back({"varied rows: " + std::to_string(rows), variedRows(rows)});
    for (const Input &in : inputs) {
        SCOPED_TRACE(in.what);
        // One part is the reference every split is compared with.
        const auto whole = PacketIo::readFast(in.text, 1);
        QString error;
        const auto general = PacketIo::readGeneral(in.text, &error);
        // Rows as the dataset writes them must be taken by the fast reader and agree with the
        // general one.
        if (in.what.rfind("varied rows", 0) == 0) {
            ASSERT_TRUE(whole) << "the fast reader gave up on rows as they are written";
            ASSERT_TRUE(general) << error.toStdString();
            EXPECT_EQ(rewritten(whole), rewritten(general));
        }
        // With 16 parts, the short packets leave parts with no row at all.
        for (int parts : {2, 3, 5, 16}) {
            SCOPED_TRACE(parts);
            const auto inParts = PacketIo::readFast(in.text, parts);
            // A split read must be taken or refused exactly when the whole read is.
            EXPECT_EQ(bool(inParts), bool(whole));
            EXPECT_EQ(rewritten(inParts), rewritten(whole));
            if (inParts && whole) {
                // Beyond the written bytes, the row order, row status, last autoincrement and each
                // column's state must match.
                EXPECT_EQ(inParts->order, whole->order);
                EXPECT_EQ(inParts->status, whole->status);
                EXPECT_EQ(inParts->lastAutoInc, whole->lastAutoInc);
                for (size_t f = 0; f < whole->cols.size(); ++f)
                    EXPECT_EQ(inParts->cols[f].state, whole->cols[f].state) << "field " << f;
            }
        }
    }
}

// The packet's dates are read without QDate, and read as QDate reads them:
// every day of the years where the leap rules differ, the first and last
// days a date can have, and days no calendar has.
TEST(PacketReaders, DatesReadAsTheCalendarHasThem)
{
    QByteArray rows;
    std::vector<std::pair<QByteArray, QDate>> days;
    // These years hit each leap rule: 100, 1700, 1900 and 2100 are not leap years; 4, 1600, 2000
    // and 2024 are. Days 29 to 31 of every month give QDate's invalid dates, which must be
    // refused.
    for (int year : {1, 4, 100, 1600, 1700, 1899, 1900, 2000, 2024, 2025, 2100, 9999})
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day)
                days.push_back({QByteArray::number(year).rightJustified(4, '0') + QByteArray::number(month).rightJustified(2, '0')
                                    + QByteArray::number(day).rightJustified(2, '0'),
                                QDate(year, month, day)});
    // Year zero, month 0 or 13, day 0 or 32, and a 29th of February in a year that is not leap.
    for (const char *odd : {"00000101", "00001231", "20241301", "20240001", "20240100", "20240132", "20230229"})
        days.push_back({odd, QDate()});
    for (const auto &[text, date] : days) {
        SCOPED_TRACE(text.constData());
        const QByteArray packet = R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="d" fieldtype="date"/>)"
                                  R"(<FIELD attrname="t" fieldtype="dateTime"/></FIELDS></METADATA><ROWDATA><ROW d=")"
                                  + text + R"(" t=")" + text + R"(T10:20:30000"/></ROWDATA></DATAPACKET>)";
        ClientDataSet ds;
        // Loading succeeds exactly when QDate finds the day valid.
        ASSERT_EQ(ds.loadPacket(packet), date.isValid());
        if (date.isValid()) {
            EXPECT_EQ(ds.value(0).toDate(), date);
            // The datetime is read as UTC.
            EXPECT_EQ(ds.value(1).toDateTime(), QDateTime(date, QTime(10, 20, 30), Qt::UTC));
        }
    }
}

// Numbers are written as std::to_chars writes their shortest text, whichever
// way the text is made: every kind of value a list holds, the edges of the
// short way (the number of digits, the fixed and the scientific form) and
// values it leaves to std::to_chars.
TEST(PacketNumbers, ShortestTextAsStdToChars)
{
    // Edge values: signed zeros, the switch between fixed and scientific form, the most digits,
    // the largest double and the smallest subnormal, and sums that do not round-trip as short
    // decimals.
    std::vector<double> values = {0.0, -0.0, 1, -1, 0.5, 0.1, 0.2, 0.3, 0.1 + 0.2, 1e-4, 1.5e-4, 1e-5, 0.001, 0.0012,
                                  0.00125, 10, 100, 1000, 10000, 100000, 1e6, 1e7, 1234000, 12.5e6, 1e14, 1e15, 1e16,
                                  999999999999999.0, 99999999999999.9, 9999999999999.99, 123456789012.25,
                                  1.7976931348623157e308, 5e-324, 2.2250738585072014e-308, 1.0 / 3, 2.0 / 3, 1e21,
                                  123.4567, 123.45678, 0.30000000000000004, 4.35, 4.345, 1e-3 * 7};
    // A fixed seed makes the 20000 draws the same on every run.
    std::mt19937_64 rng(20261215);
    for (int i = 0; i < 20000; ++i) {
        const double scale[] = {1, 10, 100, 1000, 10000, 100000};
        // A mantissa below 2e15 shifted right by 0 to 49 bits varies the magnitude, and dividing
        // by a power of ten gives decimal fractions.
        const long long m = (long long)(rng() % 2000000000000000ULL) >> (rng() % 50);
        const double v = double(m) / scale[rng() % 6];
        values.push_back(rng() % 2 ? v : -v);
        double any;
        const quint64 bits = rng();
        // A random bit pattern read as a double reaches any exponent; infinities and NaNs are
        // skipped.
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            values.push_back(any);
    }
    for (const double v : values) {
        char expected[64], got[64];
        // to_chars with no format gives the shortest text that reads back as the same double.
        const char *e = std::to_chars(expected, expected + sizeof expected, v).ptr;
        // putShortest writes into the buffer and returns the end pointer, as to_chars does.
        const char *g = qv::putShortest(got, v);
        ASSERT_EQ(std::string(got, size_t(g - got)), std::string(expected, size_t(e - expected))) << v;
    }
}
