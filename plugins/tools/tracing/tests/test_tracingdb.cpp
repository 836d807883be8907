// The search against the demo databases through the embedded gate: the menu
// entry, and the history procedure over acts, load orders, vessel calls and
// the shipped-cargo register.
#include "embeddedtest.h"
#include "layoutcheck.h"
#include "tracinglogic.h"
#include "uQsAttrib.h"

#include "qvUiPrompter.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace qvtest;

namespace {

// The receiving-act and load-order tables, with the columns the search reads,
// for a database built before their own modules are there.
const char *const kMissingTables[][2] = {
    {"expRecAct", "create table expRecAct (recAct_id integer primary key autoincrement, recAct_number nvarchar(15) collate RU_CI, "
                  "recAct_date datetime, waybillNumber nvarchar(30) collate RU_CI, waybillDate datetime, carrierNumber nvarchar(30) collate RU_CI, "
                  "shipper_code int)"},
    {"expLoadOrder", "create table expLoadOrder (loadOrder_id integer primary key autoincrement, "
                     "loadOrder_number nvarchar(10) collate RU_CI, loadOrder_date datetime, arrival_code int)"},
    {"expLoadOrderItem", "create table expLoadOrderItem (loItem_id integer primary key autoincrement, "
                         "loadOrder_code int, raItem_code int)"},
};

class SilentPrompter : public qv::UiPrompter
{
public:
    int exec(QDialog &) override { return 0; }
    void error(QWidget *, const QString &) override {}
    void information(QWidget *, const QString &) override {}
};

class TracingDb : public EmbeddedDbTest
{
protected:
    // Runs once for the whole suite, after the base setup that provides db->folder(). It opens
    // frwd.db directly through sqlite, creates each table of kMissingTables only where
    // sqlite_master does not list it yet, and closes the file before fill(), so the gate's inserts
    // see those tables. Tables the database already has are left untouched.
    static void SetUpTestSuite()
    {
        EmbeddedDbTest::SetUpTestSuite();
        sqlite3 *file = nullptr;
        const QByteArray path = (db->folder() + QStringLiteral("/frwd.db")).toUtf8();
        ASSERT_EQ(sqlite3_open(path.constData(), &file), SQLITE_OK);
        // The server's collation is only named here; the server compares.
        sqlite3_create_collation(file, "RU_CI", SQLITE_UTF8, nullptr, [](void *, int la, const void *a, int lb, const void *b) {
            // Compares the shared prefix byte by byte, and on a tie the shorter text sorts first:
            // "ab" against "abc" gives a memcmp of 0 and then 2 - 3 = -1. Registering any
            // comparator under this name is what lets the create statements that use collate RU_CI
            // succeed on this connection.
            const int n = std::memcmp(a, b, size_t(std::min(la, lb)));
            return n != 0 ? n : la - lb;
        });
        for (const auto &t : kMissingTables) {
            // The table name comes from the constant list above and is pasted into the literal as
            // it stands.
            const QByteArray probe = QByteArray("select 1 from sqlite_master where name = '") + t[0] + "'";
            bool present = false;
            // The callback runs once for each row the probe returns and sets the flag. When no row
            // comes back, present stays false and the table is created.
            sqlite3_exec(
                file, probe.constData(),
                [](void *p, int, char **, char **) {
                    *static_cast<bool *>(p) = true;
                    return 0;
                },
                &present, nullptr);
            if (!present) {
                // The table name is streamed into the failure message, so a failed create names
                // its table.
                ASSERT_EQ(sqlite3_exec(file, t[1], nullptr, nullptr, nullptr), SQLITE_OK) << t[0];
            }
        }
        // The connection is closed before fill(), and all the test data goes in through the gate
        // rather than this handle.
        sqlite3_close(file);
        fill();
    }

    // Sends one statement through the administrator gate in execute mode. On failure the current
    // test fails with the SQL and the gate's error text; the ASSERT returns only from exec, so the
    // caller carries on.
    static void exec(const QString &sql)
    {
        const char *data = nullptr, *err = nullptr;
        const QByteArray text = sql.toUtf8();
        // Test data goes in directly, which only an administrator may do.
        ASSERT_TRUE(db->adminGate()->Execute(text.constData(), data, err, gateModeExecute, true))
            << sql.toStdString() << ": " << (err ? err : "");
    }
    // Reads @@identity through the gate in open mode, loads the returned packet and takes the
    // first column of the first row. It must come straight after the insert whose key it reads,
    // because a later insert changes the identity. EXPECT is used so that a value is still
    // returned on failure.
    static int lastKey()
    {
        const char *data = nullptr, *err = nullptr;
        EXPECT_TRUE(db->adminGate()->Execute("select @@identity as id", data, err, gateModeOpen, true));
        qv::ClientDataSet ds;
        EXPECT_TRUE(ds.loadPacket(QByteArray(data)));
        ds.first();
        return ds.value(0).toInt();
    }

