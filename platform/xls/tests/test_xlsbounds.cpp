// Workbooks made to hold the reader: each shape is refused, in Russian, within
// a bound on the heap the reader took; workbooks of the same kinds within the
// bounds still read.
#include "handmadexls.h"
#include "handmadexlsx.h"
#include "heapmeter.h"
#include "hostilebooks.h"
#include "qv/xlsreader.h"
#include "xlsxsheet_p.h"
#include "xmlguard_p.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::xls;

namespace {

// Each test gets its own temporary directory, so file names reused across tests or cases never
// collide.
class XlsBounds : public ::testing::Test
{
protected:
    // If the directory could not be made, the test stops here before any book is written.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// The heap each shape may take before its refusal: well under what a desk
// spares, and far under what each took before it was bounded.
struct Bound
{
    // Matched to a hostile book's key by exact string comparison.
    const char *key;
    // The ceiling on the heap peak, in MB, checked only when metering works.
    double megabytes;
};
// Every key in qvtest::hostileBooks() needs an entry here; without one the bound stays 0 and the
// ASSERT_GT below fails, so a new shape cannot go unbounded.
constexpr Bound kHeapBounds[] = {
    {"attributes", 8},      {"depth", 8},           {"long-shared-texts", 40}, {"shared-total", 100},
    {"long-attribute", 8},  {"long-cell-text", 8},  {"sheet-texts", 100},      {"xls-grids", 8},
    {"xls-grids-named-xlsx", 8},  {"xls-fat-loop", 8},     {"xls-fat-loop-named-xlsx", 8},
    {"xls-difat-loop", 8},        {"xls-difat-loop-named-xlsx", 8},                   {"sheet-names", 16},
    {"empty-cells-comment", 16},  {"empty-cells", 16},     {"number-formats", 32},
    {"styles-elements", 16},      {"workbook-elements", 16}, {"shared-elements", 100},
    {"relationships-elements", 16},
};

} // namespace

TEST_F(XlsBounds, EveryShapeIsRefusedWithinItsHeap)
{
    for (const qvtest::HostileBook &book : qvtest::hostileBooks()) {
        SCOPED_TRACE(book.key);
        const QString file = path(QString::fromLatin1(book.key) + QString::fromLatin1(book.suffix));
        ASSERT_TRUE(book.write(file));
        // Each book stays under 25 << 20 = 26,214,400 bytes, so what the heap bound catches comes
        // from the book's shape, not its size.
        EXPECT_LT(QFileInfo(file).size(), 25 << 20);
        double bound = 0;
        // A linear search; if a key were listed twice, the later entry would win.
        for (const Bound &b : kHeapBounds)
            if (qstrcmp(b.key, book.key) == 0)
                bound = b.megabytes;
        ASSERT_GT(bound, 0);
        // Started just before the reader, so the peak covers the open, the sheet read and the
        // refusal.
        qvtest::HeapPeak heap;
        QElapsedTimer timer;
        timer.start();
        bool read = false;
        QString refusal;
        {
            // Reader and Sheet live in this inner scope and are destroyed before the peak is read;
            // the refusal text is copied out first.
            Reader r;
            Sheet s;
            // When open fails the sheet is never asked for; with no sheet names, value(0) gives an
            // empty name.
            read = r.open(file) && r.sheet(r.sheetNames().value(0), &s);
            refusal = r.errorText();
        }
        const double took = heap.megabytes();
        const double seconds = timer.nsecsElapsed() / 1e9;
        EXPECT_FALSE(read);
        EXPECT_EQ(refusal.toStdString(), book.refusalFor(file).toStdString());
        // Without metering, only the refusal and its exact Russian text are checked.
        if (qvtest::HeapPeak::metered()) {
            EXPECT_LT(took, bound) << "heap at its peak, MB";
        }
        // Prints timing and peak for every shape as a record; it asserts nothing.
        std::printf("%-26s refused in %.2f s, heap at its peak %.1f MB\n", book.key, seconds, took);
    }
}

// The content types part is one the reader never opens: filled with empty
// elements it costs the reading nothing, and the book reads.
TEST_F(XlsBounds, APartTheReaderNeverOpensCostsNothing)
{
    const QString file = path(QStringLiteral("content-types.xlsx"));
    ASSERT_TRUE(qvtest::detail::withScatteredPart(
        file, qvtest::detail::scatteredElements(QStringLiteral("[Content_Types].xml"),
                                                R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)",
                                                "<Default/>", "</Types>")));
    qvtest::HeapPeak heap;
    Reader r;
    Sheet s;
    // Read by the sheet name the book was written with, so the reader must reach the sheet past
    // the filled part.
    ASSERT_TRUE(r.open(file) && r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("x"));
    if (qvtest::HeapPeak::metered()) {
        // The same 8 MB bound as most refused shapes, here for a book that reads.
        EXPECT_LT(heap.megabytes(), 8);
    }
}

