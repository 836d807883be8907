// Page layout without painting: text heights come from a fixed measurer, so
// every position below is exact.
#include "qv/report.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace qv::report;

namespace {

// 2 mm per character, 4 mm per line.
double measureFixed(const QString &text, const QFont &, double widthMm, bool wrap)
{
    // The floor of one character a line keeps a box narrower than 2 mm from dividing by zero; a 50
    // mm box gives 25 characters a line.
    const int perLine = std::max(1, int(widthMm / 2));
    // Rounds up: 25 characters at 10 a line give (25 + 9) / 10 = 3 lines. Unwrapped text is always
    // one line, whatever its length, so this measurer never reports widths.
    const int lines = wrap ? (int(text.size()) + perLine - 1) / perLine : 1;
    // Empty text still takes one line, so a band holding it is never measured as 0 mm.
    return std::max(1, lines) * 4.0;
}

Rows rowsOf(const QStringList &fields, const std::vector<QVariantList> &rows)
{
    Rows r;
    r.fields = fields;
    r.rows = rows;
    return r;
}

// A null text leaves the band without a text object. An empty but non-null text still adds one.
Band band(double h, const QString &text = QString(), double width = 50)
{
    Band b;
    b.height = h;
    if (!text.isNull())
        b.addText(QRectF(0, 0, width, h), text);
    return b;
}

// Texts come out in the order the page holds them, which the tests compare as printing order.
std::vector<QString> textsOf(const PreparedPage &p)
{
    std::vector<QString> out;
    for (const PreparedText &t : p.texts)
        out.push_back(t.text);
    return out;
}

// A page 100 mm high with 10 mm margins: 80 mm for bands.
Report smallReport(int rows)
{
    Report r;
    r.pageSize = QSizeF(100, 100);
    r.margins = QMarginsF(10, 10, 10, 10);
    std::vector<QVariantList> data;
    for (int i = 0; i < rows; ++i)
        data.push_back({QStringLiteral("port%1").arg(i / 3), i + 1, 1.5 * (i + 1)});
    r.master = rowsOf({"port", "n", "w"}, data);
    r.masterData = band(10, "[n]");
    return r;
}

} // namespace

TEST(ReportLayout, BandsFollowEachOtherAndBreakPages)
{
    Report r = smallReport(10);
    r.pageHeader = band(10, "Лист: [Page#] / [TotalPages#]");
    r.pageFooter = band(10, "низ");
    // 60 mm of room with 10 mm rows gives six rows on the first page. Rows 7–10 go to the second.
    const PreparedReport p = prepare(r, measureFixed);
    // 80 mm less header and footer leaves 60 mm: six rows a page.
    ASSERT_EQ(p.pages.size(), 2u);
    // [TotalPages#] resolves to 2 here, so the total is filled in only once the whole layout is
    // known.
    EXPECT_EQ(textsOf(p.pages[0]),
              (std::vector<QString>{"Лист: 1 / 2", "1", "2", "3", "4", "5", "6", "низ"}));
    EXPECT_EQ(textsOf(p.pages[1]), (std::vector<QString>{"Лист: 2 / 2", "7", "8", "9", "10", "низ"}));
    // Top margin 10 plus the 10 mm header: the first row starts at 20.
    EXPECT_DOUBLE_EQ(p.pages[0].texts[1].rect.top(), 20);
    // Sixth row: 20 + 5 × 10 = 70.
    EXPECT_DOUBLE_EQ(p.pages[0].texts[6].rect.top(), 70);
    EXPECT_DOUBLE_EQ(p.pages[0].texts[7].rect.top(), 80); // footer at the bottom margin
    EXPECT_DOUBLE_EQ(p.pages[0].texts[1].rect.left(), 10);
}

TEST(ReportLayout, TitleOnTheFirstPageOnlyAndEmptyReportHasOnePage)
{
    Report r = smallReport(0);
    r.reportTitle = band(10, "Заголовок");
    r.summary = band(10, "Всего: [n]");
    // With no rows, [n] has no value and prints empty, leaving the summary's trailing blank.
    const PreparedReport p = prepare(r, measureFixed);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(textsOf(p.pages[0]), (std::vector<QString>{"Заголовок", "Всего: "}));

    Report many = smallReport(12);
    many.reportTitle = band(10, "Заголовок");
    // There is no page header here: the first page holds the 10 mm title plus seven rows, exactly
    // 80 mm. The second page starts at row 8.
    const PreparedReport q = prepare(many, measureFixed);
    ASSERT_EQ(q.pages.size(), 2u);
    EXPECT_EQ(q.pages[0].texts.front().text, "Заголовок");
    EXPECT_EQ(q.pages[1].texts.front().text, "8");
}

