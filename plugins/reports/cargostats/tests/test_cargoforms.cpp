// The report windows played without a host: what they send, when they send
// nothing, what they show and what they hand to the preview and the export.
#include "cargostats.h"
#include "gridfind.h"
#include "layoutcheck.h"
#include "FlshCtrl.h"
#include "conditionspanel.h"
#include "fakehost.h"
#include "qvUiPrompter.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace qvtest;
using qv::Field;
using qv::FieldType;

namespace {

// Stands in for the prompter so nothing shows on screen: information and error texts are only
// recorded, and exec counts the run, calls whileShown at the moment the dialog would be modal,
// then reports Accepted so the window goes on as if closed normally.
class QuietPrompter : public qv::UiPrompter
{
public:
    QStringList messages;
    QStringList errors;
    // Runs inside exec, so a test can look at the window while it is modal; left empty, exec only
    // counts the run.
    std::function<void()> whileShown;
    int runs = 0;
    void error(QWidget *, const QString &text) override { errors << text; }
    void information(QWidget *, const QString &text) override { messages << text; }
    int exec(QDialog &) override
    {
        ++runs;
        if (whileShown)
            whileShown();
        return QDialog::Accepted;
    }
    // Reports success without opening anything, and never calls the callback.
    bool openFile(const QString &, std::function<void()>) override { return true; }
};

// One row shaped like a vessel-arrival pick: id, two names, arrival at midnight and sailing three
// days later. For example, arrival 2026-03-01 gives sailing 2026-03-04, which the forms then show
// as the end date 04.03.2026.
QByteArray vesselRow(int id, const char *rname, const QDate &arrive)
{
    return packet({intField("arrival_id"), textField("vehicle_rname", 30), textField("vehicle_ename", 30),
                   Field("arive_date", FieldType::DateTime), Field("sailing_date", FieldType::DateTime)},
                  {{id, QString::fromUtf8(rname), "VOLNA", QDateTime(arrive, QTime(0, 0)),
                    QDateTime(arrive.addDays(3), QTime(0, 0))}});
}

// Three declaration rows, with load order "2" sent first and the "1"/D1 row sent twice. This lets
// sorting and regrouping be seen: load order 1 comes to 2 × 1000 kg.
QByteArray declRows()
{
    return packet({textField("loadOrder_number", 10), textField("cstmDocNumber", 23), Field("rsltWghtGr", FieldType::Float),
                   Field("rsltPkgCnt", FieldType::Integer), textField("shipper_rname", 100), textField("vehicle_ename", 30)},
                  {{"2", "D2", 500.0, 1, "ОАО \"Б\"", "VOLNA"},
                   {"1", "D1", 1000.0, 2, "ОАО \"А\"", "VOLNA"},
                   {"1", "D1", 1000.0, 2, "ОАО \"А\"", "VOLNA"}});
}

// Each test gets a new prompter and navigator, so recorded messages, picks and statements start
// empty.
struct CargoForms : ::testing::Test
{
    QuietPrompter prompter;
    RecordingNavigator nav;
    // The message shown when no vessel call is picked. Like padded() in the logic tests, it has 10
    // spaces before the text and 14 after.
    const QString none = QStringLiteral("          Не указан судозаход              ");
};

} // namespace

// Execute hands the window the navigator only while it runs modally. whileShown sees &nav, and
// after the return navigator() is null again. On success the result is resOk and res is left as it
// was.
TEST_F(CargoForms, ExecuteRunsModallyWithTheHostOnlyForTheCall)
{
    TfSudnoSpisokDT w(&prompter);
    INavigator *seen = nullptr;
    prompter.whileShown = [&] { seen = w.navigator(); };
    const char *res = "untouched";
    EXPECT_EQ(w.Execute(0, 0, 0, &nav, res), resOk);
    EXPECT_EQ(seen, &nav);
    EXPECT_EQ(w.navigator(), nullptr);
    EXPECT_STREQ(res, "untouched");
    EXPECT_EQ(w.windowTitle(), "Для таможни - список ДТ");
}

// The query needs a picked vessel. Without one it shows the message and sends no statement.
TEST_F(CargoForms, NoVesselNoStatement)
{
    TfSudnoSpisokDT w(&prompter);
    w.setNavigator(&nav);
    w.btZapros->click();
    EXPECT_EQ(prompter.messages, QStringList{none});
    EXPECT_TRUE(nav.statements.isEmpty());
}

