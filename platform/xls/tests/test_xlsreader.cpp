/*
 * Tests the Excel reader in qv::xls under GoogleTest. Workbooks come from the library's Writer,
 * from hand-built zips of XML parts, from helper builders of .xlsx and .xls files, or from a
 * python3 script using xlwt; each is opened with Reader and read into a Sheet whose typed cells
 * are checked. A Reader is used by calling open() first and then sheet() by name, with errorText()
 * giving the message after any false return; setMaxCells and setInterruption are called before
 * open(). Sheet is also driven directly through set() and settle() to check its sparse, sorted
 * rows, and serial and ISO date conversion is tested alone across time zones.
 */
#include "qv/xlsreader.h"
#include "qv/xlsxwriter.h"
#include "handmadexlsx.h"
#include "hostilebooks.h"
#include "timezonescope.h"

#include <QElapsedTimer>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <tuple>

using namespace qv::xls;

namespace {

// A zip of the given parts, written with minizip: workbooks the writer cannot
// make (several sheets, inline and rich texts, 1904 dates, broken parts).
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    // APPEND_STATUS_CREATE starts a new archive at the path; a null handle means nothing could be
    // created and nothing was written.
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    // ok turns false at the first failing call, and short-circuiting then keeps every later part
    // from being opened or written, though the loop still runs to its end.
    bool ok = true;
    for (const auto &[name, data] : parts) {
        // Value-initialized, so each entry carries zeroed dates and attributes.
        zip_fileinfo info{};
        // Each part is deflated at level 6, with its name passed as UTF-8 bytes.
        ok = ok && zipOpenNewFileInZip64(z, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(z, data.constData(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(z) == ZIP_OK;
    }
    // zipClose runs even after a failed part so the handle is released; the result is true only if
    // closing and every part succeeded.
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

// Three relationships: rId1 a worksheet by a path relative to xl/, rId2 a chartsheet whose part is
// never written, rId3 a worksheet by an absolute path from the package root. The reader has to
// resolve both forms of target and leave the chartsheet out of the sheet list, as
// SheetsInOrderWithoutChartsAndTheirCells checks.
const QByteArray kRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
</Relationships>)";

// Declares the 1904 date system and three sheets in the order Январь, Диаграмма, Февраль; names
// tie to kRels through r:id.
const QByteArray kWorkbook1904 = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr date1904="1"/>
<sheets><sheet name="Январь" sheetId="1" r:id="rId1"/><sheet name="Диаграмма" sheetId="2" r:id="rId2"/><sheet name="Февраль" sheetId="3" r:id="rId3"/></sheets>
</workbook>)";

// Index 0 is a plain entry; index 1 is two rich runs, the second bold, then a phonetic run whose
// text must not join the cell's text. Only two entries exist, so an index of 9 falls past the
// table.
const QByteArray kShared = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">
<si><t>IDW1</t></si>
<si><r><t>Сталь </t></r><r><rPr><b/></rPr><t>листовая</t></r><rPh><t>x</t></rPh></si>
</sst>)";

// Style 1: a custom date format; style 2: a quoted text that only looks like one; style 3: built-in date 14.
const QByteArray kStyles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy\ hh:mm"/><numFmt numFmtId="165" formatCode="0.00&quot; dm&quot;"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/></cellXfs>
</styleSheet>)";

// Row 2 is left out and row 4 holds only a styled cell with no value. Row 3 holds one cell of each
// kind: shared string, date-styled number, number in a quoted-text format, boolean, error and
// formula string; row 1 mixes a shared string with an inline one.
const QByteArray kSheet1 = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>ZAVOD</t></is></c></row>
<row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3" s="1"><v>0</v></c><c r="C3" s="2"><v>2.5</v></c><c r="D3" t="b"><v>1</v></c><c r="E3" t="e"><v>#N/A</v></c><c r="F3" t="str"><v>формула</v></c></row>
<row r="4"><c r="B4" s="3"/></row>
</sheetData></worksheet>)";

// Neither the rows nor the first row's cells carry r attributes, so positions come from order: 1
// and 2 land in A1 and B1, and the unnumbered second row is row 2, where B2 is given explicitly.
const QByteArray kSheet2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row><c><v>1</v></c><c><v>2</v></c></row>
<row><c r="B2"><v>3</v></c></row>
</sheetData></worksheet>)";

// Fixture giving each test a fresh temporary directory, removed with its files when the test ends,
// plus a builder of hand-made workbooks.
class XlsReaderTest : public ::testing::Test
{
protected:
    // A directory that could not be created stops the test before any file path is used.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Writes a seven-part workbook with the 1904 book, relationships, styles and second sheet
    // fixed, taking only the first sheet's XML and optionally a shared-string table from the
    // caller; the path is returned even if writing failed.
    QString handMade(const char *name, const QByteArray &sheet1, const QByteArray &shared = kShared)
    {
        const QString file = path(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used
        // in a function returning QString.
        EXPECT_TRUE(writeZip(file, {{"[Content_Types].xml", "<Types/>"},
                                    {"xl/workbook.xml", kWorkbook1904},
                                    {"xl/_rels/workbook.xml.rels", kRels},
                                    {"xl/sharedStrings.xml", shared},
                                    {"xl/styles.xml", kStyles},
                                    {"xl/worksheets/sheet1.xml", sheet1},
                                    {"xl/worksheets/sheet2.xml", kSheet2}}));
        return file;
    }
    QTemporaryDir dir;
};

} // namespace