TEST(ReportLayout, GroupsOpenAndCloseWithTheirSums)
{
    Report r = smallReport(5); // port0: rows 1..3, port1: rows 4..5
    // A 400 mm page keeps all five rows and both groups on one page.
    r.pageSize = QSizeF(100, 400);
    Group g;
    g.keyField = "port";
    g.header = band(5, "[port]");
    Band footer = band(5, "Итого по порту:");
    TextObject &sum = footer.addText(QRectF(50, 0, 30, 5), QString());
    sum.aggregate = Aggregate::Sum;
    sum.field = "w";
    sum.format = "### ##0.###";
    g.footer = footer;
    r.groups.push_back(g);
    Band summary = band(5, "ИТОГО:");
    TextObject &all = summary.addText(QRectF(50, 0, 30, 5), QString());
    all.aggregate = Aggregate::Sum;
    all.field = "w";
    all.format = "### ##0.###";
    TextObject &count = summary.addText(QRectF(80, 0, 10, 5), QString());
    count.aggregate = Aggregate::Count;
    r.summary = summary;
    const PreparedReport p = prepare(r, measureFixed);
    ASSERT_EQ(p.pages.size(), 1u);
    // Sums of w: port0 1.5 + 3 + 4.5 = 9, port1 6 + 7.5 = 13.5, all 22.5. Count takes no field and
    // counts the five rows.
    EXPECT_EQ(textsOf(p.pages[0]),
              (std::vector<QString>{"port0", "1", "2", "3", "Итого по порту:", "9", "port1", "4", "5",
                                    "Итого по порту:", "13.5", "ИТОГО:", "22.5", "5"}));
}

TEST(ReportLayout, VariablesChangedBeforeAFooterCarryOn)
{
    Report r = smallReport(6);
    r.pageSize = QSizeF(100, 400);
    r.variables["acc"] = 0.0;
    r.variables["num"] = 1;
    Group g;
    g.keyField = "port";
    Band footer = band(5, "[num]: остаток [rest]");
    // beforePrint runs before the footer's texts are filled. The first footer sees sum 9, so acc
    // is 9 and rest is 91. The second sees 22.5, so acc is 31.5 and rest is 68.5.
    footer.beforePrint = [](Context &c) {
        c.setVar("acc", c.var("acc").toDouble() + c.sum("w").toDouble());
        c.setVar("rest", 100 - c.var("acc").toDouble());
    };
    // afterPrint runs after the footer is filled, so the first footer prints num 1 and the second
    // prints 2.
    footer.afterPrint = [](Context &c) { c.setVar("num", c.var("num").toInt() + 1); };
    g.footer = footer;
    r.groups.push_back(g);
    // With no data band, only the two group footers print.
    r.masterData.reset();
    const PreparedReport p = prepare(r, measureFixed);
    EXPECT_EQ(textsOf(p.pages[0]), (std::vector<QString>{"1: остаток 91", "2: остаток 68.5"}));
}

TEST(ReportLayout, RepeatedValuesLeftOutUntilTheGroupChanges)
{
    Report r = smallReport(5);
    r.pageSize = QSizeF(100, 400);
    Band data = band(5, "[n]");
    // The existing [n] text moves right, and the port text is added after it. That is why each row
    // lists n before port.
    data.texts.front().rect = QRectF(20, 0, 20, 5);
    TextObject &port = data.addText(QRectF(0, 0, 20, 5), "[port]");
    port.suppressRepeated = true;
    r.masterData = data;
    Group g;
    g.keyField = "port";
    r.groups.push_back(g);
    const PreparedReport p = prepare(r, measureFixed);
    // Rows 2, 3 and 5 repeat the previous port and print as empty texts, not as missing ones. Row
    // 4 starts port1 and prints it.
    EXPECT_EQ(textsOf(p.pages[0]),
              (std::vector<QString>{"1", "port0", "2", "", "3", "", "4", "port1", "5", ""}));
}

