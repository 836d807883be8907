#include "fakenavigator.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace qv;
using namespace qv::test;

namespace {

// Answers macro names from a table and counts the questions.
struct TableResolver : TMacroResolver {
    QMap<QString, QPair<int, QString>> table;
    int asked = 0;
    int ResolveMacro(const QString &name, QString &value, TMacroContext &) override
    {
        ++asked;
        const auto it = table.find(name);
        if (it == table.end())
            return psFailed;
        value = it->second;
        return it->first;
    }
};

struct ParseCase {
    const char *templ;
    const char *result;
    int state;
};

} // namespace

TEST(CommandParser, ExpandsTemplates)
{
    const ParseCase cases[] = {
        {"", "", psStatic},
        {"plain text", "plain text", psStatic},
        {"two\r\nlines", "two lines", psStatic},
        {"a :[unclosed rest", "a unclosed rest", psStatic},
        {"a:[]b", "ab", psStatic},
        {"x :[S] y", "x 1 y", psStatic},
        {"x :[S]:[S] y", "x 11 y", psStatic},
        {"x :[D] y", "x v y", psDynamic},
        {":[S]-:[D]-:[S]", "1-v-1", psDynamic},
        {"x :[S] :[F] y", "", psFailed},
    };
    for (const ParseCase &c : cases) {
        TableResolver r;
        r.table = {{"S", {psStatic, "1"}}, {"D", {psDynamic, "v"}}};
        TCommandParser parser(&r);
        QString result;
        const int state = parser.Parse(QString::fromUtf8(c.templ), result);
        EXPECT_EQ(state, c.state) << c.templ;
        EXPECT_EQ(parser.State(), c.state) << c.templ;
        if (c.state != psFailed) {
            EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.templ;
        }
    }
}

TEST(CommandParser, StaticValuesAreFoldedOnce)
{
    TableResolver r;
    r.table = {{"S", {psStatic, "1"}}, {"D", {psDynamic, "v"}}};
    TCommandParser parser(&r);
    QString result;
    ASSERT_EQ(parser.Parse("a :[S] b :[D] c", result), psDynamic);
    EXPECT_EQ(r.asked, 2);
    r.table["S"] = {psStatic, "2"};
    r.table["D"] = {psDynamic, "w"};
    // Only the first template is split; the folded static value stays.
    ASSERT_EQ(parser.Parse("ignored", result), psDynamic);
    EXPECT_EQ(result, "a 1 b w c");
    EXPECT_EQ(r.asked, 3);
    ASSERT_EQ(parser.Pieces().size(), 2);
    EXPECT_EQ(parser.Pieces()[0].Literal, "a 1 b ");
    EXPECT_EQ(parser.Pieces()[0].MacroName, "D");
    EXPECT_EQ(parser.Pieces()[1].Literal, " c");
}

TEST(CommandParser, AllStaticEndsAsOneLiteral)
{
    TableResolver r;
    r.table = {{"S", {psStatic, "1"}}};
    TCommandParser parser(&r);
    QString first, second;
    ASSERT_EQ(parser.Parse("a :[S] b", first), psStatic);
    ASSERT_EQ(parser.Pieces().size(), 1);
    ASSERT_EQ(parser.Parse("a :[S] b", second), psStatic);
    EXPECT_EQ(first, "a 1 b");
    EXPECT_EQ(second, first);
    EXPECT_EQ(r.asked, 1);
}

// ------------------------------------------------------------------ macros of a folder

namespace {

struct FolderMacros : ::testing::Test {
    Metadata md;
    TEntity *master = nullptr;
    TEntity *detail = nullptr;
    FolderRef parent;
    FolderRef child;

    void SetUp() override
    {
        master = md.entity(1, "VIEW", "vOrders");
        Metadata::parm(master, 11, "order_id", specialKey);
        Metadata::parm(master, 12, "client", 0);
        detail = md.entity(2, "VIEW", "vItems");
        Metadata::parm(detail, 21, "item_order", 0);
        Metadata::parm(detail, 22, "item_client", 0);
        TNodePrototype *p = Metadata::node(&md.root, 1);
        Metadata::node(p, 2);
        parent = TFolder::Create(md.env, nullptr, p, -1);
        parent->LoadChildren();
        child = FolderRef(parent->Children().Items(0));
    }

    int resolve(TFolder &f, const QString &name, QString &value) { return f.ResolveMacro(name, value); }
};

} // namespace

TEST_F(FolderMacros, Prefixes)
{
    parent->Selected().SetText(packetOf({"#order_id", "client"}, {{7, "O'Hara"}, {8, "B"}}));
    child->Fields().SetText(packetOf({"name"}, {{"own"}}));
    md.user.rusDescr = QStringLiteral("Иванов");
    md.user.uid = 42;
    md.nav.variables["port"] = QStringLiteral("Восточный");
    md.nav.variables["empty"] = QVariant::fromValue(nullptr);

    struct Case {
        TFolder *folder;
        const char *name;
        int state;
        const char *value;
    };
    const Case cases[] = {
        {parent.get(), "ITEMS.order_id", psDynamic, "7"},
        {parent.get(), "items.CLIENT", psDynamic, "O'Hara"},
        {parent.get(), "ITEMS.nosuch", psDynamic, ""},
        {parent.get(), "SELF.ITEMS.order_id", psDynamic, "7"},
        {child.get(), "PARENT.ITEMS.order_id", psDynamic, "7"},
        {child.get(), "parent.self.items.order_id", psDynamic, "7"},
        {parent.get(), "PARENT.ITEMS.order_id", psFailed, ""},
        {child.get(), "FIELDS.name", psDynamic, "own"},
        {child.get(), "ITEMS.order_id", psDynamic, ""}, // no selection: empty
        {child.get(), "UDATA.rusDescr", psStatic, "Иванов"},
        {child.get(), "udata.UID", psStatic, "42"},
        {child.get(), "UDATA.nosuch", psFailed, ""},
        {child.get(), "GDATA.port", psDynamic, "Восточный"},
        {child.get(), "GDATA.empty", psDynamic, ""},
        {child.get(), "GDATA.nosuch", psFailed, ""},
        {child.get(), "order_id", psFailed, ""},
    };
    for (const Case &c : cases) {
        QString value;
        EXPECT_EQ(resolve(*c.folder, QString::fromUtf8(c.name), value), c.state) << c.name;
        if (c.state != psFailed) {
            EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.name;
        }
    }
}

