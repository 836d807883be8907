/*
 * Exercises ClientDataSet through its public calls: cursor movement and numbering, value states
 * and type conversion, editing states and events, the change log with save points, bookmarks,
 * indexes, locate, cloned cursors, the rows stamp, sums and calculated fields, and the registered
 * filter compiler. Most tests use Fixture, whose SetUp calls fill to build three rows with a
 * merged change log and the cursor on the first row. The parameterised InsertEverywhere suite
 * inserts a row at every position of datasets of 0 to 17 rows and checks the cursor, bookmarks and
 * change log after each way of finishing.
 */
#include "qv/clientdataset.h"

#include <functional>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// The name field is 20 wide, and price holds two decimals, as "7.00" shows in
// ValuesAreConvertedToFieldTypes. fill never sets price, so it stays empty in fixture rows.
QList<Field> itemFields()
{
    Field id{"id", FieldType::Integer};
    Field name{"name", FieldType::String, 20};
    Field weight{"weight", FieldType::Float};
    Field price{"price", FieldType::BCD, 2, 10};
    return {id, name, weight, price};
}

// A dataset of rows (id, name, weight) in this order, change log merged.
void fill(ClientDataSet &ds, const QList<std::tuple<int, QString, double>> &rows)
{
    // An ASSERT inside this void helper returns only from fill, not from the calling test.
    ASSERT_TRUE(ds.createDataSet(itemFields())) << ds.errorText().toStdString();
    for (const auto &[id, name, w] : rows) {
        ASSERT_TRUE(ds.append());
        ds.setValue(0, id);
        ds.setValue(1, name);
        ds.setValue(2, w);
        ASSERT_TRUE(ds.post()) << ds.errorText().toStdString();
    }
    // Merging makes every row Unmodified with a change count of 0, so each test starts from a
    // clean log.
    ds.mergeChangeLog();
    ds.first();
}

// Reads ids in the order the current index and filter show them, and leaves the cursor at eof, so
// callers reposition afterwards.
QList<int> ids(ClientDataSet &ds)
{
    QList<int> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.value(0).toInt());
    return out;
}

struct Fixture : ::testing::Test
{
    ClientDataSet ds;
    void SetUp() override { fill(ds, {{1, "Альфа", 10}, {2, "бета", 20}, {3, "Гамма", 30}}); }
};

} // namespace

// recNo is 1-based. Moving past the last row sets eof while value still reads row 3, and prior
// then lands on row 2. setRecNo(4) is out of range and fails.
TEST_F(Fixture, CursorWalksRowsAndNumbersThem)
{
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    ds.next();
    ds.next();
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_FALSE(ds.eof());
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.value(0).toInt(), 3);
    ds.prior();
    EXPECT_EQ(ds.value(0).toInt(), 2);
    ASSERT_TRUE(ds.setRecNo(1));
    EXPECT_EQ(ds.value(u"NAME").toString(), "Альфа"); // names ignore case
    EXPECT_FALSE(ds.setRecNo(4));
}

// Three states stay distinct. Price, never assigned, stays empty even after post. The name, set to
// "", is valid and not null. The weight, given nullVariant, is null.
TEST_F(Fixture, NullEmptyAndEmptyStringStayApart)
{
    ASSERT_TRUE(ds.append());
    EXPECT_TRUE(isEmptyVariant(ds.value(1)));      // never assigned
    ds.setValue(0, 4);
    ds.setValue(1, QString(""));
    ds.setValue(2, nullVariant());
    ASSERT_TRUE(ds.post());
    EXPECT_TRUE(ds.value(1).isValid());
    EXPECT_FALSE(ds.value(1).isNull());
    EXPECT_EQ(ds.value(1).toString(), "");
    EXPECT_TRUE(isNullVariant(ds.value(2)));
    EXPECT_TRUE(ds.isNull(2));
    EXPECT_TRUE(isEmptyVariant(ds.value(3)));
}

// Editing a dataset with no rows switches to Insert state instead of failing, so the post adds a
// row logged as Inserted.
TEST_F(Fixture, EditOfEmptyDatasetInsertsARow)
{
    ClientDataSet empty;
    ASSERT_TRUE(empty.createDataSet(itemFields()));
    ASSERT_TRUE(empty.edit());
    EXPECT_EQ(empty.state(), DataSetState::Insert);
    empty.setValue(0, 7);
    ASSERT_TRUE(empty.post());
    EXPECT_EQ(empty.recordCount(), 1);
    EXPECT_EQ(empty.updateStatus(), UpdateStatus::Inserted);
}