TEST(ReportLayout, StretchedTextGrowsItsBandAndFramedCellsFollow)
{
    Report r;
    r.pageSize = QSizeF(100, 100);
    // Twenty-five x characters at 10 a line make 3 lines, 12 mm. "y" makes one line, 4 mm.
    r.master = rowsOf({"t"}, {{QString(25, 'x')}, {"y"}});
    Band data;
    data.height = 5;
    TextObject &t = data.addText(QRectF(0, 0, 20, 5), "[t]"); // 10 characters a line: 3 lines
    t.stretch = true;
    t.frame = Frame::all();
    TextObject &cell = data.addText(QRectF(20, 0, 20, 5), "[t]");
    cell.wordWrap = false;
    cell.frame = Frame::all();
    r.masterData = data;
    const PreparedReport p = prepare(r, measureFixed);
    ASSERT_EQ(p.pages[0].texts.size(), 4u);
    // The stretched text grows to its 12 mm need and takes the band with it.
    EXPECT_DOUBLE_EQ(p.pages[0].texts[0].rect.height(), 12);
    // The unwrapped framed cell needs only 4 mm but follows the band's new 12 mm height, so the
    // frames line up.
    EXPECT_DOUBLE_EQ(p.pages[0].texts[1].rect.height(), 12);
    // Default top margin 10 plus the grown 12 mm row.
    EXPECT_DOUBLE_EQ(p.pages[0].texts[2].rect.top(), 22);
    // The second row's band is not stretched beyond its own 5 mm.
    EXPECT_DOUBLE_EQ(p.pages[0].texts[2].rect.height(), 5);
}

TEST(ReportLayout, ABandTallerThanAPageStillPrintsOnce)
{
    Report r = smallReport(2);
    // Each 200 mm band exceeds the 80 mm room, yet each row prints once, one a page, with no
    // endless page breaking.
    r.masterData = band(200, "[n]");
    const PreparedReport p = prepare(r, measureFixed);
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(textsOf(p.pages[0]), (std::vector<QString>{"1"}));
    EXPECT_EQ(textsOf(p.pages[1]), (std::vector<QString>{"2"}));
}

TEST(ReportLayout, TemplatesReadSourcesVariablesAndHiddenZeros)
{
    Report r = smallReport(1);
    // [Title.sudno] reads the first row of the named source, not the master rows.
    r.sources["Title"] = rowsOf({"sudno", "Date"}, {{"Волна (VOLNA)", QDate(2026, 3, 5)}});
    r.variables["who"] = "ОАО";
    Band data;
    TextObject &a = data.addText(QRectF(0, 0, 50, 5), "Судно [Title.sudno], приход: [Title.Date] [who] [missing]");
    // In this format mm is the month, as the "05" for March shows. [missing] prints empty.
    a.format = "dd.mm.yy";
    TextObject &z = data.addText(QRectF(0, 0, 50, 5), "[zero]");
    // hideZeros turns the zero variable into an empty text.
    z.hideZeros = true;
    r.variables["zero"] = 0.0;
    TextObject &e = data.addText(QRectF(0, 0, 50, 5), QString());
    // expr replaces the template and builds the text from the current row's n.
    e.expr = [](const Context &c) { return QStringLiteral("№%1").arg(c.value("n").toInt()); };
    r.masterData = data;
    const PreparedReport p = prepare(r, measureFixed);
    EXPECT_EQ(textsOf(p.pages[0]), (std::vector<QString>{"Судно Волна (VOLNA), приход: 05.03.26 ОАО ", "", "№1"}));
}

TEST(ReportFormat, Numbers)
{
    const struct
    {
        double v;
        const char *format;
        const char *text;
    } cases[] = {
        {1234567.891, "### ### ### ###.###", "1 234 567.891"},
        {1234.5, "### ### ### ###.###", "1 234.5"},
        {0, "### ### ### ###.###", ""},
        {0.25, "### ### ### ###.###", ".25"},
        {0, "### ### ### ##0.###", "0"},
        {12.0, "### ### ### ##0.0##", "12.0"},
        {-4321, "### ### ###", "-4 321"},
        {999.9996, "### ##0.###", "1 000"},
        {15, "", "15"},
        {2.5, "", "2.5"},
        {999999999999.999, "", "999999999999.999"},
        {0.1234567, "", "0.123457"},
        {4294967294, "", "4294967294"},
    };
    // # digits are dropped when zero and 0 digits always print; an all-# format prints zero as
    // empty. 999.9996 rounds to three decimals and carries into "1 000". An empty format prints
    // the plain forms listed.
    for (const auto &c : cases)
        EXPECT_EQ(formatNumber(c.v, QString::fromUtf8(c.format)), QString::fromUtf8(c.text)) << c.v << " " << c.format;
}