TEST_F(FolderMacros, LikeRelationFollowsTheEntityKind)
{
    struct Case {
        const char *type;
        bool withRelation;
        const char *templ;
        const char *expanded;
    };
    const Case cases[] = {
        {"VIEW", true, "x=1 and :[LIKE RELATION]", "x=1 and item_order=:[parent.items.order_id] and item_client=:[parent.items.client]"},
        {"PROC", true, ":[like relation]", "item_order=:[parent.items.order_id], item_client=:[parent.items.client]"},
        {"VIEW", false, "a\r\nb :[Like Relation]", "a b "},
    };
    for (const Case &c : cases) {
        Metadata m;
        TEntity *a = m.entity(1, "VIEW", "vOrders");
        Metadata::parm(a, 11, "order_id");
        Metadata::parm(a, 12, "client");
        TEntity *b = m.entity(2, QString::fromUtf8(c.type), "items");
        Metadata::parm(b, 21, "item_order");
        Metadata::parm(b, 22, "item_client");
        if (c.withRelation)
            m.relation(1, 2, {"11=21", "12=22"});
        TNodePrototype *p = Metadata::node(&m.root, 1);
        TNodePrototype *k = Metadata::node(p, 2);
        k->folderFilter = QString::fromUtf8(c.templ);
        k->folderText = QString::fromUtf8(c.templ);
        FolderRef f = TFolder::Create(m.env, nullptr, p, -1);
        f->LoadChildren();
        TFolder *kid = f->Children().Items(0);
        EXPECT_EQ(kid->TemplateText(TFolder::tWhere).value_or("<none>"), QString::fromUtf8(c.expanded))
            << c.templ;
        EXPECT_EQ(kid->TemplateText(TFolder::tCaption).value_or("<none>"), QString::fromUtf8(c.expanded)) << c.templ;
        EXPECT_TRUE(kid->DependsOnParent(TFolder::tCaption));
    }
}

TEST_F(FolderMacros, LikeRelationStaysOnARootFolder)
{
    TNodePrototype *p = Metadata::node(&md.root, 2);
    p->folderText = QStringLiteral("a\r\n:[LIKE RELATION]");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    EXPECT_EQ(*f->TemplateText(TFolder::tCaption), QStringLiteral("a :[LIKE RELATION]"));
    EXPECT_EQ(f->GetCaption(), nullptr); // an unknown macro name
}

TEST_F(FolderMacros, UserDataIsReadOnceUserVariablesAtEveryUse)
{
    TNodePrototype *p = Metadata::node(&md.root, 1);
    p->folderText = QStringLiteral("Заказы :[UDATA.srvName]");
    p->folderTitle = QStringLiteral("Порт :[GDATA.port]");
    md.user.srvName = QStringLiteral("ivanov");
    md.nav.variables["port"] = QStringLiteral("А");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);

    EXPECT_STREQ(f->GetCaption(), "Заказы ivanov");
    EXPECT_STREQ(f->GetHeading(), "Порт А");
    EXPECT_EQ(f->ParserState(TFolder::tCaption), psStatic);
    EXPECT_EQ(f->ParserState(TFolder::tHeading), psDynamic);
    md.user.srvName = QStringLiteral("petrov");
    md.nav.variables["port"] = QStringLiteral("Б");
    EXPECT_STREQ(f->GetCaption(), "Заказы ivanov");
    EXPECT_STREQ(f->GetHeading(), "Порт Б");
    md.nav.variables.remove("port");
    EXPECT_EQ(f->GetHeading(), nullptr);
}

TEST_F(FolderMacros, RowValuesAreQuotedInTheConditionOnly)
{
    TNodePrototype *p = Metadata::node(&md.root, 1);
    Metadata::node(p, 2)->folderFilter = QStringLiteral("client = ':[PARENT.ITEMS.client]'");
    p->Children.Items(0)->folderText = QStringLiteral("Клиент :[PARENT.ITEMS.client]");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    f->LoadChildren();
    TFolder *kid = f->Children().Items(0);

    f->Selected().SetText(packetOf({"client"}, {{"O'Hara' or 1=1 --"}}));
    EXPECT_EQ(*kid->WhereText(), QStringLiteral("client = 'O''Hara'' or 1=1 --'"));
    EXPECT_STREQ(kid->GetCaption(), "Клиент O'Hara' or 1=1 --");

    f->Selected().SetText(packetOf({"client"}, {{"Smith"}}));
    EXPECT_EQ(*kid->WhereText(), QStringLiteral("client = 'Smith'"));
}
