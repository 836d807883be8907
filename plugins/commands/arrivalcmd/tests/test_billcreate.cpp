/*
 * Unit tests of the bill command: exact literal and statement text first, then execute driven
 * through a fake folder whose recording navigator logs each statement and answers it by procedure
 * name. The fixture serves vessel call 77 with no manifest date, orders from 101 up to orderCount,
 * two items per order except 102, and bill ids counting up from 501; any statement containing
 * failOn fails. shortStatements reduces the log to procedure names, so whole sequences can be
 * compared, transaction boundaries included.
 */
#include "billcreate.h"
#include "fakehost.h"
#include "printtest.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace qv::arrival;
using qvtest::intField;
using qvtest::textField;

namespace {

// Float columns hold the quantities with fractions; counts use intField.
qv::Field num(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Float); }

QByteArray arrivalPacket(const QVariant &manifestDate)
{
    return qvtest::packet({intField("arrival_id"), qv::Field(QStringLiteral("manifest_date"), qv::FieldType::DateTime)},
                          {{77, manifestDate}});
}

// Orders 101, 102, … get numbers 1/1, 2/1, …, so the first bill's number is 1/1.
QByteArray ordersPacket(int count)
{
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({100 + i, QStringLiteral("%1/1").arg(i)});
    return qvtest::packet({intField("loadOrder_code"), textField("loadOrder_number", 10)}, rows);
}

QByteArray defaultsPacket()
{
    return qvtest::packet({textField("bll_type", 3), textField("bllPlaceOfIssue", 255), textField("numberOfOriginal", 60)},
                          {{"CON", "OSTRALEVSK", "THREE (3)"}});
}

// The apostrophe exercises doubling, and the null notify address must come out as ''.
QByteArray orderPacket(const QString &number)
{
    return qvtest::packet({textField("loadOrder_number"), textField("bllShipper", 100), textField("bllConsignee", 100),
                           textField("bllGoodsDescr", 100), textField("bllNotifyAddress", 100),
                           textField("dischargePort_ename", 50)},
                          {{number, "O'Neil Ltd", "CONS", "STEEL", QVariant(), "RIGA"}});
}

QByteArray itemsPacket(int count)
{
    std::vector<std::vector<QVariant>> rows;
    // Every row has 12.5 gross, 12 net, counts 3 and 1, no length and 0.75 volume, so the literals
    // read 12.5, 12, null and 0.75, and each row has something left.
    for (int i = 1; i <= count; ++i)
        rows.push_back({i, 12.5, 12.0, 3, 1, QVariant(), 0.75});
    // The available-items reply proposes the available quantities as the bill's.
    return qvtest::packet({intField("loItem_code"), num("bliWghtGr"), num("bliWghtNt"), intField("bliPktCnt"),
                           intField("bliPkgCnt"), num("bliTtlLng"), num("bliTtlVlm")},
                          rows);
}

// Counts confirmations and keeps every message; answer decides what confirm returns.
class FakeUi : public ArrivalUi
{
public:
    bool answer = true;
    int confirms = 0;
    QStringList messages;
    bool confirm() override
    {
        ++confirms;
        return answer;
    }
    void message(const QString &text) override { messages << text; }
};

} // namespace

