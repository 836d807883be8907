// The quick reading of a worksheet part against QXmlStreamReader's: the same
// cells for every part it reads, and giving up (so that QXmlStreamReader
// decides) on every part it does not.

#include "handmadexlsx.h"
#include "qv/xlsreader.h"
#include "xlsxsheet_p.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace qv::xls;
using detail::XlsxBook;

namespace {

// A part handed over a few bytes at a time, as no zip does: every token then
// lies across the reader's refills somewhere.
class Trickle : public QIODevice
{
public:
    // Unbuffered stops QIODevice from filling its own buffer, so each read reaches readData and
    // gets at most m_step bytes.
    Trickle(QByteArray data, qint64 step) : m_data(std::move(data)), m_step(step) { open(ReadOnly | Unbuffered); }
    // Sequential, so readers cannot seek or rely on a size and must work from the refills alone.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        // The least of what was asked, the step, and what is left. With step 7 and 10 bytes left,
        // a 4096-byte request gets 7 bytes, then 3.
        const qint64 n = std::min({max, m_step, qint64(m_data.size()) - m_at});
        // At the end nothing is left, and -1 tells QIODevice the data has run out rather than that
        // none is ready yet.
        if (n <= 0)
            return -1;
        std::memcpy(out, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    // Opened ReadOnly; writing is refused.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_step;
    qint64 m_at = 0;
};

// The same shared texts and date styles in both date systems; only the 1904 flag changes.
XlsxBook book(bool date1904 = false)
{
    XlsxBook b;
    b.date1904 = date1904;
    // Index 2 is a null QString, not an empty one, so expectSameSheet's null check catches a
    // reader that turns one into the other. Index 4 holds markup characters as plain text.
    b.shared = {QStringLiteral("IDW1"), QStringLiteral("Варнельская сталь"), QString(), QStringLiteral("  пробелы  "),
                QStringLiteral("a&b <c>")};
    // 0 general, 1 a custom date, 2 a number with a quoted text, 3 built-in 14
    b.dateStyle = {false, true, false, true};
    return b;
}

// Wraps the given rows in a worksheet with namespace declarations, an mc:Ignorable prefix, a
// dimension and sheetViews before sheetData and pageMargins after it, and CRLF after the
// declaration, so both readers must skip all of that to reach the cells.
QByteArray sheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\" "
           "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">"
           "<dimension ref=\"A1:W4\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
           "<sheetData>"
           + rows + "</sheetData><pageMargins left=\"0.7\" right=\"0.7\"/></worksheet>";
}

// ok is the reader's result. error is filled only by the streamed reading; the quick one returns
// no message.
struct Read
{
    bool ok = false;
    Sheet sheet;
    QString error;
};

// The reference reading, through QXmlStreamReader. The name is set beforehand, just as quickly
// does, so the names agree in expectSameSheet.
Read streamed(const QByteArray &xml, const XlsxBook &b, int maxCells = Reader::kMaxCells)
{
    QBuffer in;
    in.setData(xml);
    in.open(QIODevice::ReadOnly);
    Read r;
    // The sheet name and part path passed below are used for the reader's own messages.
    r.sheet.name = QStringLiteral("Лист1");
    r.ok = detail::readSheetStreamed(in, b, QStringLiteral("Лист1"), QStringLiteral("xl/worksheets/sheet1.xml"),
                                     maxCells, &r.sheet, &r.error);
    return r;
}

// Reads from any device, so a Trickle can feed it as well as a whole buffer.
Read quickly(QIODevice &in, const XlsxBook &b, int maxCells = Reader::kMaxCells)
{
    Read r;
    r.sheet.name = QStringLiteral("Лист1");
    r.ok = detail::readSheetQuickly(in, b, maxCells, &r.sheet);
    return r;
}

Read quickly(const QByteArray &xml, const XlsxBook &b, int maxCells = Reader::kMaxCells)
{
    QBuffer in;
    in.setData(xml);
    in.open(QIODevice::ReadOnly);
    // QBuffer serves the whole part at once, the case with the fewest refills.
    return quickly(in, b, maxCells);
}

// Cell by cell, numbers to the bit (a -0 is no 0).
void expectSameSheet(const Sheet &expected, const Sheet &actual)
{
    // The fields are compared in order, from the sheet's shape down to each cell.
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.columnCount, expected.columnCount);
    EXPECT_EQ(actual.storedCellCount(), expected.storedCellCount());
    // ASSERT so the loops below never index past the shorter list.
    ASSERT_EQ(actual.stored.size(), expected.stored.size());
    for (qsizetype r = 0; r < expected.stored.size(); ++r) {
        const auto &er = expected.stored[r];
        const auto &ar = actual.stored[r];
        ASSERT_EQ(ar.row, er.row);
        ASSERT_EQ(ar.cells.size(), er.cells.size()) << "row " << er.row;
        for (qsizetype c = 0; c < er.cells.size(); ++c) {
            const Cell &e = er.cells[c].cell;
            const Cell &a = ar.cells[c].cell;
            SCOPED_TRACE(testing::Message() << "row " << er.row << ", column " << er.cells[c].column);
            EXPECT_EQ(ar.cells[c].column, er.cells[c].column);
            EXPECT_EQ(a.type, e.type);
            EXPECT_EQ(a.text, e.text);
            // QString() and "" compare equal with ==, so nullness is compared on its own.
            EXPECT_EQ(a.text.isNull(), e.text.isNull());
            // Compares the bytes of the doubles: EXPECT_EQ would treat -0 as equal to 0 and NaN as
            // unequal to itself.
            EXPECT_EQ(std::memcmp(&a.number, &e.number, sizeof(double)), 0) << a.number << " / " << e.number;
            EXPECT_EQ(a.date, e.date);
            // Two invalid dates compare equal, so validity is compared on its own too.
            EXPECT_EQ(a.date.isValid(), e.date.isValid());
        }
    }
}

