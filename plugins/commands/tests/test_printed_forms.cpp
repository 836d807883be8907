// Every printed form of the command libraries over the demo data, laid out with
// the installed fonts: each text fits its box, and each word of each value is
// found whole in the text of the written PDF.
#include "actprint.h"
#include "billprint.h"
#include "embeddedtest.h"
#include "orderprint.h"
#include "pdfcheck.h"
#include "printtest.h"
#include "qv/reportexport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvtest;

namespace {

class BllUi : public qv::bll::PrintUi
{
public:
    qv::bll::PrintOptions options;
    std::vector<qv::report::PreparedReport> shown;
    std::optional<qv::bll::PrintOptions> askOptions() override { return options; }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
};

class OrderUi : public qv::order::OrderUi
{
public:
    int form = 10;
    std::vector<qv::report::PreparedReport> shown;
    std::optional<qv::order::PrintSetup> askSetup() override { return qv::order::PrintSetup{form, true, false}; }
    QString chooseFolder(const QString &start) override { return start; }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
    void error(const QString &) override {}
};

class ActUi : public qv::act::ActUi
{
public:
    std::vector<qv::report::PreparedReport> shown;
    QString chooseFolder(const QString &start) override { return start; }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
    void error(const QString &) override {}
};

class PrintedForms : public EmbeddedDbTest
{
protected:
    void select(const QString &sql)
    {
        folder->select(nav->list(sql));
        ASSERT_GT(rowsOf(folder->selection), 0) << sql.toStdString();
    }
    // The form fits and reads back whole from its PDF.
    void check(const qv::report::PreparedReport &r, const std::string &name)
    {
        expectPrintedWhole(r, name, dir.filePath(QStringLiteral("form.pdf")));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PrintedForms, BillOfLadingAndPackingListsInEveryPrintForm)
{
    const int bills = rowsOf(nav->list(QStringLiteral("select bll_id from frwd.dbo.vexpBillOfLading")));
    ASSERT_GT(bills, 0);
    for (int id = 1; id <= bills; ++id)
        for (int form : {0, 1, 2}) {
            select(QStringLiteral("select bll_id from frwd.dbo.vexpBillOfLading where bll_id = %1").arg(id));
            BllUi ui;
            ui.options = {form, true};
            qv::bll::execute(cmdDocPrint, folder.get(), ui, qv::report::fontMeasurer());
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].pages.size(), 3u); // the bill and two packing lists
            check(ui.shown[0], "bill " + std::to_string(id) + ", form " + std::to_string(form));
        }
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PrintedForms, LoadOrdersInEveryPrintForm)
{
    for (int form : {10, 11, 12}) {
        select(QStringLiteral("select loadOrder_id from frwd.dbo.vexpLoadOrder order by loadOrder_id"));
        OrderUi ui;
        ui.form = form;
        const qv::order::Environment env{dir.filePath(QStringLiteral("setup.INI")), qv::report::fontMeasurer(),
                                         QStringLiteral("urn:td")};
        qv::order::execute(cmdDocPrint, folder.get(), ui, env);
        ASSERT_EQ(ui.shown.size(), 1u);
        check(ui.shown[0], "load orders, form " + std::to_string(form));
    }
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PrintedForms, ContainerReceivingActs)
{
    select(QStringLiteral("select recAct_id from frwd.dbo.vexpRecAct order by recAct_id"));
    ActUi ui;
    qv::act::execute(cmdDocPrint, folder.get(), ui, {dir.filePath(QStringLiteral("setup.INI")), qv::report::fontMeasurer()});
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(ui.shown.empty());
    for (size_t i = 0; i < ui.shown.size(); ++i)
        check(ui.shown[i], "act page " + std::to_string(i + 1));
}

TEST_F(PrintedForms, ReceivingActWithValuesAsWideAsTheirFields)
{
    // The demo's acts hold short values; the act's lines must hold the longest too.
    qv::ClientDataSet header, items;
    ASSERT_TRUE(header.loadPacket(packet(
        {textField("recAct_number", 20), qv::Field(QStringLiteral("recAct_date"), qv::FieldType::DateTime),
         textField("client_ename", 50), textField("carrierNumber", 20)},
        {{"1201/2026-ЗРМ", QDateTime(QDate(2026, 12, 2), QTime(9, 30)),
          "MEDITERRANEAN SHIPPING COMPANY CONTAINER LINES LTD", "52011122/52011123"}})));
    ASSERT_TRUE(items.loadPacket(packet({textField("containerN", 20), textField("containerT", 10),
                                         textField("containerS", 10), intField("contWght")},
                                        {{"MSKU1234565", "HC", "40", 2180}})));
    check(qv::report::prepare(qv::act::actReport(header, items)), "act with wide values");
}
