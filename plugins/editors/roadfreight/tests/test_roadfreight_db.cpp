// Partners, contract cargo, commercial services and contracts end to end: the
// real forms, played by a script, over the embedded gate and the demo
// databases with this library's procedures.
#include "embeddedhost.h"
#include "rfforms.h"
#include "windowcheck.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QApplication>
#include <QPushButton>
#include <QtTest/QTest>

#include <map>

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// Decodes the literal as UTF-8, so the Cyrillic names, messages and field texts below reach Qt
// intact.
QString u(const char *t) { return QString::fromUtf8(t); }

using Values = std::map<QString, QVariant>;

// The one row of a packet; empty when there is not exactly one.
Values oneRow(const QByteArray &packet)
{
    // Returns an empty map if the packet fails to load or has zero or several records. differs()
    // reports that as a missing row, and the delete checks rely on got(...).empty() for the same
    // reason.
    qv::ClientDataSet ds;
    Values out;
    if (!ds.loadPacket(packet) || ds.recordCount() != 1)
        return out;
    ds.first();
    // Keys the map by field name, so callers compare fields by name and not by column position.
    for (int i = 0; i < ds.fieldCount(); ++i)
        out[ds.field(i).name] = ds.value(i);
    return out;
}

// Every expected value is in the row, compared as text; the first difference otherwise.
// A value as text; a date and time as its wall-clock reading (it has no zone).
QString valueText(const QVariant &v)
{
    // Date-times are written out with milliseconds and no zone. A contract date set at midnight
    // then compares as the same text as the value read back.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz");
    return v.toString();
}

// Returns an empty string when every expected field matches. Otherwise it returns "field: have !=
// want" for the first mismatch, and EXPECT_EQ against QString() prints that message.
QString differs(const Values &row, const Values &expected)
{
    // An empty row means the get procedure found no single record, so it is reported before any
    // field is checked.
    if (row.empty())
        return u("нет строки");
    // Only the expected fields are checked, so extra columns in the row are ignored. Because
    // std::map is ordered by key, the mismatch reported is the alphabetically first one.
    for (const auto &[field, value] : expected) {
        const auto it = row.find(field);
        // A field that is missing from the row and a field holding no value both read as "<null>".
        // An expected QVariant(), such as partner_1Cid on a new partner, therefore matches either
        // case.
        const QString have = it == row.end() || qv::hasNoValue(it->second) ? u("<null>") : valueText(it->second);
        // A null QVariant in the expectations stands for "no value". Comparing text means 2 and
        // "2" are equal.
        const QString want = value.isNull() ? u("<null>") : valueText(value);
        if (have != want)
            return field + u(": ") + have + u(" != ") + want;
    }
    return {};
}

// Puts the dataset into edit mode and then writes every field. A failure on any field is reported
// with that field's name.
void setAll(qv::ClientDataSet &ds, const Values &values)
{
    EXPECT_TRUE(ds.edit());
    for (const auto &[field, value] : values)
        EXPECT_TRUE(ds.setValue(field, value.isNull() ? qv::nullVariant() : value)) << field.toStdString();
}

