/*
 * Tests the bill print from in-memory header and goods packets. It covers the date, tonne and
 * grouped number texts, the goods text of each form and the pages that preparePrint lays out. It
 * also runs execute against a fake folder and a fake ui that records the SQL, the dialog calls and
 * the previews.
 */
#include "billprint.h"
#include "fakehost.h"
#include "printtest.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace qv::bll;
using qvtest::intField;
using qvtest::textField;

namespace {

// Field helpers for the Float, DateTime and Memo types that the packets need.
qv::Field num(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Float); }
qv::Field date(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::DateTime); }
qv::Field memo(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Memo); }

// One header row with bll_id 5; a null marks argument leaves bllMarked without a value.
QByteArray headerPacket(const QString &marked = QString())
{
    return qvtest::packet({intField("bll_id"), textField("bllNumber", 30), textField("bllRefNo"),
                           textField("placeOfIssue", 255), date("dateOfIssue"), textField("vessel_ename", 30),
                           memo("bllShipper"), memo("bllConsignee"), memo("bllNotifyAddress"),
                           textField("bllMarked", 255), textField("freightPay_type", 255),
                           textField("numberOfOriginal", 60)},
                          {{5, "B-17", "R1", "OSTRALEVSK", QDateTime(QDate(2016, 2, 15), QTime(0, 0)), "ALFA",
                            "SHIPPER LTD", "CONSIGNEE SA", "NOTIFY CO", marked.isNull() ? QVariant() : marked,
                            "freight prepaid", "THREE"}});
}

// Each row gives its values in this column order, the description first and the size last.
QByteArray goodsPacket(const std::vector<std::vector<QVariant>> &rows)
{
    return qvtest::packet({memo("goodsDescr"), num("weightGross"), num("weigthNett"), textField("unitOfQuantity"),
                           intField("packageCount"), textField("package_ename"), intField("packetCount"),
                           textField("cargoSizeS")},
                          rows);
}

struct Loaded
{
    qv::ClientDataSet header, cargo;
    Loaded(const QByteArray &h, const QByteArray &c)
    {
        header.loadPacket(h);
        cargo.loadPacket(c);
    }
};

class FakeUi : public PrintUi
{
public:
    // Defaults to accepting form 0 without the full date. reset() makes the dialog look cancelled,
    // and asked counts the calls.
    std::optional<PrintOptions> answer = PrintOptions{};
    int asked = 0;
    std::vector<qv::report::PreparedReport> shown;
    std::optional<PrintOptions> askOptions() override
    {
        ++asked;
        return answer;
    }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
};

} // namespace

TEST(BllTexts, DateOfIssueFullOrMonthAndYear)
{
    // The 10:00 time is dropped; only the date part prints.
    const QVariant d = QDateTime(QDate(2016, 2, 5), QTime(10, 0));
    EXPECT_EQ(dateText(d, true), QStringLiteral("05.02.2016"));
    EXPECT_EQ(dateText(d, false), QStringLiteral(".02.2016"));
    // A null date gives an empty string.
    EXPECT_EQ(dateText(QVariant(), true), QString());
}

TEST(BllTexts, TonnesAlwaysWithPoint)
{
    EXPECT_EQ(tonnesText(12345.6), QStringLiteral("12.346"));
    // 500 kg is 0.500 t, printed without its leading zero.
    EXPECT_EQ(tonnesText(500), QStringLiteral(".500"));
    EXPECT_EQ(tonnesText(1234567), QStringLiteral("1234.567"));
    EXPECT_EQ(groupedText(1234567.891), QStringLiteral("1 234 567.891"));
    EXPECT_EQ(groupedText(0), QStringLiteral("0.000"));
}