// The expected order is afterInsert, then fieldChange for the name it sets, then for id. The
// refused setValue(0, "abc") adds no entry.
TEST_F(Fixture, EditingRulesAndEvents)
{
    QStringList seen;
    ds.events().afterInsert = [&](ClientDataSet &d) { seen << "insert"; d.setValue(1, "новая"); };
    ds.events().afterPost = [&](ClientDataSet &) { seen << "post"; };
    ds.events().fieldChange = [&](ClientDataSet &d, int f) { seen << d.field(f).name; };

    EXPECT_FALSE(ds.setValue(0, 5)) << "browse state refuses writes";
    ASSERT_TRUE(ds.insert());
    EXPECT_FALSE(ds.setValue(0, "abc"));
    EXPECT_FALSE(ds.errorText().isEmpty());
    ds.setValue(0, 9);
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(seen, QStringList({"insert", "name", "id", "post"}));
    // fill left the cursor on row 1, so the inserted row 9 comes first.
    EXPECT_EQ(ids(ds), QList<int>({9, 1, 2, 3})) << "insert goes before the current row";

    ds.first();
    ASSERT_TRUE(ds.edit());
    ds.setValue(1, "другая");
    // cancel restores the value last posted, the one afterInsert set, not the edit's value.
    ds.cancel();
    EXPECT_EQ(ds.value(1).toString(), "новая");

    // a required field without a value stops the post
    QList<Field> f = itemFields();
    // A required field without a value fails the post, and a readOnly field refuses setValue even
    // in Insert state.
    f[1].required = true;
    f[2].readOnly = true;
    ClientDataSet req;
    ASSERT_TRUE(req.createDataSet(f));
    ASSERT_TRUE(req.append());
    EXPECT_FALSE(req.setValue(2, 1.0));
    ASSERT_TRUE(req.setValue(0, 5));
    EXPECT_FALSE(req.post());
    EXPECT_TRUE(req.errorText().contains("name"));
    req.setValue(1, "x");
    EXPECT_TRUE(req.post());
}

// Text converts to each field's type: "42" to an integer, "1234,5" with a decimal comma to a
// float, and "7" to BCD shown with two decimals. A string of 30 characters is cut to the width of
// 20.
TEST_F(Fixture, ValuesAreConvertedToFieldTypes)
{
    ASSERT_TRUE(ds.edit());
    EXPECT_TRUE(ds.setValue(0, "42"));
    EXPECT_TRUE(ds.setValue(2, "1234,5"));
    EXPECT_TRUE(ds.setValue(3, "7"));
    EXPECT_TRUE(ds.setValue(1, QString(30, 'x'))); // cut to the width
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(ds.value(0), QVariant(42));
    EXPECT_DOUBLE_EQ(ds.value(2).toDouble(), 1234.5);
    EXPECT_EQ(ds.decimalText(3), "7.00");
    EXPECT_EQ(ds.value(1).toString().size(), 20);
    ASSERT_TRUE(ds.edit());
    // "0.125" is rounded to "0.13" rather than refused, while a value with too many whole digits
    // is refused.
    EXPECT_TRUE(ds.setValue(3, "0.125"));
    EXPECT_EQ(ds.decimalText(3), "0.13");
    EXPECT_FALSE(ds.setValue(3, "123456789012"));
    ds.cancel();
}

// The three changes are one modified row, one deleted row and one inserted row. oldValue keeps the
// name as it was before the edit.
TEST_F(Fixture, ChangeLogKeepsStatusesAndOriginals)
{
    EXPECT_EQ(ds.changeCount(), 0);
    ds.setRecNo(2);
    ds.edit();
    ds.setValue(1, "изменена");
    ds.post();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(ds.oldValue(1).toString(), "бета");
    ds.setRecNo(3);
    ASSERT_TRUE(ds.remove());
    EXPECT_EQ(ds.recordCount(), 2);
    ds.append();
    ds.setValue(0, 4);
    ds.post();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Inserted);
    EXPECT_EQ(ds.changeCount(), 3);

    // ShowDeleted lists only deleted rows, here id 3, and edit is refused on them. After
    // mergeChangeLog, no deleted rows remain to show.
    ds.setStatusFilter(ShowDeleted);
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0).toInt(), 3);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Deleted);
    EXPECT_FALSE(ds.edit());
    ds.setStatusFilter(ShowCurrent);

    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ids(ds), QList<int>({1, 2, 4}));
    ds.setStatusFilter(ShowDeleted);
    EXPECT_EQ(ds.recordCount(), 0);
}

// A row inserted and then deleted still appears among deleted rows, but it has no old value
// because it never existed before the insert.
TEST_F(Fixture, InsertedThenDeletedRowShowsAmongDeleted)
{
    ds.append();
    ds.setValue(0, 8);
    ds.post();
    ds.remove();
    ds.setStatusFilter(ShowDeleted);
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0).toInt(), 8);
    EXPECT_TRUE(hasNoValue(ds.oldValue(0)));
}

