/*
 * Tests the tab page's logic functions without building windows: which document commands are
 * enabled, the heading HTML, the grid setup built from a folder's columns or its stored view,
 * filter joining, the row search, counts, texts for filter conditions and where the picker is
 * placed. Each test calls one free function or a SearchMatcher directly and compares its result
 * with fixed expected values. The Columns fixture builds a view entity in SetUp. Its column()
 * helper adds one parameter and one folder column per call, so all tests of that fixture share a
 * single folder.
 */
#include "fakenavigator.h"
#include "tablogic.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

// A command is enabled only when the result is resOk and its bit is set in both commands and mask.
// With commands 0x30 and a full mask, the result is New and Edit; clearing cmdDocNew in the mask
// leaves Edit only.
TEST(DocActions, EnabledFromStatusAndMask)
{
    struct Case {
        int32_t result, commands, mask, expected;
    } cases[] = {
        {resOk, 0x30, 0x7FFFFFFF, cmdDocNew | cmdDocEdit},
        {resOk, 0x30, 0x7FFFFFFD & ~cmdDocNew, cmdDocEdit}, // a picker without New
        {resFailed, 0x30, 0x7FFFFFFF, 0},
        {resCancelled, 0x7FFFFFFF, 0x7FFFFFFF, 0},
        {resOk, 0, 0x7FFFFFFF, 0},
        // Bits that are no document action never enable anything.
        {resOk, 0x7FFFFFFF, 0x7FFFFFFF,
         cmdDocNew | cmdDocEdit | cmdDocCopy | cmdDocDelete | cmdDocPreview | cmdDocPrint | cmdDocFavorites
             | cmdDocSaveToFile},
    };
    // On failure the commands word is printed in hex, to tell apart cases that share a result and
    // a mask.
    for (const Case &c : cases)
        EXPECT_EQ(enabledDocCommands(c.result, c.commands, c.mask), c.expected) << std::hex << c.commands;
}

TEST(Heading, Texts)
{
    // A subtitle of blanks only is left out completely, with no line break.
    EXPECT_EQ(headingHtml("Заказы", "  "),
              "<B><I><FONT color=\"#0000A0\" size=\"12\" face=\"Times New Roman Cyr\">Заказы</FONT></I></B>");
    // An empty title still keeps its font tags, and the subtitle follows after a line break in a
    // smaller font.
    EXPECT_EQ(headingHtml("", "по дате"),
              "<B><I><FONT color=\"#0000A0\" size=\"12\" face=\"Times New Roman Cyr\"></FONT></I></B>"
              "<BR><FONT size=\"8\">по дате</FONT>");
    EXPECT_TRUE(noFolderHeadingHtml().contains("Выберите папку, чтобы увидеть ее содержимое"));
    // headingForLabel turns each size attribute into a point-size style: size 12 becomes
    // font-size:12pt and size 8 becomes font-size:8pt.
    EXPECT_EQ(headingForLabel(headingHtml("З", "о")),
              "<B><I><FONT color=\"#0000A0\" style=\"font-size:12pt\" face=\"Times New Roman Cyr\">З</FONT></I></B>"
              "<BR><FONT style=\"font-size:8pt\">о</FONT>");
}

namespace {

// A view whose parameters are the folder's columns, each column as given.
struct Columns : ::testing::Test {
    Metadata md;
    // Set in SetUp. The folder itself is created by the first call to column(), with id 1.
    TEntity *e = nullptr;
    FolderRef folder;

    void SetUp() override { e = md.entity(1, "VIEW", "vDocs"); }
    // Adds parameter parmId to the view and one column to the folder that refers to it. The
    // column's title is the parameter name followed by "|title", so the tests can tell a title
    // apart from a field name.
    TFolderColumn *column(int parmId, const QString &name, int width, int sign)
    {
        Metadata::parm(e, parmId, name);
        if (!folder)
            folder = TFolder::Create(md.env, nullptr, nullptr, 1);
        TFolderColumn *c = folder->Columns().Add();
        c->parm_code = parmId;
        c->colWidth = width;
        c->specialSign = sign;
        c->titleText = name + "|title";
        return c;
    }
};

} // namespace

