// The seven books end to end: the real forms, played by a script, over the
// embedded gate and the demo databases with the books' procedures.
#include "embeddedtest.h"
#include "qvGate.h"
#include "qvSqlServer.h"
#include "refbooks.h"
#include "windowcheck.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QtTest/QTest>
#include <QTemporaryDir>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// One row of the round-trip table: the form factory, the view read back, the values typed for a
// new record, and the text field the edit changes.
struct DbBook
{
    const char *what;
    std::function<std::unique_ptr<qv::RecordForm>()> make;
    const char *view;
    std::map<QString, QVariant> values; // what the user enters for a new record
    const char *edited;                 // a text field the edit changes
};

// Returns a factory, so each loop pass builds a fresh form.
template <class F>
std::function<std::unique_ptr<qv::RecordForm>()> maker()
{
    return [] { return std::make_unique<F>(); };
}

class RefBooksDb : public EmbeddedDbTest
{
protected:
    // Attaches the scripted user, then runs one command over the fixture folder. The result
    // pointer is handed back only when res is given.
    int run(qv::RecordForm &form, int cmd, ScriptedDialogs &user, const char **res = nullptr)
    {
        form.setDialogs(&user);
        const char *r = nullptr;
        const int code = form.Execute(cmd, 0, 0, folder.get(), r);
        if (res)
            *res = r;
        return code;
    }
    // Selects the row of this key from the book's folder list.
    void select(const char *view, const QString &key, int id)
    {
        // %1 and %2 are filled first, then %3. For example, vrefRegion, region_id and 5 give
        // "select * from frwd.dbo.vrefRegion where region_id = 5".
        folder->select(nav->list(QStringLiteral("select * from frwd.dbo.%1 where %2 = %3").arg(u(view), key).arg(id)));
    }
    // Runs the same query but returns the packet instead of selecting it, so the stored row can be
    // compared.
    QByteArray row(const char *view, const QString &key, int id)
    {
        return nav->list(QStringLiteral("select * from frwd.dbo.%1 where %2 = %3").arg(u(view), key).arg(id));
    }
};

// Built once on first use. Codes such as cargoGroupp_code 1 and region_code 2 point at demo rows.
// The storage area's remark contains apostrophes, which must survive the save statement.
const std::vector<DbBook> &dbBooks()
{
    static const std::vector<DbBook> list = {
        {"cargo groups", maker<TrefCrgGropp>(), "vrefCargoGroupp",
         {{u("cargoGroupp_rshort"), u("Жидк")}, {u("cargoGroupp_rname"), u("Наливные грузы")},
          {u("cargoGroupp_ename"), u("Liquid bulk")}, {u("cargoGroupp_nativeCode"), u("04")}},
         "cargoGroupp_rname"},
        {"cargoes", maker<TfRefCargo>(), "vrefCargo",
         {{u("cargo_rshort"), u("Руда")}, {u("cargo_rname"), u("Руда железная")}, {u("cargoGroupp_code"), 1},
          {u("cargo_nativeCode"), u("2601")}},
         "cargo_ename"},
        {"packings", maker<TfRefPacket>(), "vrefPacket",
         {{u("packet_rshort"), u("Ящ")}, {u("packet_rname"), u("Ящики")}, {u("packet_ename"), u("Boxes")}},
         "packet_eshort"},
        {"districts", maker<TfRefRegion>(), "vrefRegion",
         {{u("region_sname"), u("Р-3")}, {u("region_name"), u("Третий район")}, {u("regionOwner_code"), 2}},
         "region_name"},
        {"warehouses", maker<TfRefStorage>(), "vrefStorage",
         {{u("storage_sname"), u("С-3")}, {u("storage_name"), u("Открытый склад")}, {u("region_code"), 2}},
         "storage_name"},
        {"storage areas", maker<TfStPlace>(), "vrefStoragePlace",
         {{u("storage_code"), 2}, {u("splace_name"), u("Пл-9")}, {u("covered"), u("РЕФ")},
          {u("splace_remark"), u("O'Brien's")}},
         "splace_remark"},
        {"loading places", maker<TfDockPlace>(), "vrefDockPlace",
         {{u("dockPlace_rname"), u("Пусан")}, {u("dockPlace_ename"), u("Busan")}, {u("country_a2code"), u("KR")},
          {u("dockPlace_type"), u("М/П")}, {u("dockPlace_nativeCode"), u("KRPUS")}},
         "dockPlace_ename"},
    };
    return list;
}

