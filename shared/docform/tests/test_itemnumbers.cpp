// Item line numbers by the line rules alone: every step of the header-with-
// items editor gives the same numbers whatever index the grid has put on the
// lines (none, the number itself ascending or descending, another column),
// and no walk over the lines ever follows an index on the number it writes.
#include "doceditor.h"
#include "itemnumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using qv::Field;
using qv::FieldType;

namespace {

// Short helper turning a UTF-8 literal into a QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// Minimal header: only the doc_id key, since these tests never load or save.
qv::RecordSpec docSpec()
{
    qv::RecordSpec s;
    s.keyField = u("doc_id");
    s.fields = {Field(u("doc_id"), FieldType::Integer)};
    return s;
}

// Field order matters: item_SN is index 2 and mark is index 3, which lines() reads by index.
// numberField item_SN is the number the rules keep, and a line copy clears weight.
qv::ItemSpec lineSpec()
{
    qv::ItemSpec s;
    s.keyField = u("item_id");
    s.headerRef = u("doc_code");
    s.numberField = u("item_SN");
    s.lineCopyClears = {u("weight")};
    s.fields = {Field(u("item_id"), FieldType::Integer), Field(u("doc_code"), FieldType::Integer),
                Field(u("item_SN"), FieldType::Integer), Field(u("mark"), FieldType::String, 20),
                Field(u("weight"), FieldType::Integer)};
    return s;
}

// How the grid shows the lines: the index its title clicks put on them.
struct Sort
{
    const char *name;
    QString fields;
    QString descending;
};

// kSorts[2], number descending, is reused by the last test of this file.
const Sort kSorts[] = {
    {"unsorted", {}, {}},
    {"number ascending", u("item_SN"), {}},
    {"number descending", u("item_SN"), u("item_SN")},
    {"mark ascending", u("mark"), {}},
    {"mark descending", u("mark"), u("mark")},
};

// An empty field list removes any index. Otherwise the index named gridSort is deleted first, so
// repeating this with another Sort replaces it rather than failing on a duplicate name.
void applySort(qv::ClientDataSet &items, const Sort &sort)
{
    if (sort.fields.isEmpty()) {
        items.setIndexName(QString());
        return;
    }
    qv::IndexDef def;
    def.name = u("gridSort");
    def.fields = sort.fields;
    def.descFields = sort.descending;
    items.deleteIndex(def.name);
    ASSERT_TRUE(items.addIndex(def)) << items.errorText().toStdString();
    ASSERT_TRUE(items.setIndexName(def.name)) << items.errorText().toStdString();
}

// The lines as "number:mark", in number order (the stored order), the ones
// without a number first.
QStringList lines(qv::ClientDataSet &items)
{
    // A cloned cursor walks the lines, so the caller's current line and index are left alone.
    qv::ClientDataSet plain;
    plain.cloneCursor(items);
    std::vector<std::pair<int, QString>> rows;
    for (plain.first(); !plain.eof(); plain.next())
        rows.push_back({plain.isNull(2) ? -1 : plain.value(2).toInt(), plain.text(3)});
    // Lines are ordered by number, with a null number mapped to -1 so it comes first. The stable
    // sort keeps lines of equal number in walk order, e.g. "3:B" before "3:D".
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &[n, mark] : rows)
        out << QString::number(n) + u(":") + mark;
    return out;
}

// Header-with-items editor on the specs above. startNew() starts an empty new document so lines
// can be added at once.
struct Editor : qv::HeaderItemsEditor
{
    Editor()
        : HeaderItemsEditor(docSpec(), lineSpec())
    {
        startNew();
    }
    // The line with this mark made current, wherever the sort shows it.
    bool on(const char *mark) { return items().locate(u("mark"), {u(mark)}); }
    // Typing a mark both sets it and posts, which makes an inserted or appended line touched.
    bool type(const char *mark)
    {
        return items().setValue(u("mark"), u(mark)) && items().post();
    }
};

struct Step
{
    const char *name;
    std::function<bool(Editor &)> run;
    QStringList expected; // from 1:A, 2:B, 3:C
};