TEST(BllTexts, GoodsTextOfEachPrintForm)
{
    const struct
    {
        int form;
        const char *marked;
        const char *expected;
    } cases[] = {
        {0, "", "STEEL COILS\n\n10  COILS\n\n12.346  MT"},
        {0, "MARK A", "STEEL COILS\n\n10  COILS\n\n12.346  MT\n\nMARK A"},
        {2, "  ", "STEEL COILS\n\n10  COILS\n\n12.346  MT, GROSS\n12.000  MT, NET"},
        {1, "MARK A", "STEEL COILS\n"},
    };
    for (const auto &c : cases) {
        // The second goods row never shows, since only the current row feeds the goods text.
        Loaded d(headerPacket(QString::fromUtf8(c.marked)),
                 goodsPacket({{"STEEL COILS", 12345.6, 12000.0, "MT", 10, "COILS", 40, "2x1000"},
                              {"OTHER", 1.0, 1.0, "MT", 1, "X", 1, "1"}}));
        EXPECT_EQ(goodsText(d.header, d.cargo, c.form), QString::fromUtf8(c.expected)) << c.form << c.marked;
    }
}

TEST(BllLayout, StandardFormPrintsBillAndBothPackingLists)
{
    Loaded d(headerPacket(), goodsPacket({{"STEEL", 12345.6, 12000.0, "MT", 10, "COILS", 40, "2x1000"}}));
    // Form 0 without the full date, so every date prints with the day left blank.
    const auto pages = preparePrint(d.header, d.cargo, {0, false}, qvtest::fixedMeasurer());
    // One page each: the bill, the ORIGINAL list and the COPY list.
    ASSERT_EQ(pages.pages.size(), 3u);
    const QStringList bill = qvtest::pageTexts(pages.pages[0]);
    EXPECT_TRUE(bill.contains(QStringLiteral("BILL OF LADING B/L NO. B-17")));
    EXPECT_TRUE(bill.contains(QStringLiteral("REFERENCE № SO R1")));
    EXPECT_TRUE(bill.contains(QStringLiteral("\"ALFA\"")));
    EXPECT_TRUE(bill.contains(QStringLiteral("FREIGHT PREPAID")));
    EXPECT_TRUE(bill.contains(QStringLiteral("MASTER OF M/V \"ALFA\"")));
    EXPECT_TRUE(bill.contains(QStringLiteral("CAPTAIN: ")));
    // The place of issue, eleven spaces, then the short date.
    EXPECT_TRUE(bill.contains(QStringLiteral("OSTRALEVSK           .02.2016")));
    EXPECT_TRUE(bill.contains(QStringLiteral("STEEL\n\n10  COILS\n\n12.346  MT")));
    EXPECT_TRUE(bill.contains(QStringLiteral("Gross weight                 Net weight")));

    const QStringList original = qvtest::pageTexts(pages.pages[1]);
    EXPECT_TRUE(original.contains(QStringLiteral("ORIGINAL")));
    EXPECT_TRUE(original.contains(QStringLiteral("BILL OF LADING B/L NO. B-17  dated .02.2016")));
    // The packing block uses single spaces and ends in two newlines, since the marks are empty.
    EXPECT_TRUE(original.contains(QStringLiteral("STEEL\n\n10 COILS\n\n12.346 MT\n\n")));
    EXPECT_TRUE(original.contains(QStringLiteral("Date:     .02.2016")));
    EXPECT_TRUE(original.contains(QStringLiteral("“KORSAVIANTA” LLC.")));
    EXPECT_TRUE(original.contains(QStringLiteral("PACKING LIST")));
    EXPECT_TRUE(qvtest::pageTexts(pages.pages[2]).contains(QStringLiteral("COPY")));
}