TEST_F(Columns, BuiltFromFolderColumns)
{
    TFolderColumn *a = column(1, "a", -80, specialVisible | kSpecialSortDown);
    column(2, "b", 50, kSpecialFooterSum);
    // Only this column is frozen, so it is the one expected to move to the front.
    TFolderColumn *c = column(3, "c", 40, specialVisible | kSpecialSortDown | kSpecialFrozen | kSpecialHideDuplicates);
    a->dataAlign = 'R';
    a->titleAlign = 'X';
    c->titleOrientation = 'V';
    c->displayFormat = "0.00";

    const GridSetup s = buildGridSetup(*folder);
    ASSERT_EQ(s.columns.size(), 3);
    // The frozen column moves to the front.
    EXPECT_EQ(s.frozen, 1);
    EXPECT_EQ(s.columns[0].fieldName, "c");
    // The tag keeps the column's place among the folder's columns (here the third, index 2), not
    // its place in the grid.
    EXPECT_EQ(s.columns[0].tag, 2);
    EXPECT_TRUE(s.columns[0].verticalTitle);
    EXPECT_TRUE(s.columns[0].hideDuplicates);
    EXPECT_EQ(s.columns[0].displayFormat, "0.00");
    // Sort indexes follow the folder's column order: a comes first and gets 1, and c gets 2, even
    // though c is shown first.
    EXPECT_EQ(s.columns[0].sortIndex, 2);

    const GridColumn &ca = s.columns[1];
    EXPECT_EQ(ca.fieldName, "a");
    EXPECT_EQ(ca.title, "a|title");
    // A negative width of -80 becomes 80 and marks the column as auto-fitting, and one such column
    // is enough to make the whole setup auto-fit.
    EXPECT_EQ(ca.width, 80);
    EXPECT_TRUE(ca.autoFit);
    EXPECT_TRUE(s.autoFit);
    EXPECT_EQ(ca.sortMarker, SortMarker::Down);
    EXPECT_EQ(ca.sortIndex, 1);
    EXPECT_EQ(ca.alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(ca.titleAlignment, GridColumn().titleAlignment); // unknown letter: unchanged
    EXPECT_TRUE(ca.visible);

    const GridColumn &cb = s.columns[2];
    // b was given no specialVisible bit, so it is hidden, yet it still sets up the footer sum.
    EXPECT_FALSE(cb.visible);
    EXPECT_EQ(cb.footer, FooterKind::Sum);
    EXPECT_EQ(cb.footerFormat, "### ### ###");
    EXPECT_TRUE(s.footer);
    EXPECT_EQ(cb.sortMarker, SortMarker::None);
}

TEST_F(Columns, NoFooterRowWithoutASum)
{
    column(1, "a", 10, specialVisible);
    const GridSetup s = buildGridSetup(*folder);
    EXPECT_FALSE(s.footer);
    EXPECT_FALSE(s.autoFit);
    EXPECT_EQ(s.frozen, 0);
}

TEST_F(Columns, StoredViewWinsAndKeepsAtMost256)
{
    column(1, "a", 10, specialVisible | kSpecialSortDown);
    column(2, "b", 20, specialVisible);
    GridSetup first = buildGridSetup(*folder);
    first.columns[0].width = 111;
    first.columns[0].sortMarker = SortMarker::None;
    first.columns[1].sortMarker = SortMarker::Up;
    first.columns[1].sortIndex = 1;
    first.columns[1].visible = false;
    // After the swap the stored order is b then a, against the folder's a then b, so the rebuilt
    // order shows which of the two wins.
    std::swap(first.columns[0], first.columns[1]);
    folder->View().columns = storedColumns(first.columns);

    const GridSetup again = buildGridSetup(*folder);
    ASSERT_EQ(again.columns.size(), 2);
    EXPECT_EQ(again.columns[0].fieldName, "b");
    EXPECT_EQ(again.columns[0].sortMarker, SortMarker::Up);
    EXPECT_FALSE(again.columns[0].visible);
    EXPECT_EQ(again.columns[1].fieldName, "a");
    EXPECT_EQ(again.columns[1].width, 111);
    EXPECT_EQ(again.columns[1].sortMarker, SortMarker::None);

    GridColumns many(300);
    for (int i = 0; i < many.size(); ++i)
        many[i].fieldName = QString("f%1").arg(i);
    // The column without a field is skipped, which leaves 299 stored columns, and the list is cut
    // to 256. So the first stored column is many[1].
    many[0].fieldName.clear(); // no field: not remembered
    EXPECT_EQ(storedColumns(many).size(), 256u);
    EXPECT_EQ(storedColumns(many)[0].tag, many[1].tag);
}

TEST(GridFilter, JoinedWithAnd)
{
    // An empty side is dropped, and " and " is placed only between two parts that are both
    // present.
    EXPECT_EQ(joinGridFilter("shipper_role = 1", "name = 'a'"), "shipper_role = 1 and name = 'a'");
    EXPECT_EQ(joinGridFilter("shipper_role = 1", ""), "shipper_role = 1");
    EXPECT_EQ(joinGridFilter("", "name = 'a'"), "name = 'a'");
    EXPECT_EQ(joinGridFilter("", ""), "");
}

// The search text is trimmed first (" ab " finds "cab"), and a blank search accepts every value,
// even an empty one.
TEST(Search, AcceptsTheTextAnywhereInAnyCase)
{
    // 307 characters, with the only match at the very end, so the search has to go through the
    // whole value.
    const QString longValue = QString(300, u'ж') + QStringLiteral("ГРУЗ 17");
    struct Case {
        QString search, value;
        bool accepted;
    } cases[] = {
        {"ab", "xABy", true},
        {"ab", "Ab", true},
        {" ab ", "cab", true},
        {"ab", "a b", false},
        {"", "anything", true},
        {"   ", "", true},
        {"x", "", false},
        // Mixed case and both alphabets in one text.
        {"дом", "ДОМА", true},
        {"груз 5", "Груз 5000-1", true},
        {"ГрУз", "гРуЗ", true},
        {"cargo груз", "CARGO ГРУЗ 7", true},
        // A Cyrillic letter is never its Latin look-alike.
        {"А", "A", false},
        {"c", "с", false},
        // ё and Ё are one letter; е is another.
        {"ёлка", "ЁЛКА", true},
        {"Ё", "ёж", true},
        {"е", "ёж", false},
        {"ё", "еж", false},
        // The text longer than the value, or ending past it.
        {"груз 50000", "груз 5000", false},
        {"груз", "гру", false},
        {"груз", "агру", false},
        // Letters Qt folds alike match, as Qt's own comparison has them.
        {"σ", "ΤΕΛΟΣ", true},
        {"ς", "Σ", true},
        {"ß", "STRAẞE", true},
        {"µ", "Μ", true},
        // A value past the short-value path, matched at its end.
        {"груз 17", longValue, true},
        {"груз 18", longValue, false},
        // Characters beyond the Basic Multilingual Plane: case pairs match, halves never do.
        {QString::fromUtf8("\xF0\x90\x90\x80"), QString::fromUtf8("x\xF0\x90\x90\xA8y"), true},
        {"x", QString::fromUtf8("\xF0\x90\x90\x80x"), true},
        {"y", QString::fromUtf8("\xF0\x90\x90\x80x"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(searchAccepts(c.search, c.value), c.accepted) << qPrintable(c.search) << " in " << qPrintable(c.value);
}

// A null view counts as an empty cell: only a search that is empty once trimmed accepts it.
TEST(Search, ACellWithNoTextPassesOnlyAnEmptySearch)
{
    EXPECT_TRUE(SearchMatcher("").accepts(QStringView()));
    EXPECT_TRUE(SearchMatcher(" ").accepts(QStringView()));
    EXPECT_FALSE(SearchMatcher("a").accepts(QStringView()));
    EXPECT_FALSE(SearchMatcher("a").accepts(QString()));
}

// Every character of the Basic Multilingual Plane, searched for in its upper,
// lower and folded forms, is found exactly where Qt's case-insensitive search
// finds it: the page's search must find the rows Qt's comparison would.
TEST(Search, FindsWhatQtsCaseInsensitiveSearchFinds)
{
    int differences = 0;
    // The loop stops after ten differences, so a broken matcher fails with a short report instead
    // of thousands of failures.
    for (char32_t u = 1; u < 0x10000 && differences < 10; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QChar c{char16_t(u)};
        const QString search(c);
        // Characters that trim to nothing are skipped, because such a search accepts every value
        // and compares nothing.
        if (search.trimmed().isEmpty())
            continue;
        const SearchMatcher matcher(search);
        // Besides the character's own case forms, two fixed letters give each character values
        // that it mostly does not match.
        for (QChar v : {c, c.toUpper(), c.toLower(), c.toCaseFolded(), QChar(u'Ж'), QChar(u'z')}) {
            const QString value = QStringLiteral("a") + v + QStringLiteral("b");
            // The expected answer is Qt's case-insensitive contains on the same "a…b" value, so
            // the matcher is held to Qt's folding rules.
            const bool expected = QStringView(value).contains(search, Qt::CaseInsensitive);
            if (matcher.accepts(value) != expected) {
                ++differences;
                ADD_FAILURE() << "U+" << std::hex << unsigned(u) << " in U+" << unsigned(v.unicode());
            }
        }
    }
}

TEST(Counts, WholeNumbersWithoutAPoint)
{
    EXPECT_EQ(countText(0), "0");
    // No grouping separator and no decimal point, even for four digits.
    EXPECT_EQ(countText(1234), "1234");
}

TEST(Conditions, TextsOfTheConditionsGrid)
{
    FilterCondition c;
    c.filterOper = foBeginsWith;
    c.reverse = true;
    // reverse turns this operator's caption into its negation.
    EXPECT_EQ(filterOperCaption(c.filterOper, c.reverse), "не начинается с");
    // The same flag leaves "less than" ("меньше") as it is, so the flag does not change every
    // caption.
    EXPECT_EQ(filterOperCaption(foLess, true), "меньше");

    c.firstValue = "a";
    c.secondValue = "z";
    EXPECT_EQ(conditionValueText(c), "a");
    c.filterOper = foEmpty;
    EXPECT_EQ(conditionValueText(c), "");
    c.filterOper = foBetween;
    EXPECT_EQ(conditionValueText(c), "a .. z");
    c.filterOper = foInList;
    // List values are joined with ", ", and the trailing line break adds no empty item.
    c.listOfValue = "a\nb\nc\n";
    EXPECT_EQ(conditionValueText(c), "a, b, c");
    // Windows line ends split the list the same way as bare line breaks do.
    c.listOfValue = "a\r\nb";
    EXPECT_EQ(conditionValueText(c), "a, b");
}

// When the caller's height minus 40 is more than 300, the picker starts 20 below the caller's top
// and takes that height. Otherwise it keeps its designed rectangle, and its left edge and width
// never change.
TEST(Picker, PlacedOverItsCaller)
{
    const QRect designed(200, 150, 640, 480);
    // 700 high: 660 high, 20 below the caller's top; left and width as designed.
    EXPECT_EQ(pickerGeometry(designed, QRect(10, 30, 900, 700)), QRect(200, 50, 640, 660));
    // 320 high leaves 280: the designed place stays; 340 leaves 300, not above it.
    EXPECT_EQ(pickerGeometry(designed, QRect(10, 30, 900, 320)), designed);
    EXPECT_EQ(pickerGeometry(designed, QRect(10, 30, 900, 340)), designed);
    // 341 minus 40 is 301, the smallest height that is above 300, so here the picker takes the
    // caller's height.
    EXPECT_EQ(pickerGeometry(designed, QRect(10, 30, 900, 341)).height(), 301);
}

// Whether a search can be within a value made of some characters alone: each
// of its characters, in any case, must be one of them.
TEST(Search, CanBeWithinAValueOfSomeCharacters)
{
    // Space, dash, dot, colon and the ten digits: the characters a date or time cell is written
    // with.
    const QString dates = QStringLiteral(" -.:0123456789");
    struct Case {
        const char *search;
        QString characters;
        bool possible;
    } cases[] = {
        {"", dates, true},
        {"  ", dates, true},
        {"12.05", dates, true},
        {" 2024 10:3", dates, true}, // trimmed
        {"-1", dates, true},
        {"г", dates, false},
        {"12a", dates, false},
        {"5,25", dates, false},
        {"\xF0\x9F\x93\xA6", dates, false}, // a surrogate pair
        {"\xF0\x9F\x93\xA6", QStringLiteral("a\xD83D\xDCE6"), true},
        {"ГрУз", QStringLiteral("груз"), true},
        {"ёЁ", QStringLiteral("ё"), true},
        {"груз", QStringLiteral("гру"), false},
    };
    // The search is passed through fromUtf8, so a four-byte UTF-8 sequence becomes one surrogate
    // pair. That pair is found only in a set that holds the same pair.
    for (const Case &c : cases)
        EXPECT_EQ(SearchMatcher(QString::fromUtf8(c.search)).canBeWithin(c.characters), c.possible) << c.search;
}