TEST_F(CargoForms, VesselPickQueriesOnlyForAnotherCall)
{
    TfSudnoSpisokDT w(&prompter);
    w.setNavigator(&nav);
    nav.answer = [](const QString &) { return Answer{true, declRows()}; };
    nav.pickPacket = vesselRow(17, "Волна", QDate(2026, 3, 1));
    w.btSudno->click();
    ASSERT_EQ(nav.picks.size(), 1);
    EXPECT_EQ(nav.picks[0].entity, DocID_VesselArrivals.guid);
    EXPECT_EQ(nav.picks[0].commands, 0x7FFFFFFD);
    EXPECT_FALSE(nav.picks[0].keyValue.isValid());
    EXPECT_EQ(nav.statements, QStringList{"exec frwd.dbo.rptVessel_CstmDocLoadOrders @arrival_code=17"});
    EXPECT_EQ(w.edSudno->text(), "Волна");
    EXPECT_EQ(w.edSudEn->text(), "VOLNA");
    EXPECT_EQ(w.edStart->text(), "01.03.2026");
    EXPECT_EQ(w.edEnd->text(), "04.03.2026");
    EXPECT_EQ(w.cdsOtchet.recordCount(), 3);
    EXPECT_EQ(w.cdsOtchet.value(u"cstmDocNumber").toString(), "D1");

    // Picking arrival 17 again sends nothing. Arrival 18 has the same name but is a different
    // call, so it queries; the comparison is by arrival id.
    w.btSudno->click(); // the same call
    EXPECT_EQ(nav.statements.size(), 1);
    nav.pickPacket = vesselRow(18, "Волна", QDate(2026, 5, 1));
    w.btSudno->click(); // the same vessel, another call
    EXPECT_EQ(nav.statements.size(), 2);
    EXPECT_TRUE(nav.statements[1].endsWith("=18"));

    // A cancelled pick sends nothing and keeps the fields of the last accepted call (arrival 18,
    // starting 01.05.2026).
    nav.pickResult = resCancelled;
    w.btSudno->click();
    EXPECT_EQ(nav.statements.size(), 2);
    EXPECT_EQ(w.edStart->text(), "01.05.2026");
}

// A failed answer is still recorded as sent (2 statements), but the dataset keeps the 3 rows it
// had before.
TEST_F(CargoForms, AFailedQueryKeepsTheRows)
{
    TfSudnoSpisokDT w(&prompter);
    w.setNavigator(&nav);
    nav.answer = [](const QString &) { return Answer{true, declRows()}; };
    nav.pickPacket = vesselRow(17, "Волна", QDate(2026, 3, 1));
    w.btSudno->click();
    nav.answer = [](const QString &) { return Answer{false, {}}; };
    w.btZapros->click();
    EXPECT_EQ(nav.statements.size(), 2);
    EXPECT_EQ(w.cdsOtchet.recordCount(), 3);
}

// With no rows, TfSudnoSpisokDT shows the padded no-data message and never calls exportGrid.
TEST_F(CargoForms, ExcelOfAnEmptyGridSaysSo)
{
    TfSudnoSpisokDT w(&prompter);
    int exported = 0;
    w.exportGrid = [&](qv::DataGrid *) { ++exported; };
    w.btExcel->click();
    EXPECT_EQ(prompter.messages, QStringList{"          Нет данных              "});
    EXPECT_EQ(exported, 0);

    // TfSudnoVagon has no such check: it passes its grDecl grid to exportGrid even while empty.
    TfSudnoVagon v(&prompter); // the wagon sheet exports without the check
    v.exportGrid = [&](qv::DataGrid *g) {
        ++exported;
        EXPECT_EQ(g, v.grDecl);
    };
    v.btExcel->click();
    EXPECT_EQ(exported, 1);
}