// A named fragment of sheetData; each test wraps the rows itself.
struct Case
{
    const char *name;
    QByteArray rows; // inside sheetData
};

// Cells of every kind a register's sheet may hold, and the odd ones.
const Case kTrickyCells[] = {
    // A sheet that ends in a comment is read once, by the quick reader.
    {"comments",
     R"(<!-- row 1 --><row r="1"><!----><c r="A1"><v>1<!-- -x- -->2</v><!-- between - cells --></c><c r="B1" t="str"><v>a<!--b-->c</v></c></row><!-- end -->)"},
    {"shared and inline texts",
     R"(<row r="1" spans="1:5" x14ac:dyDescent="0.25"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c></row>)"
     R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Сталь</t><r><rPr><b/></rPr><t xml:space="preserve"> листовая</t></r><rPh sb="0" eb="1"><t>x</t></rPh></is></c>)"
     R"(<c r="B2" t="inlineStr"/><c r="C2" t="inlineStr"><is><t xml:space="preserve">  </t></is></c><c r="D2" t="s"><v>0003</v></c><c r="E2" t="s"><v> 1 </v></c></row>)"},
    {"numbers",
     R"(<row r="1"><c r="A1"><v>1e10</v></c><c r="B1"><v>-2.5E-3</v></c><c r="C1"><v>0</v></c><c r="D1"><v>-0</v></c><c r="E1"><v>007</v></c><c r="F1"><v>1.</v></c>)"
     R"(<c r="G1"><v> 42 </v></c><c r="H1"><v>4.9e-324</v></c><c r="I1"><v>1e400</v></c><c r="J1"><v>nan</v></c><c r="K1"><v>-inf</v></c><c r="L1"><v>0.1</v></c>)"
     R"(<c r="M1"><v>123456789012345678901234567890</v></c><c r="N1"><v>9007199254740993</v></c><c r="O1"><v>2.2250738585072011e-308</v></c>)"
     R"(<c r="P1"><v>1,5</v></c><c r="Q1"><v>+3</v></c><c r="R1"><v>.5</v></c><c r="S1"><v>1e-400</v></c><c r="T1"><v>52000000</v></c><c r="U1"><v>49.5</v></c>)"
     R"(<c r="V1" s="99"><v>17</v></c><c r="W1" s="2"><v>2.5</v></c><c r="X1" s=""><v>8</v></c><c r="Y1" s="x"><v>9</v></c></row>)"},
    {"dates",
     R"(<row r="1"><c r="A1" s="1"><v>42064</v></c><c r="B1" s="3"><v>42064.75</v></c><c r="C1" s="1"><v>59</v></c><c r="D1" s="1"><v>61</v></c>)"
     R"(<c r="E1" t="d"><v>2015-03-07T10:00:00</v></c><c r="F1" t="d"><v>abc</v></c><c r="G1" t="d"><v>2015-03-07</v></c><c r="H1" s="1"><v>текст</v></c>)"
     R"(<c r="I1" s="1" t="s"><v>1</v></c><c r="J1" s="3"><v>-1</v></c><c r="K1" s="1"><v>0.000011574</v></c></row>)"},
    {"booleans and errors",
     R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c><c r="C1" t="b"><v> 1 </v></c><c r="D1" t="b"><v>true</v></c>)"
     R"(<c r="E1" t="e"><v>#N/A</v></c><c r="F1" t="e"><v></v></c><c r="G1" t="e"><v>  #DIV/0! </v></c><c r="H1" t="e"><f>1/0</f></c>)"
     R"(<c r="I1" t="str"><f>A1</f><v>формула</v></c><c r="J1" t="zz"><v>5</v></c></row>)"},
    {"empty cells",
     R"(<row r="1"><c r="B1"/><c r="C1"><v></v></c><c r="D1" s="1"/><c r="E1"><f>A1</f></c><c r="F1" t="s"/><c r="G1" t="str"><v/></c></row><row r="2"/>)"},
    {"references in texts",
     R"(<row r="1"><c r="A1" t="str"><v>1&amp;2 &lt;x&gt; &quot;q&quot; &apos;a&apos;</v></c><c r="B1" t="str"><v>&#x41;&#1046;&#x1F600;&#10;</v></c>)"
     R"(<c r="C1" t="inlineStr"><is><t>табуляция	и
перевод</t></is></c><c r="D1" t="str"><v>a > b ]] c</v></c><c r="E1"><v>&#49;&#x32;</v></c></row>)"},
    {"cells and rows out of order",
     R"(<row r="1"><c r="C1"><v>3</v></c><c r="A1"><v>1</v></c><c><v>2</v></c><c r="b1"><v>22</v></c><c r="A99"><v>4</v></c></row>)"
     R"(<row r="5"><c r="A5"><v>5</v></c></row><row r="3"><c r="B3"><v>33</v></c></row><row><c r="A4"><v>44</v></c></row>)"
     R"(<row r="0"><c><v>6</v></c></row><row r="abc"><c><v>7</v></c><c r="AA2"><v>8</v></c><c><v>9</v></c></row>)"
     R"(<row r="20"><c r="XFD20"><v>10</v></c></row>)"},
    {"elements around and inside the cells",
     R"(<row r="1"><c r="A1"><extLst><row r="9"><c r="A9"><v>99</v></c></row></extLst><v>1</v><v>2</v></c>)"
     R"(<c r="B1" t="inlineStr"><is><unknown><t>не то</t></unknown><t>то</t></is></c>)"
     R"(<x14ac:note xmlns:x14ac="urn:other"><c r="C1"><v>3</v></c></x14ac:note>)"
     R"(<c r='D1' t='str'><v>'одинарные'</v></c>
     <c r="E1"  t = "s" ><v>1</v></c  ></row>)"},
};

} // namespace

