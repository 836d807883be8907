/*
 * Tests how a folder is built from hand-made metadata, the statements it sends, and how it loads
 * rows through FakeNavigator. Each test prepares answers keyed by the exact statement text and
 * then checks the statements the navigator recorded in sent. The Tree fixture relates a parent
 * view of orders to a child view of items, so the tests can check that the child follows the
 * parent's selection, that a large list is let go, and how folders are copied and released.
 */
#include "fakenavigator.h"
#include "folderstatements.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

// ------------------------------------------------------------------ creation

TEST(FolderCreate, WhereTemplateIsJoinedByEntityKind)
{
    // One case: a node's three filter texts and the where template expected; a null where means
    // the template must have no value.
    struct Case {
        const char *type;
        const char *filter, *group, *user;
        const char *where; // nullptr: absent
    };
    // Views join the trimmed, non-blank parts with " and ", procedures join them with ", ", and
    // tables keep only the filter: " a=1 ", "b=2" and "  " give "a=1 and b=2".
    const Case cases[] = {
        {"VIEW", " a=1 ", "b=2", "  ", "a=1 and b=2"},
        {"VIEW", "", "b=2", "c=3", "b=2 and c=3"},
        {"PROC", "@a=1", " ", "@c=3", "@a=1, @c=3"},
        {"TABLE", "a=1", "b=2", "c=3", "a=1"},
        {"TABLE", "", "b=2", "c=3", nullptr},
        {"VIEW", "", " ", "", nullptr},
    };
    // Each case gets its own Metadata, so entities do not pile up across cases.
    for (const Case &c : cases) {
        Metadata md;
        md.entity(1, QString::fromUtf8(c.type), "x");
        TNodePrototype *p = Metadata::node(&md.root, 1);
        p->folderFilter = QString::fromUtf8(c.filter);
        p->folderGrouppFilter = QString::fromUtf8(c.group);
        p->folderUserFilter = QString::fromUtf8(c.user);
        // The entity id is passed as -1, and the node carries entity code 1.
        FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
        const auto where = f->TemplateText(TFolder::tWhere);
        if (c.where) {
            EXPECT_EQ(where.value_or("<none>"), QString::fromUtf8(c.where)) << c.type << c.filter;
        } else {
            EXPECT_FALSE(where.has_value()) << c.type << c.filter;
        }
    }
    // A node whose entity does not exist keeps only its trimmed filter, as a table does.
    Metadata md;
    TNodePrototype *p = Metadata::node(&md.root, 99); // no such entity
    p->folderFilter = QStringLiteral(" a=1 ");
    p->folderGrouppFilter = QStringLiteral("b=2");
    EXPECT_EQ(*TFolder::Create(md.env, nullptr, p, -1)->TemplateText(TFolder::tWhere), QStringLiteral("a=1"));
}

