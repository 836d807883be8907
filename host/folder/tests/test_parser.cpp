/*
 * Tests TCommandParser, which expands ":[name]" macros in a template through a TMacroResolver, and
 * the macros a TFolder resolves for its captions, headings and conditions. Each resolved macro
 * reports a state. Any psFailed fails the whole expansion, and any psDynamic makes the result
 * dynamic. Static values are folded into the template on the first parse, so later parses ask only
 * for the dynamic ones. With context.sqlValues set, a value is written for the place it stands: as
 * a typed literal outside quotes, with its closing quote character doubled inside quotes, brackets
 * or double quotes, and dropped inside a comment, while captions take the plain text.
 */
#include "fakenavigator.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>

#include <limits>

using namespace qv;
using namespace qv::test;

namespace {

// Answers macro names from a table and counts the questions.
struct TableResolver : TMacroResolver {
    QMap<QString, QPair<int, QString>> table;
    // Counts ResolveMacro calls, so tests can show which macros are asked for again.
    int asked = 0;
    int ResolveMacro(const QString &name, TMacroValue &value, TMacroContext &) override
    {
        ++asked;
        const auto it = table.find(name);
        // An unknown name fails the expansion.
        if (it == table.end())
            return psFailed;
        value.setText(it->second);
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
    // Each \r\n becomes one space. An unclosed ":[" is dropped and the rest is kept as text, and
    // an empty ":[]" vanishes. The result is psStatic unless a dynamic macro appears, and one
    // failed macro makes the whole parse psFailed.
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
        // State() keeps the state returned by the last Parse.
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
    // The first parse asks for S and for D once each.
    EXPECT_EQ(r.asked, 2);
    r.table["S"] = {psStatic, "2"};
    r.table["D"] = {psDynamic, "w"};
    // Only the first template is split; the folded static value stays.
    ASSERT_EQ(parser.Parse("ignored", result), psDynamic);
    // The folded "1" stays even though S now answers "2". Only D is asked again, which brings
    // asked to 3.
    EXPECT_EQ(result, "a 1 b w c");
    EXPECT_EQ(r.asked, 3);
    // The folded template holds the literal text before each remaining dynamic macro, followed by
    // the trailing text.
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
    // With only static macros the template folds into a single literal piece, so the second parse
    // asks for nothing.
    ASSERT_EQ(parser.Pieces().size(), 1);
    ASSERT_EQ(parser.Parse("a :[S] b", second), psStatic);
    EXPECT_EQ(first, "a 1 b");
    EXPECT_EQ(second, first);
    EXPECT_EQ(r.asked, 1);
}

// ------------------------------------------------------------------ macros of a folder

namespace {

// A parent folder on vOrders with one child on vItems, built from a two-level node prototype tree.
// The child is the parent's first loaded child.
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
    // The parent's selection has two rows. ITEMS reads the first one, so order_id resolves to 7,
    // not 8.
    parent->Selected().SetText(packetOf({"#order_id", "client"}, {{7, "O'Hara"}, {8, "B"}}));
    child->Fields().SetText(packetOf({"name"}, {{"own"}}));
    md.user.rusDescr = QStringLiteral("Иванов");
    md.user.uid = 42;
    md.nav.variables["port"] = QStringLiteral("Восточный");
    // A null variant resolves to empty text.
    md.nav.variables["empty"] = QVariant::fromValue(nullptr);