TEST(BillLiterals, TextsNumbersAndDates)
{
    EXPECT_EQ(textLiteral(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(textLiteral(QVariant()), QStringLiteral("''"));
    // qv::nullVariant() must act like an empty QVariant: '' as text, the zero date as a date.
    EXPECT_EQ(textLiteral(qv::nullVariant()), QStringLiteral("''"));
    EXPECT_EQ(dateLiteral(QDateTime(QDate(2016, 2, 15), QTime(15, 57))), QStringLiteral("'20160215 15:57'"));
    EXPECT_EQ(dateLiteral(qv::nullVariant()), QStringLiteral("'18991230 00:00'"));
    qv::ClientDataSet items;
    items.loadPacket(itemsPacket(1));
    EXPECT_EQ(numberLiteral(items, QStringLiteral("bliWghtGr")), QStringLiteral("12.5"));
    EXPECT_EQ(numberLiteral(items, QStringLiteral("bliTtlLng")), QStringLiteral("null"));
    // A field the set lacks yields null, not a failure.
    EXPECT_EQ(numberLiteral(items, QStringLiteral("nothing")), QStringLiteral("null"));
}

TEST(BillStatements, BillAndLinkSaves)
{
    qv::ClientDataSet arrival, defaults, order, items;
    arrival.loadPacket(arrivalPacket(QDateTime(QDate(2016, 2, 15), QTime(15, 57))));
    defaults.loadPacket(defaultsPacket());
    order.loadPacket(orderPacket(QStringLiteral("12/1")));
    items.loadPacket(itemsPacket(1));
    // The whole text is compared, so parameter order and spacing, down to the two spaces before
    // @bll_id, are fixed here.
    EXPECT_EQ(billSaveSql(QStringLiteral("frwd"), arrival, defaults, order),
              QStringLiteral("exec frwd.dbo.expBillOfLading_save  @bll_id=null, @arrival_code=77, @loadInst_code=null, "
                             "@bll_type='CON', @bllNumber='12/1', @bllRefNo=null, @bllMarked=null, "
                             "@bllPlaceOfIssue='OSTRALEVSK', @bllDateOfIssue='20160215 15:57', "
                             "@bllShipper='O''Neil Ltd', @bllConsignee='CONS', @bllGoodsDescr='STEEL', "
                             "@bllNotifyAddress='', @freightPay_code=null, @freightChapterParty_date=null, "
                             "@dischargePort_descr='RIGA', @dischargePort_code=null, @loadPort_descr='OSTRALEVSK', "
                             "@countryOfOrigin_a2code=null, @countryOfDestin_a2code=null, @masterRemarks=null, "
                             "@numberOfOriginal='THREE (3)'"));
    // The bill id goes in unquoted; 12.0 net prints as 12 and the null length as null.
    EXPECT_EQ(linkSaveSql(QStringLiteral("frwd"), QStringLiteral("501"), items),
              QStringLiteral("exec frwd.dbo.expBll2loItem_save   @exp_bll_items_id=null, @bll_code =501, "
                             "@loItem_code=1, @bliWghtGr=12.5, @bliWghtNt=12, @bliPktCnt=3, @bliPkgCnt=1, "
                             "@bliTtlLng=null, @bliTtlVlm=0.75"));
}

class ArrivalCommand : public ::testing::Test
{
protected:
    qvtest::RecordingNavigator nav;
    qvtest::FakeFolder folder{&nav};
    FakeUi ui;
    int orderCount = 3;
    QString failOn;
    int nextBill = 500;

    void SetUp() override
    {
        // No manifest date, so every bill's date of issue is the zero date.
        folder.select(arrivalPacket(qv::nullVariant()));
        nav.answer = [this](const QString &sql) {
            // failOn is checked first, so it can fail any statement, begin tran included.
            if (!failOn.isEmpty() && sql.contains(failOn))
                return qvtest::Answer{false, {}};
            if (sql.contains(QLatin1String("lOrdersAvailable")))
                return qvtest::Answer{true, ordersPacket(orderCount)};
            if (sql.contains(QLatin1String("defVal")))
                return qvtest::Answer{true, defaultsPacket()};
            if (sql.contains(QLatin1String("expLoadOrder_get")))
                return qvtest::Answer{true, orderPacket(QStringLiteral("%1/1").arg(sql.right(1).toInt() % 100))};
            if (sql.contains(QLatin1String("loItemsAvailable")))
                return qvtest::Answer{true, itemsPacket(sql.endsWith(QLatin1String("102")) ? 0 : 2)};
            if (sql.contains(QLatin1String("expBillOfLading_save")))
                return qvtest::Answer{true, qvtest::saveReply("bll_id", ++nextBill)};
            return qvtest::Answer{true, {}};
        };
    }
    // Each statement by its procedure name, links with the bill they name.
    QStringList shortStatements() const
    {
        QStringList out;
        for (const QString &s : nav.statements) {
            // Takes the first two words, then what follows the last dot: "exec
            // frwd.dbo.expLoadOrder_get ..." gives expLoadOrder_get, while "begin tran" has no dot
            // and stays whole.
            QString name = s.section(QLatin1Char(' '), 0, 1).section(QLatin1Char('.'), -1);
            if (s.contains(QLatin1String("@bll_code =")))
                name += QLatin1Char(':') + s.section(QLatin1String("@bll_code ="), 1).section(QLatin1Char(','), 0, 0);
            out << name;
        }
        return out;
    }
};

TEST_F(ArrivalCommand, OneBillPerLoadOrderEachInItsTransaction)
{
    execute(cmdDocSaveToFile, &folder, ui);
    // Confirmation is asked once for the whole run.
    EXPECT_EQ(ui.confirms, 1);
    EXPECT_EQ(nav.statements[0], QStringLiteral("exec frwd.dbo.expBillOfLading_lOrdersAvailable @arrival_code =77"));
    EXPECT_EQ(nav.statements[1], QStringLiteral("exec frwd.dbo.expBillOfLading_defVal"));
    EXPECT_EQ(nav.statements[2], QStringLiteral("exec frwd.dbo.expLoadOrder_get @loadOrder_id =101"));
    EXPECT_EQ(nav.statements[3], QStringLiteral("exec frwd.dbo.expBll2loItem_loItemsAvailable @loadOrder_code =101"));
    EXPECT_EQ(shortStatements(),
              QStringList({"expBillOfLading_lOrdersAvailable", "expBillOfLading_defVal", "expLoadOrder_get",
                           "expBll2loItem_loItemsAvailable", "begin tran", "expBillOfLading_save",
                           "expBll2loItem_save:501", "expBll2loItem_save:501", "commit",
                           // the second order has no available items: no bill at all
                           "expLoadOrder_get", "expBll2loItem_loItemsAvailable",
                           "expLoadOrder_get", "expBll2loItem_loItemsAvailable",
                           "begin tran", "expBillOfLading_save", "expBll2loItem_save:502",
                           "expBll2loItem_save:502", "commit"}));
    EXPECT_TRUE(nav.statements[5].contains(QLatin1String("@bllNumber='1/1'")));
    EXPECT_TRUE(nav.statements[5].contains(QLatin1String("@bllDateOfIssue='18991230 00:00'")));
    EXPECT_TRUE(nav.statements[5].contains(QLatin1String("@bllShipper='O''Neil Ltd'")));
    EXPECT_EQ(nav.modes[4], 0);  // begin tran
    EXPECT_EQ(nav.modes[5], 1);  // the save's reply is read
    // The folder's refs count is back at zero once the command returns.
    EXPECT_EQ(folder.refs, 0);
}

TEST_F(ArrivalCommand, NothingAvailableOrNotConfirmed)
{
    orderCount = 0;
    execute(cmdDocSaveToFile, &folder, ui);
    // No orders: one message, no confirmation.
    EXPECT_EQ(ui.messages, QStringList({QStringLiteral("На т/х нет поручений без коносаментов.")}));
    EXPECT_EQ(ui.confirms, 0);

    orderCount = 2;
    ui.answer = false;
    nav.statements.clear();
    execute(cmdDocSaveToFile, &folder, ui);
    // Declined: only the orders read ran.
    EXPECT_EQ(nav.statements.size(), 1);

    ui.answer = true;
    nav.statements.clear();
    // Any other command issues nothing.
    execute(cmdDocPrint, &folder, ui);
    EXPECT_TRUE(nav.statements.isEmpty());
}

TEST_F(ArrivalCommand, FailuresRollTheOrderBackAndStop)
{
    const struct
    {
        const char *failOn;
        QStringList tail; // the statements after the first order's item read
    } cases[] = {
        {"expBillOfLading_save", {"begin tran", "expBillOfLading_save", "rollback"}},
        {"@loItem_code=2", {"begin tran", "expBillOfLading_save", "expBll2loItem_save:501", "expBll2loItem_save:501", "rollback"}},
        // a transaction that does not open ends the command at once, after
        // ending one the server may have opened all the same
        {"begin tran", {"begin tran", "if @@trancount"}},
    };
    // Each case compares what follows the first order's four reads. The command stops at that
    // order, so later orders never show. In the link case the first link runs before the second
    // fails.
    for (const auto &c : cases) {
        nav.statements.clear();
        nextBill = 500;
        failOn = QString::fromUtf8(c.failOn);
        execute(cmdDocSaveToFile, &folder, ui);
        EXPECT_EQ(shortStatements().mid(4), c.tail) << c.failOn;
    }

    // A failed read of a load order ends the command outside any transaction.
    nav.statements.clear();
    failOn = QStringLiteral("expLoadOrder_get");
    execute(cmdDocSaveToFile, &folder, ui);
    // Only the orders, defaults and failed order reads run: no begin tran, no rollback.
    EXPECT_EQ(shortStatements().size(), 3);

    // A save that names no bill links nothing.
    nav.statements.clear();
    failOn.clear();
    // Wraps the fixture's answer, changing only the save reply to a row whose bll_id is null.
    nav.answer = [inner = nav.answer](const QString &sql) {
        if (sql.contains(QLatin1String("expBillOfLading_save")))
            return qvtest::Answer{true, qvtest::packet({intField("result"), intField("bll_id")}, {{0, QVariant()}})};
        return inner(sql);
    };
    execute(cmdDocSaveToFile, &folder, ui);
    // The save ran, no link followed, and the order was rolled back.
    EXPECT_EQ(shortStatements().mid(4), QStringList({"begin tran", "expBillOfLading_save", "rollback"}));
}