TEST(FolderCreate, TextsColumnsAndKeysFromTheMetadata)
{
    Metadata md;
    TEntity *e = md.entity(1, "VIEW", "vPartners", "{GUID}");
    e->entDescr = QStringLiteral("Контрагенты");
    // Key fields are the parms marked specialKey, joined with ";" in parm order, which gives
    // "id;inn".
    Metadata::parm(e, 10, "id", specialKey);
    TEntParm *name = Metadata::parm(e, 11, "name", specialVisible);
    name->titleText = QStringLiteral("Наименование");
    name->colWidth = 120;
    // Only parms marked specialVisible become columns; inn takes the default width of 20 and its
    // description as its title.
    Metadata::parm(e, 12, "inn", specialVisible | specialKey);
    Metadata::parm(e, 13, "hidden", 0);
    TNodePrototype *p = Metadata::node(&md.root, 1);
    // A blank node text lets the caption come from the entity's description, while the heading
    // keeps its spaces.
    p->folderText = QStringLiteral("   ");
    p->folderTitle = QStringLiteral(" Заголовок ");

    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    EXPECT_STREQ(f->GetCaption(), "Контрагенты");
    EXPECT_STREQ(f->GetHeading(), " Заголовок ");
    EXPECT_STREQ(f->GetDescription(), "");
    EXPECT_STREQ(f->GetEntityGUID(), "{GUID}");
    EXPECT_STREQ(f->GetCatalogName(), "cat");
    EXPECT_EQ(f->KeyFieldsText(), QStringLiteral("id;inn"));
    ASSERT_EQ(f->Columns().Count(), 2);
    EXPECT_EQ(f->Columns().Items(0)->parm_code, 11);
    EXPECT_EQ(f->Columns().Items(0)->colWidth, 120);
    EXPECT_EQ(f->Columns().Items(0)->Title(), QStringLiteral("Наименование"));
    EXPECT_EQ(f->Columns().Items(1)->colWidth, 20);
    EXPECT_EQ(f->Columns().Items(1)->Title(), QStringLiteral("inn descr"));

    // Columns of the node win over the entity's.
    p->Columns.Add()->parm_code = 13;
    // The node lists one parm, so there is one column.
    EXPECT_EQ(TFolder::Create(md.env, nullptr, p, -1)->Columns().Count(), 1);

    // A folder with no node and entity 0 has a null GUID, an empty catalog name and a count of -1.
    FolderRef bare = TFolder::Create(md.env, nullptr, nullptr, 0);
    EXPECT_EQ(bare->GetEntityGUID(), nullptr);
    EXPECT_STREQ(bare->GetCatalogName(), "");
    EXPECT_EQ(bare->GetDataCount(), -1);
    // A non-null sentinel proves that GetChild writes null.
    IFolder *child = reinterpret_cast<IFolder *>(1);
    bare->GetChild(0, child);
    EXPECT_EQ(child, nullptr);
}

// ------------------------------------------------------------------ statements

TEST(FolderStatements, List)
{
    Metadata md;
    TEntity *v = md.entity(1, "VIEW", "vOrders");
    TEntity *p = md.entity(2, "PROC", "pOrders");
    TEntity *t = md.entity(3, "TABLE", "tOrders");
    EXPECT_EQ(folderListStatement(*v, ""), "select * from cat.dbo.vOrders");
    EXPECT_EQ(folderListStatement(*v, "a=1 and b=2"), "select * from cat.dbo.vOrders where a=1 and b=2");
    EXPECT_EQ(folderListStatement(*p, ""), "exec cat.dbo.pOrders");
    EXPECT_EQ(folderListStatement(*p, "@a=1, @b=2"), "exec cat.dbo.pOrders @a=1, @b=2");
    // A table gives an empty text even when a where text is given.
    EXPECT_EQ(folderListStatement(*t, "a=1"), "");
}