// Loads the packet and requires exactly one row, otherwise it reports "нет строки". Only the
// listed fields are compared, as text. The first mismatch is written to diff as "field: stored !=
// expected".
bool sameValues(const QByteArray &packet, const std::map<QString, QVariant> &values, QString *diff)
{
    qv::ClientDataSet ds;
    if (!ds.loadPacket(packet) || ds.recordCount() != 1) {
        *diff = u("нет строки");
        return false;
    }
    for (const auto &[field, value] : values)
        if (ds.value(field).toString() != value.toString()) {
            *diff = field + u(": ") + ds.value(field).toString() + u(" != ") + value.toString();
            return false;
        }
    return true;
}

} // namespace

// For each book on one form: create, read back, edit one field, copy, then delete both rows. Each
// step replaces the user script.
TEST_F(RefBooksDb, EveryBookRoundTrips)
{
    for (const DbBook &b : dbBooks()) {
        SCOPED_TRACE(b.what);
        auto form = b.make();
        // The editor's key field names both the result key passed to keysOf and the column in the
        // read-back query.
        const QString key = form->editor().keyField();
        ScriptedDialogs user;
        QString diff;

        // new
        user.script = [&] {
            // The new record: enter edit, set every value from the table, and press OK.
            qv::ClientDataSet &doc = form->editor().document();
            EXPECT_TRUE(doc.edit());
            for (const auto &[field, value] : b.values)
                EXPECT_TRUE(doc.setValue(field, value)) << field.toStdString();
            return form->editor().pressOk(user) == qv::DocumentEditor::Close::Ok;
        };
        const char *res = nullptr;
        // The navigator's errors are added to the message, so a failed save shows the database's
        // reason.
        ASSERT_EQ(run(*form, cmdDocNew, user, &res), resChanged) << nav->errors.join(u("\n")).toStdString();
        const QList<int> created = keysOf(res, key.toUtf8().constData());
        ASSERT_EQ(created.size(), 1);
        const int id = created[0];
        // After the save, the document holds the key reported in the result.
        EXPECT_EQ(form->editor().document().value(key).toInt(), id);
        EXPECT_TRUE(sameValues(row(b.view, key, id), b.values, &diff)) << diff.toStdString();

        // edit: the read brings back what was saved, the save changes one field
        select(b.view, key, id);
        // The get must return exactly the values saved; then one text field is changed.
        user.script = [&] {
            qv::ClientDataSet &doc = form->editor().document();
            for (const auto &[field, value] : b.values)
                EXPECT_EQ(doc.value(field).toString(), value.toString()) << field.toStdString();
            EXPECT_TRUE(doc.edit());
            EXPECT_TRUE(doc.setValue(u(b.edited), u("Изменено")));
            return form->editor().pressOk(user) == qv::DocumentEditor::Close::Ok;
        };
        ASSERT_EQ(run(*form, cmdDocEdit, user, &res), resChanged) << nav->errors.join(u("\n")).toStdString();
        EXPECT_EQ(keysOf(res, key.toUtf8().constData()), QList<int>{id});
        // The expected row is the new values with the edited field replaced.
        auto edited = b.values;
        edited[u(b.edited)] = u("Изменено");
        EXPECT_TRUE(sameValues(row(b.view, key, id), edited, &diff)) << diff.toStdString();

        // copy: a new row under a new key; the user names what the copy cleared
        user.script = [&] {
            // Writes Копия into each field the book clears on copy. A book with no such list saves
            // the copy as it was read.
            qv::ClientDataSet &doc = form->editor().document();
            for (const QString &field : form->editor().desc().copyClears)
                EXPECT_TRUE(doc.setValue(field, u("Копия")));
            return form->editor().pressOk(user) == qv::DocumentEditor::Close::Ok;
        };
        ASSERT_EQ(run(*form, cmdDocCopy, user, &res), resChanged) << nav->errors.join(u("\n")).toStdString();
        const QList<int> copied = keysOf(res, key.toUtf8().constData());
        ASSERT_EQ(copied.size(), 1);
        // The copy must get its own key, so the original row is untouched.
        EXPECT_NE(copied[0], id);
        EXPECT_EQ(rowsOf(row(b.view, key, copied[0])), 1);

        // delete both
        for (int k : {copied[0], id}) {
            // Each delete needs its own selection: the copy goes first, then the original.
            select(b.view, key, k);
            ASSERT_EQ(run(*form, cmdDocDelete, user, &res), resDeleted) << nav->errors.join(u("\n")).toStdString();
            EXPECT_EQ(keysOf(res, key.toUtf8().constData()), QList<int>{k});
            EXPECT_EQ(rowsOf(row(b.view, key, k)), 0);
        }
        // No step of this book may have logged an error.
        EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(u("\n")).toStdString();
    }
}