TEST(QuickSheet, ReadsTheCellsTheStreamedReaderReads)
{
    // Both date systems, since serial date numbers become different dates under the 1904 flag.
    for (const bool date1904 : {false, true}) {
        const XlsxBook b = book(date1904);
        for (const Case &c : kTrickyCells) {
            SCOPED_TRACE(testing::Message() << c.name << (date1904 ? ", 1904" : ""));
            const QByteArray xml = sheetXml(c.rows);
            // The streamed reading is the reference, so it must itself succeed on every case.
            const Read expected = streamed(xml, b);
            ASSERT_TRUE(expected.ok) << expected.error.toStdString();
            const Read actual = quickly(xml, b);
            // ok false means the quick reader left the part to the streamed one, which would hide
            // any difference, so this counts as a failure here.
            ASSERT_TRUE(actual.ok) << "gave up";
            expectSameSheet(expected.sheet, actual.sheet);
            // Step 1 splits every token and reference, 7 splits them at uneven points, and 4096
            // gives whole chunks.
            for (const qint64 step : {1, 7, 4096}) {
                Trickle in(xml, step);
                const Read trickled = quickly(in, b);
                ASSERT_TRUE(trickled.ok) << "gave up, " << step << " bytes at a time";
                expectSameSheet(expected.sheet, trickled.sheet);
            }
        }
    }
}