TEST(ReportFormat, DatesAndOtherValues)
{
    // mm is the month here as well; a date-time without a format prints as dd.mm.yyyy.
    EXPECT_EQ(formatValue(QDate(2026, 12, 1), "dd.mm.yyyy"), "01.12.2026");
    EXPECT_EQ(formatValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)), "dd.mm.yy"), "01.12.26");
    EXPECT_EQ(formatValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QString()), "01.12.2026");
    EXPECT_EQ(formatValue(QVariant(), "dd.mm.yy"), "");
    EXPECT_EQ(formatValue(qv::nullVariant(), "###"), "");
    // The third argument hides a zero value.
    EXPECT_EQ(formatValue(0, "##0", true), "");
    EXPECT_EQ(formatValue("текст", "###"), "текст");
}

TEST(ReportRows, DataSetRowsInItsOrderKeepingTheCursor)
{
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({qv::Field("a", qv::FieldType::Integer), qv::Field("b", qv::FieldType::String, 10)}));
    for (int i : {3, 1, 2}) {
        ds.append();
        ds.setValue(0, i);
        ds.setValue(1, QString::number(i * 10));
        ds.post();
    }
    // The index on a orders the rows 1, 2, 3, while the data set was filled in order 3, 1, 2.
    ds.addIndex({"ix", "a", "", 0});
    ds.setIndexName("ix");
    ds.setRecNo(2);
    // rowsOf(ds) reads the rows in index order and restores the cursor set on the line above.
    const Rows rows = rowsOf(ds);
    ASSERT_EQ(rows.count(), 3);
    // Field names match without regard to case: "A" finds a.
    EXPECT_EQ(rows.value(0, "A").toInt(), 1);
    EXPECT_EQ(rows.value(2, "b").toString(), "30");
    // A row past the end gives an invalid value rather than failing.
    EXPECT_FALSE(rows.value(5, "a").isValid());
    EXPECT_EQ(ds.recNo(), 2);
}

namespace {

// Widths known: 2 mm per character at 10 pt (in proportion to the size), 4 mm
// per line at any size, wrapping at blanks.
QSizeF sizeFixed(const QString &text, const QFont &font, double widthMm, bool wrap)
{
    // The character width scales with size: 2 mm at 10 pt, 1.8 mm at 9 pt and 1.6 mm at 8 pt. The
    // line height stays 4 mm.
    const double perChar = 2.0 * font.pointSizeF() / 10.0;
    double widest = 0;
    int lines = 0;
    for (const QString &para : text.split('\n')) {
        if (!wrap) {
            widest = std::max(widest, para.size() * perChar);
            ++lines;
            continue;
        }
        double line = 0;
        int n = 1;
        // SkipEmptyParts drops empty parts, so several blanks in a row measure as one.
        for (const QString &word : para.split(' ', Qt::SkipEmptyParts)) {
            const double w = word.size() * perChar;
            // A word opens a new line only after an earlier word on the line. A word wider than
            // the box keeps a line to itself at full width, so widest can exceed widthMm. Example:
            // "12345 67890 12345" at 20 mm is 10, then 10 + 2 + 10 = 22 > 20, so each word takes a
            // line: 3 lines, 12 mm.
            if (line > 0 && line + perChar + w > widthMm) {
                ++n;
                line = w;
            } else {
                line += (line > 0 ? perChar : 0) + w;
            }
            widest = std::max(widest, std::max(line, w));
        }
        lines += n;
    }
    return QSizeF(widest, 4.0 * lines);
}

QFont tenPoint()
{
    QFont f;
    f.setPointSizeF(10);
    return f;
}

// The band prints as the report title on a 200 × 200 mm page. at(0) throws if nothing was laid
// out.
PreparedPage onePage(Band band)
{
    Report r;
    r.pageSize = QSizeF(200, 200);
    r.reportTitle = std::move(band);
    const PreparedReport p = prepare(r, sizeFixed);
    return p.pages.at(0);
}

} // namespace