TEST_F(RefBooksDb, NewCargoJoinsItself)
{
    // Only the Russian name is entered. After the save, cargoJoin_code must equal the new
    // cargo_id.
    TfRefCargo form;
    ScriptedDialogs user;
    user.script = [&] {
        qv::ClientDataSet &doc = form.editor().document();
        EXPECT_TRUE(doc.edit());
        doc.setValue(u"cargo_rname", u("Щебень"));
        return form.editor().pressOk(user) == qv::DocumentEditor::Close::Ok;
    };
    // On failure, every statement sent and the editor's buffer packet are printed.
    ASSERT_EQ(run(form, cmdDocNew, user), resChanged) << nav->statements.join(u("\n")).toStdString() << "\n" << form.editor().buffer().packet().toStdString();
    const qv::ClientDataSet &doc = form.editor().document();
    EXPECT_GT(doc.value(u"cargo_id").toInt(), 0);
    EXPECT_EQ(doc.value(u"cargoJoin_code").toInt(), doc.value(u"cargo_id").toInt());
}

TEST_F(RefBooksDb, DropOfAReferencedRowIsRefusedAndKeepsTheRow)
{
    // Row 1 of each book has dependent rows in the demo data, so its drop is refused with a
    // message naming the book.
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<qv::RecordForm>()> make;
        const char *view;
        const char *key;
        int id;
        const char *message;
    } cases[] = {
        {"cargo group with cargoes", maker<TrefCrgGropp>(), "vrefCargoGroupp", "cargoGroupp_id", 1,
         "Группу грузов нельзя удалить"},
        {"district with warehouses", maker<TfRefRegion>(), "vrefRegion", "region_id", 1, "Район нельзя удалить"},
        {"warehouse with storage areas", maker<TfRefStorage>(), "vrefStorage", "storage_id", 1,
         "Склад нельзя удалить"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto form = c.make();
        ScriptedDialogs user;
        select(c.view, u(c.key), c.id);
        // Cleared so that the expected single error belongs to this drop.
        nav->errors.clear();
        // A refused drop reports resCancelled, and the row is still there afterwards.
        EXPECT_EQ(run(*form, cmdDocDelete, user), resCancelled);
        ASSERT_EQ(nav->errors.size(), 1);
        EXPECT_TRUE(nav->errors[0].contains(u(c.message))) << nav->errors[0].toStdString();
        EXPECT_EQ(rowsOf(row(c.view, u(c.key), c.id)), 1);
    }
}

TEST_F(RefBooksDb, RefusedSaveKeepsTheFormOpenWithItsData)
{
    // A storage area saved without a storage is refused.
    TfStPlace form;
    ScriptedDialogs user;
    user.answers = {true};
    user.script = [&] {
        qv::ClientDataSet &doc = form.editor().document();
        EXPECT_TRUE(doc.edit());
        doc.setValue(u"splace_name", u("Без склада"));
        // The form stays open with the typed name. Cancel then closes it, and the command reports
        // resCancelled.
        EXPECT_EQ(form.editor().pressOk(user), qv::DocumentEditor::Close::Stay);
        EXPECT_EQ(doc.value(u"splace_name").toString(), u("Без склада"));
        return form.editor().pressCancel(user) == qv::DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(run(form, cmdDocNew, user), resCancelled);
    ASSERT_EQ(nav->errors.size(), 1);
    EXPECT_TRUE(nav->errors[0].contains(u("Не указан склад площадки."))) << nav->errors[0].toStdString();
}

TEST_F(RefBooksDb, PickerListsOfferWhatThePickersCopy)
{
    // Each view a picker reads must have rows and every column the pickers copy from it. The
    // partner view also needs stevedore_role for the district filter.
    const struct
    {
        const char *view;
        QStringList columns;
    } cases[] = {
        {"vrefCargoGroupp", {u("cargoGroupp_id"), u("cargoGroupp_rname")}},
        {"vrefPartner", {u("partner_id"), u("partner_rname"), u("partner_rsname"), u("stevedore_role"),
                         u("shipper_role"), u("trader_role"), u("agent_role")}},
        {"vrefRegion", {u("regionOwner_code"), u("partner_rname"), u("partner_rsname"), u("region_id"),
                        u("region_sname"), u("region_name")}},
        {"vrefStorage", {u("storage_id"), u("storage_sname"), u("region_sname")}},
        {"vrefCountry", {u("country_a2id"), u("country_rname"), u("country_ename")}},
    };
    for (const auto &c : cases) {
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(nav->list(QStringLiteral("select * from frwd.dbo.%1").arg(u(c.view))))) << c.view;
        EXPECT_GT(ds.recordCount(), 0) << c.view;
        for (const QString &col : c.columns)
            EXPECT_GE(ds.fieldIndex(col), 0) << c.view << " " << col.toStdString();
    }
    qv::ClientDataSet stevedores;
    ASSERT_TRUE(stevedores.loadPacket(nav->list(u("select partner_id from frwd.dbo.vrefPartner where stevedore_role = 1"))));
    // Exactly two partners pass the district picker's filter.
    EXPECT_EQ(stevedores.recordCount(), 2);
}