TEST(FolderStatements, FetchByKey)
{
    Metadata md;
    TEntity *v = md.entity(1, "VIEW", "vOrders");
    TEntity *p = md.entity(2, "PROC", "pOrders");
    // A QVariant that holds nullptr reports isNull, so it counts as no value.
    const QVariant null = QVariant::fromValue(nullptr);
    struct Case {
        TEntity *e;
        QStringList keys;
        const char *names;
        QVariant value;
        const char *sql; // nullptr: refused
    };
    // The doubled spaces before "and" and before "," come from the trailing space on each part. An
    // empty names text gives no names, so the single value fills the key id.
    const Case cases[] = {
        {v, {"id"}, "id", QVariant(5), "select * from cat.dbo.vOrders where id = '5' "},
        {v, {"code"}, "CODE", QVariant("O'Brien"), "select * from cat.dbo.vOrders where code = 'O''Brien' "},
        // a text that reads "null" is a text; only Null and Empty are no value
        {v, {"code"}, "code", QVariant("null"), "select * from cat.dbo.vOrders where code = 'null' "},
        {v, {"code"}, "code", QVariant("Null"), "select * from cat.dbo.vOrders where code = 'Null' "},
        {v, {"code"}, "code", QVariant(QVariantList{QVariant()}), "select * from cat.dbo.vOrders where code is null "},
        {v, {"a", "b"}, "b;a", QVariant(QVariantList{2, "x"}), "select * from cat.dbo.vOrders where a = 'x'  and b = '2' "},
        {v, {"id"}, "", QVariant(5), "select * from cat.dbo.vOrders where id = '5' "},
        {p, {"@id"}, "id", QVariant(5), "exec cat.dbo.pOrders @id = 5 "},
        {p, {"id", "code"}, "id;code", QVariant(QVariantList{5, "a'b"}), "exec cat.dbo.pOrders @id = 5 , @code = 'a''b' "},
        {p, {"id", "code"}, "id;code", QVariant(QVariantList{1.5, "NULL"}), "exec cat.dbo.pOrders @id = 1.5 , @code = 'NULL' "},
        {p, {"id", "code"}, "id;code", QVariant(QVariantList{1, nullVariant()}), "exec cat.dbo.pOrders @id = 1 , @code = NULL "},
        {p, {"id"}, "id", QVariant(QVariantList{QVariant()}), "exec cat.dbo.pOrders @id = NULL "},
        // refused: two names with one value, too short an array, no value, a key missing from an array
        {v, {"a", "b"}, "a;b", QVariant(1), nullptr},
        {v, {"a", "b"}, "a;b", QVariant(QVariantList{1}), nullptr},
        {v, {"id"}, "id", QVariant(), nullptr},
        {v, {"id"}, "id", null, nullptr},
        {v, {"id"}, "other", QVariant(QVariantList{1}), nullptr},
    };
    for (const Case &c : cases) {
        QString sql;
        // Empty parts are skipped, so "" gives an empty list of names.
        const QStringList names = QString::fromUtf8(c.names).split(';', Qt::SkipEmptyParts);
        const bool ok = folderFetchStatement(*c.e, c.keys, names, c.value, sql);
        // c.names labels the case that failed.
        EXPECT_EQ(ok, c.sql != nullptr) << c.names;
        if (c.sql) {
            EXPECT_EQ(sql, QString::fromUtf8(c.sql)) << c.names;
        }
    }
}

// ------------------------------------------------------------------ loading

namespace {

// Records the page calls in order; current decides which folder the page treats as its own.
struct RecordingPage : FolderPage {
    TFolder *current = nullptr;
    QStringList calls;
    bool IsCurrentFolder(const TFolder *f) const override { return f == current; }
    void ShowFolder(TFolder *) override { calls << "show"; }
    void UpdateDocActions() override { calls << "actions"; }
    void RestoreSelection() override { calls << "restore"; }
    void FolderDestroyed(TFolder *) override { calls << "gone"; }
};

// A parent view of orders and a child view of their items, related by order_id.
struct Tree : ::testing::Test {
    Metadata md;
    TNodePrototype *ordersNode = nullptr;
    TNodePrototype *itemsNode = nullptr;
    FolderRef orders;

    void SetUp() override
    {
        TEntity *o = md.entity(1, "VIEW", "vOrders");
        Metadata::parm(o, 11, "order_id", specialKey);
        TEntity *i = md.entity(2, "VIEW", "vItems");
        Metadata::parm(i, 21, "item_id", specialKey);
        Metadata::parm(i, 22, "order_ref");
        // "11=22" ties the master's parm 11, order_id, to the detail's parm 22, order_ref.
        md.relation(1, 2, {"11=22"});
        ordersNode = Metadata::node(&md.root, 1);
        itemsNode = Metadata::node(ordersNode, 2);
        // The child's where text comes from the relation: order_ref equals the parent's selected
        // order_id.
        itemsNode->folderFilter = QStringLiteral(":[LIKE RELATION]");
        orders = TFolder::Create(md.env, nullptr, ordersNode, -1);
        // Only these two statements have answers; any other statement fails.
        md.nav.answers["select * from cat.dbo.vOrders"] = packetOf({"#order_id"}, {{1}, {2}, {3}});
        md.nav.answers["select * from cat.dbo.vItems where order_ref=2"] = packetOf({"#item_id", "#order_ref"}, {{20, 2}});
    }
};

} // namespace