TEST_F(Fixture, SavePointRestoresRowsValuesAndStatuses)
{
    ds.setRecNo(1);
    ds.edit();
    ds.setValue(1, "до точки");
    ds.post();
    // A save point equals the change count at that moment, as the later check of changeCount
    // against sp shows.
    const int sp = ds.savePoint();
    const QByteArray before = ds.packet();

    ds.setRecNo(1);
    ds.edit();
    ds.setValue(1, "после точки");
    ds.setValue(2, nullVariant());
    ds.post();
    ds.setRecNo(2);
    ds.edit();
    ds.setValue(0, 20);
    ds.post();
    ds.setRecNo(3);
    ds.remove();
    ds.insert();
    ds.setValue(0, 99);
    ds.post();
    ds.append();
    ds.setValue(0, 100);
    ds.post();
    ds.first();
    ds.remove();

    // Restoring undoes edits, a delete, an insert and an append, including deleting the inserted
    // row. The packet must match byte for byte.
    ASSERT_TRUE(ds.restoreSavePoint(sp));
    EXPECT_EQ(ds.packet(), before);
    EXPECT_EQ(ids(ds), QList<int>({1, 2, 3}));
    ds.setRecNo(1);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(ds.oldValue(1).toString(), "Альфа");
    ds.setRecNo(2);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(ds.changeCount(), sp);
    ds.setStatusFilter(ShowDeleted);
    EXPECT_EQ(ds.recordCount(), 0);
    ds.setStatusFilter(ShowCurrent);

    // Save point 0 undoes every change since the merge, and a point beyond the current change
    // count is refused.
    EXPECT_TRUE(ds.restoreSavePoint(0));
    ds.setRecNo(1);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(ds.value(1).toString(), "Альфа");
    EXPECT_FALSE(ds.restoreSavePoint(5));
}

TEST_F(Fixture, BookmarksSurviveSortingAndFiltering)
{
    ds.setRecNo(2);
    const Bookmark bm = ds.bookmark();
    // Descending and case-insensitive, the names order as Гамма, бета, Альфа, giving ids 3, 2, 1.
    ASSERT_TRUE(ds.addIndex({"byName", "name", "", IndexDescending | IndexCaseInsensitive}));
    ASSERT_TRUE(ds.setIndexName("byName"));
    EXPECT_EQ(ds.value(0).toInt(), 2) << "the current row stays current";
    EXPECT_EQ(ids(ds), QList<int>({3, 2, 1}));
    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(0).toInt() != 3; });
    ds.setFiltered(true);
    ASSERT_TRUE(ds.gotoBookmark(bm));
    EXPECT_EQ(ds.value(0).toInt(), 2);
    // Changing the callback refilters at once, so the bookmark of the now hidden row 2 becomes
    // invalid.
    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(0).toInt() != 2; });
    EXPECT_FALSE(ds.bookmarkValid(bm));
    EXPECT_FALSE(ds.gotoBookmark(bm));
}

// A filter made stricter reads only the rows shown, and finds what reading
// every row finds: the same rows in the same order, the cursor on the first.
// Where the rows changed since they were shown, every row is read.
TEST(NarrowFilter, FindsWhatFilteringEveryRowFinds)
{
    // Each case types keys that only narrow the filter. between then changes rows before the last
    // key, which should make narrowFilter read every row again.
    struct Case {
        const char *what;
        QString index;       // "" for the natural order
        QStringList texts;   // each key's text, every one after the first growing the one before
        std::function<void(ClientDataSet &)> between; // done before the last key
    } cases[] = {
        {"natural order", "", {"", "а", "ал", "аль"}, nullptr},
        {"under a descending index", "byName", {"", "а", "ма"}, nullptr},
        {"nothing left", "", {"а", "аяя"}, nullptr},
        {"a row added while shown", "", {"а", "ал"},
         [](ClientDataSet &d) {
             ASSERT_TRUE(d.append());
             d.setValue(0, 9);
             d.setValue(1, QStringLiteral("Сальто"));
             ASSERT_TRUE(d.post());
         }},
        {"a hidden row edited through another cursor", "", {"а", "ал"},
         [](ClientDataSet &d) {
             ClientDataSet other;
             other.cloneCursor(d);
             ASSERT_TRUE(other.locate(QStringLiteral("id"), {4}));
             ASSERT_TRUE(other.edit());
             other.setValue(1, QStringLiteral("Палас"));
             ASSERT_TRUE(other.post());
         }},
        {"a row edited while shown", "", {"а", "ал"},
         [](ClientDataSet &d) {
             d.first();
             ASSERT_TRUE(d.edit());
             d.setValue(1, QStringLiteral("Омега"));
             ASSERT_TRUE(d.post());
         }},
    };
    for (const Case &c : cases) {
        ClientDataSet narrowed, full;
        // Both datasets take identical steps, so any difference in the results comes from
        // narrowFilter alone.
        for (ClientDataSet *d : {&narrowed, &full}) {
            fill(*d, {{1, "Альфа", 10}, {2, "бета", 20}, {3, "Гамма", 30}, {4, "", 40}, {5, "Сигма", 50},
                      {6, "мальва", 60}, {7, "АЛЬТ", 70}, {8, "Ёлка", 80}});
            d->first();
            ASSERT_TRUE(d->edit());
            ASSERT_TRUE(d->post());
            ASSERT_TRUE(d->addIndex({"byName", "name", "", IndexDescending | IndexCaseInsensitive}));
            ASSERT_TRUE(d->setIndexName(c.index)) << c.what;
        }
        QString text;
        // passes captures text by reference, so assigning a new key changes what both callbacks
        // accept. full is refiltered from scratch with setFiltered(true).
        auto passes = [&text](const ClientDataSet &d) { return d.value(1).toString().contains(text, Qt::CaseInsensitive); };
        narrowed.setFilterCallback(passes);
        full.setFilterCallback(passes);
        for (int k = 0; k < c.texts.size(); ++k) {
            if (k == c.texts.size() - 1 && c.between) {
                c.between(narrowed);
                c.between(full);
            }
            text = c.texts[k];
            if (k == 0)
                narrowed.setFiltered(true);
            else
                narrowed.narrowFilter();
            full.setFiltered(true);
            EXPECT_EQ(narrowed.recNo(), full.recNo()) << c.what << " " << text.toStdString();
            EXPECT_EQ(ids(narrowed), ids(full)) << c.what << " " << text.toStdString();
        }
    }
}