TEST(ReportFit, TextsALittleTooLongAreSetSmallerLongerOnesGrow)
{
    // Box 21 mm wide: 20 mm for the text inside the padding.
    const struct
    {
        const char *name;
        QString text;
        double height;
        bool wrap;
        bool stretch;
        double pointSize; // the size the text is set in
        double boxHeight; // the height of its box once set
        bool wraps;       // set wrapping
    } cases[] = {
        {"fits as it is", "1234567890", 5, false, false, 10, 5, false},
        // 22 mm at 10 pt: 20/22 of the size, in quarter points.
        {"one line a little too wide", "12345678901", 5, false, false, 9, 5, false},
        // One word (a number) 28 mm long: set smaller down to the least size rather than broken.
        {"one word far too wide", "12345678901234", 5, false, false, 7, 5, false},
        // 48 mm: smaller than 8.5 pt would be needed; it wraps in its own size instead.
        {"one line far too wide", "1070 2030 0112 2600 1234", 5, false, false, 10, 12, true},
        {"wraps where the box has the lines", "12345 67890 12345", 13, true, false, 10, 13, true},
        // Three lines at 10 pt, two lines from 9 pt down.
        {"wraps into fewer lines", "12345 67890 12345", 9, true, false, 9, 9, true},
        {"one line in a one-line box", "12345 67890 12345", 5, true, false, 10, 12, true},
        {"stretched box grows at once", "12345 67890 12345", 5, true, true, 10, 12, true},
        {"empty text keeps its font", "", 5, false, false, 10, 5, false},
    };
    for (const auto &c : cases) {
        Band b;
        b.height = 30;
        // A 21 mm box leaves 20 mm inside its padding.
        TextObject &t = b.addText(QRectF(0, 0, 21, c.height), c.text, tenPoint());
        t.wordWrap = c.wrap;
        t.stretch = c.stretch;
        const PreparedPage p = onePage(b);
        ASSERT_EQ(p.texts.size(), 1u) << c.name;
        // Eleven characters need 22 mm, and 20 / 22 × 10 = 9.09 pt, which rounds down in quarter
        // points to 9. Fourteen characters give 20 / 28 × 10 = 7.14, which becomes 7.
        EXPECT_NEAR(p.texts[0].font.pointSizeF(), c.pointSize, 0.01) << c.name;
        // "1070 2030" is 18 mm, and adding a word makes 28 > 20, so 24 characters wrap into 3
        // lines, 12 mm, at 10 pt.
        EXPECT_NEAR(p.texts[0].rect.height(), c.boxHeight, 0.01) << c.name;
        EXPECT_EQ(p.texts[0].wordWrap, c.wraps) << c.name;
        EXPECT_EQ(p.texts[0].text, c.text) << c.name;
        PreparedReport whole;
        whole.pages.push_back(p);
        // Each result, as laid out, must pass the fit check under the same measurer.
        EXPECT_TRUE(textsNotFitting(whole, sizeFixed).empty()) << c.name;
    }
}

TEST(ReportFit, NothingIsSetBelowTheLeastSizeAndTheCheckReportsWhatStillSpills)
{
    Band b;
    b.height = 10;
    QFont seven = tenPoint();
    seven.setPointSizeF(6.5);
    // Forty characters at 10 pt are 80 mm in a 5 mm box.
    b.addText(QRectF(0, 0, 5, 5), QString(40, 'x'), tenPoint()).wordWrap = false;
    // Four characters at 6.5 pt are 5.2 mm, wider than the box even before any shrinking.
    b.addText(QRectF(0, 5, 5, 5), QStringLiteral("xxxx"), seven).wordWrap = false;
    const PreparedPage p = onePage(b);
    EXPECT_DOUBLE_EQ(p.texts[0].font.pointSizeF(), 10); // wraps, in its size
    EXPECT_GE(p.texts[1].font.pointSizeF(), kMinPointSize);
    PreparedReport whole;
    whole.pages.push_back(p);
    // One word longer than its box: a measurer that breaks only at blanks leaves it wide.
    const std::vector<FitProblem> problems = textsNotFitting(whole, sizeFixed);
    // Both texts still spill: the unbroken word cannot wrap narrower, and the small text cannot go
    // below kMinPointSize.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].page, 0);
    EXPECT_EQ(problems[0].text, QString(40, 'x'));
    EXPECT_GT(problems[0].needs.width(), 4);
}