// A sheet far larger than the reader's buffer, of every kind of cell, in
// rows of differing length.
TEST(QuickSheet, ReadsALargeSheetAlike)
{
    QByteArray rows;
    for (int r = 1; r <= 6000; ++r) {
        // Row r gets the tricky case whose index is r modulo the number of cases, with its row
        // elements renamed to x, so its cells lie inside an unknown element within this row.
        rows += "<row r=\"" + QByteArray::number(r) + "\">";
        for (const Case &c : kTrickyCells)
            if (r % int(std::size(kTrickyCells)) == int(&c - kTrickyCells))
                rows += QByteArray(c.rows).replace("<row", "<x").replace("</row>", "</x>");
        // Printed with 17 significant digits so the text converts back to the same double: r = 3
        // gives 1.1099999999999999.
        rows += "<c r=\"Z" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r * 0.37, 'g', 17) + "</v></c>";
        // r % 50 copies of a two-byte UTF-8 letter, from 0 to 98 bytes, so rows differ in length
        // and every 50th row has an empty text.
        rows += "<c t=\"inlineStr\"><is><t>" + QString(r % 50, QChar(0x0416)).toUtf8() + "</t></is></c></row>";
    }
    const QByteArray xml = sheetXml(rows);
    // Past 1 MiB, so the quick reader must refill its buffer many times.
    ASSERT_GT(xml.size(), 1 << 20);
    const XlsxBook b = book();
    const Read expected = streamed(xml, b);
    ASSERT_TRUE(expected.ok) << expected.error.toStdString();
    const Read actual = quickly(xml, b);
    ASSERT_TRUE(actual.ok) << "gave up";
    expectSameSheet(expected.sheet, actual.sheet);
}