TEST_F(Fixture, IndexesAreStableAndHonourDescendingSubset)
{
    ClientDataSet d;
    fill(d, {{1, "b", 2}, {2, "a", 1}, {3, "b", 1}, {4, "a", 2}, {5, "a", 1}});
    // The index sorts by name ascending, then by weight descending, and keeps equal keys in row
    // order. Rows "a" give 4 (weight 2), then 2 and 5 (both weight 1, in row order); rows "b" give
    // 1 and 3.
    ASSERT_TRUE(d.addIndex({"mainSort", "name;weight;", "weight;", 0}));
    ASSERT_TRUE(d.setIndexName("mainSort"));
    EXPECT_EQ(ids(d), QList<int>({4, 2, 5, 1, 3}));
    // Adding an index refuses a name already used and a field that does not exist.
    EXPECT_FALSE(d.addIndex({"mainSort", "id", "", 0}));
    EXPECT_FALSE(d.addIndex({"x", "nope", "", 0}));
    // an edited row moves to its place
    d.first();
    d.edit();
    d.setValue(1, "c");
    d.post();
    EXPECT_EQ(d.value(0).toInt(), 4);
    // Renamed to "c", row 4 sorts last, so it stays current at recNo 5.
    EXPECT_EQ(d.recNo(), 5);
    // Index names are matched ignoring case. Dropping the current index returns to the natural
    // order.
    ASSERT_TRUE(d.deleteIndex("MAINSORT"));
    EXPECT_EQ(d.indexName(), "");
    EXPECT_EQ(ids(d), QList<int>({1, 2, 3, 4, 5}));
}

TEST_F(Fixture, LocateByFieldsWithOptions)
{
    // found and id give the expected outcome. id is read only when found is true.
    struct Case { QString fields; QVariantList values; quint8 opts; bool found; int id; };
    const QList<Case> cases = {
        {"name", {"бета"}, 0, true, 2},
        {"name", {"БЕТА"}, 0, false, 0},
        {"name", {"БЕТА"}, LocateCaseInsensitive, true, 2},
        {"name", {"Гам"}, LocatePartialKey, true, 3},
        {"name", {"гам"}, LocatePartialKey | LocateCaseInsensitive, true, 3},
        {"id;weight", {3, "30"}, 0, true, 3},
        {"id;weight", {3, 31}, 0, false, 0},
        {"weight", {nullVariant()}, 0, false, 0},
        {"id", {"x"}, 0, false, 0},
    };
    for (const Case &c : cases) {
        ds.first();
        EXPECT_EQ(ds.locate(c.fields, c.values, c.opts), c.found) << c.fields.toStdString();
        if (c.found) {
            EXPECT_EQ(ds.value(0).toInt(), c.id);
        }
    }
    EXPECT_FALSE(ds.locate("missing", {1}));
    EXPECT_FALSE(ds.errorText().isEmpty());
}

TEST_F(Fixture, ClonesShareRowsButNotPosition)
{
    // A clone shares the source's rows but keeps its own cursor, so edits and deletes through one
    // are seen by the other.
    ClientDataSet clone;
    clone.cloneCursor(ds);
    clone.last();
    EXPECT_EQ(clone.value(0).toInt(), 3);
    EXPECT_EQ(ds.value(0).toInt(), 1);
    clone.edit();
    clone.setValue(1, "из клона");
    clone.post();
    ds.last();
    EXPECT_EQ(ds.value(1).toString(), "из клона");
    ds.first();
    ds.remove();
    EXPECT_EQ(clone.recordCount(), 2);
    EXPECT_EQ(clone.value(0).toInt(), 3);

    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(0).toInt() == 2; });
    ds.setFiltered(true);
    ClientDataSet kept;
    // true keeps the source's filter, so only id 2 shows. false starts unfiltered, showing both
    // remaining rows.
    kept.cloneCursor(ds, true);
    EXPECT_EQ(kept.recordCount(), 1);
    ClientDataSet reset;
    reset.cloneCursor(ds, false);
    EXPECT_EQ(reset.recordCount(), 2);
}