// The demo databases carry the reference books' metadata.
TEST(RefBooksMetadata, DemoServiceDatabaseHoldsTheBooks)
{
    QTemporaryDir dir;
    QString error;
    // The demo databases are created in a temporary directory; the operator logs in below with
    // "o".
    ASSERT_TRUE(qv::sql::createDemoDatabases(dir.path(), u("a"), u("o"), &error)) << error.toStdString();
    qv::sql::Server server;
    ASSERT_TRUE(server.addCatalog(u("service"), qv::sql::demoCatalogFile(dir.path(), u("service")), QString(), &error));
    ASSERT_TRUE(server.addCatalog(u("frwd"), qv::sql::demoCatalogFile(dir.path(), u("frwd")), QString(), &error));
    qv::sql::Session op(server);
    ASSERT_TRUE(op.login(u("operator"), u("o")).ok);
    const auto folders = op.execute(u("exec getUserFolders"));
    ASSERT_TRUE(folders.ok);
    const auto entities = op.execute(u("exec dmEntity_list"));
    ASSERT_TRUE(entities.ok);
    const auto parms = op.execute(u("exec dmEntityParm_list"));
    ASSERT_TRUE(parms.ok);
    const auto columns = op.execute(u("exec getUserFolderColumns"));
    ASSERT_TRUE(columns.ok);

    // entity GUID -> entity id, library and view
    std::map<QString, std::pair<int, QString>> byGuid;
    // Entity rows are read by position: r[10] holds the GUID text, r[0] the entity id and r[9] the
    // library file.
    const auto &e = entities.sets[0];
    for (const auto &r : e.rows)
        byGuid[r[10].toString()] = {r[0].toInt(), r[9].toString()};
    // Each of the seven books must be registered to qv_refbooks.so.
    const TDocId *books[] = {&DocID_CargoGroups, &DocID_Cargoes, &DocID_Packings, &DocID_Regions,
                             &DocID_Storages, &DocID_StoragePlaces, &DocID_DockPlaces};
    for (const TDocId *id : books) {
        ASSERT_TRUE(byGuid.count(u(id->text))) << id->text;
        EXPECT_EQ(byGuid[u(id->text)].second, u("qv_refbooks.so"));
    }
    // The partners and countries books must exist, because pickers open them; their library is not
    // checked.
    ASSERT_TRUE(byGuid.count(u(DocID_Partners.text)));
    ASSERT_TRUE(byGuid.count(u(DocID_Countries.text)));

    // each book has one key parameter, named like the editor's key
    const std::pair<const TDocId *, const char *> keys[] = {
        {&DocID_CargoGroups, "cargoGroupp_id"}, {&DocID_Cargoes, "cargo_id"},         {&DocID_Packings, "packet_id"},
        {&DocID_Regions, "region_id"},          {&DocID_Storages, "storage_id"},      {&DocID_StoragePlaces, "splace_id"},
        {&DocID_DockPlaces, "dockPlace_id"},    {&DocID_Partners, "partner_id"},      {&DocID_Countries, "country_a2id"}};
    // A parameter row belongs to an entity by r[0] and names itself in r[2]; bit 1 of r[7] marks a
    // key. Exactly one key must be found, with the editor's key name.
    for (const auto &[id, key] : keys) {
        QStringList found;
        for (const auto &r : parms.sets[0].rows)
            if (r[0].toInt() == byGuid[u(id->text)].first && (r[7].toInt() & 1))
                found << r[2].toString();
        EXPECT_EQ(found, QStringList{u(key)}) << id->text;
    }

    // the operator's tree: "Справочники" under the top folder, a folder per book with its columns
    int refFolder = 0;
    std::vector<int> bookFolders;
    // refFolder stays 0 when no folder has that title, and the assert below stops the test.
    for (const auto &r : folders.sets[0].rows)
        if (r[10].toString() == u("Справочники"))
            refFolder = r[0].toInt();
    ASSERT_GT(refFolder, 0);
    // The children of the Справочники folder are found through the parent id in r[1]. There must
    // be nine, each with more than two columns.
    for (const auto &r : folders.sets[0].rows)
        if (r[1].toInt() == refFolder)
            bookFolders.push_back(r[0].toInt());
    EXPECT_EQ(bookFolders.size(), 9u);
    for (int f : bookFolders) {
        int count = 0;
        for (const auto &r : columns.sets[0].rows)
            count += r[0].toInt() == f;
        EXPECT_GT(count, 2) << f;
    }
}