// TfSudnoSpisokDT1 turns the 3 rows into 2 groups. Load order 1 joins both declaration numbers
// into "D1, D1" and sums 1000 + 1000 kg to 2.0. Its shipper "ОАО \"А\"" is cleaned to "А".
TEST_F(CargoForms, ShipperListRegroupedByTheChosenButton)
{
    TfSudnoSpisokDT1 w(&prompter);
    w.setNavigator(&nav);
    nav.answer = [](const QString &) { return Answer{true, declRows()}; };
    nav.pickPacket = vesselRow(17, "Волна", QDate(2026, 3, 1));
    w.btSudno->click();
    ASSERT_EQ(w.cdsOtchet1.recordCount(), 2);
    w.cdsOtchet1.first();
    EXPECT_EQ(w.cdsOtchet1.value(u"cstmDocNumber").toString(), "D1, D1");
    EXPECT_DOUBLE_EQ(w.cdsOtchet1.value(u"rsltWghtGr").toDouble(), 2.0);
    EXPECT_EQ(w.cdsOtchet1.value(u"shipper_rname").toString(), "А");
    // With rbDtPor checked, a new query groups again with the repeated number listed once, so the
    // first group shows "D1".
    w.rbDtPor->setChecked(true);
    w.btZapros->click();
    w.cdsOtchet1.first();
    EXPECT_EQ(w.cdsOtchet1.value(u"cstmDocNumber").toString(), "D1");
}

// One pick sends both statements, cargoes first and consignees second. The first record is the
// ANTWERP row, although GENOA was sent first.
TEST_F(CargoForms, ShipmentReportQueriesBothAndPrintsOnlyTheFirstTab)
{
    TfSudnoOtprav w(&prompter);
    w.setNavigator(&nav);
    nav.answer = [](const QString &sql) {
        if (sql.contains("LoadOrderCargoes"))
            return Answer{true, packet({textField("dischargePort_descr", 40), textField("loadOrder_number", 10),
                                        textField("package_rshort", 10), Field("rsltWghtGr", FieldType::Float)},
                                       {{"GENOA", "2", " Н/У ", 10.0}, {"ANTWERP", "1", "МЕШ", 5.0}})};
        return Answer{true, packet({textField("loadOrder_number", 10), Field("cstmConsignee", FieldType::Memo)},
                                   {{"1", "Consignee Ltd"}})};
    };
    nav.pickPacket = vesselRow(17, "Волна", QDate(2026, 3, 1));
    w.btSudno->click();
    EXPECT_EQ(nav.statements, (QStringList{"exec frwd.dbo.rptVessel_LoadOrderCargoes @arrival_code=17",
                                           "exec frwd.dbo.rptVessel_bllMarkConsignee @arrival_code=17"}));
    EXPECT_EQ(w.cdsOtchet.value(u"dischargePort_descr").toString(), "ANTWERP");
    w.cdsOtchet.last();
    // " Н/У " packaging is shown as ШТ.
    EXPECT_EQ(w.cdsOtchet.value(u"UPAK").toString(), "ШТ");
    EXPECT_EQ(w.cdsOtchet1.value(u"Pol").toString(), "Consignee Ltd");
    // The title joins the two vessel names as "name (english name)".
    EXPECT_EQ(w.cdsTitle.value(u"sudno").toString(), "Волна (VOLNA)");
    // The same pick again sends nothing.
    w.btSudno->click(); // the same vessel name: nothing runs
    EXPECT_EQ(nav.statements.size(), 2);

    int previews = 0;
    w.preview = [&](const qv::report::PreparedReport &r) {
        ++previews;
        EXPECT_EQ(r.pages.size(), 1u);
    };
    // After the query the window is on the second tab.
    EXPECT_EQ(w.pc->currentIndex(), 1);
    // Printing from the second tab does nothing.
    w.btPrint->click();
    EXPECT_EQ(previews, 0);
    w.pc->setCurrentIndex(0);
    // Only from tab 0 does printing preview a report, and that report has one page.
    w.btPrint->click();
    EXPECT_EQ(previews, 1);
}