// A grid reloads its cursor on every search key: a clone that keeps the
// settings takes the source's filtered and sorted rows without reading each
// row again, and filters for itself once the rows changed under the source.
TEST_F(Fixture, ACloneKeepingSettingsShowsTheSourcesRows)
{
    ds.append();
    ds.setValue(0, 4);
    ds.setValue(1, "альфа-2");
    ds.setValue(2, 5.0);
    ASSERT_TRUE(ds.post());
    // Case-insensitive ascending on name, with weight < 25, shows Альфа, альфа-2, бета, giving ids
    // 1, 4, 2. Гамма, at 30, is filtered out.
    ASSERT_TRUE(ds.addIndex({"byName", "name", "", IndexCaseInsensitive}));
    ASSERT_TRUE(ds.setIndexName("byName"));
    int calls = 0;
    ds.setFilterCallback([&calls](const ClientDataSet &d) {
        ++calls;
        return d.value(2).toDouble() < 25;
    });
    ds.setFiltered(true);
    ds.last();
    const QList<int> shown = ids(ds);
    ASSERT_EQ(shown, (QList<int>{1, 4, 2}));
    std::vector<Bookmark> walked;
    for (ds.first(); !ds.eof(); ds.next())
        walked.push_back(ds.bookmark());
    // visibleRows lists the shown rows' bookmarks in shown order, exactly as walking the cursor
    // finds them.
    EXPECT_EQ(ds.visibleRows(), walked);

    calls = 0;
    ClientDataSet clone;
    clone.cloneCursor(ds, true);
    // The filter callback is not called, so the clone took the source's rows as they were.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(clone.visibleRows(), walked);
    EXPECT_EQ(clone.recNo(), 1);
    EXPECT_EQ(clone.value(0).toInt(), 1);
    EXPECT_EQ(ids(clone), shown);

    // Rows changed through another cursor: the source has not seen it yet, so
    // the new clone reads the rows itself.
    ClientDataSet other;
    other.cloneCursor(ds);
    ASSERT_TRUE(other.locate("id", {4}));
    other.edit();
    other.setValue(2, 99.0);
    ASSERT_TRUE(other.post());
    ClientDataSet later;
    later.cloneCursor(ds, true);
    EXPECT_EQ(ids(later), (QList<int>{1, 2}));
    EXPECT_EQ(ids(ds), (QList<int>{1, 2}));

    // A clone that starts afresh is not given the source's rows.
    ClientDataSet plain;
    plain.cloneCursor(ds, false);
    EXPECT_EQ(ids(plain), (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(ClientDataSet().visibleRows().empty());
}

// Grids keep what they show while the stamp stays: it must move with every
// change of rows or values, and with nothing else.
TEST_F(Fixture, RowsStampMovesWithTheRowsAndTheirValuesOnly)
{
    ASSERT_TRUE(ds.addIndex({"byName", "name", "", 0}));
    struct Case {
        const char *what;
        std::function<void()> act;
        bool changes;
    } cases[] = {
        {"a filter", [&] { ds.setFilterCallback([](const ClientDataSet &d) { return d.value(0).toInt() > 1; }); ds.setFiltered(true); }, false},
        {"an index", [&] { ds.setIndexName("byName"); }, false},
        {"moving the cursor", [&] { ds.last(); ds.first(); }, false},
        {"an edit taken back", [&] { ds.edit(); ds.setValue(1, "x"); ds.cancel(); }, false},
        {"an edit posted", [&] { ds.edit(); ds.setValue(1, "x"); ASSERT_TRUE(ds.post()); }, true},
        {"a row added", [&] { ds.append(); ds.setValue(0, 9); ASSERT_TRUE(ds.post()); }, true},
        {"a row deleted", [&] { ASSERT_TRUE(ds.remove()); }, true},
        {"changes taken back", [&] { ASSERT_TRUE(ds.restoreSavePoint(0)); }, true},
        {"the change log merged", [&] { ds.mergeChangeLog(); }, true},
        {"the same rows loaded again", [&] { const QByteArray p = ds.packet(); ASSERT_TRUE(ds.loadPacket(p)); }, true},
    };
    for (const Case &c : cases) {
        const quint64 before = ds.rowsStamp();
        c.act();
        EXPECT_EQ(ds.rowsStamp() != before, c.changes) << c.what;
    }
    ClientDataSet clone;
    // A clone shares its source's rows, and with them the stamp.
    clone.cloneCursor(ds);
    EXPECT_EQ(clone.rowsStamp(), ds.rowsStamp());
    ClientDataSet twin;
    ASSERT_TRUE(twin.loadPacket(ds.packet()));
    EXPECT_NE(twin.rowsStamp(), ds.rowsStamp()) << "two loads of one packet are two sets of rows";
    // A default-constructed dataset has no rows and a stamp of 0.
    EXPECT_EQ(ClientDataSet().rowsStamp(), 0u);
}

TEST_F(Fixture, SumAndCalculatedFields)
{
    // Weights 10 + 20 + 30 give 60, and ids 1 + 2 + 3 give 6. Price was never set on any row, so
    // its sum is null.
    EXPECT_DOUBLE_EQ(ds.sum(2).toDouble(), 60);
    EXPECT_EQ(ds.sum(0).toLongLong(), 6);
    EXPECT_TRUE(ds.sum(3).isNull());
    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(2).toDouble() > 15; });
    ds.setFiltered(true);
    // The filter keeps weights above 15, so the sum is 20 + 30 = 50.
    EXPECT_DOUBLE_EQ(ds.sum(2).toDouble(), 50);

    QList<Field> f = itemFields();
    Field twice{"twice", FieldType::Float};
    // The calculated field takes its value from weight each time it is read, so 1.5 reads as 3.0
    // before any post. It refuses setValue, counts in sums and is not written to the packet.
    twice.calculate = [](const ClientDataSet &d) { return QVariant(d.value(2).toDouble() * 2); };
    f.append(twice);
    ClientDataSet c;
    ASSERT_TRUE(c.createDataSet(f));
    c.append();
    c.setValue(2, 1.5);
    EXPECT_DOUBLE_EQ(c.value(4).toDouble(), 3.0);
    EXPECT_FALSE(c.setValue(4, 1));
    c.post();
    EXPECT_DOUBLE_EQ(c.sum(4).toDouble(), 3.0);
    EXPECT_FALSE(c.packet().contains("twice"));
}