TEST_F(RefBooksDb, EveryBookWindowIsUsableAtItsOpeningSize)
{
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<qv::RecordForm>()> make;
        const char *view;
    } cases[] = {
        {"TrefCrgGropp", maker<TrefCrgGropp>(), "vrefCargoGroupp"},
        {"TfRefCargo", maker<TfRefCargo>(), "vrefCargo"},
        {"TfRefPacket", maker<TfRefPacket>(), "vrefPacket"},
        {"TfRefRegion", maker<TfRefRegion>(), "vrefRegion"},
        {"TfRefStorage", maker<TfRefStorage>(), "vrefStorage"},
        {"TfStPlace", maker<TfStPlace>(), "vrefStoragePlace"},
        {"TfDockPlace", maker<TfDockPlace>(), "vrefDockPlace"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = c.make();
        // The first demo row, so that the edits hold real texts.
        const QString key = form->editor().keyField();
        // %1 and %2 each appear twice and arg fills every occurrence. For vrefRegion this selects
        // the row whose region_id equals the minimum region_id.
        folder->select(nav->list(u("select * from frwd.dbo.%1 where %2 = (select min(%2) from frwd.dbo.%1)")
                                     .arg(u(c.view), key)));
        // The window is opened through cmdDocEdit on that row and checked at its opening size.
        const QStringList problems = openedWindowProblems(*form, folder.get(), cmdDocEdit, u(c.name));
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
}

TEST_F(RefBooksDb, EachCardTakesWhatIsTypedRightAfterItOpensAndTabsDownItsFields)
{
    // The field the card opens in, and the next one Tab reaches.
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<qv::RecordForm>()> make;
        const char *first;
        const char *second;
    } cases[] = {
        {"TrefCrgGropp", maker<TrefCrgGropp>(), "cargoGroupp_rshort", "cargoGroupp_rname"},
        {"TfRefCargo", maker<TfRefCargo>(), "cargo_rshort", "cargo_rname"},
        {"TfRefPacket", maker<TfRefPacket>(), "packet_rshort", "packet_rname"},
        {"TfRefStorage", maker<TfRefStorage>(), "storage_sname", "storage_name"},
        {"TfStPlace", maker<TfStPlace>(), "splace_name", "covered"},
        {"TfDockPlace", maker<TfDockPlace>(), "dockPlace_rname", "dockPlace_ename"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = c.make();
        ScriptedDialogs user;
        form->setDialogs(&user);
        // The window is shown and activated, and the script waits until it is active, so
        // focusWidget belongs to this card. Real key clicks then type into whatever holds focus,
        // and the text must land in the first field's edit. Tab must reach the second field.
        user.script = [&] {
            QWidget *w = form->window();
            w->show();
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            QWidget *focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName() : QString(), u(c.first));
            if (!focus)
                return false;
            QTest::keyClicks(focus, u("Test-15"));
            auto *edit = w->findChild<QLineEdit *>(u(c.first));
            EXPECT_NE(edit, nullptr);
            if (edit)
                EXPECT_EQ(edit->text(), u("Test-15"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), u(c.second));
            w->hide();
            // Returns false, so the card closes without saving.
            return false;
        };
        user.answers = {false};
        const char *res = nullptr;
        // The result code is not checked; only the single script run is.
        form->Execute(cmdDocNew, 0, 0, folder.get(), res);
        // The user is declared after the form and is destroyed first, so the form lets go of it
        // here.
        form->setDialogs(nullptr);
        EXPECT_EQ(user.runs, 1);
    }
}