TEST(ReportFit, AFixedHeightBoxCutsItsTextWithAnEllipsis)
{
    Band b;
    b.height = 10;
    TextObject &t = b.addText(QRectF(0, 0, 21, 5), QStringLiteral("12345 67890 12345 67890"), tenPoint());
    // fixedHeight keeps the 5 mm box instead of growing it, so the text is shrunk and cut instead.
    t.fixedHeight = true;
    const PreparedPage p = onePage(b);
    ASSERT_EQ(p.texts.size(), 1u);
    // At 8.5 pt a character is 1.7 mm, so the 11 characters, ellipsis included, take 18.7 mm of
    // the 20.
    EXPECT_EQ(p.texts[0].text, QStringLiteral("12345 6789…"));
    EXPECT_DOUBLE_EQ(p.texts[0].font.pointSizeF(), 8.5);
    EXPECT_DOUBLE_EQ(p.texts[0].rect.height(), 5);
}

TEST(ReportFit, AGrownRowMovesTheRowsBelowItDown)
{
    // Caption and value rows, 5 mm each, as a document's title lays them out.
    Band b;
    b.height = 16;
    for (int row = 0; row < 3; ++row) {
        b.addText(QRectF(0, row * 5, 20, 5), QStringLiteral("Поле %1:").arg(row), tenPoint());
        b.addText(QRectF(20, row * 5, 21, 5), row == 1 ? QStringLiteral("1111 2222 3333 4444 5555") : QStringLiteral("x"),
                  tenPoint());
    }
    b.lines.push_back({QPointF(0, 15), QPointF(41, 15)});  // under the rows
    // The caption of row r is text 2r and its value is 2r + 1.
    b.lines.push_back({QPointF(41, 0), QPointF(41, 15)}); // beside them
    const PreparedPage p = onePage(b);
    ASSERT_EQ(p.texts.size(), 6u);
    // "1111 2222" a line: three lines, 12 mm, 7 more than the row had.
    EXPECT_DOUBLE_EQ(p.texts[3].rect.height(), 12);
    EXPECT_DOUBLE_EQ(p.texts[2].rect.top(), 15);
    // Row 2 starts at 10 + 10 + 7 = 27.
    EXPECT_DOUBLE_EQ(p.texts[4].rect.top(), 27); // the row below moved by 7
    EXPECT_DOUBLE_EQ(p.texts[5].rect.top(), 27);
    EXPECT_DOUBLE_EQ(p.texts[0].rect.top(), 10);
    ASSERT_EQ(p.lines.size(), 2u);
    // The horizontal line at 15 moves with the rows below it: 10 + 15 + 7 = 32.
    EXPECT_DOUBLE_EQ(p.lines[0].from.y(), 32);
    // The vertical line beside the rows keeps its top and stretches its bottom to 32, so it still
    // spans all the rows.
    EXPECT_DOUBLE_EQ(p.lines[1].from.y(), 10);
    EXPECT_DOUBLE_EQ(p.lines[1].to.y(), 32);
}

TEST(ReportFit, ABandTallerThanTheRoomLeftGoesOnOnTheNextPage)
{
    // 80 mm a page, less a 10 mm page header from the second page on.
    Report r;
    r.pageSize = QSizeF(100, 100);
    r.pageHeader = band(10, "Заголовок таблицы");
    QStringList words;
    for (int i = 0; i < 100; ++i)
        words << QStringLiteral("слово%1").arg(i, 2, 10, QLatin1Char('0'));
    Band title;
    title.height = 10;
    title.addText(QRectF(0, 0, 20, 5), QStringLiteral("Товар:"), tenPoint());
    TextObject &v = title.addText(QRectF(20, 0, 60, 5), words.join(' '), tenPoint());
    v.frame = Frame::all();
    title.addText(QRectF(0, 5, 80, 5), QStringLiteral("После"), tenPoint());
    r.reportTitle = title;
    const PreparedReport p = prepare(r, sizeFixed);
    ASSERT_GE(p.pages.size(), 2u);
    QStringList printed;
    for (size_t page = 0; page < p.pages.size(); ++page)
        for (const PreparedText &t : p.pages[page].texts) {
            // The bottom margin is at 100 − 10 = 90; no piece may cross it.
            EXPECT_LE(t.rect.bottom(), 90 + 1e-6) << t.text.toStdString();
            if (t.text.startsWith(QStringLiteral("слово")))
                printed << t.text.split(' ');
        }
    EXPECT_EQ(printed, words); // every word once, in order
    EXPECT_EQ(p.pages[0].texts.size(), 2u); // the caption and the first lines of the value
    // The next page starts with its header, then the rest of the value.
    EXPECT_EQ(p.pages[1].texts.front().text, "Заголовок таблицы");
    EXPECT_EQ(p.pages.back().texts.back().text, "После");
    PreparedReport whole = p;
    EXPECT_TRUE(textsNotFitting(whole, sizeFixed).empty());
}