// copyFieldsFrom matches fields by name ignoring case. ID gets 2 as a LargeInt, and Name, 5 wide,
// takes the 4-character "бета". note has no source field and stays empty.
TEST_F(Fixture, CopyFieldsAndMoveBetweenDatasets)
{
    ClientDataSet dest;
    Field id{"ID", FieldType::LargeInt};
    Field note{"note", FieldType::Memo};
    Field name{"Name", FieldType::String, 5};
    ASSERT_TRUE(dest.createDataSet({id, note, name}));
    ds.setRecNo(2);
    ASSERT_TRUE(dest.append());
    ASSERT_TRUE(dest.copyFieldsFrom(ds));
    ASSERT_TRUE(dest.post());
    EXPECT_EQ(dest.value(0).toLongLong(), 2);
    EXPECT_EQ(dest.value(2).toString(), "бета");
    EXPECT_TRUE(isEmptyVariant(dest.value(1)));
}

// A stand-in expression library: "name = value" only.
namespace {
// Matches when the row has a value at field whose text equals value, compared with or without
// case. A row with no value there never matches.
struct EqPredicate : FilterPredicate
{
    int field;
    QString value;
    bool ci;
    bool matches(const RecordView &row) const override
    {
        const QVariant v = row.value(field);
        return !hasNoValue(v) && v.toString().compare(value, ci ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    }
};
} // namespace

TEST_F(Fixture, FilterTextGoesThroughTheRegisteredCompiler)
{
    // The compiler is registered on ClientDataSet itself, not on one dataset. Without one, filter
    // text is refused.
    ClientDataSet::setFilterCompiler(nullptr);
    EXPECT_FALSE(ds.setFilterText("id = 1"));
    EXPECT_FALSE(ds.errorText().isEmpty());

    ClientDataSet::setFilterCompiler([](const QString &expr, const RecordView &schema, bool ci, bool,
                                        QString *error) -> std::unique_ptr<FilterPredicate> {
        // The compiler splits the expression on '=', looks up the left side with fieldIndex and
        // keeps the right side as text. An unknown field or a malformed expression sets error and
        // yields no predicate.
        const QStringList parts = expr.split('=');
        if (parts.size() != 2) {
            *error = "Ошибка в выражении";
            return nullptr;
        }
        const int f = schema.fieldIndex(parts[0].trimmed());
        if (f < 0) {
            *error = "Поле не найдено";
            return nullptr;
        }
        auto p = std::make_unique<EqPredicate>();
        p->field = f;
        p->value = parts[1].trimmed();
        p->ci = ci;
        return p;
    });
    ASSERT_TRUE(ds.setFilterText("NAME = БЕТА"));
    ds.setFiltered(true);
    // The filter starts case-sensitive, so "БЕТА" misses "бета". Setting FilterCaseInsensitive
    // takes effect at once and finds id 2.
    EXPECT_EQ(ds.recordCount(), 0);
    ds.setFilterOptions(FilterCaseInsensitive);
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0).toInt(), 2);

    EXPECT_FALSE(ds.setFilterText("garbage"));
    EXPECT_EQ(ds.errorText(), "Ошибка в выражении");
    EXPECT_EQ(ds.filterText(), "NAME = БЕТА") << "a refused text keeps the previous filter";
    EXPECT_EQ(ds.recordCount(), 1);

    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(0).toInt() > 5; });
    EXPECT_EQ(ds.recordCount(), 0) << "expression and callback both apply";
    // Turning filtering off drops both the expression and the callback, so all 3 rows show.
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 3);

    // a text set before the data arrives is compiled against the loaded fields
    ClientDataSet later;
    ASSERT_TRUE(later.setFilterText("id = 2"));
    later.setFiltered(true);
    // The text was accepted before any fields existed and is compiled against the packet's fields
    // on load.
    ASSERT_TRUE(later.loadPacket(ds.packet()));
    EXPECT_EQ(later.recordCount(), 1);
    ClientDataSet other;
    ASSERT_TRUE(other.createDataSet({Field("x", FieldType::Integer)}));
    // The failed load keeps the four fields already loaded.
    EXPECT_FALSE(later.loadPacket(other.packet())) << "the filter names a field the packet lacks";
    EXPECT_EQ(later.fieldCount(), 4);
    // The compiler is registered globally, so it is reset here to keep it out of later tests.
    ClientDataSet::setFilterCompiler(nullptr);
}