// What the quick reader does not take, it leaves whole to the streamed one:
// parts that are well-formed but outside its subset, parts that are not, and
// sheets the import refuses.
TEST(QuickSheet, GivesUpOnWhatItDoesNotRead)
{
    const XlsxBook b = book();
    // streamedReads records whether the streamed reading takes the part. The quick reader must
    // give up on every one of these, whether it is well-formed or not.
    const struct
    {
        const char *name;
        QByteArray xml;
        bool streamedReads;
    } cases[] = {
        {"comment outside ASCII", sheetXml(R"(<row r="1"><c r="A1"><v>1</v><!-- примечание --></c></row>)"), true},
        {"double hyphen in a comment", sheetXml(R"(<row r="1"><c r="A1"><v>1</v><!-- a -- b --></c></row>)"), false},
        {"comment cut short", sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)") + "<!-- x", false},
        {"CDATA", sheetXml(R"(<row r="1"><c r="A1" t="str"><v><![CDATA[<1>]]></v></c></row>)"), true},
        {"processing instruction", sheetXml(R"(<?mso-application progid="Excel.Sheet"?><row r="1"/>)"), true},
        {"carriage return in a text", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\r\nb</v></c></row>"), true},
        {"reference in an attribute", sheetXml(R"(<row r="1"><c r="A1" t="s&#x0;"><v>1</v></c></row>)"), false},
        {"entity in an attribute", sheetXml(R"(<row r="1" note="a&amp;b"><c r="A1"><v>1</v></c></row>)"), true},
        {"tab in an attribute", sheetXml("<row r=\"1\" note=\"a\tb\"><c r=\"A1\"><v>1</v></c></row>"), true},
        {"name outside ASCII", sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c><примечание/></row>)"), true},
        {"byte order mark", "\xEF\xBB\xBF" + sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"), true},
        {"another encoding",
         QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xD1\xF2</v></c></row></sheetData></worksheet>"),
         true},
        {"document type", "<?xml version=\"1.0\"?><!DOCTYPE worksheet><worksheet><sheetData/></worksheet>", true},
        {"control character", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\x01</v></c></row>"), false},
        {"broken UTF-8", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\xD0</v></c></row>"), false},
        {"U+FFFE", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xEF\xBF\xBE</v></c></row>"), false},
        {"undeclared prefix", sheetXml(R"(<row r="1" zz:a="1"><c r="A1"><v>1</v></c></row>)"), false},
        {"undeclared element prefix", sheetXml(R"(<zz:row r="1"/>)"), false},
        {"end tag of another element", sheetXml(R"(<row r="1"><c r="A1"><v>1</c></v></row>)"), false},
        {"cut short", sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)").chopped(3), false},
        {"second root", sheetXml("") + "<worksheet/>", false},
        {"text after the root", sheetXml("") + "x", false},
        {"undeclared entity", sheetXml(R"(<row r="1"><c r="A1" t="str"><v>&nbsp;</v></c></row>)"), false},
        {"reference to nothing", sheetXml(R"(<row r="1"><c r="A1" t="str"><v>&#0;</v></c></row>)"), false},
        {"cdata end in a text", sheetXml(R"(<row r="1"><c r="A1" t="str"><v>a]]>b</v></c></row>)"), false},
        {"attribute twice", sheetXml(R"(<row r="1" r="2"><c r="A1"><v>1</v></c></row>)"), false},
        {"attributes run together", sheetXml(R"(<row r="1"spans="1:2"><c r="A1"><v>1</v></c></row>)"), false},
        {"element inside a value", sheetXml(R"(<row r="1"><c r="A1"><v>1<b/></v></c></row>)"), false},
        {"shared text past the table", sheetXml(R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)"), false},
        {"shared index no number", sheetXml(R"(<row r="1"><c r="A1" t="s"><v>x</v></c></row>)"), false},
        {"column past XFD", sheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"), false},
        {"reference without letters", sheetXml(R"(<row r="1"><c r="11"><v>1</v></c></row>)"), false},
        {"row past the last", sheetXml(R"(<row r="1048577"><c r="A1"><v>1</v></c></row>)"), false},
        {"empty part", QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read expected = streamed(c.xml, b);
        // Confirms each case is the kind of part its name says: well-formed outside the subset, or
        // refused.
        EXPECT_EQ(expected.ok, c.streamedReads) << expected.error.toStdString();
        const Read actual = quickly(c.xml, b);
        // Giving up must leave no rows behind and the name untouched, so the streamed reading can
        // start from a clean sheet.
        EXPECT_FALSE(actual.ok);
        EXPECT_TRUE(actual.sheet.stored.isEmpty());
        EXPECT_EQ(actual.sheet.name, QStringLiteral("Лист1"));
    }

    // Past the limit of cells: given up, the streamed reading names the limit.
    const QByteArray three = sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>)");
    // Three cells at a limit of 3 read, and at 2 the quick reader gives up, so the limit allows
    // exactly that many cells.
    EXPECT_TRUE(quickly(three, b, 3).ok);
    EXPECT_FALSE(quickly(three, b, 2).ok);
    // At the same limit the streamed reading refuses too; it is the one that gives the message
    // about the limit.
    EXPECT_FALSE(streamed(three, b, 2).ok);
}

// Through the workbook: a part the quick reader gives up on is read by the
// streamed one all the same, and a refused one keeps the streamed message.
TEST(QuickSheet, WorkbookFallsBackToTheStreamedReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One plain part, one with an ASCII comment between cells, and one whose v element is closed
    // by c's end tag.
    const struct
    {
        const char *name;
        QByteArray rows;
    } cases[] = {
        {"plain.xlsx", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDW1</t></is></c><c r="B1"><v>2.5</v></c></row>)"},
        {"comment.xlsx", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDW1</t></is></c><!-- x --><c r="B1"><v>2.5</v></c></row>)"},
        {"broken.xlsx", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDW1</t></is></c><c r="B1"><v>2.5</c></row>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::ZipParts parts = qvtest::oneSheetFrame();
        const QByteArray xml = qvtest::sheetHead() + c.rows + qvtest::sheetTail();
        parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), xml});
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(qvtest::writeZip(file, parts));
        // An empty book is enough because these rows use only inline texts and plain numbers, with
        // no shared texts or styles.
        const Read expected = streamed(xml, XlsxBook());
        Reader r;
        ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
        Sheet s;
        // The workbook's result must follow the streamed reading's, whichever reader took the
        // part.
        EXPECT_EQ(r.sheet(QStringLiteral("Лист1"), &s), expected.ok);
        if (expected.ok) {
            expectSameSheet(expected.sheet, s);
        } else {
            // A refused part must give the streamed reading's exact message, not a quick reader's
            // giving up.
            EXPECT_EQ(r.errorText(), expected.error);
            EXPECT_TRUE(r.errorText().startsWith(QStringLiteral("Книга Excel повреждена"))) << r.errorText().toStdString();
        }
    }
}

// The shared-string table: the same texts, or given up on what the quick
// reader does not take.
TEST(QuickSheet, ReadsTheSharedTextsTheStreamedReaderReads)
{
    // The count attributes are never checked against the items; both readers read the items
    // themselves.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"9\" uniqueCount=\"9\">";
    const struct
    {
        const char *name;
        QByteArray items;
        // When false, the quick reader must give up and leave the list empty. The streamed result
        // is then not checked.
        bool quick; // the quick reader takes it
    } cases[] = {
        {"plain and Cyrillic", "<si><t>IDW1</t></si><si><t>Варнельская сталь</t></si><si><t>ЭА1</t></si>", true},
        {"rich runs and phonetic runs",
         R"(<si><r><t>Сталь </t></r><r><rPr><b/><sz val="11"/></rPr><t xml:space="preserve">листовая </t></r><rPh sb="0" eb="1"><t>х</t></rPh><phoneticPr fontId="1"/></si>)",
         true},
        {"empty items", "<si/><si><t/></si><si><t></t></si><si><r><t/></r></si><si><t xml:space=\"preserve\"> </t></si>", true},
        {"references and line feeds", "<si><t>a&amp;b &lt;c&gt; &#1046;&#x41;\n\tz</t></si>", true},
        {"texts outside an item", "<t>вне</t><si><t>в</t></si><extLst><ext uri=\"{x}\"><t>тоже вне</t></ext></extLst>", true},
        {"phonetic run nested", "<si><rPh><rPh><t>x</t></rPh><t>y</t></rPh><t>z</t></si>", true},
        {"a comment", "<si><t>a</t><!-- x --></si><!----><si><t>b<!-- - -->c</t></si>", true},
        {"a comment outside ASCII", "<si><t>a</t><!-- х --></si>", false},
        {"a carriage return", "<si><t>a\r\nb</t></si>", false},
        {"cut short", "<si><t>a</t>", false},
        {"element inside a text", "<si><t>a<b/></t></si>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray xml = head + c.items;
        // Only the "cut short" case is left without the closing sst tag.
        if (QByteArray(c.name) != "cut short")
            xml += "</sst>";
        // Each reader gets its own buffer, since reading consumes the device.
        QBuffer a;
        a.setData(xml);
        a.open(QIODevice::ReadOnly);
        QStringList expected;
        QString error;
        const bool streamedRead = detail::readSharedStringsStreamed(a, &expected, &error);
        QBuffer b;
        b.setData(xml);
        b.open(QIODevice::ReadOnly);
        QStringList actual;
        EXPECT_EQ(detail::readSharedStringsQuickly(b, Reader::kMaxCells, &actual), c.quick);
        // Giving up must leave no texts behind, so the streamed reading fills the list from empty.
        if (!c.quick) {
            EXPECT_TRUE(actual.isEmpty());
            continue;
        }
        ASSERT_TRUE(streamedRead) << error.toStdString();
        ASSERT_EQ(actual, expected);
        // == on QStringList treats null and empty texts alike, so nullness is checked item by
        // item.
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i].isNull(), expected[i].isNull()) << i;
        // Past a limit of texts it gives up, to the streamed reading's message.
        if (expected.size() > 1) {
            QBuffer again;
            again.setData(xml);
            again.open(QIODevice::ReadOnly);
            QStringList some;
            EXPECT_FALSE(detail::readSharedStringsQuickly(again, int(expected.size()) - 1, &some));
            EXPECT_TRUE(some.isEmpty());
        }
    }
}