// The fixture drives the real editor forms against one embedded database shared by every test in
// the suite. Tests that create records delete them again, and refusal tests check that counts and
// rows are unchanged.
class RoadfreightDb : public ::testing::Test
{
protected:
    // Opens the database once for the whole suite. If opening fails, the error text is printed and
    // the suite stops.
    static void SetUpTestSuite()
    {
        const QString error = db.open(QV_SQLITEGATE);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Closes the shared database after the last test of the suite.
    static void TearDownTestSuite() { db.close(); }

    // Each test gets a fresh navigator and folder. The statements, errors and picks logs therefore
    // start empty, and a previous test's selection does not carry over.
    void SetUp() override
    {
        nav = std::make_unique<GateNavigator>(db.gate());
        folder = std::make_unique<FakeFolder>(nav.get());
    }

    // Hands the scripted dialogs to the form and runs one command against the fake folder. When
    // res is given, it receives the result the form reports, which keysOf() reads the saved or
    // deleted keys from.
    int run(qv::EditorForm &form, int cmd, ScriptedDialogs &user, const char **res = nullptr)
    {
        form.setDialogs(&user);
        const char *r = nullptr;
        const int code = form.Execute(cmd, 0, 0, folder.get(), r);
        if (res)
            *res = r;
        return code;
    }
    // Runs a query through the navigator and returns the reply packet. Failures are collected in
    // nav->errors.
    QByteArray list(const QString &sql) { return nav->list(sql); }
    QByteArray where(const char *view, const char *key, int id)
    {
        // The first arg() call fills %1 and %2 with the view and key column, and the second fills
        // %3 with the id. An id of 5 on vrefPartner gives "... vrefPartner where partner_id = 5".
        return list(QStringLiteral("select * from frwd.dbo.%1 where %2 = %3").arg(u(view), u(key)).arg(id));
    }
    // Selects the row of this key from the folder's list.
    void select(const char *view, const char *key, int id) { folder->select(where(view, key, id)); }
    // What the forms load: the get procedures' replies.
    Values got(const char *proc, const char *param, int id)
    {
        // Passes the key as a named parameter to the get procedure. The result goes through
        // oneRow(), so a deleted key gives an empty map.
        return oneRow(list(QStringLiteral("exec frwd.dbo.%1 @%2 = %3").arg(u(proc), u(param)).arg(id)));
    }
    int count(const char *table, const QString &condition = u("1 = 1"))
    {
        // The condition is pasted into the SQL as written. The default "1 = 1" counts every row of
        // the table.
        return rowsOf(list(QStringLiteral("select * from frwd.dbo.%1 where %2").arg(u(table), condition)));
    }
    std::vector<Values> linesOf(int agreement)
    {
        // Lists a contract's service lines in the order the list procedure returns them. The tests
        // index lines[0] and lines[1] by that order.
        qv::ClientDataSet ds;
        std::vector<Values> out;
        // A packet that fails to load yields no lines, which the delete checks treat the same as a
        // contract without lines.
        if (!ds.loadPacket(list(QStringLiteral("exec frwd.dbo.cmrAgrService_list @agreement_code = %1").arg(agreement))))
            return out;
        for (ds.first(); !ds.eof(); ds.next()) {
            Values row;
            for (int i = 0; i < ds.fieldCount(); ++i)
                row[ds.field(i).name] = ds.value(i);
            out.push_back(row);
        }
        return out;
    }
    // Joins the navigator's errors into one text for assertion messages.
    QString errors() const { return nav->errors.join(u("\n")); }

    // Static and inline, so one database serves every test of this fixture and of ContractFixture.
    // Its contents persist from test to test.
    static inline EmbeddedDatabase db;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<FakeFolder> folder;
};

// ---------------------------------------------------------------- partners

TEST_F(RoadfreightDb, PartnerRoundTrips)
{
    // The partner card form. Its editor holds the document dataset that setAll() and setRole()
    // change.
    TfRefClient form;
    ScriptedDialogs user;
    PartnerEditor &ed = form.editor();
    const Values entered = {
        {u("partner_rname"), u("ООО «Находка-Логистик»")}, {u("partner_rsname"), u("НЛ")},
        {u("partner_ename"), u("Nakhodka Logistics")},      {u("partner_esname"), u("NL")},
        {u("partner_raddress"), u("г. Находка,\nул. Северная, 7")}, {u("partner_eaddress"), u("7 Severnaya St")},
        {u("partner_rsaddress"), u("Находка")},             {u("partner_esaddress"), u("Nakhodka")},
        {u("partner_ITN"), u("2508123456")},                {u("partner_cstmDeptName"), u("Находкинская таможня")},
        {u("partner_cstmDeptCode"), u("10714000")},         {u("partner_cstmStrgName"), u("СВХ O'Neill")},
        {u("holding_code"), 2}};
    // What refPartner_get must return. It holds the entered fields plus values the database fills
    // in or joins from the holding, partner 2.
    Values stored = entered;
    // The roles are stored as one integer. With Agent and ShipOwner set the test expects 96, and
    // after Agent is cleared it expects 64.
    stored[u("partner_roles")] = 96;
    stored[u("partner_archiveSign")] = u("N");
    stored[u("holding_rname")] = u("АО «Восточный порт»");
    stored[u("holding_rsname")] = u("Вост. порт");
    stored[u("holding_ename")] = u("Vostochny Port JSC");
    stored[u("holding_esname")] = u("VPort");
    // A new partner has no accounting code, so the code must come back empty.
    stored[u("partner_1Cid")] = QVariant();

    // new
    user.script = [&] {
        // The script runs while the form is open. It fills the card as a user would and reports
        // whether Ok closed the window.
        setAll(ed.document(), entered);
        ed.setRole(partner_roles::Agent, true);
        ed.setRole(partner_roles::ShipOwner, true);
        return ed.pressOk(user) == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    // resChanged means the form saved. On failure the navigator's errors are printed.
    ASSERT_EQ(run(form, cmdDocNew, user, &res), resChanged) << errors().toStdString();
    // Exactly one new key must be reported. It is used for every later step of the test.
    const QList<int> created = keysOf(res, "partner_id");
    ASSERT_EQ(created.size(), 1);
    const int id = created[0];
    // After the save, the card itself holds the key assigned by the database.
    EXPECT_EQ(ed.document().value(u"partner_id").toInt(), id);
    EXPECT_EQ(differs(got("refPartner_get", "partner_id", id), stored), QString());

    // edit: the card shows what was saved; a role cleared and a name changed are stored
    select("vrefPartner", "partner_id", id);
    user.script = [&] {
        qv::ClientDataSet &doc = ed.document();
        Values shown = stored;
        // The card shows each role as a separate icf_ flag derived from partner_roles. Shipper is
        // expected to be off.
        shown[u("icf_agent")] = 1;
        shown[u("icf_shipOwner")] = 1;
        shown[u("icf_shipper")] = 0;
        Values card;
        // Copies the whole card into a map so differs() can compare it with the expected field
        // values.
        for (int i = 0; i < doc.fieldCount(); ++i)
            card[doc.field(i).name] = doc.value(i);
        EXPECT_EQ(differs(card, shown), QString());
        ed.setRole(partner_roles::Agent, false);
        EXPECT_TRUE(doc.setValue(u"partner_rname", u("ООО «НЛ»")));
        return ed.pressOk(user) == DocumentEditor::Close::Ok;
    };
    ASSERT_EQ(run(form, cmdDocEdit, user, &res), resChanged) << errors().toStdString();
    EXPECT_EQ(keysOf(res, "partner_id"), QList<int>{id});
    // Clearing Agent leaves only ShipOwner, so 96 becomes 64.
    stored[u("partner_roles")] = 64;
    stored[u("partner_rname")] = u("ООО «НЛ»");
    EXPECT_EQ(differs(got("refPartner_get", "partner_id", id), stored), QString());

    // copy: a new partner with the same roles, names, addresses, holding and archive sign
    user.script = [&] { return ed.pressOk(user) == DocumentEditor::Close::Ok; };
    ASSERT_EQ(run(form, cmdDocCopy, user, &res), resChanged) << errors().toStdString();
    const QList<int> copied = keysOf(res, "partner_id");
    ASSERT_EQ(copied.size(), 1);
    EXPECT_NE(copied[0], id);
    EXPECT_EQ(differs(got("refPartner_get", "partner_id", copied[0]), stored), QString());

    // delete both: the positional drop
    for (int k : {copied[0], id}) {
        select("vrefPartner", "partner_id", k);
        ASSERT_EQ(run(form, cmdDocDelete, user, &res), resDeleted) << errors().toStdString();
        EXPECT_EQ(keysOf(res, "partner_id"), QList<int>{k});
        // The delete must be the last statement sent, with the key as a positional argument.
        EXPECT_EQ(nav->statements.last(), QStringLiteral("exec frwd.dbo.refPartner_drop %1").arg(k));
        EXPECT_EQ(count("refPartner", QStringLiteral("partner_id = %1").arg(k)), 0);
    }
    EXPECT_TRUE(nav->errors.isEmpty()) << errors().toStdString();
}

// Checks that an edit of partner 4 keeps its accounting code while other fields change.
TEST_F(RoadfreightDb, PartnerSaveKeepsTheAccountingCode)
{
    // The code comes from the accounting system; the card's save leaves it alone.
    const char *data = nullptr, *err = nullptr;
    // Written directly, as only an administrator may.
    ASSERT_TRUE(db.adminGate()->Execute("update frwd.dbo.refPartner set partner_1Cid = '00-000417' where partner_id = 4",
                                   data, err, gateModeExecute, true))
        << (err ? err : "");
    TfRefClient form;
    ScriptedDialogs user;
    select("vrefPartner", "partner_id", 4);
    user.script = [&] {
        // The card must show the code written above before anything is changed.
        EXPECT_EQ(form.editor().document().value(u"partner_1Cid").toString(), u("00-000417"));
        form.editor().document().edit();
        form.editor().document().setValue(u"partner_ITN", u("7701000001"));
        return form.editor().pressOk(user) == DocumentEditor::Close::Ok;
    };
    ASSERT_EQ(run(form, cmdDocEdit, user), resChanged) << errors().toStdString();
    // The code survives the save and the new ITN is stored. The demo partner's roles stay as they
    // were.
    EXPECT_EQ(differs(got("refPartner_get", "partner_id", 4),
                      {{u("partner_1Cid"), u("00-000417")}, {u("partner_ITN"), u("7701000001")}, {u("partner_roles"), 12}}),
              QString());
}

TEST_F(RoadfreightDb, PartnerRefusalsLeaveTheDataAsItWas)
{
    // Each case enters values the save procedure refuses. A partner of 0 means a new card; any
    // other number edits that demo partner.
    const struct
    {
        const char *what;
        int partner; // 0: a new one
        Values values;
        const char *message;
    } saves[] = {
        {"no name", 0, {{u("partner_rsname"), u("Без имени")}}, "Не указано наименование партнера."},
        {"own holding", 3, {{u("holding_code"), 3}, {u("partner_rname"), u("Другое")}},
         "Партнер не может входить в холдинг самого себя."},
        {"unknown holding", 3, {{u("holding_code"), 999}}, "Холдинг не найден."},
    };
    // Every case gets a fresh form, fresh scripted dialogs and a cleared error log, so one case's
    // error cannot count for the next.
    for (const auto &c : saves) {
        SCOPED_TRACE(c.what);
        TfRefClient form;
        ScriptedDialogs user;
        // The scripted dialogs answer yes once.
        user.answers = {true};
        nav->errors.clear();
        // Counted before the attempt, so an insert that slipped through would show up as one more
        // row.
        const int partners = count("refPartner");
        // For an edit, the stored record is taken before the attempt so it can be compared after
        // the cancel.
        const Values before = c.partner ? got("refPartner_get", "partner_id", c.partner) : Values{};
        if (c.partner)
            select("vrefPartner", "partner_id", c.partner);
        user.script = [&] {
            setAll(form.editor().document(), c.values);
            // A refused save keeps the window open, so Ok returns Stay and not Ok.
            EXPECT_EQ(form.editor().pressOk(user), DocumentEditor::Close::Stay);
            // the card keeps what the user typed
            EXPECT_EQ(differs(oneRow(form.editor().document().packet()), c.values), QString());
            return form.editor().pressCancel(user) == DocumentEditor::Close::Ok;
        };
        // After the refusal the user cancels, so the command ends as resCancelled.
        EXPECT_EQ(run(form, c.partner ? cmdDocEdit : cmdDocNew, user), resCancelled);
        // The refusal must produce exactly one error. On failure, every statement sent is printed
        // to help trace it.
        ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString() << "\n" << nav->statements.join(u("\n")).toStdString();
        // Only the procedure's message is checked, as a substring of the reported error.
        EXPECT_TRUE(nav->errors[0].contains(u(c.message))) << nav->errors[0].toStdString();
        EXPECT_EQ(count("refPartner"), partners);
        if (c.partner) {
            EXPECT_EQ(differs(got("refPartner_get", "partner_id", c.partner), before), QString());
        }
    }

    // Each case deletes a demo partner that other data still refers to. The delete must be refused
    // with the given message.
    const struct
    {
        const char *what;
        int partner;
        const char *message;
    } drops[] = {
        {"holding of another partner", 2, "он указан холдингом других партнеров"},
        {"client of a contract", 3, "он указан в договорах"},
    };
    for (const auto &c : drops) {
        SCOPED_TRACE(c.what);
        TfRefClient form;
        ScriptedDialogs user;
        nav->errors.clear();
        select("vrefPartner", "partner_id", c.partner);
        // The refused delete ends the command as cancelled, and the partner is still there
        // afterwards.
        EXPECT_EQ(run(form, cmdDocDelete, user), resCancelled);
        ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString() << "\n" << nav->statements.join(u("\n")).toStdString();
        EXPECT_TRUE(nav->errors[0].contains(u(c.message))) << nav->errors[0].toStdString();
        EXPECT_EQ(count("refPartner", QStringLiteral("partner_id = %1").arg(c.partner)), 1);
    }
}

// ---------------------------------------------------------------- contract cargo and services

struct DbCard
{
    // Label used by SCOPED_TRACE to name the failing case.
    const char *what;
    // Factory that builds a fresh form of the card's type, so one table can list forms of
    // different classes.
    std::function<std::unique_ptr<qv::RecordForm>()> make;
    // View used to select the record in the folder before edit, copy and delete.
    const char *view;
    // Get procedure whose reply is what the form loads and what the checks compare.
    const char *get;
    Values entered; // what the user enters for a new record
    Values stored;  // what the database has then besides it
    // Text field the edit step sets to "Изменено".
    const char *edited;
};

// Returns a factory for form type F. The tables below can then hold different form types and make
// a new one for each case.
template <class F>
std::function<std::unique_ptr<qv::RecordForm>()> maker()
{
    return [] { return std::make_unique<F>(); };
}

TEST_F(RoadfreightDb, CargoAndServiceRoundTrip)
{
    const DbCard cards[] = {
        {"contract cargo", maker<TfRefCmrCargo>(), "vcmrCargo", "cmrCargo_get",
         {{u("comerCargo_rshort"), u("Руда")}, {u("comerCargo_rname"), u("Руда железная")},
          {u("comerCargo_eshort"), u("Ore")}, {u("comerCargo_ename"), u("Iron ore")}},
         {{u("archive_sign"), u("N")}, {u("comerCargo_nativeCode"), QVariant()}},
         "comerCargo_nativeCode"},
        {"commercial service", maker<TfRefCmrService>(), "vcmrService", "cmrService_get",
         {{u("service_rshort"), u("Зачистка")}, {u("service_rname"), u("Зачистка трюмов")},
          {u("service_nCode"), u("ЗТ")}, {u("service_topId"), 1}, {u("service_srtInd"), 7}},
         {{u("service_eshort"), QVariant()}, {u("service_ename"), QVariant()}},
         "service_ename"},
    };
    for (const DbCard &c : cards) {
        SCOPED_TRACE(c.what);
        auto form = c.make();
        qv::RecordEditor &ed = form->editor();
        // The key column comes from the editor, so the same steps work for both cards.
        const QString key = ed.keyField();
        // Kept as UTF-8 bytes because where(), got() and keysOf() take const char* names.
        const QByteArray keyName = key.toUtf8();
        ScriptedDialogs user;
        Values stored = c.entered;
        // std::map::insert skips keys already present, so an entered value is never replaced by
        // the extra stored values.
        stored.insert(c.stored.begin(), c.stored.end());

        user.script = [&] {
            setAll(ed.document(), c.entered);
            return ed.pressOk(user) == DocumentEditor::Close::Ok;
        };
        const char *res = nullptr;
        ASSERT_EQ(run(*form, cmdDocNew, user, &res), resChanged) << errors().toStdString();
        const QList<int> created = keysOf(res, keyName.constData());
        ASSERT_EQ(created.size(), 1);
        const int id = created[0];
        EXPECT_EQ(differs(got(c.get, keyName.constData(), id), stored), QString());

        select(c.view, keyName.constData(), id);
        user.script = [&] {
            // The edit form must load exactly what the database returned after the insert.
            EXPECT_EQ(differs(oneRow(ed.document().packet()), stored), QString());
            EXPECT_TRUE(ed.document().edit());
            EXPECT_TRUE(ed.document().setValue(u(c.edited), u("Изменено")));
            return ed.pressOk(user) == DocumentEditor::Close::Ok;
        };
        ASSERT_EQ(run(*form, cmdDocEdit, user, &res), resChanged) << errors().toStdString();
        EXPECT_EQ(keysOf(res, keyName.constData()), QList<int>{id});
        // Only the edited field changes in the expectation. Everything else must be stored as
        // before.
        stored[u(c.edited)] = u("Изменено");
        EXPECT_EQ(differs(got(c.get, keyName.constData(), id), stored), QString());

        user.script = [&] { return ed.pressOk(user) == DocumentEditor::Close::Ok; };
        ASSERT_EQ(run(*form, cmdDocCopy, user, &res), resChanged) << errors().toStdString();
        const QList<int> copied = keysOf(res, keyName.constData());
        ASSERT_EQ(copied.size(), 1);
        // The copy gets a new key, and every compared value must match the edited original.
        EXPECT_NE(copied[0], id);
        EXPECT_EQ(differs(got(c.get, keyName.constData(), copied[0]), stored), QString());

        for (int k : {copied[0], id}) {
            select(c.view, keyName.constData(), k);
            ASSERT_EQ(run(*form, cmdDocDelete, user, &res), resDeleted) << errors().toStdString();
            EXPECT_EQ(keysOf(res, keyName.constData()), QList<int>{k});
            // After the delete the get procedure returns no single row, so oneRow() gives an empty
            // map.
            EXPECT_TRUE(got(c.get, keyName.constData(), k).empty());
        }
        // The whole round trip for this card must have produced no error.
        EXPECT_TRUE(nav->errors.isEmpty()) << errors().toStdString();
    }
}

TEST_F(RoadfreightDb, CargoAndServiceRefusalsLeaveTheDataAsItWas)
{
    // Same pattern as the partner refusals, with a factory per case because the cases mix both
    // card types.
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<qv::RecordForm>()> make;
        const char *table;
        // 0 creates a new record; any other number edits the demo record with that key.
        int id; // 0: a new record
        Values values;
        const char *message;
    } saves[] = {
        {"cargo without a short name", maker<TfRefCmrCargo>(), "cmrCargo", 1, {{u("comerCargo_rshort"), QVariant()}},
         "Не указано краткое наименование груза."},
        {"service without a name", maker<TfRefCmrService>(), "cmrService", 0, {{u("service_rshort"), u("Без имени")}},
         "Не указано наименование услуги."},
        {"service under an unknown one", maker<TfRefCmrService>(), "cmrService", 2, {{u("service_topId"), 999}},
         "Вышестоящая услуга не найдена."},
    };
    for (const auto &c : saves) {
        SCOPED_TRACE(c.what);
        auto form = c.make();
        qv::RecordEditor &ed = form->editor();
        const QByteArray keyName = ed.keyField().toUtf8();
        // The get procedure is read from the editor's description, because the case table only
        // names the table.
        const QString get = ed.desc().getProc;
        ScriptedDialogs user;
        user.answers = {true};
        nav->errors.clear();
        const int rows = count(c.table);
        const Values before = c.id ? got(get.toUtf8().constData(), keyName.constData(), c.id) : Values{};
        // The record is selected from the table itself rather than a view, using the editor's key
        // column.
        if (c.id)
            folder->select(list(QStringLiteral("select * from frwd.dbo.%1 where %2 = %3")
                                    .arg(u(c.table), ed.keyField())
                                    .arg(c.id)));
        user.script = [&] {
            setAll(ed.document(), c.values);
            EXPECT_EQ(ed.pressOk(user), DocumentEditor::Close::Stay);
            // The card still holds the values the user entered after the refusal, including the
            // cleared short name.
            EXPECT_EQ(differs(oneRow(ed.document().packet()), c.values), QString());
            return ed.pressCancel(user) == DocumentEditor::Close::Ok;
        };
        EXPECT_EQ(run(*form, c.id ? cmdDocEdit : cmdDocNew, user), resCancelled);
        ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString() << "\n" << nav->statements.join(u("\n")).toStdString();
        EXPECT_TRUE(nav->errors[0].contains(u(c.message))) << nav->errors[0].toStdString();
        EXPECT_EQ(count(c.table), rows);
        if (c.id) {
            EXPECT_EQ(differs(got(get.toUtf8().constData(), keyName.constData(), c.id), before), QString());
        }
    }

    // Both demo records with key 1 are used by contract lines, so deleting either must be refused.
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<qv::RecordForm>()> make;
        const char *view;
        const char *message;
    } drops[] = {
        {"cargo of contract lines", maker<TfRefCmrCargo>(), "vcmrCargo", "Груз нельзя удалить"},
        {"service of contract lines", maker<TfRefCmrService>(), "vcmrService", "Услугу нельзя удалить"},
    };
    for (const auto &c : drops) {
        SCOPED_TRACE(c.what);
        auto form = c.make();
        const QByteArray keyName = form->editor().keyField().toUtf8();
        ScriptedDialogs user;
        nav->errors.clear();
        select(c.view, keyName.constData(), 1);
        EXPECT_EQ(run(*form, cmdDocDelete, user), resCancelled);
        ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString() << "\n" << nav->statements.join(u("\n")).toStdString();
        EXPECT_TRUE(nav->errors[0].contains(u(c.message))) << nav->errors[0].toStdString();
        // Counts the rows in the view by key, confirming the record still exists after the refused
        // delete.
        EXPECT_EQ(rowsOf(where(c.view, keyName.constData(), 1)), 1);
    }
}