// This pick sends only loadOrderDT and leaves cdsOtchet inactive.
TEST_F(CargoForms, WagonSheetThirdTabFillsOnlyTheDeclarationsAndPrints)
{
    TfSudnoVagon w(&prompter);
    w.setNavigator(&nav);
    nav.answer = [](const QString &) {
        return Answer{true, packet({textField("cstmDocNumber", 23), textField("rai_cstmCodes", 10),
                                    textField("carrierNumber", 20), textField("loadOrder_number", 10),
                                    Field("exsPkgCnt", FieldType::Integer), Field("loiPkgCnt", FieldType::Integer),
                                    Field("exsWghtGr", FieldType::Float), Field("loiWghtGr", FieldType::Float),
                                    Field("loadOrder_cstmCargoDescr", FieldType::Memo), textField("loadOrder_cstmCodes", 20)},
                                   {{"D1", "2", "W1", "7", 5, 3, 5000.0, 3000.0, "Сталь", "7208"},
                                    {"D1", "1", "W2", "7", 4, 4, 4000.0, 4000.0, "Сталь", "7208"}})};
    };
    nav.pickPacket = vesselRow(17, "Волна", QDate(2026, 3, 1));
    w.btSudno->click();
    EXPECT_EQ(nav.statements, QStringList{"exec frwd.dbo.rptVessel_loadOrderDT @arrival_code=17"});
    EXPECT_FALSE(w.cdsOtchet.isActive());
    // The declaration rows are ordered by rai_cstmCodes, so the code "1" row comes first although
    // it was sent second. Goods are numbered 1 and 2.
    ASSERT_EQ(w.cdsDecl.recordCount(), 2);
    w.cdsDecl.first();
    EXPECT_EQ(w.cdsDecl.value(u"rai_cstmCodes").toString(), "1");
    EXPECT_EQ(w.cdsDecl.value(u"lNumTov").toInt(), 1);
    w.cdsDecl.last();
    EXPECT_EQ(w.cdsDecl.value(u"lNumTov").toInt(), 2);
    // The remainders are export minus loaded. In the last row (code "2"), 5 − 3 packages gives
    // osPg 2, and 5000 − 3000 kg gives osGr 2000.
    EXPECT_EQ(w.cdsDecl.value(u"osPg").toInt(), 2);
    EXPECT_DOUBLE_EQ(w.cdsDecl.value(u"osGr").toDouble(), 2000.0);

    // N2 and rKonDt each preview one named report. Printing fills the title from the rows (load
    // order "7", cargo "Сталь") and cdsDT with one row per declaration row.
    QStringList printed;
    w.preview = [&](const qv::report::PreparedReport &r) { printed << r.name; };
    w.N2->trigger();
    w.rKonDt->trigger();
    EXPECT_EQ(printed, (QStringList{"Список ДТ", "Перечень деклараций на груз"}));
    EXPECT_EQ(w.cdsTitle.value(u"SpPoruch").toString(), "7");
    EXPECT_EQ(w.cdsTitle.value(u"Cargo").toString(), "Сталь");
    EXPECT_EQ(w.cdsDT.recordCount(), 2);

    // On tab 0 the print items do nothing. The query button there sends onBoardCargo for arrival
    // 17, which is kept from the pick.
    w.pc->setCurrentIndex(0);
    w.N2->trigger(); // outside the third tab the items do nothing
    EXPECT_EQ(printed.size(), 2);
    w.btZapros->click();
    EXPECT_EQ(nav.statements.last(), "exec frwd.dbo.rptVessel_onBoardCargo @arrival_code=17");
}

// TfPaPostupleniePoluch sends its dates quoted as typed, in dd.MM.yyyy. An empty end date gives
// the period message. The impossible 31.02.2026 gives one error. Neither sends anything, so only 1
// statement is recorded.
TEST_F(CargoForms, PeriodReportsCheckTheirDates)
{
    TfPaPostupleniePoluch a(&prompter);
    a.setNavigator(&nav);
    a.dtStart->setText("01.03.2026");
    a.dtEnd->setText("31.03.2026");
    a.btZapros->click();
    EXPECT_EQ(nav.statements.last(), "frwd.dbo.rptSpisokVag @date_begin='01.03.2026', @date_end='31.03.2026'");
    a.dtEnd->clear();
    a.btZapros->click();
    EXPECT_EQ(prompter.messages.last(), "          Не указан период              ");
    a.dtEnd->setText("31.02.2026");
    a.btZapros->click();
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_EQ(nav.statements.size(), 1);

    // TfPogrugenSuda opens on the first day of the current month and sends yyyyMMdd. The tab
    // chooses the procedure: the tab it opens on sends loadInfo1, and tab 0 sends manifestInfo.
    TfPogrugenSuda p(&prompter);
    p.setNavigator(&nav);
    EXPECT_EQ(p.dtStart->text(), QDate::currentDate().toString("01.MM.yyyy"));
    p.dtStart->setText("01.03.2026");
    p.dtEnd->setText("31.03.2026");
    p.btZapros->click();
    EXPECT_EQ(nav.statements.last(), "frwd.dbo.rptVessels_loadInfo1 @date_begin='20260301', @date_end='20260331'");
    p.pc->setCurrentIndex(0);
    p.btZapros->click();
    EXPECT_EQ(nav.statements.last(), "frwd.dbo.rptVessels_manifestInfo @date_begin='20260301', @date_end='20260331'");

    // A cleared date in TfPaOstatokDate gives the date message instead of a query.
    TfPaOstatokDate o(&prompter);
    o.setNavigator(&nav);
    o.dtStart->clear();
    o.btZapros->click();
    EXPECT_EQ(prompter.messages.last(), "          Не указана дата              ");
}