// Each step starts from 1:A, 2:B, 3:C. Ins gives the new line the current line's number and moves
// that line and the ones after it up by one, e.g. Ins on B: N is 2, B is 3, C is 4. Delete leaves
// a gap ("B deleted" gives 1:A, 3:C). A second Ins on a line just inserted and untouched does not
// add a line, and an untouched Ins is gone after postEdits.
const Step kSteps[] = {
    {"Ins on B, typed", [](Editor &e) { return e.on("B") && e.insertItem() && e.type("N"); },
     {u("1:A"), u("2:N"), u("3:B"), u("4:C")}},
    {"Ins on A, typed", [](Editor &e) { return e.on("A") && e.insertItem() && e.type("N"); },
     {u("1:N"), u("2:A"), u("3:B"), u("4:C")}},
    {"Ins on C, typed", [](Editor &e) { return e.on("C") && e.insertItem() && e.type("N"); },
     {u("1:A"), u("2:B"), u("3:N"), u("4:C")}},
    {"append, typed", [](Editor &e) { return e.on("A") && e.appendItem() && e.type("N"); },
     {u("1:A"), u("2:B"), u("3:C"), u("4:N")}},
    {"insert copy of B", [](Editor &e) { return e.on("B") && e.insertItem(true); },
     {u("1:A"), u("2:B"), u("3:B"), u("4:C")}},
    {"append copy of A", [](Editor &e) { return e.on("A") && e.appendItem(true); },
     {u("1:A"), u("2:B"), u("3:C"), u("4:A")}},
    {"Ins on B left untouched", [](Editor &e) { return e.on("B") && e.insertItem() && e.postEdits(nullptr); },
     {u("1:A"), u("2:B"), u("3:C")}},
    {"Ins on B taken back", [](Editor &e) {
         if (!e.on("B") || !e.insertItem())
             return false;
         // Cancelling the unposted inserted line must also take back the numbers it moved, so 1,
         // 2, 3 return.
         e.items().cancel();
         return true;
     },
     {u("1:A"), u("2:B"), u("3:C")}},
    {"Ins on B twice, then typed", [](Editor &e) { return e.on("B") && e.insertItem() && e.insertItem() && e.type("N"); },
     {u("1:A"), u("2:N"), u("3:B"), u("4:C")}},
    {"Ins on B typed, deleted", [](Editor &e) { return e.on("B") && e.insertItem() && e.type("N") && e.on("N") && e.items().remove(); },
     {u("1:A"), u("3:B"), u("4:C")}},
    {"B deleted", [](Editor &e) { return e.on("B") && e.items().remove() && e.postEdits(nullptr); },
     {u("1:A"), u("3:C")}},
    {"B's mark changed", [](Editor &e) {
         return e.on("B") && e.items().edit() && e.items().setValue(u("mark"), u("Z")) && e.postEdits(nullptr);
     },
     {u("1:A"), u("2:Z"), u("3:C")}},
    {"copy of C, Ins on it, typed", [](Editor &e) {
         return e.on("C") && e.appendItem(true) && e.insertItem() && e.type("N");
     },
     {u("1:A"), u("2:B"), u("3:C"), u("4:N"), u("5:C")}},
};

// Runs every step under every sort: five sorts times thirteen steps.
class LineNumbers : public ::testing::TestWithParam<std::tuple<Sort, Step>>
{
};

} // namespace

TEST_P(LineNumbers, EveryStepGivesTheRulesNumbersWhateverTheSort)
{
    const auto &[sort, step] = GetParam();
    Editor e;
    qv::ClientDataSet &items = e.items();
    // Three lines appended on an empty list are numbered 1, 2, 3, which the next check confirms
    // before any sort.
    for (const char *mark : {"A", "B", "C"}) {
        ASSERT_TRUE(items.append());
        ASSERT_TRUE(items.setValue(u("mark"), u(mark)));
        ASSERT_TRUE(items.post());
    }
    EXPECT_EQ(lines(items), QStringList({u("1:A"), u("2:B"), u("3:C")}));
    // The sort is put on after the lines are numbered, so each step starts from the same numbers
    // under a different index.
    applySort(items, sort);
    ASSERT_TRUE(step.run(e)) << items.errorText().toStdString();
    // postEdits finishes whatever the step left pending before the numbers are compared.
    ASSERT_TRUE(e.postEdits(nullptr));
    EXPECT_EQ(lines(items), step.expected);
}