    // One act on wagon 52001234 with two items, the first loaded on the vessel
    // "MARIA"; the register holds the first item's row, one more row of that
    // wagon no act has taken yet, and a row of another wagon.
    static void fill()
    {
        // Each lastKey() follows its own insert; the keys are saved in the static members that the
        // tests compare against.
        exec("insert into frwd..refPartner (partner_rname, partner_rsname) values ('ММК-Трейд', 'ММК')");
        shipper = lastKey();
        exec("insert into frwd..dspVesselArrival (vehicle_ename, arive_date, sailing_date, manifest_date) "
             "values ('MARIA', '2026-03-10 08:00:00', '2026-03-12 18:00:00', '2026-03-12 00:00:00')");
        arrival = lastKey();
        // The register row for item1: its key is kept so that item1 can point at it through
        // shpdCargo_code.
        exec("insert into frwd..shpdCargo (ID_SHPR, carrierNumber, containerN, waybillNumber, shipperName) "
             "values ('S-1', '52001234', 'TKRU1', 'ЭЯ100', 'ММК')");
        const int linked = lastKey();
        // Same wagon and waybill as S-1, but no act item refers to it, so a search returns it as a
        // row without an act.
        exec("insert into frwd..shpdCargo (ID_SHPR, carrierNumber, containerN, waybillNumber, shipperName) "
             "values ('S-2', '52001234', 'TKRU9', 'ЭЯ100', 'ММК')");
        // A different wagon and waybill, so the wagon and waybill searches must not return it.
        exec("insert into frwd..shpdCargo (ID_SHPR, carrierNumber, containerN, waybillNumber, shipperName) "
             "values ('S-3', '59990000', 'TKRU7', 'ЭЯ200', 'ММК')");
        // The act carries the wagon and waybill that the searches match, and points at the shipper
        // through shipper_code.
        exec(QStringLiteral("insert into frwd..expRecAct (recAct_number, recAct_date, waybillNumber, carrierNumber, "
                            "shipper_code) values ('A-1', '2026-03-01 00:00:00', 'ЭЯ100', '52001234', %1)")
                 .arg(shipper));
        act = lastKey();
        exec(QStringLiteral("insert into frwd..expRaItem (recAct_code, containerN, ID_SHPR, shpdCargo_code) "
                            "values (%1, 'TKRU1', 'S-1', %2)")
                 .arg(act)
                 .arg(linked));
        item1 = lastKey();
        // The second item has no register row and no load order, so its result row has an empty
        // order and no vessel.
        exec(QStringLiteral("insert into frwd..expRaItem (recAct_code, containerN) values (%1, 'TKRU2')").arg(act));
        exec(QStringLiteral("insert into frwd..expLoadOrder (loadOrder_number, loadOrder_date, arrival_code) "
                            "values ('L-1', '2026-03-05 00:00:00', %1)")
                 .arg(arrival));
        order = lastKey();
        // Only item1 is linked to the load order, which in turn points at the vessel arrival.
        exec(QStringLiteral("insert into frwd..expLoadOrderItem (loadOrder_code, raItem_code) values (%1, %2)")
                 .arg(order)
                 .arg(item1));
    }

    // Builds the statement and runs it through rows(). The optional is dereferenced without a
    // check, so every call must pass a non-blank number and a kind that historyStatement accepts.
    qv::ClientDataSet &history(const QString &number, int mode)
    {
        return rows(*qv::tracing::historyStatement(number, mode));
    }

    // Set by fill() once per suite and shared by every test of the fixture.
    static inline int shipper = 0, arrival = 0, act = 0, item1 = 0, order = 0;
};

} // namespace

TEST_F(TracingDb, MenuEntryOfTheLibrary)
{
    // Exactly one command of the list may name this library, with its identifier and caption.
    qv::ClientDataSet &ds = rows("exec service.dbo.getUserCommands");
    int found = 0;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.value(u"qvExtDll").toString() == "qv_tracing.so") {
            ++found;
            EXPECT_EQ(ds.value(u"qvExtGUID").toString(), QString::fromLatin1(DocID_AttributeSearch.text));
            EXPECT_EQ(ds.value(u"qvExtName").toString(), "Поиск по аттрибутам");
        }
    EXPECT_EQ(found, 1);
}