// Without a shipper, the query shows a message. The pick is limited to partners by a shipper_role
// filter and caption. Partner 5 goes into the statement with today's date as yyyyMMdd.
TEST_F(CargoForms, ShipperStockAsksForTodayAndFiltersRows)
{
    TfNalichiePoOtpravitBGK w(&prompter);
    w.setNavigator(&nav);
    w.btZapros->click();
    EXPECT_EQ(prompter.messages.last(), "          Не указан отправитель              ");
    nav.pickPacket = packet({intField("partner_id"), textField("partner_rname", 100)}, {{5, "Сталь"}});
    nav.answer = [](const QString &) {
        return Answer{true, packet({textField("cargoMark", 10), Field("srok", FieldType::Integer)}, {{"A", 3}, {"B", 4}})};
    };
    w.btOtprav->click();
    ASSERT_EQ(nav.picks.size(), 1);
    EXPECT_EQ(nav.picks[0].filter, "shipper_role = 1");
    EXPECT_EQ(nav.picks[0].filterCaption, "Отправители");
    EXPECT_EQ(nav.picks[0].entity, DocID_Partners.guid);
    EXPECT_EQ(nav.statements.last(), QStringLiteral("exec frwd.dbo.rptOstatokPaShipper @shipper_code=5, @date_begin = '%1'")
                                         .arg(QDate::currentDate().toString("yyyyMMdd")));
    // Unlike the vessel windows, picking the same shipper again queries again.
    w.btOtprav->click(); // the same shipper queries again
    EXPECT_EQ(nav.statements.size(), 2);

    // Plays the condition editor. recNo −1 means a new condition. It builds a conditions packet
    // with one used condition, cargoMark operator 0 "B", and accepts it.
    w.editCondition = [](QString &conditions, int recNo) {
        EXPECT_EQ(recNo, -1);
        qv::ClientDataSet c;
        c.createDataSet({Field("fldName", FieldType::String, 64), Field("colTitle", FieldType::String, 64),
                         Field("reverse", FieldType::Boolean), Field("filterOper", FieldType::Integer),
                         Field("firstValue", FieldType::String, 255), Field("secondValue", FieldType::String, 255),
                         Field("listOfValue", FieldType::Memo), Field("used", FieldType::Boolean)});
        c.append();
        c.setValue(u"fldName", "cargoMark");
        c.setValue(u"colTitle", "Марка");
        c.setValue(u"reverse", false);
        c.setValue(u"filterOper", 0);
        c.setValue(u"firstValue", "B");
        c.setValue(u"used", true);
        c.post();
        conditions = QString::fromUtf8(c.packet());
        return true;
    };
    // The added condition filters rows A and B down to B, and cdsFilter shows the word for
    // operator 0.
    w.addCondition();
    EXPECT_EQ(w.cdsOtchet.recordCount(), 1);
    EXPECT_EQ(w.cdsFilter.value(u"operWord").toString(), "равно");
    // A new query keeps the filter on the new rows.
    w.btZapros->click(); // the filter stays over new rows
    EXPECT_EQ(w.cdsOtchet.recordCount(), 1);
    w.cdsFilter.edit();
    w.cdsFilter.setValue(u"used", false);
    w.cdsFilter.post();
    // Clearing used and calling usedToggled shows both rows again. Deleting the condition leaves
    // both shown.
    w.usedToggled();
    EXPECT_EQ(w.cdsOtchet.recordCount(), 2);
    w.deleteCondition();
    EXPECT_EQ(w.cdsOtchet.recordCount(), 2);
}