// Test names are built from sort and step and may hold only letters, digits and '_'. Every other
// character becomes '_', e.g. "number ascending" with "Ins on B, typed" gives
// number_ascending_Ins_on_B__typed.
INSTANTIATE_TEST_SUITE_P(EverySort, LineNumbers, ::testing::Combine(::testing::ValuesIn(kSorts), ::testing::ValuesIn(kSteps)),
                         [](const auto &info) {
                             QString name = u(std::get<0>(info.param).name) + u("_") + u(std::get<1>(info.param).name);
                             for (QChar &c : name)
                                 if (!c.isLetterOrNumber())
                                     c = u'_';
                             return name.toStdString();
                         });

TEST(ItemNumbers, AnEmptyListInsertsNumberZeroAndAppendsNumberOne)
{
    // Each case gets a fresh editor with no lines: insert must give number 0 and append must give
    // number 1.
    for (const bool atEnd : {false, true}) {
        Editor e;
        ASSERT_TRUE(atEnd ? e.appendItem() : e.insertItem());
        EXPECT_EQ(e.items().value(u("item_SN")).toInt(), atEnd ? 1 : 0) << atEnd;
    }
}

// The walks of the rules themselves, on a dataset indexed on the number
// descending: the grid's current line stays where it was, a missing number
// counts as 0, and what was moved is moved back exactly.
TEST(ItemNumbers, MakeRoomAndTakeBackKeepTheCurrentLineUnderAnIndexOnTheNumber)
{
    qv::ClientDataSet items;
    ASSERT_TRUE(items.createDataSet(lineSpec().fields));
    // Five lines, X without a number, and two lines (B and D) sharing number 2.
    const QVariantList numbers = {1, 2, QVariant(), 3, 2};
    const char *marks[] = {"A", "B", "X", "C", "D"};
    for (int i = 0; i < numbers.size(); ++i) {
        ASSERT_TRUE(items.append());
        if (numbers[i].isValid())
            items.setValue(u("item_SN"), numbers[i]);
        items.setValue(u("mark"), u(marks[i]));
        ASSERT_TRUE(items.post());
    }
    // The index is on the number, descending, so every number written moves lines within the order
    // being walked.
    applySort(items, kSorts[2]);
    ASSERT_TRUE(items.locate(u("mark"), {u("D")}));
    // The rules work on items and its item_SN. last() is the highest number, 3, and current() is
    // D's number, 2.
    qv::ItemNumbers rules(items, u("item_SN"));
    EXPECT_EQ(rules.last(), 3);
    EXPECT_EQ(rules.current(), 2);
    qv::ClientDataSet first;
    first.cloneCursor(items);
    // firstLine() is the lowest-numbered line. X has no number, counts as 0 and so comes before
    // A's 1.
    ASSERT_TRUE(first.gotoBookmark(rules.firstLine()));
    EXPECT_EQ(first.text(3), u("X")) << "a missing number counts as 0";
    std::vector<qv::Bookmark> moved;
    // Room at 2 moves every line numbered 2 or more up by one: B, D and C, three bookmarks. D
    // stays the current line although its own key in the index changed.
    ASSERT_TRUE(rules.makeRoom(2, &moved));
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_EQ(items.value(u("mark")).toString(), u("D"));
    EXPECT_EQ(lines(items), QStringList({u("-1:X"), u("1:A"), u("3:B"), u("3:D"), u("4:C")}));
    // takeBack lowers exactly the bookmarked lines again, giving back the numbers from before.
    ASSERT_TRUE(rules.takeBack(moved));
    EXPECT_EQ(lines(items), QStringList({u("-1:X"), u("1:A"), u("2:B"), u("2:D"), u("3:C")}));
    EXPECT_EQ(items.value(u("mark")).toString(), u("D"));
    // Room for 0 takes in the lines without a number.
    ASSERT_TRUE(rules.makeRoom(0, &moved));
    // Room at 0 takes all five lines, X included. The list holds five entries, not eight, so the
    // earlier three were not kept in it.
    EXPECT_EQ(moved.size(), 5u);
    EXPECT_EQ(lines(items), QStringList({u("1:X"), u("2:A"), u("3:B"), u("3:D"), u("4:C")}));
}