TEST_F(TracingDb, WagonFindsTheActItemsAndTheRegisterRowsNotYetReceived)
{
    // Expects three rows: the act's two items plus S-2, which only the register holds.
    qv::ClientDataSet &ds = history("52001234", 1);
    ASSERT_EQ(ds.recordCount(), 3) << errors().toStdString();
    QStringList ids, orders, vessels;
    int withoutAct = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        ids << ds.value(u"ID_SHPR").toString();
        orders << ds.value(u"loadOrder_number").toString();
        vessels << ds.value(u"vehicle_ename").toString();
        // A null recAct_id marks a register row that no act has taken yet.
        if (ds.isNull(ds.fieldIndex(u"recAct_id")))
            ++withoutAct;
    }
    EXPECT_TRUE(ids.contains("S-2"));
    EXPECT_TRUE(orders.contains("L-1"));
    EXPECT_TRUE(vessels.contains("MARIA"));
    EXPECT_EQ(withoutAct, 1);
}

TEST_F(TracingDb, EachKindSearchesItsOwnColumn)
{
    struct Case
    {
        QString number;
        int mode;
        int rows;
    };
    const Case cases[] = {
        {"ЭЯ100", 2, 3},     // two act items and the register row not received
        {"эя100", 2, 3},     // letter case ignored
        {"TKRU1", 3, 1},     // the received item only: its register row is taken
        {"TKRU9", 3, 1},     // a register row alone
        {"A-1", 4, 2},       // act number: acts only
        {"52001234", 4, 0},  // a wagon number is no act number
        {"O'Neil", 2, 0},    // a quote is a character of the number
        {" 52001234", 1, 0}, // sent as typed
    };
    // Each case is checked on its own, and errors() is checked once after all of them.
    for (const Case &c : cases)
        EXPECT_EQ(history(c.number, c.mode).recordCount(), c.rows) << c.number.toStdString() << " " << c.mode;
    EXPECT_EQ(errors(), "");
}

TEST_F(TracingDb, RowOfTheLoadedItemCarriesItsDocumentsAndVessel)
{
    // The container of item1 yields one row that joins the act, the item, the load order, the
    // vessel arrival and the shipper, all checked against the keys from fill().
    qv::ClientDataSet &ds = history("TKRU1", 3);
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(u"recAct_id").toInt(), act);
    EXPECT_EQ(ds.value(u"recAct_number").toString(), "A-1");
    EXPECT_EQ(ds.value(u"raItem_id").toInt(), item1);
    EXPECT_EQ(ds.value(u"loadOrder_id").toInt(), order);
    EXPECT_EQ(ds.value(u"arrival_id").toInt(), arrival);
    EXPECT_EQ(ds.value(u"shipper_code").toInt(), shipper);
    EXPECT_EQ(ds.value(u"shipper_rsname").toString(), "ММК");
    EXPECT_EQ(ds.value(u"waybillNumber").toString(), "ЭЯ100");
    EXPECT_EQ(ds.value(u"sailing_date").toDateTime().date(), QDate(2026, 3, 12));
}

TEST_F(TracingDb, WindowShowsTheRowsOfTheProcedure)
{
    SilentPrompter prompter;
    TfQsAttrib form(&prompter);
    form.setNavigator(nav.get());
    // Combo index 3 is the fourth kind, the act number. A search for A-1 returns two rows because
    // that act has two items.
    form.cbNumMode->setCurrentIndex(3);
    form.edNumVal->setText("A-1");
    form.btnQueryClick();
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(form.cdsQsAttrib.recordCount(), 2);
    EXPECT_EQ(form.cdsQsAttrib.value(u"recAct_number").toString(), "A-1");
}

TEST_F(TracingDb, WindowWithTheRowsOfAWagonIsReadable)
{
    SilentPrompter prompter;
    TfQsAttrib form(&prompter);
    form.setNavigator(nav.get());
    form.cbNumMode->setCurrentIndex(0);
    // fill() inserts no wagon with this number, so the rows must come from data the demo database
    // already holds.
    form.edNumVal->setText("52011122");
    form.btnQueryClick();
    ASSERT_GT(form.cdsQsAttrib.recordCount(), 0) << errors().toStdString();
    // Returns the layout problems of the window at its opening size, under the name given; an
    // empty list passes.
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&form, QStringLiteral("tools-history"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