// A term that is not a whole number, such as "60; delete from recAct", shows a message and sends
// nothing.
TEST_F(CargoForms, StorageTermSendsOnlyAWholeNumberAndCostsByIt)
{
    TfNalichieOtpravitSrok w(&prompter);
    w.setNavigator(&nav);
    nav.pickPacket = packet({intField("partner_id"), textField("partner_rname", 100)}, {{5, "Сталь"}});
    nav.answer = [](const QString &) { return Answer{true, packet({Field("srok", FieldType::Integer)}, {{10}, {0}})}; };
    w.edSrok->setText("60; delete from recAct");
    w.btOtprav->click();
    EXPECT_TRUE(nav.statements.isEmpty());
    EXPECT_EQ(prompter.messages.last(), "          Срок хранения должен быть целым числом              ");
    w.edSrok->setText("60");
    w.dtStart->setText("01.03.2026");
    w.edStoim->setText("2.5");
    // The statement carries the shipper, the term 60 and the start date as yyyyMMdd.
    w.btZapros->click();
    EXPECT_EQ(nav.statements.last(), "exec frwd.dbo.rptOstatokPaShipper @shipper_code=5, @srok = 60, @date_begin = '20260301'");
    w.cdsOtchet.first();
    // lStoim is term times rate: 10 × 2.5 = 25, and 0 × 2.5 = 0.
    EXPECT_DOUBLE_EQ(w.cdsOtchet.value(u"lStoim").toDouble(), 25.0);
    w.cdsOtchet.last();
    EXPECT_DOUBLE_EQ(w.cdsOtchet.value(u"lStoim").toDouble(), 0.0);
    // Clearing the rate makes lStoim null at once, with no new query.
    w.edStoim->clear();
    EXPECT_TRUE(w.cdsOtchet.isNull(w.cdsOtchet.fieldIndex(u"lStoim")));
}

// This window checks nothing and sends one statement without parameters.
TEST_F(CargoForms, CargoOnHandQueriesItsOneTab)
{
    TfNalichie w(&prompter);
    w.setNavigator(&nav);
    w.btZapros->click();
    EXPECT_EQ(nav.statements, QStringList{"exec frwd.dbo.rptCargo_existsAndShipped"});
}