TEST(ReportFit, TheCheckFindsTextsWiderOrTallerThanTheirBoxes)
{
    PreparedPage page;
    page.size = QSizeF(100, 100);
    // Builds one 10 pt text with its box, without going through prepare.
    const auto text = [](const QString &s, const QRectF &r, bool wrap) {
        PreparedText t;
        t.text = s;
        t.rect = r;
        t.font = tenPoint();
        t.wordWrap = wrap;
        return t;
    };
    page.texts = {text("12345", QRectF(0, 0, 11, 5), false),       // fits: 10 mm in 10
                  text("123456", QRectF(0, 10, 11, 5), false),     // 12 mm in 10
                  text("123 456 789", QRectF(0, 20, 11, 5), true), // two lines in one
                  text("   ", QRectF(0, 30, 1, 1), false)};        // blanks are no text
    PreparedReport r;
    r.pages.push_back(page);
    const std::vector<FitProblem> problems = textsNotFitting(r, sizeFixed);
    // The 11 mm box holds 10 mm after padding. "123456" needs 12 mm. The wrapped text is taller
    // than its 5 mm box. The blanks-only text is skipped.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].text, "123456");
    EXPECT_EQ(problems[1].text, "123 456 789");
    // A measurer that knows heights only cannot tell widths.
    EXPECT_EQ(textsNotFitting(r, measureFixed).size(), 1u);
}

TEST(ReportFit, RunsFollowEachOtherAndShrinkTogether)
{
    QFont bold = tenPoint();
    bold.setBold(true);
    const struct
    {
        const char *name;
        double width;
        Qt::Alignment align;
        double firstLeft, secondLeft, pointSize;
    } cases[] = {
        // "Масса " 12 mm + "2180" 8 mm, each with 0.5 mm padding before the first.
        {"room enough", 50, Qt::AlignLeft, 0, 12, 10},
        {"centred", 41, Qt::AlignHCenter, 10, 22, 10},
        {"a little too long: both smaller", 19, Qt::AlignLeft, 0, 10.8, 9},
        // 17 mm at the least size: the line wraps in its own sizes.
        {"too long: wraps", 11, Qt::AlignLeft, 0, 0, 10},
    };
    for (const auto &c : cases) {
        Band b;
        b.height = 10;
        b.addRuns(QRectF(0, 0, c.width, 5), {{"Масса ", tenPoint()}, {"2180", bold}}, c.align);
        const PreparedPage p = onePage(b);
        ASSERT_EQ(p.texts.size(), 2u) << c.name;
        EXPECT_EQ(p.texts[0].text, "Масса ") << c.name;
        EXPECT_EQ(p.texts[1].text, "2180") << c.name;
        // Centred: 40 mm inside, minus 20 mm of runs, leaves 10 mm each side. Shrunk: 18 mm inside
        // / 20 mm needed gives 9 pt, so "Масса " is 6 × 1.8 = 10.8 mm.
        EXPECT_NEAR(p.texts[0].rect.left() - 10, c.firstLeft, 0.01) << c.name; // the page margin is 10 mm
        EXPECT_NEAR(p.texts[1].rect.left() - 10, c.secondLeft, 0.01) << c.name;
        EXPECT_NEAR(p.texts[1].font.pointSizeF(), c.pointSize, 0.01) << c.name;
        EXPECT_TRUE(p.texts[1].font.bold()) << c.name;
        // When wrapped, "2180" drops to the next 4 mm line: 10 + 4 = 14.
        EXPECT_NEAR(p.texts[1].rect.top(), c.secondLeft == 0 ? 14 : 10, 0.01) << c.name; // a line of 4 mm
        PreparedReport whole;
        whole.pages.push_back(p);
        EXPECT_TRUE(textsNotFitting(whole, sizeFixed).empty()) << c.name;
    }
}