// Just within each bound, and the same kind past it as the guard sees it.
TEST_F(XlsBounds, WorkbooksJustWithinTheBoundsRead)
{
    using qvtest::sheetHead;
    using qvtest::sheetTail;
    QByteArray wide = "<row r=\"1\"";
    // r plus a1 through a(kMaxAttributes - 1) gives exactly kMaxAttributes attributes: with a
    // limit of 64, r and a1..a63.
    for (int i = 1; i < qv::xls::detail::XmlShapeGuard::kMaxAttributes; ++i)
        wide += " a" + QByteArray::number(i) + "=\"1\"";
    wide += R"(><c r="A1"><v>7</v></c></row>)";
    QByteArray deep = R"(<row r="1"><c r="A1"><v>7</v></c></row>)";
    QByteArray nest;
    // One hundred <x> levels nested inside extLst, closed in reverse.
    for (int i = 0; i < 100; ++i)
        nest += "<x>";
    for (int i = 0; i < 100; ++i)
        nest += "</x>";
    // 32767 characters of plain ASCII in one inline text.
    const QByteArray longest(32767, 'y');
    const struct
    {
        const char *name;
        QByteArray rows;
    } cases[] = {
        {"wide", wide},
        {"deep", deep + "<extLst>" + nest + "</extLst>"},
        {"longest", R"(<row r="1"><c r="A1"><v>7</v></c><c r="B1" t="inlineStr"><is><t>)" + longest + "</t></is></c></row>"},
        // A character outside the basic plane counts once, as Excel counts it.
        {"longest-with-emoji", R"(<row r="1"><c r="A1"><v>7</v></c><c r="B1" t="inlineStr"><is><t>)"
                                   + QString(32766, u'я').toUtf8() + "😀</t></is></c></row>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::ZipParts parts = qvtest::oneSheetFrame();
        parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheetHead() + c.rows + sheetTail()});
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(qvtest::writeZip(file, parts));
        Reader r;
        Sheet s;
        ASSERT_TRUE(r.open(file) && r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
        // A1 holds 7 in every case, so the number shows the sheet was read, not merely opened.
        EXPECT_EQ(s.cell(0, 0).number, 7);
    }

    // An .xls whose sheets span 5,000,000 cells together reads; its cells as written.
    const QString xls = path(QStringLiteral("within.xls"));
    // Reg declares 50,000 × 23 = 1,150,000 cells and Two declares 385,000 × 10 = 3,850,000,
    // exactly 5,000,000 together; only the listed cells are written.
    ASSERT_TRUE(qvtest::writeXls(xls, {{"Reg", 50000, 23, {{0, 0}, {49999, 22}}, {}, {}}, {"Two", 3850000 / 10, 10, {{2, 3}}, {}, {}}}));
    Reader r;
    // Started after the Reader exists, so only the open is metered.
    qvtest::HeapPeak heap;
    ASSERT_TRUE(r.open(xls)) << r.errorText().toStdString();
    // Read in one pass, without FreeXL's grids of 16 bytes a cell (some 80 MB
    // here): what the sheets declare costs nothing.
    if (qvtest::HeapPeak::metered()) {
        EXPECT_LT(heap.megabytes(), 4);
    }
    Sheet s;
    ASSERT_TRUE(r.sheet(QStringLiteral("Reg"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(s.cell(49999, 22).number, 1);
    // Only the two cells written in Reg are stored, not its declared grid.
    EXPECT_EQ(s.storedCellCount(), 2);
}

// The guard follows what a tag is: quotes, comments, CDATA sections, document
// types and instructions may hold "<", ">" and "=", which count for nothing.
TEST(XmlShapeGuard, CountsOnlyTagsAttributesAndTexts)
{
    using qv::xls::detail::XmlShapeGuard;
    using V = XmlShapeGuard::Verdict;
    // Repeats the opening tag without closing it, so the depth equals the count.
    const auto nested = [](int depth, const QByteArray &open) {
        QByteArray x;
        for (int i = 0; i < depth; ++i)
            x += open;
        return x;
    };
    const auto attributes = [](int n) {
        QByteArray x = "<a";
        for (int i = 0; i < n; ++i)
            x += " a" + QByteArray::number(i) + "=\"" + (i % 2 ? "x/" : "1=2") + "\"";
        return x + "/>";
    };
    const struct
    {
        const char *name;
        QByteArray xml;
        V verdict;
    } cases[] = {
        {"markup in comments and the like",
         R"(<?xml version="1.0"?><!DOCTYPE a [<!ENTITY e "x>y">]><a><!-- <b c="> = --><![CDATA[<c>=<d>]]><?pi a="<"?></a>)",
         V::Fine},
        {"128 deep", nested(128, "<a x=\"1/\">"), V::Fine},
        {"129 deep", nested(129, "<a>"), V::TooDeep},
        {"empty elements nest nothing", nested(1000, "<a/>"), V::Fine},
        {"ended elements nest nothing", nested(1000, "<a></a>"), V::Fine},
        {"64 attributes", attributes(64), V::Fine},
        {"65 attributes", attributes(65), V::TooManyAttributes},
        {"attribute of 256 KiB", "<a b=\"" + QByteArray(256 << 10, '>') + "\"/>", V::Fine},
        {"attribute past 256 KiB", "<a b=\"" + QByteArray((256 << 10) + 1, '>') + "\"/>", V::AttributeTooLong},
        {"tag past 1 MiB", "<a" + nested(5, " b=\"" + QByteArray(250 << 10, 'x') + "\"") + "/>", V::TagTooLong},
        {"text past 4 MiB", "<a>" + QByteArray((4 << 20) + 1, 'x'), V::TextTooLong},
        {"comment past 4 MiB", "<a><!--" + QByteArray((4 << 20) + 1, '>') + "-->", V::TextTooLong},
    };
    for (const auto &c : cases) {
        // Feeding in chunks of 1, 7 and 65536 bytes makes every counter carry across feed
        // boundaries; the verdict must not depend on the chunking.
        for (const qsizetype chunk : {qsizetype(1), qsizetype(7), qsizetype(1) << 16}) {
            // Byte-at-a-time feeding is skipped for inputs over 64 KiB, which only the larger
            // chunks cover.
            if (chunk == 1 && c.xml.size() > (1 << 16))
                continue;
            XmlShapeGuard guard;
            for (qsizetype at = 0; at < c.xml.size(); at += chunk)
                guard.feed(c.xml.constData() + at, size_t(std::min(chunk, c.xml.size() - at)));
            EXPECT_EQ(guard.verdict(), c.verdict) << c.name << ", chunks of " << chunk;
        }
    }
}

// A damaged sheet is refused in Russian to the end of the message.
TEST_F(XlsBounds, DamagedSheetsAreRefusedInRussian)
{
    const struct
    {
        const char *name;
        QByteArray sheet;
        QString meaning;
    } cases[] = {
        {"cut", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>", QStringLiteral("документ обрывается раньше своего конца")},
        {"mismatch", "<worksheet><sheetData></row></sheetData></worksheet>",
         QStringLiteral("открывающий и закрывающий теги элемента не совпадают")},
        {"twice", "<worksheet><sheetData><row r=\"1\" r=\"2\"/></sheetData></worksheet>",
         QStringLiteral("атрибут «r» указан дважды")},
        {"prefix", "<worksheet><x:sheetData/></worksheet>", QStringLiteral("префикс пространства имён «x» не объявлен")},
        {"after", "<worksheet/><worksheet/>", QStringLiteral("после конца документа есть ещё данные")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::ZipParts parts = qvtest::oneSheetFrame();
        parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), c.sheet});
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(qvtest::writeZip(file, parts));
        Reader r;
        Sheet s;
        ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
        EXPECT_FALSE(r.sheet(QStringLiteral("Лист1"), &s));
        EXPECT_EQ(r.errorText().toStdString(),
                  QStringLiteral("Книга Excel повреждена: ошибка в xl/worksheets/sheet1.xml (строка 1): %1").arg(c.meaning).toStdString());
    }
    // A message of a later Qt the table does not know: its kind, in Russian.
    EXPECT_EQ(qv::xls::detail::russianXmlError(QStringLiteral("Something new."), QXmlStreamReader::NotWellFormedError),
              QStringLiteral("документ составлен с нарушением правил XML"));
    // A known message keeps the quoted character it reports, set in Russian quotation marks.
    EXPECT_EQ(qv::xls::detail::russianXmlError(QStringLiteral("Expected '>', but got 'x'."), QXmlStreamReader::NotWellFormedError),
              QStringLiteral("ожидалось '>', а встретилось «x»"));
}