// TfBalansGTD opens with today as its end date. Without a declaration it shows a message instead
// of querying.
TEST_F(CargoForms, DeclarationBalancePickQueryAndPrint)
{
    TfBalansGTD w(&prompter);
    w.setNavigator(&nav);
    EXPECT_EQ(w.dtEnd->text(), QDate::currentDate().toString("dd.MM.yyyy"));
    w.btZapros->click();
    EXPECT_EQ(prompter.messages.last(), "          Не указано ДТ              ");

    nav.pickPacket = packet({intField("cstmDeclDoc_id"), textField("cstmDocType_code", 5), textField("cstmDocNumber", 23)},
                            {{9, "ДТ", "10216100/010326/0001234"}});
    nav.answer = [](const QString &sql) {
        if (sql.contains("rptBalansGTD_Ves"))
            return Answer{true, packet({Field("gWeightGross", FieldType::Float), Field("WeightGross", FieldType::Float),
                                        Field("PacketCount", FieldType::Integer)},
                                       {{1000.0, 900.0, 12}})};
        return Answer{true, packet({textField("vessel_ename", 30), Field("arive_date", FieldType::DateTime),
                                    Field("WeightGross", FieldType::Float), Field("WeightNett", FieldType::Float)},
                                   {{"VOLNA", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 100.0, 90.0}})};
    };
    w.dtStart->clear();
    w.dtEnd->clear();
    // The pick goes to customs declarations. Declaration 9 first gets the totals statement, then
    // the balance statement. The dates were cleared, so the balance statement has no date
    // parameters.
    w.btDecl->click();
    EXPECT_EQ(nav.picks[0].entity, DocID_CustomsDeclarations.guid);
    EXPECT_EQ(nav.statements, (QStringList{"exec frwd.dbo.rptBalansGTD_Ves @cstmDeclDoc_code=9",
                                           "frwd.dbo.rptBalansGTD @cstmDeclDoc_code=9"}));
    // The edit shows the type code and number joined by a space. The package count 12 comes from
    // the totals answer.
    EXPECT_EQ(w.ed->text(), "ДТ 10216100/010326/0001234");
    EXPECT_EQ(w.edPaMest->text(), "12");
    // Picking the same declaration again only refreshes the totals, which makes 3 statements.
    w.btDecl->click(); // the same declaration: the quantities only
    EXPECT_EQ(nav.statements.size(), 3);
    EXPECT_TRUE(nav.statements.last().contains("rptBalansGTD_Ves"));

    QList<qv::report::PreparedReport> prints;
    w.preview = [&](const qv::report::PreparedReport &r) { prints << r; };
    // printBalance(false) takes Brutto from gWeightGross (1000), and true takes it from
    // WeightGross (900). DatStart stays empty because dtStart was cleared.
    w.printBalance(false);
    ASSERT_EQ(prints.size(), 1);
    EXPECT_DOUBLE_EQ(w.cdsTitle.value(u"Brutto").toDouble(), 1000.0);
    w.printBalance(true);
    EXPECT_DOUBLE_EQ(w.cdsTitle.value(u"Brutto").toDouble(), 900.0);
    EXPECT_EQ(w.cdsTitle.value(u"DatStart").toString(), "");

    // Tab 1 sends the shipped-register statement and splits each number at its slashes into the
    // office and the serial. The 10216000 number is first, though it was sent second.
    w.pc->setCurrentIndex(1);
    nav.answer = [](const QString &) {
        return Answer{true, packet({textField("cstmDocNumber", 30)}, {{"10216100/010326/0001234"}, {"10216000/020326/0000001"}})};
    };
    w.btZapros->click();
    EXPECT_EQ(nav.statements.last(), "exec frwd.dbo.rptShpdCargo_DT");
    w.cdsDTspisok.first();
    EXPECT_EQ(w.cdsDTspisok.value(u"DTtam").toString(), "10216000");
    EXPECT_EQ(w.cdsDTspisok.value(u"DTnum").toString(), "0000001");
}

// The window has to be shown and exposed so the key press reaches the view. Ctrl+F creates a
// GridFindDialog as a child of the window, set to the current column.
TEST_F(CargoForms, GridSearchMovesTheCurrentRow)
{
    TfSudnoSpisokDT w(&prompter);
    w.setNavigator(&nav);
    nav.answer = [](const QString &) { return Answer{true, declRows()}; };
    nav.pickPacket = vesselRow(17, "Волна", QDate(2026, 3, 1));
    w.btSudno->click();
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Ctrl+F on the grid opens the shared find dialog on the current column.
    QTableView *view = w.grOtchet->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, w.grOtchet->columnIndex(QStringLiteral("cstmDocNumber"))));
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    auto *dlg = w.findChild<qv::GridFindDialog *>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->fieldName(), "cstmDocNumber");
    // Lowercase "d2" finds "D2", so the match ignores case and moves both the dataset record and
    // the grid row.
    dlg->edText->setText("d2");
    dlg->btnNext->click();
    EXPECT_EQ(w.cdsOtchet.value(u"cstmDocNumber").toString(), "D2");
    EXPECT_EQ(w.grOtchet->currentRow(), 2);
    prompter.messages.clear();
    // A value that is not found shows a message through the prompter and leaves the current row
    // where it was.
    dlg->edText->setText("D9");
    dlg->btnNext->click();
    EXPECT_EQ(prompter.messages, QStringList{"Значение не найдено"});
    EXPECT_EQ(w.grOtchet->currentRow(), 2);
}

// With the filter panel expanded, the window must pass the opening-size layout check, and
// dbgFilter must sit inside the conditions widget.
TEST_F(CargoForms, ShipperStockOpensUsableWithItsConditionsPanel)
{
    TfNalichiePoOtpravitBGK w(&prompter);
    w.pnFilter->SetCollapsed(false);
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&w, QStringLiteral("TfNalichiePoOtpravitBGK"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(w.dbgFilter->parentWidget(), w.conditions);
}