TEST_F(Fixture, PostedRowsFollowTheFilterAndScrollEventsFire)
{
    int scrolls = 0;
    ds.events().afterScroll = [&](ClientDataSet &) { ++scrolls; };
    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(2).toDouble() < 25; });
    ds.setFiltered(true);
    ASSERT_EQ(ds.recordCount(), 2);
    ds.first();
    ds.edit();
    ds.setValue(2, 99.0);
    // Weight 99 no longer passes the filter, so after the post the row leaves the view and the
    // cursor moves to id 2.
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(ds.recordCount(), 1) << "a row that stops matching leaves the view";
    EXPECT_EQ(ds.value(0).toInt(), 2);
    ds.append();
    ds.setValue(0, 5);
    ds.setValue(2, 1.0);
    // The appended row matches the filter, so it stays visible and current.
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(ds.value(0).toInt(), 5);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_GT(scrolls, 0);
}

// ---- inserting at every place of every small size

namespace {

enum class Place { BeforeFirst, BeforeMiddle, BeforeLast, AtEnd };
// Post sets a value and posts, while PostUntouched posts the row without setting any value. Cancel
// discards the row, and LeaveUntouched moves away with first().
enum class Finish { Post, Cancel, PostUntouched, LeaveUntouched };

struct InsertCase
{
    int size;
    Place place;
    Finish finish;
};

std::string caseName(const ::testing::TestParamInfo<InsertCase> &info)
{
    // Both arrays are indexed by the enum values, so they must follow the enums' declaration
    // order. Names come out like "Rows3BeforeMiddlePost".
    static const char *places[] = {"BeforeFirst", "BeforeMiddle", "BeforeLast", "AtEnd"};
    static const char *finishes[] = {"Post", "Cancel", "PostUntouched", "LeaveUntouched"};
    return "Rows" + std::to_string(info.param.size) + places[int(info.param.place)]
           + finishes[int(info.param.finish)];
}

std::vector<InsertCase> insertCases()
{
    std::vector<InsertCase> out;
    // 18 sizes × 4 places × 4 finishes give 288 cases. Sizes 0 to 17 cross each block size from 1
    // to 16.
    for (int size = 0; size <= 17; ++size)
        for (Place p : {Place::BeforeFirst, Place::BeforeMiddle, Place::BeforeLast, Place::AtEnd})
            for (Finish f : {Finish::Post, Finish::Cancel, Finish::PostUntouched, Finish::LeaveUntouched})
                out.push_back({size, p, f});
    return out;
}

class InsertEverywhere : public ::testing::TestWithParam<InsertCase>
{
};

} // namespace