    struct Case {
        TFolder *folder;
        const char *name;
        int state;
        const char *value;
    };
    // Prefixes and field names match regardless of case. SELF stays on the folder, and PARENT
    // moves up but fails on the root. An unknown ITEMS field gives empty text and stays dynamic.
    // Unknown UDATA and GDATA names fail, and so does a name without a prefix. UDATA values are
    // static; row and variable values are dynamic.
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
    // The pairs 11=21 and 12=22 link a child column to a master column. A view writes
    // "child=:[parent.items.master]" joined by " and ". A procedure writes "@child=..." joined by
    // ", ". Without a relation the macro becomes empty text.
    const Case cases[] = {
        {"VIEW", true, "x=1 and :[LIKE RELATION]", "x=1 and item_order=:[parent.items.order_id] and item_client=:[parent.items.client]"},
        {"PROC", true, ":[like relation]", "@item_order=:[parent.items.order_id], @item_client=:[parent.items.client]"},
        {"VIEW", false, "a\r\nb :[Like Relation]", "a b "},
    };
    for (const Case &c : cases) {
        Metadata m;
        TEntity *a = m.entity(1, "VIEW", "vOrders");
        Metadata::parm(a, 11, "order_id");
        Metadata::parm(a, 12, "client");
        TEntity *b = m.entity(2, QString::fromUtf8(c.type), "items");
        Metadata::parm(b, 21, "item_order");
        // Stored with its "@" or without, a procedure parameter is written with one.
        Metadata::parm(b, 22, b->entType == "PROC" ? "@item_client" : "item_client");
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
        // The caption counts as depending on the parent even when the relation wrote nothing.
        EXPECT_TRUE(kid->DependsOnParent(TFolder::tCaption));
    }
}

TEST_F(FolderMacros, LikeRelationStaysOnARootFolder)
{
    TNodePrototype *p = Metadata::node(&md.root, 2);
    p->folderText = QStringLiteral("a\r\n:[LIKE RELATION]");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    // A root folder has no parent, so the macro is left as written and only the line break becomes
    // a space.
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
    // srvName was folded on the first read, so its change is not shown. The heading's port
    // variable is read again on each call.
    EXPECT_STREQ(f->GetCaption(), "Заказы ivanov");
    EXPECT_STREQ(f->GetHeading(), "Порт Б");
    md.nav.variables.remove("port");
    // Once the variable is gone the heading fails, and GetHeading returns null.
    EXPECT_EQ(f->GetHeading(), nullptr);
}

TEST_F(FolderMacros, RowValuesAreQuotedInTheConditionOnly)
{
    TNodePrototype *p = Metadata::node(&md.root, 1);
    Metadata::node(p, 2)->folderFilter = QStringLiteral("client = ':[PARENT.ITEMS.client]'");
    // Children.Items(0) is the prototype node created on the line above.
    p->Children.Items(0)->folderText = QStringLiteral("Клиент :[PARENT.ITEMS.client]");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    f->LoadChildren();
    TFolder *kid = f->Children().Items(0);

    f->Selected().SetText(packetOf({"client"}, {{"O'Hara' or 1=1 --"}}));
    // In the condition the value's quotes are doubled inside the template's quotes. The caption
    // shows the value unchanged.
    EXPECT_EQ(*kid->WhereText(), QStringLiteral("client = 'O''Hara'' or 1=1 --'"));
    EXPECT_STREQ(kid->GetCaption(), "Клиент O'Hara' or 1=1 --");

    f->Selected().SetText(packetOf({"client"}, {{"Smith"}}));
    EXPECT_EQ(*kid->WhereText(), QStringLiteral("client = 'Smith'"));
}

// ------------------------------------------------------------------ values in statements

namespace {

// Answers every macro with one typed value.
struct TypedResolver : TMacroResolver {
    TMacroValue answer;
    int ResolveMacro(const QString &, TMacroValue &value, TMacroContext &) override
    {
        value = answer;
        return psDynamic;
    }
};

struct TypedCase {
    const char *what;
    QVariant value; // a null QVariant is Null
    FieldType type;
    const char *text;    // the value's plain text
    const char *outside; // "ref=:[M]"
    const char *inside;  // "ref=':[M]'"
};

} // namespace

// Outside quotes a value becomes the literal of its type, so no text can add a
// condition or a statement; inside quotes only its quotes are doubled. A
// caption shows the plain text as it is.
TEST(CommandParser, StatementValuesByTypeAndQuotes)
{
    // Outside quotes the typed value is written: 1.5 and 12.50 keep a dot, a date becomes
    // 'yyyyMMdd hh:mm', true becomes 1, and null or empty text becomes null. Inside quotes the
    // plain text is written with its quotes doubled, so "1,5" and "25.12.2024" stay as they are. A
    // value that looks like a macro is not expanded.
    const TypedCase cases[] = {
        {"integer", 7, FieldType::Integer, "7", "ref=7", "ref='7'"},
        {"text key that widens", QStringLiteral("1 or 1=1"), FieldType::String, "1 or 1=1", "ref='1 or 1=1'",
         "ref='1 or 1=1'"},
        {"second statement", QStringLiteral("1; delete from t"), FieldType::String, "1; delete from t",
         "ref='1; delete from t'", "ref='1; delete from t'"},
        {"quote that ends the text", QStringLiteral("O'Hara' or 'a'='a"), FieldType::String, "O'Hara' or 'a'='a",
         "ref='O''Hara'' or ''a''=''a'", "ref='O''Hara'' or ''a''=''a'"},
        {"comment", QStringLiteral("x' --"), FieldType::WideString, "x' --", "ref='x'' --'", "ref='x'' --'"},
        {"null", QVariant(), FieldType::Integer, "", "ref=null", "ref=''"},
        {"empty text", QString(""), FieldType::String, "", "ref=null", "ref=''"},
        {"decimal", 1.5, FieldType::Float, "1,5", "ref=1.5", "ref='1,5'"},
        {"exact decimal", QStringLiteral("12.50"), FieldType::BCD, "12,50", "ref=12.50", "ref='12,50'"},
        {"date", QDate(2024, 12, 25), FieldType::Date, "25.12.2024", "ref='20241225 00:00'", "ref='25.12.2024'"},
        {"date and time", QDateTime(QDate(2024, 12, 25), QTime(8, 30)), FieldType::DateTime, "25.12.2024 08:30",
         "ref='20241225 08:30'", "ref='25.12.2024 08:30'"},
        {"boolean", true, FieldType::Boolean, "Да", "ref=1", "ref='Да'"},
        {"macro in the value", QStringLiteral(":[ITEMS.x]"), FieldType::String, ":[ITEMS.x]", "ref=':[ITEMS.x]'",
         "ref=':[ITEMS.x]'"},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.what);
        TypedResolver r;
        r.answer.text = QString::fromUtf8(c.text);
        // Cases without a value get nullVariant().
        r.answer.value = c.value.isValid() ? c.value : nullVariant();
        r.answer.type = c.type;
        const struct {
            const char *templ;
            const char *expected;
        } uses[] = {{"ref=:[M]", c.outside}, {"ref=':[M]'", c.inside}};
        for (const auto &use : uses) {
            TCommandParser parser(&r);
            TMacroContext context;
            // sqlValues makes the parser write values for a statement. The caption parse below
            // uses the default context and inserts the plain text.
            context.sqlValues = true;
            QString result;
            EXPECT_EQ(parser.Parse(QString::fromUtf8(use.templ), result, context), psDynamic) << use.templ;
            EXPECT_EQ(result, QString::fromUtf8(use.expected)) << use.templ;
        }
        TCommandParser caption(&r);
        QString shown;
        caption.Parse(QStringLiteral("Груз :[M]"), shown);
        EXPECT_EQ(shown, QStringLiteral("Груз ") + QString::fromUtf8(c.text));
    }
}

// Quotes written by earlier values do not confuse where the next one stands.
TEST(CommandParser, QuotesOfEarlierValuesKeepTheCount)
{
    TypedResolver r;
    r.answer.setText(QStringLiteral("a'b"));
    TCommandParser parser(&r);
    TMacroContext context;
    context.sqlValues = true;
    QString result;
    // A is outside quotes, so it becomes 'a''b'. The quotes it writes do not shift the count: B is
    // still seen inside quotes and only has its quote doubled, and C, outside again, gets its own
    // quotes.
    parser.Parse(QStringLiteral("x=:[A] and y=':[B]' and z=:[C]"), result, context);
    EXPECT_EQ(result, QStringLiteral("x='a''b' and y='a''b' and z='a''b'"));
}

TEST(CommandParser, ValueNoStatementCanCarryFailsTheExpansion)
{
    const struct {
        const char *what;
        QVariant value;
        FieldType type;
        // NaN and infinity have no literal, and a NUL character fails both outside and inside
        // quotes. Each case fails with a message in context.error.
        const char *templ;
    } cases[] = {
        {"nan", std::numeric_limits<double>::quiet_NaN(), FieldType::Float, "ref=:[M]"},
        {"inf", std::numeric_limits<double>::infinity(), FieldType::Float, "ref=:[M]"},
        {"NUL outside", QString(QStringLiteral("1") + QChar(0) + QStringLiteral("; drop")), FieldType::String,
         "ref=:[M]"},
        {"NUL inside", QString(QStringLiteral("1") + QChar(0)), FieldType::String, "ref=':[M]'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TypedResolver r;
        r.answer.value = c.value;
        r.answer.text = c.value.toString();
        r.answer.type = c.type;
        TCommandParser parser(&r);
        TMacroContext context;
        context.sqlValues = true;
        QString result;
        EXPECT_EQ(parser.Parse(QString::fromUtf8(c.templ), result, context), psFailed);
        EXPECT_FALSE(context.error.isEmpty());
    }
}

// A static value is folded into the template once, already written as a literal.
TEST_F(FolderMacros, UserDataInAConditionIsALiteral)
{
    TNodePrototype *p = Metadata::node(&md.root, 1);
    // Static UDATA values are folded as literals: srvName is quoted with its quote doubled, and
    // uid is written bare. GDATA port is written again on each read by its current type: text is
    // quoted, a double is bare, and a null variant becomes null.
    p->folderFilter = QStringLiteral("owner = :[UDATA.srvName] and uid = :[UDATA.uid] and port = :[GDATA.port]");
    md.user.srvName = QStringLiteral("o'neil; drop table x");
    md.user.uid = 42;
    md.nav.variables["port"] = QStringLiteral("1 or 1=1");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    EXPECT_EQ(*f->WhereText(),
              QStringLiteral("owner = 'o''neil; drop table x' and uid = 42 and port = '1 or 1=1'"));
    md.nav.variables["port"] = 3.25;
    EXPECT_EQ(*f->WhereText(), QStringLiteral("owner = 'o''neil; drop table x' and uid = 42 and port = 3.25"));
    md.nav.variables["port"] = QVariant::fromValue(nullptr);
    EXPECT_EQ(*f->WhereText(), QStringLiteral("owner = 'o''neil; drop table x' and uid = 42 and port = null"));
}

// Row values in a child's condition follow their field's type.
TEST_F(FolderMacros, RowValuesInAConditionFollowTheirType)
{
    TNodePrototype *p = Metadata::node(&md.root, 1);
    Metadata::node(p, 2)->folderFilter = QStringLiteral("item_order=:[PARENT.ITEMS.order_id] and item_client=:[PARENT.ITEMS.client]");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    f->LoadChildren();
    TFolder *kid = f->Children().Items(0);
    // The key 7 is written bare and the client text is quoted. Below, a null key becomes null.
    f->Selected().SetText(packetOf({"#order_id", "client"}, {{7, "1 or 1=1"}}));
    EXPECT_EQ(*kid->WhereText(), QStringLiteral("item_order=7 and item_client='1 or 1=1'"));
    f->Selected().SetText(packetOf({"#order_id", "client"}, {{QVariant::fromValue(nullptr), "x"}}));
    EXPECT_EQ(*kid->WhereText(), QStringLiteral("item_order=null and item_client='x'"));
}

// A relation parameter named like the macro itself is written once; the
// expansion does not look at its own output again.
TEST_F(FolderMacros, LikeRelationNeverExpandsItsOwnOutput)
{
    Metadata m;
    TEntity *a = m.entity(1, "VIEW", "vOrders");
    // Both parameter names contain macro text. Pair 11=21 yields "x:[like
    // relation]=:[parent.items.:[LIKE RELATION]]". Each of the two macros in the filter yields
    // that once, and the result is not scanned again.
    Metadata::parm(a, 11, ":[LIKE RELATION]");
    TEntity *b = m.entity(2, "VIEW", "items");
    Metadata::parm(b, 21, "x:[like relation]");
    m.relation(1, 2, {"11=21"});
    TNodePrototype *p = Metadata::node(&m.root, 1);
    TNodePrototype *k = Metadata::node(p, 2);
    k->folderFilter = QStringLiteral(":[LIKE RELATION] and :[LIKE RELATION]");
    FolderRef f = TFolder::Create(m.env, nullptr, p, -1);
    f->LoadChildren();
    TFolder *kid = f->Children().Items(0);
    const QString one = QStringLiteral("x:[like relation]=:[parent.items.:[LIKE RELATION]]");
    EXPECT_EQ(kid->TemplateText(TFolder::tWhere).value_or("<none>"), one + QStringLiteral(" and ") + one);
}

// ------------------------------------------------------------------ where a macro stands

// The parent's row: texts that would change the statement if they were spliced
// raw, and a negative number.
TEST_F(FolderMacros, ConditionIsReadAsTheServerReadsIt)
{
    struct Case {
        const char *templ;
        const char *where; // nullptr: refused with a message, nothing sent
    };
    // Each case builds fresh metadata and a child folder. In the nullptr cases a macro stands
    // directly next to another macro or a quoted literal, so loading sends nothing and reports one
    // error containing the word checked below.
    const Case cases[] = {
        // quotes in comments and names do not count
        {"/* it's the key */ ref=:[PARENT.ITEMS.v]", "/* it's the key */ ref='1 or 1=1'"},
        {"-- it's the key\nref=:[PARENT.ITEMS.v]", "-- it's the key\nref='1 or 1=1'"},
        {"/* outer /* it's */ still */ ref=:[PARENT.ITEMS.v]", "/* outer /* it's */ still */ ref='1 or 1=1'"},
        {"[O'Neil]=:[PARENT.ITEMS.v]", "[O'Neil]='1 or 1=1'"},
        {"[a]]'b]=:[PARENT.ITEMS.v]", "[a]]'b]='1 or 1=1'"},
        {"\"O'Neil\"=:[PARENT.ITEMS.v]", "\"O'Neil\"='1 or 1=1'"},
        {"note='it''s' and ref=:[PARENT.ITEMS.v]", "note='it''s' and ref='1 or 1=1'"},
        {"x='--' and ref=:[PARENT.ITEMS.v]", "x='--' and ref='1 or 1=1'"},
        {"x='/*' and ref=:[PARENT.ITEMS.v] and y='*/'", "x='/*' and ref='1 or 1=1' and y='*/'"},
        // inside quotes, names and comments
        {"name=':[PARENT.ITEMS.q]'", "name='x'' or ''a''=''a'"},
        {"name='it'':[PARENT.ITEMS.a]'", "name='it''ab'"},
        {"name=N':[PARENT.ITEMS.v]'", "name=N'1 or 1=1'"},
        {"[:[PARENT.ITEMS.br]]=1", "[a]]b]=1"},
        {"\":[PARENT.ITEMS.dq]\"=1", "\"a\"\"b\"=1"},
        {"ref=1 /* :[PARENT.ITEMS.c] */", "ref=1 /*  */"},
        {"ref=1 -- :[PARENT.ITEMS.c]", "ref=1 -- "},
        // side by side
        {"x=':[PARENT.ITEMS.a]:[PARENT.ITEMS.b]'", "x='abcd'"},
        {":[PARENT.ITEMS.a]:[PARENT.ITEMS.b]=1", nullptr},
        {"x=:[PARENT.ITEMS.a]:[]:[PARENT.ITEMS.b]", nullptr},
        {"x='a':[PARENT.ITEMS.v]", nullptr},
        {"x=:[PARENT.ITEMS.v]'a'", nullptr},
        {"x='':[PARENT.ITEMS.n]", nullptr},
        // a negative number after a minus does not start a comment
        {"x=5-:[PARENT.ITEMS.n] and y=1", "x=5- -5 and y=1"},
        {"x=5+:[PARENT.ITEMS.n]", "x=5+-5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templ);
        Metadata m;
        m.entity(1, "VIEW", "vOrders");
        m.entity(2, "VIEW", "vItems");
        TNodePrototype *p = Metadata::node(&m.root, 1);
        Metadata::node(p, 2)->folderFilter = QString::fromUtf8(c.templ);
        FolderRef f = TFolder::Create(m.env, nullptr, p, -1);
        f->LoadChildren();
        TFolder *kid = f->Children().Items(0);
        // In the parent's row, v and q would change the statement if spliced raw. br and dq hold a
        // closing bracket and a double quote, c tries to close a comment, and n is -5.
        f->Selected().SetText(packetOf({"v", "q", "a", "b", "br", "dq", "c", "#n"},
                                       {{"1 or 1=1", "x' or 'a'='a", "ab", "cd", "a]b", "a\"b", "*/ or 1=1\n--", -5}}));
        // Every statement is answered with an empty packet, so only the sent text is checked.
        m.nav.answer = [](const QString &) { return packetOf({"x"}, {}); };
        m.nav.sent.clear();
        QByteArray res;
        // Loading the child expands its filter against the parent's selected row and sends one
        // select.
        kid->Execute(cmdFolderLoad, {}, {}, &m.nav, res);
        // For example, "[:[br]]" with a]b gives "[a]]b]". "5-:[n]" gives "5- -5", so the two minus
        // signs never form "--".
        if (c.where) {
            ASSERT_EQ(m.nav.sent.size(), 1);
            EXPECT_EQ(m.nav.sent[0], QStringLiteral("select * from cat.dbo.vItems where ") + QString::fromUtf8(c.where));
            EXPECT_TRUE(m.errors.isEmpty());
        } else {
            EXPECT_TRUE(m.nav.sent.isEmpty());
            ASSERT_EQ(m.errors.size(), 1);
            EXPECT_TRUE(m.errors[0].contains(QStringLiteral("вплотную"))) << m.errors[0].toStdString();
        }
    }
}

// A static value is folded in once, written for where it stands.
TEST_F(FolderMacros, UserDataIsWrittenForItsPlace)
{
    TNodePrototype *p = Metadata::node(&md.root, 1);
    // The same value appears three times. After a bracketed name holding a quote it is still
    // outside quotes, so it is written as a quoted literal. Inside quotes only its quote is
    // doubled, and inside the comment it is dropped. The condition stays psStatic and repeats
    // unchanged.
    p->folderFilter = QStringLiteral("[it's]=:[UDATA.srvName] and n=':[UDATA.srvName]' /* :[UDATA.srvName] */");
    md.user.srvName = QStringLiteral("o'neil */ or 1=1");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    const QString expected =
        QStringLiteral("[it's]='o''neil */ or 1=1' and n='o''neil */ or 1=1' /*  */");
    EXPECT_EQ(*f->WhereText(), expected);
    EXPECT_EQ(f->ParserState(TFolder::tWhere), psStatic);
    EXPECT_EQ(*f->WhereText(), expected);
}

// Captions are no statements: values stand as they are, side by side too.
TEST_F(FolderMacros, CaptionsTakeValuesAsTheyAre)
{
    TNodePrototype *p = Metadata::node(&md.root, 1);
    Metadata::node(p, 2)->folderText = QStringLiteral("[:[PARENT.ITEMS.client]]':[PARENT.ITEMS.order_id]:[PARENT.ITEMS.client]' /* :[PARENT.ITEMS.client]");
    FolderRef f = TFolder::Create(md.env, nullptr, p, -1);
    f->LoadChildren();
    f->Selected().SetText(packetOf({"#order_id", "client"}, {{7, "O']"}}));
    EXPECT_STREQ(f->Children().Items(0)->GetCaption(), "[O']]'7O']' /* O']");
}