TEST(XlsSerialDates, ExcelDaysAndTheLeapDayOf1900)
{
    // Serials count whole days and the fraction is the time of day, so .75 of 24 hours gives 18:00
    // on the same day.
    EXPECT_EQ(excelSerialToDateTime(46370), QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(excelSerialToDateTime(46370.75), QDateTime(QDate(2026, 12, 14), QTime(18, 0), Qt::UTC));
    // 59 and 61 fall on consecutive days, so serial 60, the 29 February 1900 that Excel counts,
    // has no real day of its own between them.
    EXPECT_EQ(excelSerialToDateTime(61), QDateTime(QDate(1900, 3, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(excelSerialToDateTime(59), QDateTime(QDate(1900, 2, 28), QTime(0, 0), Qt::UTC));
    // Serial 1 is the first day of the 1900 system.
    EXPECT_EQ(excelSerialToDateTime(1), QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));
}

// A cell's date has no zone: on the days the local clocks skip or repeat an
// hour, a serial and an ISO text read as the time written, in every zone.
TEST(XlsSerialDates, ATimeReadsAsWrittenOnTheDaysClocksChange)
{
    // Each case pairs a serial with the ISO text for the same wall time; the fraction is hours
    // over 24, so 3.5 / 24 gives 03:30.
    const struct
    {
        double serial;
        const char *iso;
        QDate date;
        QTime time;
    } cases[] = {
        {46110 + 3.5 / 24, "2026-03-29T03:30:00", {2026, 3, 29}, {3, 30}},  // Riga skips 03:00-04:00
        {46110 + 23.0 / 24, "2026-03-29 23:00", {2026, 3, 29}, {23, 0}},    // after the change
        {46320 + 10.0 / 24, "2026-10-25T10:00:00.000", {2026, 10, 25}, {10, 0}}, // Riga repeats 03:00-04:00
        {46089 + 2.5 / 24, "2026-03-08T02:30:00Z", {2026, 3, 8}, {2, 30}},   // New York skips 02:00-03:00
        {46110, "2026-03-29", {2026, 3, 29}, {0, 0}},
    };
    // Each zone in turn is made current for the lifetime of the scope object, so the conversions
    // must give the same result whatever it is.
    for (const char *zone : {"Europe/Riga", "America/New_York", "UTC"}) {
        qv::test::TimeZoneScope scope(zone);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << zone << ", " << c.iso);
            // Both paths must give the written date and time, stamped UTC so no later conversion
            // moves them.
            for (const QDateTime &read : {excelSerialToDateTime(c.serial), isoCellDateTime(QString::fromLatin1(c.iso))}) {
                ASSERT_TRUE(read.isValid());
                EXPECT_EQ(read.date(), c.date);
                EXPECT_EQ(read.time(), c.time);
                EXPECT_EQ(read.timeSpec(), Qt::UTC);
            }
        }
        // Empty text, non-date text, a day past the month's end and hour 25 must each give an
        // invalid QDateTime rather than one rolled over into a neighbouring day.
        for (const char *bad : {"", "abc", "2026-02-30", "2026-03-29T25:00"})
            EXPECT_FALSE(isoCellDateTime(QString::fromLatin1(bad)).isValid()) << bad;
    }
}

TEST_F(XlsReaderTest, WrittenWorkbookReadsBackAsTypedCells)
{
    const QString file = path("register.xlsx");
    {
        // Written inside its own block so the Writer is gone before the Reader opens the file.
        Writer w;
        ASSERT_TRUE(w.open(file, QStringLiteral("Отгрузка")));
        CellFormat date;
        date.numberFormat = QStringLiteral("dd.mm.yyyy");
        // format() returns an index that later write calls take as their last argument.
        const int fDate = w.format(date);
        CellFormat stamp;
        stamp.numberFormat = QStringLiteral("dd.mm.yyyy hh:mm");
        const int fStamp = w.format(stamp);
        CellFormat money;
        money.numberFormat = QStringLiteral("#,##0.00\"р.\"");
        const int fMoney = w.format(money);
        w.writeText(0, 0, QStringLiteral("IDW1"));
        w.writeText(0, 1, QStringLiteral("DATAOTPW"));
        w.writeText(0, 2, QStringLiteral("WBRUTTO"));
        w.writeText(0, 3, QStringLiteral("RAZM"));
        w.writeText(1, 0, QStringLiteral("A-1"));
        w.writeDate(1, 1, QDate(2015, 3, 7), fDate);
        w.writeNumber(1, 2, 61.25, fMoney);
        w.writeText(1, 3, QStringLiteral("10X1500"));
        // A QDateTime built without a zone; it must read back with the same wall time marked UTC.
        w.writeDateTime(2, 1, QDateTime(QDate(2015, 3, 8), QTime(14, 30)), fStamp);
        w.writeBool(2, 2, true);
        w.writeBlank(5, 0, fDate); // formatted, empty: no data
        ASSERT_TRUE(w.close()) << w.errorText().toStdString();
    }
    Reader r;
    ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Отгрузка")});
    Sheet s;
    ASSERT_TRUE(r.sheet(QStringLiteral("Отгрузка"), &s)) << r.errorText().toStdString();
    // Three rows, because the formatted blank at row 5 stores nothing and so does not extend the
    // sheet.
    ASSERT_EQ(s.rowCount(), 3);
    // Columns 0 to 3 were written, so four.
    EXPECT_EQ(s.columnCount, 4);
    EXPECT_EQ(s.cell(0, 0).type, CellType::Text);
    EXPECT_EQ(s.cell(0, 3).text, "RAZM");
    EXPECT_EQ(s.cell(1, 0).text, "A-1");
    EXPECT_EQ(s.cell(1, 1).type, CellType::Date);
    EXPECT_EQ(s.cell(1, 1).date, QDateTime(QDate(2015, 3, 7), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(s.cell(1, 2).type, CellType::Number); // a currency format is no date
    EXPECT_DOUBLE_EQ(s.cell(1, 2).number, 61.25);
    EXPECT_EQ(s.cell(2, 0).type, CellType::Empty);
    EXPECT_EQ(s.cell(2, 1).date, QDateTime(QDate(2015, 3, 8), QTime(14, 30), Qt::UTC));
    // A boolean cell reads as the Number 1, not as a type of its own.
    EXPECT_EQ(s.cell(2, 2).type, CellType::Number);
    EXPECT_EQ(s.cell(2, 2).number, 1);
    EXPECT_EQ(s.cell(2, 3).type, CellType::Empty);
}

TEST_F(XlsReaderTest, SheetsInOrderWithoutChartsAndTheirCells)
{
    Reader r;
    ASSERT_TRUE(r.open(handMade("hand.xlsx", kSheet1))) << r.errorText().toStdString();
    EXPECT_EQ(r.sheetNames(), (QStringList{QStringLiteral("Январь"), QStringLiteral("Февраль")}));

    Sheet s;
    ASSERT_TRUE(r.sheet(QStringLiteral("Январь"), &s)) << r.errorText().toStdString();
    ASSERT_EQ(s.rowCount(), 3); // row 2 is missing in the file, row 4 holds only a formatted blank
    // Cells A to F in row 3 give six columns.
    EXPECT_EQ(s.columnCount, 6);
    EXPECT_EQ(s.cell(0, 0).text, "IDW1");
    EXPECT_EQ(s.cell(0, 1).type, CellType::Empty);
    EXPECT_EQ(s.cell(0, 2).text, "ZAVOD");
    for (int c = 0; c < s.columnCount; ++c)
        EXPECT_EQ(s.cell(1, c).type, CellType::Empty);
    EXPECT_EQ(s.cell(2, 0).text, "Сталь листовая"); // rich text runs joined, phonetic run left out
    EXPECT_EQ(s.cell(2, 1).type, CellType::Date);
    EXPECT_EQ(s.cell(2, 1).date, QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC)); // 1904 date system
    EXPECT_EQ(s.cell(2, 2).type, CellType::Number); // "dm" was quoted
    EXPECT_EQ(s.cell(2, 3).number, 1);
    EXPECT_EQ(s.cell(2, 4).type, CellType::Error); // an error value, kept to be named
    EXPECT_EQ(s.cell(2, 4).text, "#N/A");
    EXPECT_EQ(s.cell(2, 5).text, "формула");
    EXPECT_EQ(s.stored.size(), 2); // rows 2 and 4 hold nothing

    // The same Sheet object is refilled from the second sheet, whose part is reached only through
    // the absolute target of rId3.
    ASSERT_TRUE(r.sheet(QStringLiteral("Февраль"), &s));
    ASSERT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.cell(0, 1).number, 2);
    EXPECT_EQ(s.cell(1, 0).type, CellType::Empty);
    EXPECT_EQ(s.cell(1, 1).number, 3);

    // The chartsheet is declared in the workbook but not returned by sheetNames, and asking for it
    // fails with a not-found message naming it.
    EXPECT_FALSE(r.sheet(QStringLiteral("Диаграмма"), &s));
    EXPECT_EQ(r.errorText(), QStringLiteral("В книге нет листа \"Диаграмма\"."));
}

TEST_F(XlsReaderTest, BrokenWorkbooksGiveMessages)
{
    Reader r;
    EXPECT_FALSE(r.open(path("absent.xlsx")));
    EXPECT_TRUE(r.errorText().startsWith(QStringLiteral("Файл не найден:")));
    EXPECT_FALSE(r.isOpen());

    // Plain text under an .xlsx name: the suffix alone does not make a workbook.
    QFile text(path("notes.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("IDW1;ZAVOD\n1;2\n");
    text.close();
    EXPECT_FALSE(r.open(text.fileName()));
    EXPECT_TRUE(r.errorText().contains(QStringLiteral("не является книгой Excel")));

    QFile torn(path("torn.xlsx"));
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    // A zip-like start with 200 filler bytes after it; only a non-empty message is required.
    torn.write(QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'));
    torn.close();
    EXPECT_FALSE(r.open(torn.fileName()));
    EXPECT_FALSE(r.errorText().isEmpty());

    const QString noBook = path("nobook.xlsx");
    // A valid zip whose only part is not a workbook part.
    ASSERT_TRUE(writeZip(noBook, {{"word/document.xml", "<document/>"}}));
    EXPECT_FALSE(r.open(noBook));
    EXPECT_TRUE(r.errorText().contains(QStringLiteral("не является книгой Excel")));

    // A sheet whose XML breaks off, and a shared string index past the table:
    // the workbook opens, the sheet does not read.
    ASSERT_TRUE(r.open(handMade("cut.xlsx", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>")));
    // open() succeeds for the cut sheet and the bad index alike; the failure comes from sheet()
    // and leaves the Sheet with no stored rows.
    Sheet s;
    EXPECT_FALSE(r.sheet(QStringLiteral("Январь"), &s));
    EXPECT_TRUE(r.errorText().startsWith(QStringLiteral("Книга Excel повреждена")));
    EXPECT_TRUE(s.stored.isEmpty());
    // Shared index 9 against a table of two entries, 0 and 1; the message names the missing index.
    ASSERT_TRUE(r.open(handMade("idx.xlsx", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row></sheetData></worksheet>")));
    EXPECT_FALSE(r.sheet(QStringLiteral("Январь"), &s));
    EXPECT_TRUE(r.errorText().contains(QStringLiteral("нет строки 9")));

    // The .xls side: a compound-file signature over garbage.
    QFile fake(path("fake.xls"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // The signature followed by 600 zero bytes: the file is taken as .xls but cannot be opened,
    // and the failed open leaves no sheet names behind.
    fake.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
    fake.close();
    EXPECT_FALSE(r.open(fake.fileName()));
    EXPECT_TRUE(r.errorText().startsWith(QStringLiteral("Не удалось открыть книгу Excel"))) << r.errorText().toStdString();
    EXPECT_FALSE(r.isOpen());
    EXPECT_TRUE(r.sheetNames().isEmpty());
}

// Debian's xlwt writes real Excel 97 files; without it there is nothing to read.
TEST_F(XlsReaderTest, Excel97WorkbookReadsThroughFreeXL)
{
    // The interpreter is run by absolute path with the script passed through -c and the output
    // path as argv[1].
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString file = path("register.xls");
    const QString script = QStringLiteral(
        "import sys, datetime, xlwt\n"
        "b = xlwt.Workbook(encoding='utf-8')\n"
        "s = b.add_sheet('Лист1')\n"
        "d = xlwt.easyxf(num_format_str='DD.MM.YYYY')\n"
        "for c, t in enumerate(['IDW1', 'N', 'DATAOTPW', 'RAZM']): s.write(0, c, t)\n"
        "s.write(1, 0, 'A-1'); s.write(1, 1, 3); s.write(1, 2, datetime.date(2015, 3, 7), d); s.write(1, 3, '10X1500')\n"
        "s.write(2, 1, 2.5)\n"
        "b.add_sheet('Второй')\n"
        "b.save(sys.argv[1])\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, file});
    // Waits up to 30 seconds; a crash or nonzero exit is taken as missing xlwt and skips the test.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        GTEST_SKIP() << "python3-xlwt is not installed: " << p.readAllStandardError().toStdString();

    Reader r;
    ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
    // Sheets come back in workbook order with their Cyrillic names intact.
    EXPECT_EQ(r.sheetNames(), (QStringList{QStringLiteral("Лист1"), QStringLiteral("Второй")}));
    Sheet s;
    ASSERT_TRUE(r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.columnCount, 4);
    EXPECT_EQ(s.cell(0, 0).text, "IDW1");
    EXPECT_EQ(s.cell(1, 0).text, "A-1");
    EXPECT_EQ(s.cell(1, 1).type, CellType::Number);
    EXPECT_EQ(s.cell(1, 1).number, 3);
    EXPECT_EQ(s.cell(1, 2).type, CellType::Date);
    EXPECT_EQ(s.cell(1, 2).date, QDateTime(QDate(2015, 3, 7), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(s.cell(1, 3).text, "10X1500");
    // Row 2 wrote only column 1, so column 0 is empty.
    EXPECT_EQ(s.cell(2, 0).type, CellType::Empty);
    EXPECT_DOUBLE_EQ(s.cell(2, 1).number, 2.5);
    ASSERT_TRUE(r.sheet(QStringLiteral("Второй"), &s));
    // A sheet with no cells still reads, with nothing stored.
    EXPECT_TRUE(s.stored.isEmpty());
}

// A title and one cell at the far corner of a sheet: only what is stored is
// held, however wide and deep the sheet's used range is.
TEST_F(XlsReaderTest, FarAwayCellsAreHeldSparsely)
{
    const struct
    {
        const char *file;
        int row, column;
    } cases[] = {
        {"far.xlsx", 19999, kMaxColumns - 1},  // XFD20000
        {"corner.xlsx", kMaxRows - 1, kMaxColumns - 1},
        {"wide.xlsx", 1, 200},
    };
    // Each case writes a title at A1 and the number 7 at the far cell, then reads the book back.
    for (const auto &c : cases) {
        const QString file = path(c.file);
        {
            Writer w;
            ASSERT_TRUE(w.open(file, QStringLiteral("Лист1")));
            w.writeText(0, 0, QStringLiteral("IDW1"));
            w.writeNumber(c.row, c.column, 7);
            ASSERT_TRUE(w.close()) << w.errorText().toStdString();
        }
        Reader r;
        ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
        Sheet s;
        ASSERT_TRUE(r.sheet(QStringLiteral("Лист1"), &s)) << c.file << ": " << r.errorText().toStdString();
        // Counts are one past the last 0-based index, so the far cell alone fixes both extents.
        EXPECT_EQ(s.rowCount(), c.row + 1) << c.file;
        EXPECT_EQ(s.columnCount, c.column + 1) << c.file;
        EXPECT_EQ(s.storedCellCount(), 2) << c.file;
        EXPECT_EQ(s.stored.size(), 2) << c.file;
        EXPECT_EQ(s.cell(0, 0).text, "IDW1") << c.file;
        EXPECT_EQ(s.cell(c.row, c.column).number, 7) << c.file;
        // Neighbours to the left and above read as empty without being stored; in the wide case
        // the cell above is in row 0.
        EXPECT_TRUE(s.cell(c.row, c.column - 1).isEmpty()) << c.file;
        EXPECT_TRUE(s.cell(c.row - 1, c.column).isEmpty()) << c.file;
    }
}

TEST(XlsSheet, CellsSetOutOfOrderFindTheirPlace)
{
    Sheet s;
    // Cells are set in no order and with repeats, before settle() is called.
    s.set(5, 3, Cell::makeNumber(1));
    s.set(2, 7, Cell::makeNumber(2));
    s.set(5, 1, Cell::makeNumber(3));
    s.set(5, 3, Cell::makeNumber(4)); // the same cell again: replaced
    s.set(9, 0, Cell());              // nothing stored for an empty cell
    s.set(2, 7, Cell::makeNumber(5)); // set aside twice: the last one kept
    s.set(2, 7, Cell::makeNumber(6));
    // Before the sheet is settled the cells are found all the same.
    EXPECT_EQ(s.cell(5, 3).number, 4);
    EXPECT_EQ(s.cell(2, 7).number, 6);
    // rowCount reaches the highest stored row, 5, plus one; the empty cell at row 9 set nothing
    // and so does not count.
    EXPECT_EQ(s.rowCount(), 6);
    // settle() sorts rows and cells, keeping the last value set for each place, as the checks
    // below require.
    s.settle();
    // Two rows, 2 and 5, in ascending order, and row 5's cells sorted by column, so column 1 comes
    // before 3.
    ASSERT_EQ(s.stored.size(), 2);
    EXPECT_EQ(s.stored[0].row, 2);
    EXPECT_EQ(s.stored[1].row, 5);
    EXPECT_EQ(s.stored[1].cells[0].column, 1);
    EXPECT_EQ(s.cell(5, 3).number, 4);
    EXPECT_EQ(s.cell(2, 7).number, 6);
    // Three distinct places hold values: (2,7), (5,1) and (5,3).
    EXPECT_EQ(s.storedCellCount(), 3);
    EXPECT_EQ(s.rowCount(), 6);
    // The highest column, 7, gives eight columns.
    EXPECT_EQ(s.columnCount, 8);

    // A stored cell set again out of order, between and after stored ones
    // of its row, and rows before, between and after the stored ones.
    Sheet t;
    // Ten sets on eight places: (3,2) and (8,0) are each set twice, and the later values, 4 and
    // 10, must win.
    for (const auto &[r, c, v] : std::initializer_list<std::tuple<int, int, double>>{
             {3, 2, 1}, {3, 6, 2}, {8, 0, 3}, {3, 2, 4}, {3, 4, 5}, {1, 9, 6}, {5, 5, 7}, {3, 0, 8}, {3, 7, 9}, {8, 0, 10}})
        t.set(r, c, Cell::makeNumber(v));
    t.settle();
    QStringList cells;
    for (const Sheet::StoredRow &row : t.stored)
        for (const Sheet::StoredCell &c : row.cells)
            cells << QStringLiteral("%1,%2=%3").arg(row.row).arg(c.column).arg(c.cell.number);
    // Rows ascend and each row's columns ascend, so row 3 reads 0,2,4,6,7 although it was set as
    // 2,6,2,4,0,7.
    EXPECT_EQ(cells.join(u' '), u"1,9=6 3,0=8 3,2=4 3,4=5 3,6=2 3,7=9 5,5=7 8,0=10");
    EXPECT_EQ(t.storedCellCount(), 8);
}

// Cells out of reading order (a row right to left, rows bottom up) read as
// fast as in order: the books read whole, every cell in its place. The guard
// only catches a return of the square; the figures are bench_import's.
TEST_F(XlsReaderTest, CellsInAnyOrderReadInTheTimeOfReadingOrder)
{
    // Each helper book is written under its key and suffix, then opened and its first sheet read.
    for (const qvtest::OrderBook &book : qvtest::outOfOrderBooks()) {
        SCOPED_TRACE(book.key);
        const QString file = dir.filePath(QLatin1String(book.key) + QLatin1String(book.suffix));
        ASSERT_TRUE(book.write(file));
        QElapsedTimer timer;
        // The timer spans open() and the sheet read together; 5 seconds is a coarse bound.
        timer.start();
        Reader r;
        Sheet s;
        ASSERT_TRUE(r.open(file) && r.sheet(r.sheetNames().value(0), &s)) << r.errorText().toStdString();
        EXPECT_LT(timer.elapsed(), 5000);
        // Every cell is stored: rows times columns.
        ASSERT_EQ(s.storedCellCount(), book.rows * book.columns);
        ASSERT_EQ(s.stored.size(), book.rows);
        EXPECT_EQ(s.rowCount(), book.rows);
        EXPECT_EQ(s.columnCount, book.columns);
        for (int i = 0; i < s.stored.size(); ++i) {
            const Sheet::StoredRow &row = s.stored[i];
            ASSERT_EQ(row.row, i);
            ASSERT_EQ(row.cells.size(), book.columns);
            for (int c = 0; c < row.cells.size(); ++c) {
                ASSERT_EQ(row.cells[c].column, c);
                // The books hold each cell's column as its value when they have several columns,
                // and row + 1 when they have one, so any cell out of place fails here.
                ASSERT_EQ(row.cells[c].cell.number, book.columns > 1 ? c : i + 1);
            }
        }
    }
}

// A number in a date format past Excel's dates (31.12.9999) or before them
// stays the number it is, in both kinds of book.
TEST_F(XlsReaderTest, NumbersOutsideExcelsDatesStayNumbers)
{
    // 2958465 is the last serial given a date here, and a fraction on it still reads as a time of
    // day.
    EXPECT_EQ(excelSerialToDateTime(2958465), QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(excelSerialToDateTime(2958465.5), QDateTime(QDate(9999, 12, 31), QTime(12, 0), Qt::UTC));
    // One past that serial, huge values in either direction, negatives and NaN all give no date.
    for (const double outside : {2958466.0, 1e300, -1e300, -1.0, std::nan("")})
        EXPECT_FALSE(excelSerialToDateTime(outside).isValid()) << outside;

    // Two serials in range and four outside, written into both kinds of book under a date format.
    const QList<double> values{42000, 2958465, 2958466, 1e300, -1e300, -1};
    QByteArray xml = qvtest::sheetHead() + "<row r=\"1\">";
    for (int c = 0; c < values.size(); ++c)
        xml += "<c r=\"" + QByteArray(1, char('A' + c)) + "1\" s=\"1\"><v>" + QByteArray::number(values[c], 'g', 17) + "</v></c>";
    xml += "</row>" + qvtest::sheetTail();
    qvtest::ZipParts parts = qvtest::oneSheetFrame();
    // Style 1 uses built-in format 14; style 0 is General.
    parts.append({QStringLiteral("xl/styles.xml"),
                  R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)"});
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), xml});
    const QString xlsx = dir.filePath(QStringLiteral("far-dates.xlsx"));
    ASSERT_TRUE(qvtest::writeZip(xlsx, parts));

    // The .xls: a cell format (XF) 15 of the built-in date format 14 after
    // the book's first fifteen.
    const QString xls = dir.filePath(QStringLiteral("far-dates.xls"));
    QByteArray records;
    // Each record carries row 0, column c and cell format 15, then the value as eight
    // little-endian bytes.
    for (int c = 0; c < values.size(); ++c) {
        QByteArray n;
        qvtest::detail::put16(n, 0);
        qvtest::detail::put16(n, quint16(c));
        qvtest::detail::put16(n, 15);
        const double v = qToLittleEndian(values[c]);
        n.append(reinterpret_cast<const char *>(&v), 8);
        qvtest::detail::record(records, 0x0203, n);
    }
    // Fifteen entries of format 0, then format 14 at index 15, the index the records name.
    QList<quint16> formats(15, 0);
    formats << 14;
    ASSERT_TRUE(qvtest::writeXls(xls, {{"Reg", 1, quint16(values.size()), {}, {}, records}}, 9,
                                 qvtest::detail::cellFormats(formats)));

    // Both books must give the same cells.
    for (const QString &file : {xlsx, xls}) {
        SCOPED_TRACE(file.toStdString());
        Reader r;
        Sheet s;
        ASSERT_TRUE(r.open(file) && r.sheet(r.sheetNames().value(0), &s)) << r.errorText().toStdString();
        EXPECT_EQ(s.cell(0, 0).type, CellType::Date);
        EXPECT_EQ(s.cell(0, 0).date.date(), QDate(2014, 12, 27));
        EXPECT_EQ(s.cell(0, 1).date.date(), QDate(9999, 12, 31));
        for (int c = 2; c < values.size(); ++c) {
            // Out-of-range cells keep the Number type and their exact value, negatives included.
            EXPECT_EQ(s.cell(0, c).type, CellType::Number) << c;
            EXPECT_EQ(s.cell(0, c).number, values[c]) << c;
        }
    }
}

TEST_F(XlsReaderTest, SheetBeyondTheCellLimitIsRefused)
{
    const QString file = path("big.xlsx");
    {
        Writer w;
        ASSERT_TRUE(w.open(file, QStringLiteral("Лист1")));
        // 30 rows of 4 numbers: 120 stored cells.
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 4; ++c)
                w.writeNumber(r, c, r * 4 + c);
        ASSERT_TRUE(w.close());
    }
    // At a limit equal to the count the sheet reads; one below it, or far below, refuses it.
    for (const int limit : {120, 119, 1}) {
        Reader r;
        // The limit is set before open() on a fresh Reader for each pass.
        r.setMaxCells(limit);
        ASSERT_TRUE(r.open(file));
        Sheet s;
        const bool read = r.sheet(QStringLiteral("Лист1"), &s);
        // open() succeeds at every limit, so only sheet() refuses.
        EXPECT_EQ(read, limit >= 120) << limit;
        if (!read) {
            EXPECT_EQ(r.errorText(), QStringLiteral("Лист \"Лист1\" слишком велик: в нём больше %1 заполненных ячеек.")
                                         .arg(limit))
                << r.errorText().toStdString();
            EXPECT_TRUE(s.stored.isEmpty());
        }
    }
}

// xlwt's Excel 97 files. FreeXL holds a sheet's whole grid, up to its
// farthest cell: a far cell within 5,000,000 cells of grid reads into a sparse
// sheet; one at the last row and column such a sheet has is refused before
// FreeXL takes the 260 MB its grid would cost.
TEST_F(XlsReaderTest, Excel97FarAwayCellIsHeldSparselyOrRefused)
{
    const struct
    {
        const char *name;
        int row, column;
        bool reads;
    } cases[] = {{"within.xls", 19999, 249, true}, {"far.xls", 65535, 255, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        const QString script = QStringLiteral(
            "import sys, xlwt\n"
            "b = xlwt.Workbook(encoding='utf-8')\n"
            "s = b.add_sheet('Лист1')\n"
            "s.write(0, 0, 'IDW1'); s.write(int(sys.argv[2]), int(sys.argv[3]), 7)\n"
            "b.save(sys.argv[1])\n");
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), script, file, QString::number(c.row), QString::number(c.column)});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            GTEST_SKIP() << "python3-xlwt is not installed: " << p.readAllStandardError().toStdString();
        Reader r;
        // A grid over the bound is refused by open() itself, before any sheet is asked for.
        if (!c.reads) {
            EXPECT_FALSE(r.open(file));
            // Numbers in the message are grouped by Russian locale rules, so the expected text
            // formats them the same way.
            const QLocale ru(QLocale::Russian);
            EXPECT_EQ(r.errorText(), QStringLiteral("Книга Excel не прочитана: листы книги вместе занимают больше %1 ячеек "
                                                    "(самый большой — %2 строк на 256 столбцов). Файл повреждён или "
                                                    "составлен так, чтобы переполнить память.")
                                         .arg(ru.toString(5000000), ru.toString(65536)));
            continue;
        }
        ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
        Sheet s;
        ASSERT_TRUE(r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
        EXPECT_EQ(s.rowCount(), c.row + 1);
        EXPECT_EQ(s.columnCount, c.column + 1);
        EXPECT_EQ(s.storedCellCount(), 2);
        EXPECT_EQ(s.cell(c.row, c.column).number, 7);
    }
}

// Parts that unpack to far more than a register holds are refused as they
// stream in, with a message, before the memory fills: blanks (one run the XML
// reader would hold whole), empty elements packed a thousand to one, and a
// shared-string table of blanks.
TEST_F(XlsReaderTest, WorkbooksThatUnpackPastTheBoundsAreRefused)
{
    using qvtest::RepeatedPart;
    // One MiB of spaces, which compresses to almost nothing.
    const QByteArray mib(1 << 20, ' ');
    QByteArray emptyCells;
    // About 1 MiB of empty self-closing cells, all naming A2.
    while (emptyCells.size() < (1 << 20))
        emptyCells += "<c r=\"A2\"/>";
    const QByteArray plainSheet = qvtest::sheetHead() + R"(<row r="1"><c r="A1"><v>1</v></c></row>)" + qvtest::sheetTail();
    struct Case
    {
        const char *name;
        RepeatedPart part;
        bool sheetToo; // a plain sheet part beside the repeated one
        QString what;  // how the message names the part
    };
    // Each case's unit of about 1 MiB is repeated 1,000 times, so the part unpacks to roughly
    // 1,000 MiB while the file stays under 2 MiB, as checked below.
    const Case cases[] = {
        {"blanks.xlsx",
         {QStringLiteral("xl/worksheets/sheet1.xml"), qvtest::sheetHead() + R"(<row r="1"><c r="A1"><v>1</v></c></row>)", mib,
          1000, qvtest::sheetTail()},
         false, QStringLiteral("лист \"Лист1\"")},
        {"cells.xlsx",
         {QStringLiteral("xl/worksheets/sheet1.xml"), qvtest::sheetHead() + R"(<row r="2">)", emptyCells, 1000,
          "</row>" + qvtest::sheetTail()},
         false, QStringLiteral("лист \"Лист1\"")},
        {"shared.xlsx",
         {QStringLiteral("xl/sharedStrings.xml"), R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>)",
          mib, 1000, "</t></si></sst>"},
         true, QStringLiteral("таблица строк книги")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::ZipParts parts = qvtest::oneSheetFrame();
        // For the shared-string case a normal sheet is added so the only oversize part is the
        // string table.
        if (c.sheetToo)
            parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), plainSheet});
        const QString file = path(c.name);
        ASSERT_TRUE(qvtest::writeZip(file, parts, {c.part}));
        // 2 << 20 is 2 MiB.
        EXPECT_LT(QFileInfo(file).size(), 2 << 20);
        Reader r;
        Sheet s;
        // The refusal may come from open() or from sheet(); either way the message names the part.
        const bool read = r.open(file) && r.sheet(QStringLiteral("Лист1"), &s);
        ASSERT_FALSE(read);
        EXPECT_EQ(r.errorText(), QStringLiteral("Книга Excel не прочитана: %1 распаковывается в слишком большой объём. "
                                                "Файл повреждён или составлен так, чтобы переполнить память.")
                                     .arg(c.what))
            << r.errorText().toStdString();
        EXPECT_TRUE(s.stored.isEmpty());
    }

    // Well under the bounds the same kind of part reads: 6 MiB of blanks in
    // runs of 1 MiB, packed far more than a hundred to one.
    const QString fine = path("fine.xlsx");
    // Six repeats of an empty row element plus 1 MiB of spaces, after a first row holding 7.
    ASSERT_TRUE(qvtest::writeZip(fine, qvtest::oneSheetFrame(),
                                 {{QStringLiteral("xl/worksheets/sheet1.xml"), qvtest::sheetHead() + R"(<row r="1"><c r="A1"><v>7</v></c></row>)",
                                   "<row r=\"2\"/>" + mib, 6, qvtest::sheetTail()}}));
    Reader r;
    Sheet s;
    ASSERT_TRUE(r.open(fine) && r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(s.cell(0, 0).number, 7);
}

// Cells Excel never writes as numbers stay texts, for the import to name them.
TEST_F(XlsReaderTest, NanAndInfinityAreTextsNotNumbers)
{
    Reader r;
    // A1 and B1 hold nan and inf as values and C1 a plain 1e10; D1 and E1 hold a formula with its
    // cached error, D1 untyped and E1 typed e; F1 holds a formula with no cached value.
    ASSERT_TRUE(r.open(handMade("nan.xlsx", qvtest::sheetHead() + R"(<row r="1"><c r="A1"><v>nan</v></c><c r="B1"><v>inf</v></c><c r="C1"><v>1e10</v></c><c r="D1"><f>1/0</f><v>#DIV/0!</v></c><c r="E1" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="F1"><f>A1</f></c></row>)" + qvtest::sheetTail())));
    Sheet s;
    ASSERT_TRUE(r.sheet(QStringLiteral("Январь"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(s.cell(0, 0).type, CellType::Text);
    EXPECT_EQ(s.cell(0, 0).text, "nan");
    EXPECT_EQ(s.cell(0, 1).type, CellType::Text);
    EXPECT_EQ(s.cell(0, 2).number, 1e10);
    // Without t="e", the cached error text is not a number and stays text.
    EXPECT_EQ(s.cell(0, 3).type, CellType::Text);
    EXPECT_EQ(s.cell(0, 4).type, CellType::Error);
    EXPECT_EQ(s.cell(0, 4).text, "#DIV/0!");
    EXPECT_EQ(s.cell(0, 5).type, CellType::Empty); // a formula never calculated
}

// What sound writers other than Excel write past Excel's own limits (openpyxl
// a 32-character sheet name, LibreOffice a longer cell text, any writer more
// sheets or formats than the import takes) is refused saying only what is
// wrong: such a book is not called damaged or made to fill the memory.
TEST_F(XlsReaderTest, OddBooksOfSoundWritersAreRefusedWithoutBeingCalledHostile)
{
    const QLocale ru(QLocale::Russian);
    const QByteArray bookHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    const QByteArray firstSheet = R"(<sheet name="Лист1" sheetId="1" r:id="rId1"/>)";
    QByteArray manySheets = firstSheet;
    // 1,000 further sheets, 1,001 in all, each pointing at the same rId1 part.
    for (int i = 2; i <= 1001; ++i)
        manySheets += "<sheet name=\"S" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    QByteArray numberFormats, cellFormats;
    // i from 0 to 65536 makes 65,537 entries of each kind, one over the bound; number format ids
    // start at 164.
    for (int i = 0; i <= 65536; ++i) {
        numberFormats += R"(<numFmt numFmtId=")" + QByteArray::number(164 + i) + R"(" formatCode="0.0"/>)";
        cellFormats += R"(<xf numFmtId="0"/>)";
    }
    const QByteArray stylesHead = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    // One character over the 32,767 a cell can hold.
    const QByteArray longText(32768, 'x');
    const QByteArray plainSheet = qvtest::sheetHead() + R"(<row r="1"><c r="A1"><v>7</v></c></row>)" + qvtest::sheetTail();
    const struct
    {
        const char *name;
        QString part;
        QByteArray data;
        QString detail;
    } cases[] = {
        {"32-character sheet name", QStringLiteral("xl/workbook.xml"),
         bookHead + R"(<sheet name="Отгрузка за март 2015 года завод" sheetId="1" r:id="rId1"/></sheets></workbook>)",
         QStringLiteral("описание листов книги содержит имя листа длиннее 31 знака, а в Excel их не бывает больше")},
        {"1,001 sheets", QStringLiteral("xl/workbook.xml"), bookHead + manySheets + "</sheets></workbook>",
         QStringLiteral("описание листов книги содержит больше %1 листов").arg(ru.toString(1000))},
        {"cell text of 32,768 characters", QStringLiteral("xl/worksheets/sheet1.xml"),
         qvtest::sheetHead() + R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + longText + "</t></is></c></row>" + qvtest::sheetTail(),
         QStringLiteral("лист \"Лист1\" содержит текст длиннее %1 знаков, а в ячейке Excel их не бывает больше").arg(ru.toString(32767))},
        {"shared text of 32,768 characters", QStringLiteral("xl/sharedStrings.xml"),
         R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>)" + longText + "</t></si></sst>",
         QStringLiteral("таблица строк книги содержит текст длиннее %1 знаков, а в ячейке Excel их не бывает больше").arg(ru.toString(32767))},
        {"65,537 number formats", QStringLiteral("xl/styles.xml"), stylesHead + "<numFmts>" + numberFormats + "</numFmts></styleSheet>",
         QStringLiteral("таблица форматов книги содержит больше %1 форматов чисел").arg(ru.toString(65536))},
        {"65,537 cell formats", QStringLiteral("xl/styles.xml"), stylesHead + "<cellXfs>" + cellFormats + "</cellXfs></styleSheet>",
         QStringLiteral("таблица форматов книги содержит больше %1 форматов ячеек").arg(ru.toString(65536))},
    };
    // Each case swaps exactly one part of the frame for its odd version, so the message can come
    // only from that part.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::ZipParts parts = qvtest::oneSheetFrame();
        parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), plainSheet});
        parts.removeIf([&](const auto &p) { return p.first == c.part; });
        parts.append({c.part, c.data});
        const QString file = path("odd.xlsx");
        // Removed first so each case writes a fresh file at the same path.
        QFile::remove(file);
        ASSERT_TRUE(qvtest::writeZip(file, parts));
        Reader r;
        Sheet s;
        // Either step may refuse; the message must be exactly the plain form, with no wording
        // about damage or memory.
        EXPECT_FALSE(r.open(file) && r.sheet(QStringLiteral("Лист1"), &s));
        // Compared as std::string so a failing check prints both texts readably.
        EXPECT_EQ(r.errorText().toStdString(), QStringLiteral("Книга Excel не прочитана: %1.").arg(c.detail).toStdString());
    }
}

// Another program shortens the chosen file while it is read (an export
// rewriting it, a sync client): the reading ends with the message, the
// process goes on. The file is shortened from the reader's own question
// whether to stop, at its first, second or fifth asking.
TEST_F(XlsReaderTest, FileShortenedWhileReadGivesTheMessage)
{
    // Some 3 MB in either kind: numbers down 60 columns of 5,000 rows.
    QList<std::pair<quint16, quint16>> cells;
    // 5,000 × 60 = 300,000 cell positions, shared by both books.
    for (int r = 0; r < 5000; ++r)
        for (int c = 0; c < 60; ++c)
            cells.append({quint16(r), quint16(c)});
    const QString xls = dir.filePath(QStringLiteral("whole.xls"));
    ASSERT_TRUE(qvtest::writeXls(xls, {{"Reg", 5000, 60, cells, {}, {}}}));
    // Over 2 MiB, so cutting to half or to 512 bytes removes real data.
    ASSERT_GT(QFileInfo(xls).size(), 2 << 20);
    const QString xlsx = dir.filePath(QStringLiteral("whole.xlsx"));
    {
        Writer w;
        ASSERT_TRUE(w.open(xlsx, QStringLiteral("Лист1")));
        for (const auto &[r, c] : cells)
            w.writeNumber(r, c, r * 60.0 + c + 0.5);
        ASSERT_TRUE(w.close());
    }
    for (const QString &whole : {xls, xlsx}) {
        const qint64 size = QFileInfo(whole).size();
        // The file is cut at the first, second or fifth call of the interruption check, to no
        // bytes, 512 bytes, half, or all but the last byte.
        for (const int asking : {1, 2, 5}) {
            for (const qint64 left : {qint64(0), qint64(512), size / 2, size - 1}) {
                SCOPED_TRACE(QStringLiteral("%1, asked %2 times, %3 bytes left").arg(whole).arg(asking).arg(left).toStdString());
                // The copy keeps the source's suffix, .xls or .xlsx.
                const QString file = dir.filePath(QStringLiteral("shortened") + whole.mid(whole.lastIndexOf(u'.')));
                // QFile::copy does not overwrite, so the previous copy is removed first.
                QFile::remove(file);
                ASSERT_TRUE(QFile::copy(whole, file));
                int asked = 0;
                Reader r;
                // The callback never asks to stop; it only counts its calls and shortens the file
                // once, on the chosen call.
                r.setInterruption([&] {
                    if (++asked == asking) {
                        EXPECT_TRUE(QFile::resize(file, left));
                    }
                    return false;
                });
                Sheet s;
                const bool read = r.open(file) && r.sheet(r.sheetNames().value(0), &s);
                // The file must actually have been shortened, or the case would test nothing.
                ASSERT_GE(asked, asking);
                if (whole == xls) {
                    // Shortened while its compound file is checked.
                    EXPECT_FALSE(read);
                    EXPECT_EQ(r.errorText(),
                              QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.").arg(file));
                } else if (read) {
                    // Only the zip's closing bytes, read before, were cut off.
                    EXPECT_EQ(s.storedCellCount(), cells.size());
                    // The last cell confirms that the whole grid was read before the cut.
                    EXPECT_EQ(s.cell(4999, 59).number, 4999 * 60.0 + 59.5);
                } else {
                    EXPECT_TRUE(r.errorText().contains(QStringLiteral("повреждена"))) << r.errorText().toStdString();
                }
            }
        }
    }
}