TEST_F(Tree, LoadReloadAndCount)
{
    QByteArray res;
    // The first load returns 0 and sends the statement; loading a folder that already has rows
    // returns its count of 3 and sends nothing.
    EXPECT_EQ(orders->Execute(cmdFolderLoad, {}, {}, &md.nav, res), 0);
    EXPECT_EQ(md.nav.sent, QStringList{"select * from cat.dbo.vOrders"});
    EXPECT_EQ(orders->GetDataCount(), 3);
    EXPECT_EQ(orders->Execute(cmdFolderLoad, {}, {}, &md.nav, res), 3);
    EXPECT_EQ(md.nav.sent.size(), 1);

    orders->Selected().SetText(packetOf({"#order_id"}, {{1}}));
    // A reload always sends the statement again.
    EXPECT_EQ(orders->Execute(cmdFolderReload, {}, {}, &md.nav, res), 0);
    EXPECT_EQ(md.nav.sent.size(), 2);
    EXPECT_FALSE(orders->Selected().HasData()); // clearing the list clears the selection

    // With no answers prepared, OpenQuery fails and returns its error text.
    md.nav.answers.clear(); // the statement now fails
    // A failed reload still returns 0, and the folder ends with no rows.
    EXPECT_EQ(orders->Execute(cmdFolderReload, {}, {}, &md.nav, res), 0);
    EXPECT_FALSE(orders->HasData());
}

// The folder's packet is its own whether the navigator lets it take the text
// over or it copies it: the same bytes, untouched by the navigator's next text.
TEST_F(Tree, ThePacketIsTheFoldersOwnTakenOverOrCopied)
{
    const QByteArray expected = md.nav.answers.value("select * from cat.dbo.vOrders");
    // With no interface or a refusal the folder copies the bytes; with Given it takes them, which
    // leaves lastData null.
    const FakeNavigator::Taking ways[] = {FakeNavigator::Taking::NoInterface, FakeNavigator::Taking::Refused,
                                          FakeNavigator::Taking::Given};
    for (const FakeNavigator::Taking way : ways) {
        SCOPED_TRACE(int(way));
        md.nav.taking = way;
        md.nav.given = 0;
        QByteArray res;
        orders->Execute(cmdFolderReload, {}, {}, &md.nav, res);
        // The navigator's buffer is read after the reload, to be compared with the folder's bytes.
        const char *handed = md.nav.lastData.constData();
        const QByteArray held = orders->Data().Text();
        EXPECT_EQ(held, expected);
        EXPECT_EQ(md.nav.given, way == FakeNavigator::Taking::Given ? 1 : 0);
        if (way == FakeNavigator::Taking::Given)
            EXPECT_TRUE(md.nav.lastData.isNull());
        else
            EXPECT_NE(held.constData(), handed) << "copied";
        const char *data = nullptr, *err = nullptr;
        // A second query writes the navigator's buffer again; the folder's packet must stay as it
        // was.
        ASSERT_TRUE(md.nav.OpenQuery("select * from cat.dbo.vItems where order_ref=2", data, err, 1, false, false));
        EXPECT_EQ(orders->Data().Text(), expected);
        EXPECT_EQ(orders->GetDataCount(), 3);
        EXPECT_EQ(rowsOf(orders->Data().Text()), (QStringList{"1", "2", "3"}));
    }
}

TEST_F(Tree, ChildFollowsTheParentSelection)
{
    RecordingPage page;
    // Builds the child folders from the node's children; Items(0) is the items folder.
    orders->LoadChildren();
    TFolder *items = orders->Children().Items(0);
    items->SetPage(&page);
    // The items folder is made the page's current folder.
    page.current = items;
    QByteArray res;

    // No row selected in the parent: nothing is sent and the list stays empty.
    EXPECT_EQ(items->Execute(cmdFolderLoad, {}, {}, &md.nav, res), 0);
    EXPECT_TRUE(md.nav.sent.isEmpty());
    EXPECT_FALSE(items->HasData());

    // Selecting order 2 gives the where text order_ref=2 through the relation.
    orders->Selected().SetText(packetOf({"#order_id"}, {{2}}));
    items->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
    EXPECT_EQ(md.nav.sent, QStringList{"select * from cat.dbo.vItems where order_ref=2"});
    EXPECT_EQ(items->GetDataCount(), 1);
    EXPECT_TRUE(page.calls.contains("show"));

    // Another row selected: the child's rows go and are asked again.
    page.calls.clear();
    // Changing the parent's selection drops the child's rows at once and tells the page to show
    // them.
    orders->Selected().SetText(packetOf({"#order_id"}, {{3}}));
    EXPECT_FALSE(items->HasData());
    EXPECT_TRUE(page.calls.contains("show"));
    items->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
    EXPECT_EQ(md.nav.sent.last(), "select * from cat.dbo.vItems where order_ref=3");

    // A selection emptied again: nothing is sent.
    orders->Selected().SetText(QByteArray());
    // With the selection emptied, no statement is sent and sent stays at two.
    items->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
    EXPECT_EQ(md.nav.sent.size(), 2);
    // The page is detached because this local page ends before the fixture's folders do.
    items->SetPage(nullptr);
}