TEST(ReportLayout, ControlCharactersPrintAsBlanks)
{
    Report r;
    r.pageSize = QSizeF(200, 200);
    // \x01 to \x03 and the tab become blanks, while \r\n and a lone \r become \n. "<W>" is kept as
    // literal text.
    r.master = rowsOf({"t"}, {{QStringLiteral("<W>\x01\x02\x03 конец\r\nвторая\rтретья\tс табуляцией")}});
    Band data;
    data.height = 20;
    data.addText(QRectF(0, 0, 150, 20), "[t]");
    data.addRuns(QRectF(0, 0, 150, 5), {{QStringLiteral("a\x07"), QFont()}, {QStringLiteral("b"), QFont()}});
    r.masterData = data;
    r.pageFooter = band(5, "[Page#]/[TotalPages#]");
    const PreparedReport p = prepare(r, sizeFixed);
    const std::vector<QString> t = textsOf(p.pages[0]);
    ASSERT_EQ(t.size(), 4u);
    // Three blanks from the control characters plus the existing blank give four.
    EXPECT_EQ(t[0], "<W>    конец\nвторая\nтретья с табуляцией");
    // t[2] is the "b" run; t[3] is the page footer.
    EXPECT_EQ(t[1], "a ");
    EXPECT_EQ(t[3], "1/1");
}

TEST(ReportFit, APageNeverBreaksRightUnderACaption)
{
    // A caption over its value, then a value too tall for the page's rest.
    Report r;
    r.pageSize = QSizeF(100, 100);
    Band b;
    b.height = 75;
    // Top text from 0 to 60, caption from 60 to 64, value from 65 to 75: the band is 75 mm of the
    // 80.
    b.addText(QRectF(0, 0, 80, 60), QStringLiteral("верх"), tenPoint());
    b.addText(QRectF(0, 60, 80, 4), QStringLiteral("Подпись"), tenPoint()).keepWithNext = true;
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << QStringLiteral("значение");
    // At 16 mm a word, four words make a 70 mm line in the 80 mm box, so 40 words make 10 lines,
    // 40 mm. The value reaches 105 mm from the top of the room and must break.
    b.addText(QRectF(0, 65, 80, 10), words.join(' '), tenPoint());
    r.reportTitle = b;
    const PreparedReport p = prepare(r, sizeFixed);
    ASSERT_EQ(p.pages.size(), 2u);
    // The break goes above the caption, not between it and its value.
    EXPECT_EQ(textsOf(p.pages[0]), (std::vector<QString>{"верх"}));
    EXPECT_EQ(p.pages[1].texts.front().text, "Подпись");
}

TEST(ReportLayout, ATablesHeadingGoesAgainOnEachPageItRunsOnto)
{
    Report r = smallReport(10); // rows of 10 mm, 80 mm a page
    r.pageFooter = band(10, "низ");
    Group g;
    // A constant key puts all rows in one group, so the header opens once and the footer closes
    // once at the end.
    g.key = [](const Context &) { return QString(); };
    g.header = band(10, "Размер | Мест");
    // repeatHeader prints the header again at the top of each page the group runs onto.
    g.repeatHeader = true;
    g.footer = band(10, "Итого");
    r.groups.push_back(g);
    const PreparedReport p = prepare(r, measureFixed);
    ASSERT_EQ(p.pages.size(), 2u);
    // Header 10 + six rows 60 + footer 10 = 80 mm fills the first page. The second page holds the
    // repeated header, rows 7–10 and the group footer.
    EXPECT_EQ(textsOf(p.pages[0]), (std::vector<QString>{"Размер | Мест", "1", "2", "3", "4", "5", "6", "низ"}));
    EXPECT_EQ(textsOf(p.pages[1]), (std::vector<QString>{"Размер | Мест", "7", "8", "9", "10", "Итого", "низ"}));
}