// ---------------------------------------------------------------- contracts

struct ContractFixture : RoadfreightDb
{
    // Created anew for each test, since gtest builds the fixture once per test. Every contract
    // test starts with an unopened form and empty scripted dialogs.
    TfAgreement form;
    ScriptedDialogs user;
    AgreementEditor &ed() { return form.editor(); }
    qv::ClientDataSet &doc() { return form.editor().document(); }
    // The contract's service lines, held in a dataset separate from the header document.
    qv::ClientDataSet &items() { return form.editor().items(); }
    // Appends one line and posts it straight away. A field that fails to set is named in the
    // failure.
    void addLine(const Values &values)
    {
        EXPECT_TRUE(items().append());
        for (const auto &[field, value] : values)
            EXPECT_TRUE(items().setValue(field, value.isNull() ? qv::nullVariant() : value)) << field.toStdString();
        EXPECT_TRUE(items().post());
    }
    // Moves to the line of this key.
    bool gotoLine(int key)
    {
        for (items().first(); !items().eof(); items().next())
            if (items().value(u"agrService_id").toInt() == key)
                return true;
        return false;
    }
    // Counts lines across all contracts, so it shows any line written by a save that should have
    // failed.
    int lineCount() { return count("cmrAgrService"); }
};

using RoadfreightContractDb = ContractFixture;