// A large list is let go when its folder is left and asked again when it is
// shown next; the selection made in it stays, and so do the rows of the
// children that follow it. A small list is kept.
TEST_F(Tree, ALargeListLeftIsLetGoAndLoadedAgain)
{
    // A packet just over kGivenBackListBytes, made by repeating its first row.
    const QByteArray large =
        repeatedRows(packetOf({"#order_id"}, {{1}, {2}}), TFolder::kGivenBackListBytes + 1);
    md.nav.answers["select * from cat.dbo.vOrders"] = large;
    orders->LoadChildren();
    TFolder *items = orders->Children().Items(0);
    QByteArray res;
    orders->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
    orders->Selected().SetText(packetOf({"#order_id"}, {{2}}));
    items->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
    ASSERT_TRUE(items->HasData());

    // Letting the list go drops the list rows but keeps the selection and the child's rows; the
    // next load sends the statement a second time.
    EXPECT_TRUE(orders->GiveBackLargeList());
    EXPECT_FALSE(orders->HasData());
    EXPECT_TRUE(orders->Selected().HasData());
    EXPECT_TRUE(items->HasData());
    EXPECT_EQ(orders->Execute(cmdFolderLoad, {}, {}, &md.nav, res), 0);
    EXPECT_EQ(md.nav.sent.count("select * from cat.dbo.vOrders"), 2);
    EXPECT_EQ(orders->Data().Text(), large);
    EXPECT_GT(orders->GetDataCount(), 100000);
    EXPECT_EQ(orders->Selected().FieldText("order_id"), "2");
    EXPECT_TRUE(items->HasData());

    // A small list is not let go: the call returns false and the two rows stay.
    md.nav.answers["select * from cat.dbo.vOrders"] = packetOf({"#order_id"}, {{1}, {2}});
    orders->Execute(cmdFolderReload, {}, {}, &md.nav, res);
    EXPECT_FALSE(orders->GiveBackLargeList());
    EXPECT_EQ(orders->GetDataCount(), 2);
}

TEST_F(Tree, FailedConditionLoadsNothing)
{
    // A filter that names an unknown source cannot be resolved, so the load sends nothing and
    // returns 0.
    ordersNode->folderFilter = QStringLiteral("order_id = :[NOSUCH.x]");
    FolderRef f = TFolder::Create(md.env, nullptr, ordersNode, -1);
    QByteArray res;
    EXPECT_EQ(f->Execute(cmdFolderLoad, {}, {}, &md.nav, res), 0);
    EXPECT_TRUE(md.nav.sent.isEmpty());
    EXPECT_FALSE(f->HasData());
}

TEST_F(Tree, ConditionFromThePicker)
{
    QByteArray res;
    orders->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
    // Setting a condition drops the loaded rows; the next load adds the condition as the where
    // text.
    orders->SetCondition("order_id > 1");
    EXPECT_FALSE(orders->HasData());
    md.nav.answers["select * from cat.dbo.vOrders where order_id > 1"] = packetOf({"#order_id"}, {{2}});
    orders->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
    EXPECT_EQ(md.nav.sent.last(), "select * from cat.dbo.vOrders where order_id > 1");
    EXPECT_EQ(orders->GetDataCount(), 1);
}