// The store grows its blocks at 1, 2, 4, 8, 16 rows: the new row must land where
// it was asked for whatever the block did, with every other row's bookmark
// still leading to that row, and the change log holding exactly the insert.
TEST_P(InsertEverywhere, CursorBookmarksAndLogStayRight)
{
    const InsertCase c = GetParam();
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet(itemFields()));
    for (int i = 1; i <= c.size; ++i) {
        ASSERT_TRUE(ds.append());
        ds.setValue(0, i);
        ASSERT_TRUE(ds.post());
    }
    ds.mergeChangeLog();
    std::vector<Bookmark> marks;
    for (ds.first(); !ds.eof(); ds.next())
        marks.push_back(ds.bookmark());

    // The 1-based row the new one goes before (size + 1: at the end).
    int at = c.size + 1;
    // For example, size 5 BeforeMiddle gives (5 + 1) / 2 = 3, and size 1 BeforeLast gives 1. Size
    // 0 keeps at = 1 = size + 1, so the row is appended.
    if (c.size > 0 && c.place != Place::AtEnd)
        at = c.place == Place::BeforeFirst ? 1 : c.place == Place::BeforeLast ? c.size : (c.size + 1) / 2;
    if (at <= c.size)
        ASSERT_TRUE(ds.setRecNo(at));
    ASSERT_TRUE(at <= c.size ? ds.insert() : ds.append());
    // insertRecNo reports the place the pending row takes, before it is posted.
    EXPECT_EQ(ds.insertRecNo(), at);
    const bool touched = c.finish == Finish::Post;
    // An explicit post stores the new row even untouched; leaving it drops it.
    const bool stored = touched || c.finish == Finish::PostUntouched;
    const int newId = touched ? 100 : 0; // an untouched row reads 0
    if (touched)
        ASSERT_TRUE(ds.setValue(0, 100));
    switch (c.finish) {
    case Finish::Post:
    case Finish::PostUntouched:
        ASSERT_TRUE(ds.post()) << ds.errorText().toStdString();
        break;
    case Finish::Cancel:
        ds.cancel();
        break;
    case Finish::LeaveUntouched:
        // Moving the cursor ends the insert. Because the row was never touched, it is dropped
        // rather than stored.
        ds.first();
        break;
    }
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    QList<int> expected;
    for (int i = 1; i <= c.size; ++i)
        expected.append(i);
    if (stored) {
        expected.insert(at - 1, newId);
        EXPECT_EQ(ds.recNo(), at) << "the new row is current";
        EXPECT_EQ(ds.value(0).toInt(), newId);
        EXPECT_EQ(ds.updateStatus(), UpdateStatus::Inserted);
        EXPECT_EQ(ds.changeCount(), 1);
    } else {
        EXPECT_EQ(ds.changeCount(), 0) << "nothing was stored";
        // With nothing stored, the cursor sits on no row when the dataset is empty, on row 1 after
        // first(), and otherwise at the row the insert stood before, or the last row when at was
        // past the end. Size 4 AtEnd Cancel gives min(5, 4) = 4.
        const int expectedRecNo = c.size == 0                                ? 0
                                  : c.finish == Finish::LeaveUntouched      ? 1
                                                                            : std::min(at, c.size);
        EXPECT_EQ(ds.recNo(), expectedRecNo);
    }
    EXPECT_EQ(ds.recordCount(), int(expected.size()));
    // Bookmarks taken before the insert must still lead to the same ids, whatever happened to the
    // store's blocks.
    for (int i = 0; i < c.size; ++i) {
        ASSERT_TRUE(ds.gotoBookmark(marks[size_t(i)])) << "row " << i + 1;
        EXPECT_EQ(ds.value(0).toInt(), i + 1);
    }
    EXPECT_EQ(ids(ds), expected);

    // Taking the change back restores the rows as they were.
    ASSERT_TRUE(ds.restoreSavePoint(0));
    if (stored)
        expected.removeAt(at - 1);
    EXPECT_EQ(ids(ds), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InsertEverywhere, ::testing::ValuesIn(insertCases()), caseName);

// Leaving a new row that has only the owner's defaults drops it; a value the
// user gives keeps it, even an empty one; an explicit post always stores it.
TEST(InsertedRow, DefaultsAloneAreNoChange)
{
    struct Case
    {
        const char *what;
        std::function<void(ClientDataSet &)> touch;
        std::function<bool(ClientDataSet &)> finish;
        int rowsAfter;
    };
    const auto leave = [](ClientDataSet &d) {
        d.first();
        return d.state() == DataSetState::Browse;
    };
    const auto post = [](ClientDataSet &d) { return d.post(); };
    // Appending while an untouched row is pending drops that row first. The second row is
    // cancelled, so none remain.
    const auto insertAgain = [](ClientDataSet &d) {
        const bool ok = d.append();
        d.cancel();
        return ok;
    };
    const std::vector<Case> cases = {
        {"defaults only, left", [](ClientDataSet &) {}, leave, 0},
        {"defaults only, another row inserted", [](ClientDataSet &) {}, insertAgain, 0},
        {"defaults only, posted", [](ClientDataSet &) {}, post, 1},
        {"a value, left", [](ClientDataSet &d) { d.setValue(1, QStringLiteral("x")); }, leave, 1},
        {"a null given on purpose, left", [](ClientDataSet &d) { d.setValue(2, QVariant()); }, leave, 1},
        {"a refused value, left", [](ClientDataSet &d) { d.setValue(2, QStringLiteral("abc")); }, leave, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        ASSERT_TRUE(ds.createDataSet(itemFields()));
        ds.events().afterInsert = [](ClientDataSet &d) { d.setValue(2, 0.0); };
        ASSERT_TRUE(ds.append());
        EXPECT_EQ(ds.value(2).toDouble(), 0.0);
        c.touch(ds);
        ASSERT_TRUE(c.finish(ds));
        EXPECT_EQ(ds.recordCount(), c.rowsAfter);
        // Each stored row is one insert in the log, so changeCount equals the row count.
        EXPECT_EQ(ds.changeCount(), c.rowsAfter);
    }
}