TEST_F(RoadfreightContractDb, ContractRoundTripsWithItsLines)
{
    const QDateTime date(QDate(2026, 3, 2), QTime(0, 0));
    // The header as the user enters it. Client 3 and executor 2 are demo partners.
    const Values header = {{u("agrNumber"), u("7/2026")}, {u("agrStartDate"), date}, {u("agrStatus"), 1},
                           {u("client_code"), 3},         {u("executor_code"), 2}};
    Values stored = header;
    // The partner names are not entered; they come back from the get procedure by the partner
    // codes.
    stored[u("client_rname")] = u("ООО «Уголь-Экспорт»");
    stored[u("executor_rname")] = u("АО «Восточный порт»");

    // new, with two lines
    user.script = [&] {
        setAll(doc(), header);
        addLine({{u("service_code"), 1}, {u("comerCargo_code"), 2}, {u("serviceAmount"), 10.5},
                 {u("agrService_rem"), u("до 10 суток")}});
        addLine({{u("service_code"), 2}, {u("serviceAmount"), 20}});
        return ed().pressOk(user) == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    ASSERT_EQ(run(form, cmdDocNew, user, &res), resChanged) << errors().toStdString();
    const QList<int> created = keysOf(res, "agreement_id");
    ASSERT_EQ(created.size(), 1);
    const int id = created[0];
    Values row = got("cmrAgreement_get", "agreement_id", id);
    EXPECT_EQ(differs(row, stored), QString());
    auto lines = linesOf(id);
    ASSERT_EQ(lines.size(), 2u);
    // The first line's service and cargo names and the cargo's native code are joined in from the
    // cargo and service references. The line is linked to the new contract through agreement_code.
    EXPECT_EQ(differs(lines[0], {{u("agreement_code"), id}, {u("service_code"), 1}, {u("service_rname"), u("Перевалка груза")},
                                 {u("comerCargo_code"), 2}, {u("comerCargo_name"), u("Прокат")},
                                 {u("comerCargo_nativeCode"), u("7208")}, {u("serviceAmount"), 10.5},
                                 {u("agrService_rem"), u("до 10 суток")}}),
              QString());
    // A line saved without cargo must keep comerCargo_code empty.
    EXPECT_EQ(differs(lines[1], {{u("service_code"), 2}, {u("service_rname"), u("Хранение груза")},
                                 {u("comerCargo_code"), QVariant()}, {u("serviceAmount"), 20}}),
              QString());
    // The line keys are kept so the edit can find these lines again after the form reloads them.
    const int first = lines[0][u("agrService_id")].toInt();
    const int second = lines[1][u("agrService_id")].toInt();

    // edit: one amount changed, one line removed, one added; the header is not sent
    select("vcmrAgreement", "agreement_id", id);
    user.script = [&] {
        Values loaded = oneRow(doc().packet());
        // The edit form must load the same header that was stored.
        EXPECT_EQ(differs(loaded, stored), QString());
        EXPECT_EQ(items().recordCount(), 2);
        EXPECT_TRUE(gotoLine(first));
        EXPECT_TRUE(items().edit());
        EXPECT_TRUE(items().setValue(u"serviceAmount", 11.25));
        EXPECT_TRUE(items().post());
        // Remove the second line, then add a new one. The save must then update the first line,
        // drop the second and insert the third.
        EXPECT_TRUE(gotoLine(second));
        EXPECT_TRUE(items().remove());
        addLine({{u("service_code"), 1}, {u("comerCargo_code"), 1}, {u("serviceAmount"), 3}});
        return ed().pressOk(user) == DocumentEditor::Close::Ok;
    };
    // Cleared so that the check below sees only the statements of this edit.
    nav->statements.clear();
    ASSERT_EQ(run(form, cmdDocEdit, user, &res), resChanged) << errors().toStdString();
    EXPECT_EQ(keysOf(res, "agreement_id"), QList<int>{id});
    // Only the lines changed, so the header's save procedure must not have been called.
    for (const QString &sql : nav->statements)
        EXPECT_FALSE(sql.contains(u("cmrAgreement_save"))) << sql.toStdString();
    lines = linesOf(id);
    ASSERT_EQ(lines.size(), 2u);
    // The first line keeps its key and carries the new amount.
    EXPECT_EQ(differs(lines[0], {{u("agrService_id"), first}, {u("serviceAmount"), 11.25}}), QString());
    EXPECT_EQ(differs(lines[1], {{u("service_code"), 1}, {u("comerCargo_name"), u("Уголь")}, {u("serviceAmount"), 3}}),
              QString());
    // The removed line is gone from the table, not merely detached from the contract.
    EXPECT_EQ(count("cmrAgrService", QStringLiteral("agrService_id = %1").arg(second)), 0);

    // copy: a new contract with the first line only
    user.script = [&] {
        // The copy form starts with one line, and the saved copy must hold that line's service,
        // cargo and amount.
        EXPECT_EQ(items().recordCount(), 1);
        EXPECT_TRUE(doc().setValue(u"agrNumber", u("7/2026-К")));
        return ed().pressOk(user) == DocumentEditor::Close::Ok;
    };
    ASSERT_EQ(run(form, cmdDocCopy, user, &res), resChanged) << errors().toStdString();
    const QList<int> copied = keysOf(res, "agreement_id");
    ASSERT_EQ(copied.size(), 1);
    EXPECT_NE(copied[0], id);
    // Only the number differs from the original header.
    stored[u("agrNumber")] = u("7/2026-К");
    row = got("cmrAgreement_get", "agreement_id", copied[0]);
    EXPECT_EQ(differs(row, stored), QString());
    const auto copiedLines = linesOf(copied[0]);
    ASSERT_EQ(copiedLines.size(), 1u);
    // The copied line is a new row with its own key, not the original line moved.
    EXPECT_NE(copiedLines[0].at(u("agrService_id")).toInt(), first);
    EXPECT_EQ(differs(copiedLines[0], {{u("service_code"), 1}, {u("comerCargo_code"), 2}, {u("serviceAmount"), 11.25}}),
              QString());
    // The original contract still has both lines after the copy.
    EXPECT_EQ(linesOf(id).size(), 2u);

    // delete both, each with its lines
    for (int k : {copied[0], id}) {
        select("vcmrAgreement", "agreement_id", k);
        ASSERT_EQ(run(form, cmdDocDelete, user, &res), resDeleted) << errors().toStdString();
        EXPECT_EQ(keysOf(res, "agreement_id"), QList<int>{k});
        EXPECT_TRUE(got("cmrAgreement_get", "agreement_id", k).empty());
        EXPECT_TRUE(linesOf(k).empty());
    }
    EXPECT_TRUE(nav->errors.isEmpty()) << errors().toStdString();
}

TEST_F(RoadfreightContractDb, AFailingLineLeavesNothingWritten)
{
    // Counts taken before the attempt, so the rollback can be checked against them.
    const int contracts = count("cmrAgreement");
    const int allLines = lineCount();
    user.answers = {true};
    user.script = [&] {
        setAll(doc(), {{u("agrNumber"), u("8/2026")}, {u("client_code"), 3}});
        addLine({{u("service_code"), 1}, {u("serviceAmount"), 5}});
        // The second line names an unknown service, so the save fails on it after the header and
        // the first line were sent.
        addLine({{u("service_code"), 999}, {u("serviceAmount"), 6}});
        // Apply keeps the window open; false means the save failed.
        EXPECT_FALSE(ed().pressApply(user));
        // The failed save must end with a rollback as the last statement, and neither contracts
        // nor lines may remain.
        EXPECT_EQ(nav->statements.last(), u("rollback"));
        EXPECT_EQ(count("cmrAgreement"), contracts);
        EXPECT_EQ(lineCount(), allLines);
        // the form keeps everything as the user left it, keys included
        EXPECT_TRUE(doc().isNull(doc().fieldIndex(u"agreement_id")));
        EXPECT_EQ(items().recordCount(), 2);
        for (items().first(); !items().eof(); items().next())
            EXPECT_TRUE(items().isNull(items().fieldIndex(u"agrService_id")));
        // mended, the next save sends it all again
        EXPECT_TRUE(items().locate(u("service_code"), {999}));
        EXPECT_TRUE(items().edit());
        EXPECT_TRUE(items().setValue(u"service_code", 2));
        EXPECT_TRUE(items().post());
        return ed().pressOk(user) == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    // The second save succeeds. The single error in the log comes from the first attempt.
    ASSERT_EQ(run(form, cmdDocNew, user, &res), resChanged);
    ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString() << "\n" << nav->statements.join(u("\n")).toStdString();
    EXPECT_TRUE(nav->errors[0].contains(u("Не указана услуга."))) << nav->errors[0].toStdString();
    const QList<int> created = keysOf(res, "agreement_id");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(count("cmrAgreement"), contracts + 1);
    EXPECT_EQ(linesOf(created[0]).size(), 2u);

    // Removes the contract this test created, so the shared database ends as it began.
    select("vcmrAgreement", "agreement_id", created[0]);
    EXPECT_EQ(run(form, cmdDocDelete, user), resDeleted);
}

TEST_F(RoadfreightContractDb, ARefusedSaveOfAStoredContractTakesBackWhatWasSent)
{
    // The demo contract: a changed number and amount are sent before the new
    // line fails, a removed line would be dropped after it.
    const Values before = got("cmrAgreement_get", "agreement_id", 1);
    const auto linesBefore = linesOf(1);
    ASSERT_EQ(linesBefore.size(), 2u);
    // Each case adds a line that the save refuses: one names an unknown service, the other a known
    // service with an unknown cargo.
    const struct
    {
        const char *what;
        Values line;
        const char *message;
    } cases[] = {
        {"unknown service", {{u("service_code"), 999}}, "Не указана услуга."},
        {"unknown cargo", {{u("service_code"), 1}, {u("comerCargo_code"), 999}}, "Груз по договору не найден."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        nav->errors.clear();
        nav->statements.clear();
        // Contract 1 is reopened for every case, so each case starts from the stored data.
        select("vcmrAgreement", "agreement_id", 1);
        user.answers = {true};
        user.script = [&] {
            EXPECT_TRUE(doc().edit());
            EXPECT_TRUE(doc().setValue(u"agrNumber", u("15/2026-И")));
            EXPECT_TRUE(doc().post());
            // The demo lines with keys 1 and 2 are expected on contract 1.
            EXPECT_TRUE(gotoLine(1));
            EXPECT_TRUE(items().edit());
            EXPECT_TRUE(items().setValue(u"serviceAmount", 1));
            EXPECT_TRUE(items().post());
            EXPECT_TRUE(gotoLine(2));
            EXPECT_TRUE(items().remove());
            addLine(c.line);
            // The save is refused, and the form keeps the user's changes: two lines (one kept, one
            // added) and the new number.
            EXPECT_EQ(ed().pressOk(user), DocumentEditor::Close::Stay);
            EXPECT_EQ(items().recordCount(), 2);
            EXPECT_EQ(doc().value(u"agrNumber").toString(), u("15/2026-И"));
            return ed().pressCancel(user) == DocumentEditor::Close::Ok;
        };
        EXPECT_EQ(run(form, cmdDocEdit, user), resCancelled);
        ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString() << "\n" << nav->statements.join(u("\n")).toStdString();
        EXPECT_TRUE(nav->errors[0].contains(u(c.message))) << nav->errors[0].toStdString();
        // The changes sent before the failing line were taken back. The header and both lines
        // match what was read before the case.
        EXPECT_TRUE(nav->statements.contains(u("rollback")));
        EXPECT_EQ(differs(got("cmrAgreement_get", "agreement_id", 1), before), QString());
        const auto lines = linesOf(1);
        ASSERT_EQ(lines.size(), 2u);
        // Lines are compared in list order, one by one, against the saved copies.
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(differs(lines[i], linesBefore[i]), QString()) << i;
    }
}

TEST_F(RoadfreightContractDb, HeaderAndDropRefusals)
{
    const int contracts = count("cmrAgreement");
    const int allLines = lineCount();
    user.answers = {true};
    user.script = [&] {
        // The header has a client but no number, so the save must be refused before anything is
        // written.
        setAll(doc(), {{u("client_code"), 3}});
        addLine({{u("service_code"), 1}});
        EXPECT_EQ(ed().pressOk(user), DocumentEditor::Close::Stay);
        return ed().pressCancel(user) == DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(run(form, cmdDocNew, user), resCancelled);
    ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString() << "\n" << nav->statements.join(u("\n")).toStdString();
    EXPECT_TRUE(nav->errors[0].contains(u("Не указан номер договора."))) << nav->errors[0].toStdString();
    // Neither contracts nor lines may have been added by the refused save.
    EXPECT_EQ(count("cmrAgreement"), contracts);
    EXPECT_EQ(lineCount(), allLines);

    // a contract another user has deleted meanwhile
    nav->errors.clear();
    // Selects a key that is not in the database, as if another user had deleted the contract. The
    // delete must report that the contract was not found.
    folder->select(packet({intField("agreement_id")}, {{999}}));
    EXPECT_EQ(run(form, cmdDocDelete, user), resCancelled);
    ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString() << "\n" << nav->statements.join(u("\n")).toStdString();
    EXPECT_TRUE(nav->errors[0].contains(u("Договор не найден"))) << nav->errors[0].toStdString();
    EXPECT_EQ(count("cmrAgreement"), contracts);
}

TEST_F(RoadfreightDb, PickerListsOfferWhatThePickersCopy)
{
    // For each view, the columns that the pickers copy into the forms.
    const struct
    {
        const char *view;
        QStringList columns;
    } cases[] = {
        {"vrefPartner", {u("partner_id"), u("partner_rname"), u("partner_rsname"), u("partner_ename"),
                         u("partner_esname"), u("shipper_role"), u("trader_role"), u("stevedore_role"),
                         u("agent_role")}},
        {"vcmrService", {u("service_id"), u("service_rname")}},
        {"vcmrCargo", {u("comerCargo_id"), u("comerCargo_rshort"), u("comerCargo_nativeCode")}},
        {"vcmrAgreement", {u("agreement_id"), u("agrNumber"), u("agrStartDate")}},
    };
    for (const auto &c : cases) {
        qv::ClientDataSet ds;
        // The view must load, hold at least one demo row, and contain every listed column.
        ASSERT_TRUE(ds.loadPacket(list(QStringLiteral("select * from frwd.dbo.%1").arg(u(c.view))))) << c.view;
        EXPECT_GT(ds.recordCount(), 0) << c.view;
        for (const QString &col : c.columns)
            EXPECT_GE(ds.fieldIndex(col), 0) << c.view << " " << col.toStdString();
    }
}

} // namespace

TEST_F(RoadfreightDb, EveryWindowIsUsableAtItsOpeningSize)
{
    // One case per editor form, each opened for edit on the demo row with the lowest key in its
    // view.
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<qv::EditorForm>()> make;
        const char *view, *key;
        // Given only for the contract, which declares its own tab order. The other forms pass an
        // empty list.
        QStringList tabOrder; // where the window's order is laid down
    } cases[] = {
        {"TfRefClient", [] { return std::make_unique<TfRefClient>(); }, "vrefPartner", "partner_id", {}},
        {"TfRefCmrCargo", [] { return std::make_unique<TfRefCmrCargo>(); }, "vcmrCargo", "comerCargo_id", {}},
        {"TfRefCmrService", [] { return std::make_unique<TfRefCmrService>(); }, "vcmrService", "service_id", {}},
        {"TfAgreement", [] { return std::make_unique<TfAgreement>(); }, "vcmrAgreement", "agreement_id",
         {u("cmbStatus"), u("dbeClient"), u("agrNumber"), u("agrStartDate"), u("dbeExecutor")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = c.make();
        // The demo row with the longest texts would do as well; the first one holds real texts.
        folder->select(list(u("select * from frwd.dbo.%1 where %2 = (select min(%2) from frwd.dbo.%1)")
                                .arg(u(c.view), u(c.key))));
        // Any problems found in the opened window are returned as text, and an empty list passes.
        const QStringList problems = openedWindowProblems(*form, folder.get(), cmdDocEdit, u(c.name), c.tabOrder);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
}

TEST_F(RoadfreightDb, ContractOpensInItsStatusAndTabsInItsOwnOrderThenTheButtons)
{
    TfAgreement form;
    // The form is opened for edit on the contract with the lowest key.
    folder->select(list(u("select * from frwd.dbo.vcmrAgreement where agreement_id = (select min(agreement_id) from frwd.dbo.vcmrAgreement)")));
    ScriptedDialogs user;
    form.setDialogs(&user);
    QStringList reached, buttons;
    user.script = [&] {
        QWidget *w = form.window();
        w->show();
        w->activateWindow();
        // Keyboard focus needs an active window, so the test waits for it before sending keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        // Through the header to the grid, which keeps Tab for its cells.
        for (int i = 0; i < 10 && QApplication::focusWidget(); ++i) {
            reached << QApplication::focusWidget()->objectName();
            if (qobject_cast<QAbstractItemView *>(QApplication::focusWidget()))
                break;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // From the first button round to the status again.
        form.btnOk()->setFocus();
        for (int i = 0; i < 3; ++i) {
            buttons << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        buttons << QApplication::focusWidget()->objectName();
        w->hide();
        // The script returns false after hiding the window, and the scripted answer is no.
        return false;
    };
    user.answers = {false};
    const char *res = nullptr;
    form.Execute(cmdDocEdit, 0, 0, folder.get(), res);
    EXPECT_EQ(user.runs, 1);
    // Status, client, number, date, counterparty (the picker buttons are
    // passed by), then the services grid.
    const QStringList expected = {u("cmbStatus"), u("dbeClient"), u("agrNumber"), u("agrStartDate"),
                                  u("dbeExecutor")};
    // One name more than the header fields, for the grid where the walk stopped.
    ASSERT_EQ(reached.size(), expected.size() + 1) << reached.join(u' ').toStdString();
    EXPECT_EQ(reached.mid(0, 5), expected) << reached.join(u' ').toStdString();
    // The buttons come after the header in this order, and Tab from the last one wraps back to the
    // status field.
    EXPECT_EQ(buttons.join(u' '), u("btnOk btnApply btnCancel cmbStatus"));
}

// A contract's date typed as no date meets the client's and the
// counterparty's pickers: each names the field and waits, the text stays.
// Mended, a picker opened and left with Esc keeps it, and "Ок" stores it.
TEST_F(RoadfreightContractDb, ATypedDateSurvivesThePickersAndIsStored)
{
    // The form from the fixture is used directly, without run(), because the script clicks real
    // widgets.
    form.setDialogs(&user);
    user.answers = {true};
    const char *res = nullptr;
    user.script = [&] {
        QDialog *w = form.window();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        auto *number = w->findChild<QLineEdit *>(u("agrNumber"));
        auto *date = w->findChild<QLineEdit *>(u("agrStartDate"));
        number->setFocus();
        QTest::keyClicks(number, u("P-33/2026"));
        QTest::keyClick(number, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), date);
        // Eight digits with no separators are not read as a date. The text stays in the field as
        // typed.
        QTest::keyClicks(date, u("03032026"));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), u("dbeExecutor"));
        // Each picker refuses to open while the date cannot be read, so two clicks give two error
        // messages.
        for (const char *button : {"dbeClientButton", "dbeExecutorButton"})
            QTest::mouseClick(w->findChild<QToolButton *>(u(button)), Qt::LeftButton);
        EXPECT_EQ(user.errors.size(), 2) << "each picker names the field";
        for (const QString &e : user.errors)
            EXPECT_TRUE(e.contains(u("«дата»")) && e.contains(u("03032026"))) << e.toStdString();
        // Neither picker list was opened.
        EXPECT_TRUE(nav->picks.isEmpty());
        EXPECT_EQ(date->text(), u("03032026"));
        EXPECT_EQ(number->text(), u("P-33/2026"));
        // Mended; the client's list opened and left with nothing picked.
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, u("03.03.2026"));
        QTest::mouseClick(w->findChild<QToolButton *>(u("dbeClientButton")), Qt::LeftButton);
        // This time the client's list is opened once. The scripted dialogs pick nothing, and the
        // date text is unchanged.
        EXPECT_EQ(nav->picks.size(), 1);
        EXPECT_EQ(date->text(), u("03.03.2026"));
        // Saves a picture of the window when the QV_TYPING_PICTURES variable names a folder.
        if (const QString dir = qEnvironmentVariable("QV_TYPING_PICTURES"); !dir.isEmpty())
            w->grab().save(dir + u("/contract_after_picker.png"));
        QTest::mouseClick(form.btnOk(), Qt::LeftButton);
        w->hide();
        // Ok closes the dialog as Accepted, which the script reports as saved.
        return w->result() == QDialog::Accepted;
    };
    ASSERT_EQ(form.Execute(cmdDocNew, 0, 0, folder.get(), res), resChanged)
        << user.errors.join(QStringLiteral("\n")).toStdString() << nav->errors.join(QStringLiteral("\n")).toStdString();
    const QList<int> keys = keysOf(res, "agreement_id");
    ASSERT_EQ(keys.size(), 1);
    const Values row = got("cmrAgreement_get", "agreement_id", keys[0]);
    EXPECT_EQ(row.at(u("agrNumber")).toString(), u("P-33/2026"));
    // The typed text was stored as the date it reads.
    EXPECT_EQ(row.at(u("agrStartDate")).toDate(), QDate(2026, 3, 3));
}

// "адрес полный" keeps Tab and Enter for its text; Ctrl+Tab goes on to the
// next field and Shift+Ctrl+Tab back to the one before.
TEST_F(RoadfreightDb, CtrlTabLeavesTheFullAddress)
{
    TfRefClient form;
    ScriptedDialogs user;
    select("vrefPartner", "partner_id", 1);
    user.answers = {true};
    QStringList reached;
    user.script = [&] {
        QWidget *w = form.window();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        // For each address memo: Tab is kept by the memo, Ctrl+Tab moves to the next field, and
        // Shift+Ctrl+Tab, after focus is put back, moves to the previous field.
        for (const char *name : {"partner_raddress", "partner_eaddress"}) {
            auto *memo = w->findChild<QPlainTextEdit *>(u(name));
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_Tab);
            // The first name recorded is the memo itself, since plain Tab is taken as text.
            reached << QApplication::focusWidget()->objectName();
            QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
            reached << QApplication::focusWidget()->objectName();
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            reached << QApplication::focusWidget()->objectName();
        }
        w->hide();
        return false;
    };
    run(form, cmdDocEdit, user);
    // Three names per memo: the memo, the field after it and the field before it, in the window's
    // tab order.
    EXPECT_EQ(reached, QStringList({u("partner_raddress"), u("partner_ename"), u("partner_rsaddress"),
                                    u("partner_eaddress"), u("dbeHolding"), u("partner_esaddress")}));
}