TEST_F(Tree, DataDrivenChildren)
{
    // A node with a query gives one child for each row of that query's answer. The row's fields
    // fill the caption and the filter, with the quote doubled: A'1 gives 'A''1'.
    TNodePrototype *byClient = Metadata::node(ordersNode, 2);
    byClient->folderQuery = QStringLiteral("select name, code from cat.dbo.vClients");
    byClient->folderText = QStringLiteral("Клиент :[FIELDS.name]");
    byClient->folderFilter = QStringLiteral("client = ':[FIELDS.code]'");
    md.nav.answers[byClient->folderQuery] = packetOf({"name", "code"}, {{"Альфа", "A'1"}, {"Бета", "B2"}});
    // The failing query adds no children, so there are three: items, Alpha and Beta.
    TNodePrototype *failing = Metadata::node(ordersNode, 2);
    failing->folderQuery = QStringLiteral("select broken");

    orders->LoadChildren();
    EXPECT_EQ(md.nav.sent, (QStringList{byClient->folderQuery, "select broken"}));
    ASSERT_EQ(orders->GetChildCount(), 3);
    TFolder *alpha = orders->Children().Items(1);
    TFolder *beta = orders->Children().Items(2);
    EXPECT_STREQ(alpha->GetCaption(), "Клиент Альфа");
    // A caption built from row fields is dynamic.
    EXPECT_EQ(alpha->ParserState(TFolder::tCaption), psDynamic);
    EXPECT_STREQ(beta->GetCaption(), "Клиент Бета");
    EXPECT_EQ(*alpha->WhereText(), QStringLiteral("client = 'A''1'"));
    // GetFields returns the row that built the child.
    EXPECT_EQ(rowsOf(alpha->GetFields()), QStringList{"Альфа|A'1"});
    IFolder *parent = nullptr;
    alpha->GetParent(parent);
    EXPECT_EQ(parent, static_cast<IFolder *>(orders.get()));
}

TEST_F(Tree, CopyKeepsRowsButNotTheHeading)
{
    ordersNode->folderTitle = QStringLiteral("Заказы");
    FolderRef f = TFolder::Create(md.env, nullptr, ordersNode, -1);
    QByteArray res;
    f->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
    f->Selected().SetText(packetOf({"#order_id"}, {{2}}));
    f->SetFilter("order_id > 0");
    EXPECT_STREQ(f->GetHeading(), "Заказы");

    FolderRef copy = TFolder::Create(md.env, nullptr, nullptr, 0);
    // Assign copies the rows, the selection, the filter, the entity and the caption, but not the
    // heading or the children.
    copy->Assign(*f);
    EXPECT_STREQ(copy->GetHeading(), "");
    EXPECT_STREQ(copy->GetCaption(), f->GetCaption());
    EXPECT_EQ(copy->GetDataCount(), 3);
    EXPECT_EQ(rowsOf(copy->GetSelected()), QStringList{"2"});
    EXPECT_EQ(copy->Filter(), "order_id > 0");
    EXPECT_EQ(copy->Entity(), f->Entity());
    EXPECT_EQ(copy->GetChildCount(), 0);
}

TEST_F(Tree, ReferencesAndPage)
{
    RecordingPage page;
    {
        FolderRef f = TFolder::Create(md.env, nullptr, ordersNode, -1);
        f->SetPage(&page);
        f->LoadChildren();
        FolderRef kept(f->Children().Items(0));
        void *obj = nullptr;
        // The successful query added a reference, and the Release below gives it back.
        EXPECT_EQ(f->QueryInterface(IID_IFolder, &obj), QV_S_OK);
        EXPECT_EQ(obj, static_cast<IFolder *>(f.get()));
        f->Release();
        EXPECT_EQ(f->QueryInterface(IID_INavigator, &obj), QV_E_NOINTERFACE);
        // Dropping the last reference destroys f, and the page hears "gone" once, because only f
        // has the page.
        f.reset();
        EXPECT_EQ(page.calls, QStringList{"gone"});
        // A child held past its parent no longer reaches it.
        IFolder *parent = reinterpret_cast<IFolder *>(1);
        kept->GetParent(parent);
        EXPECT_EQ(parent, nullptr);
    }
}