TEST(BllLayout, SizesFormListsRowsAndTotalsOnlyForSeveral)
{
    Loaded two(headerPacket(QStringLiteral("MARK")),
               goodsPacket({{"STEEL", 2000.0, 1500.0, "MT", 2, "B", 10, "10x100"},
                            {"STEEL", 1234567.0, 1000.0, "MT", 3, "B", 20, "20x200"}}));
    // Form 1 with the full date, so the goods table appears on the bill and on both lists.
    const auto pages = preparePrint(two.header, two.cargo, {1, true}, qvtest::fixedMeasurer());
    ASSERT_EQ(pages.pages.size(), 3u);
    const QStringList bill = qvtest::pageTexts(pages.pages[0]);
    EXPECT_TRUE(bill.contains(QStringLiteral("STEEL\n")));
    EXPECT_TRUE(bill.contains(QStringLiteral("SIZE, MM")));
    EXPECT_TRUE(bill.contains(QStringLiteral("20x200")));
    // The second row's 1234567 kg divided by 1000.
    EXPECT_TRUE(bill.contains(QStringLiteral("1 234.567"))); // tonnes on the bill
    EXPECT_TRUE(bill.contains(QStringLiteral("TOTAL:")));
    // Gross total of 2000 + 1234567 = 1236567 kg, in tonnes.
    EXPECT_TRUE(bill.contains(QStringLiteral("1 236.567")));
    // Packet counts of 10 + 20.
    EXPECT_TRUE(bill.contains(QStringLiteral("30")));
    const QStringList list = qvtest::pageTexts(pages.pages[1]);
    // The packing lists keep kilograms, grouped with three decimals.
    EXPECT_TRUE(list.contains(QStringLiteral("1 234 567.000"))); // kilograms on the packing lists
    EXPECT_TRUE(list.contains(QStringLiteral("1 236 567.000")));
    EXPECT_TRUE(list.contains(QStringLiteral("MARK")));

    // With one row or none, the row count is not above one, so no totals label prints.
    for (const auto &rows : {std::vector<std::vector<QVariant>>{{"STEEL", 2000.0, 1500.0, "MT", 2, "B", 10, "x"}},
                             std::vector<std::vector<QVariant>>{}}) {
        Loaded one(headerPacket(), goodsPacket(rows));
        const auto p = preparePrint(one.header, one.cargo, {1, true}, qvtest::fixedMeasurer());
        EXPECT_FALSE(qvtest::allTexts(p).contains(QStringLiteral("TOTAL:"))) << rows.size();
    }
}

TEST(BllCommand, PrintsTheFirstSelectedBillOnly)
{
    qvtest::RecordingNavigator nav;
    qvtest::FakeFolder folder(&nav);
    // Two selected ids; only 5, the first, may be queried.
    folder.select(qvtest::packet({intField("bll_id")}, {{5}, {6}}));
    // The header call is told apart from the goods call by its SQL text.
    nav.answer = [](const QString &sql) {
        if (sql.contains(QLatin1String("Header")))
            return qvtest::Answer{true, headerPacket()};
        return qvtest::Answer{true, goodsPacket({})};
    };
    FakeUi ui;
    execute(cmdDocPrint, &folder, ui, qvtest::fixedMeasurer());
    EXPECT_EQ(nav.statements, QStringList({QStringLiteral("exec frwd.dbo.expBllHeader_prn @bll_id =5"),
                                           QStringLiteral("exec frwd.dbo.expBllGoods_prn @bll_id =5")}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].pages.size(), 3u);
    // The fake folder's reference count must be back to zero once execute returns.
    EXPECT_EQ(folder.refs, 0);
}

TEST(BllCommand, FailedReadCancelOrOtherCommandPrintNothing)
{
    qvtest::RecordingNavigator nav;
    qvtest::FakeFolder folder(&nav);
    folder.select(qvtest::packet({intField("bll_id")}, {{5}}));
    FakeUi ui;

    nav.answer = [](const QString &sql) {
        // The header read succeeds and the goods read fails, so the dialog is never asked.
        return qvtest::Answer{!sql.contains(QLatin1String("Goods")), headerPacket()};
    };
    execute(cmdDocPrint, &folder, ui, qvtest::fixedMeasurer());
    EXPECT_EQ(ui.asked, 0);

    nav.answer = [](const QString &) { return qvtest::Answer{true, headerPacket()}; };
    // A cancelled dialog is asked once, and nothing is previewed.
    ui.answer.reset();
    execute(cmdDocPrint, &folder, ui, qvtest::fixedMeasurer());
    EXPECT_EQ(ui.asked, 1);
    EXPECT_TRUE(ui.shown.empty());

    nav.statements.clear();
    // Another command sends no SQL at all.
    execute(cmdDocSaveToFile, &folder, ui, qvtest::fixedMeasurer());
    EXPECT_TRUE(nav.statements.isEmpty());
}
