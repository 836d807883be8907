// The rules of the loading documents without a window: texts built from items,
// the merges of picked rows and the filling of a header from other documents.
#include "shipping.h"

#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages as UTF-8 text instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using qv::ClientDataSet;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// A fresh dataset of load order items.
struct Items : ClientDataSet
{
    // Each test gets an empty dataset with every load order item column, so it can set any of them
    // through addItem.
    Items() { createDataSet(shipping::loadOrderItemSpec().fields); }
};

// Appends, sets the listed fields and posts. An ASSERT in a void helper ends only the helper, so a
// failed append or setValue fails the test but does not stop the caller.
void addItem(ClientDataSet &ds, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    ASSERT_TRUE(ds.append());
    for (const auto &[f, v] : values)
        ASSERT_TRUE(ds.setValue(u(f), v)) << f;
    ASSERT_TRUE(ds.post());
}

// This fixed tail follows the counts in attachedDocumentsText and starts with its own space. With
// no items it comes straight after the prefix.
const QString kSentence = u(" Погруз. инструкции предъявлены в таможенный орган согласно поручению. Товар учтен по ЗТК ПАО \"ЗМТП\".");

} // namespace

TEST(ShippingTexts, AttachedDocumentsCountDistinctDeclarationsPerType)
{
    Items items;
    EXPECT_EQ(shipping::attachedDocumentsText(items), u("Оригиналы ") + kSentence);

    addItem(items, {{"cstmDocType_code", u("ТД")}, {"cstmDeclDoc_code", 1}});
    addItem(items, {{"cstmDocType_code", u("ДТ")}, {"cstmDeclDoc_code", 5}});
    addItem(items, {{"cstmDocType_code", u("ТД")}, {"cstmDeclDoc_code", 2}});
    addItem(items, {{"cstmDocType_code", u("ТД")}, {"cstmDeclDoc_code", 2}});
    // Declarations are counted once per distinct (type, declaration) pair. ТД 1, ТД 2 and ТД 2
    // again make 2 for ТД; ДТ 5 makes 1 for ДТ. Groups are listed in ascending type order, so ДТ
    // comes before ТД.
    EXPECT_EQ(shipping::attachedDocumentsText(items), u("Оригиналы ДТ - 1 шт., ТД - 2 шт.") + kSentence);

    // An item without a type or a declaration forms the first group, counted once.
    addItem(items, {});
    addItem(items, {});
    // The empty type sorts before every other, so its group leads. That leaves two spaces after
    // the prefix, one before an empty type name.
    EXPECT_EQ(shipping::attachedDocumentsText(items), u("Оригиналы  - 1 шт., ДТ - 1 шт., ТД - 2 шт.") + kSentence);
}

TEST(ShippingTexts, CommodityCodesAreDistinctAndAscending)
{
    Items items;
    addItem(items, {{"cstmCargo_code", u("7208510009")}});
    addItem(items, {{"cstmCargo_code", u("7208390000")}});
    addItem(items, {{"cstmCargo_code", u("7208510009")}});
    // The duplicate 7208510009 is dropped and the codes are sorted ascending, not kept in the
    // order they were added.
    EXPECT_EQ(shipping::commodityCodesText(items), u("7208390000, 7208510009"));
    addItem(items, {});
    // An item with no code adds an empty code, which sorts first and gives the text a leading ",
    // ".
    EXPECT_EQ(shipping::commodityCodesText(items), u(", 7208390000, 7208510009"));
}

TEST(ShippingTexts, ReferenceNumbersInTextOrderEachOnce)
{
    ClientDataSet links;
    links.createDataSet(shipping::billLinksSpec().fields);
    for (const char *n : {"12", "7", "12"})
        addItem(links, {{"loadOrder_number", u(n)}});
    // Unlike the commodity codes, the numbers keep the order in which they first appear: 12 stays
    // before 7 and its repeat is dropped.
    EXPECT_EQ(shipping::referenceNumbersText(links), u("12, 7"));
}

TEST(ShippingTexts, ItemFilterFromTypedPrefixes)
{
    struct Case
    {
        const char *ra, *waybill, *carrier, *expected;
    };
    // Blank or whitespace-only edits add no condition; " 12 " is trimmed to '12%'. Several
    // conditions are joined with "and", and the quote in 5'1 is doubled inside the SQL literal.
    const Case cases[] = {
        {"", " ", "", ""},
        {"12/3", "", "", "recAct_number like '12/3%'"},
        {" 12 ", "ЭА", "", "recAct_number like '12%' and waybillNumber like 'ЭА%'"},
        {"", "", "5'1", "carrierNumber like '5''1%'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shipping::itemFilterText(u(c.ra), u(c.waybill), u(c.carrier)), u(c.expected)) << c.expected;
}

TEST(ShippingTexts, RowDiffersWhenAnyOrderedQuantityIsNotTheAvailableOne)
{
    Items items;
    addItem(items, {{"loiWghtGr", 10.0}, {"exstWghtGr", 10.0}, {"loiPktCnt", 2}, {"exstPktCnt", 2}});
    // Ordered and available weight and piece count are equal here, so nothing differs.
    EXPECT_FALSE(shipping::orderedDiffersFromAvailable(items));
    // The second row orders one package (loiPkgCnt 1) but has no available package count
    // (exstPkgCnt null), which counts as a difference.
    addItem(items, {{"loiWghtGr", 10.0}, {"exstWghtGr", 10.0}, {"loiPkgCnt", 1}});
    EXPECT_TRUE(shipping::orderedDiffersFromAvailable(items));
}

TEST(ShippingMerges, ChosenReceivingActItemUpdatesItsItemOrIsAdded)
{
    Items items;
    // The existing item has a key (loItem_id 1) and act item code 40. A chosen row with the same
    // raItem_code must update this item rather than add a new one.
    addItem(items, {{"loItem_id", 1}, {"raItem_code", 40}, {"loiWghtGr", 5.0}});
    ClientDataSet chosen;
    chosen.createDataSet(shipping::loadOrderItemSpec().fields);
    addItem(chosen, {{"raItem_code", 40}, {"loiWghtGr", 7.5}, {"loiPktCnt", 3}, {"recAct_number", u("ПА-1")}});
    addItem(chosen, {{"raItem_code", 41}, {"loiWghtGr", 2.0}, {"recAct_number", u("ПА-2")}, {"nshWghtGr", 9.0}});
    // Rows are matched on raItem_code. Code 40 overwrites the quantities of the known item (5.0
    // becomes 7.5, pieces become 3). Code 41 has no match and is appended with all its columns and
    // no loItem_id.
    ASSERT_TRUE(shipping::mergeChosenItems(chosen, items));
    ASSERT_EQ(items.recordCount(), 2);
    items.first();
    EXPECT_EQ(items.value(u"loItem_id").toInt(), 1);
    EXPECT_DOUBLE_EQ(items.value(u"loiWghtGr").toDouble(), 7.5);
    EXPECT_EQ(items.value(u"loiPktCnt").toInt(), 3);
    EXPECT_TRUE(items.isNull(items.fieldIndex(u"recAct_number"))) << "a known item keeps its other columns";
    items.next();
    EXPECT_EQ(items.value(u"raItem_code").toInt(), 41);
    EXPECT_EQ(items.value(u"recAct_number").toString(), u("ПА-2"));
    EXPECT_TRUE(items.isNull(items.fieldIndex(u"loItem_id")));
}

TEST(ShippingMerges, ChosenLoadOrderItemsAddUpOnOneLink)
{
    ClientDataSet links;
    links.createDataSet(shipping::billLinksSpec().fields);
    // Existing link 3 already holds 100 kg and 2 packages of load order item 9.
    addItem(links, {{"exp_bll_items_id", 3}, {"loItem_code", 9}, {"bliWghtGr", 100.0}, {"bliPkgCnt", 2}});
    ClientDataSet chosen;
    chosen.createDataSet(shipping::billLinksSpec().fields);
    addItem(chosen, {{"loItem_code", 9}, {"bliWghtGr", 50.5}, {"bliPkgCnt", 1}});
    addItem(chosen, {{"loItem_code", 10}, {"bliWghtGr", 20.0}, {"loadOrder_number", u("П-7")}});
    addItem(chosen, {{"loItem_code", 10}, {"bliWghtGr", 1.0}});
    // Quantities add up per loItem_code: for 9, 100 + 50.5 = 150.5 and 2 + 1 = 3. The two chosen
    // rows for 10 become a single new link of 20 + 1 = 21 that keeps the order number from the
    // first row.
    ASSERT_TRUE(shipping::mergeChosenLinks(chosen, links));
    ASSERT_EQ(links.recordCount(), 2);
    links.first();
    EXPECT_DOUBLE_EQ(links.value(u"bliWghtGr").toDouble(), 150.5);
    EXPECT_EQ(links.value(u"bliPkgCnt").toInt(), 3);
    links.next();
    EXPECT_DOUBLE_EQ(links.value(u"bliWghtGr").toDouble(), 21.0);
    EXPECT_EQ(links.value(u"loadOrder_number").toString(), u("П-7"));
}

TEST(ShippingMerges, UnderloadListKeepsAListedItemAsItIs)
{
    ClientDataSet items;
    items.createDataSet(shipping::underloadItemSpec().fields);
    addItem(items, {{"ulItem_id", 1}, {"loItem_code", 9}, {"uliWghtGr", 4.0}});
    ClientDataSet chosen;
    chosen.createDataSet(shipping::underloadItemSpec().fields);
    addItem(chosen, {{"loItem_code", 9}, {"uliWghtGr", 50.0}});
    addItem(chosen, {{"loItem_code", 11}, {"uliWghtGr", 6.0}});
    // In an underload list a loItem_code already listed is left as it is, so 4.0 stays and the
    // chosen 50.0 is ignored. Only code 11 is added.
    ASSERT_TRUE(shipping::mergeUnderloadItems(chosen, items));
    ASSERT_EQ(items.recordCount(), 2);
    items.first();
    EXPECT_DOUBLE_EQ(items.value(u"uliWghtGr").toDouble(), 4.0);
    items.next();
    EXPECT_EQ(items.value(u"loItem_code").toInt(), 11);
}

TEST(ShippingMerges, AlignTakesTheAvailableQuantities)
{
    Items items;
    addItem(items, {{"loiWghtGr", 1.0}, {"exstWghtGr", 30.0}, {"exstPkgCnt", 4}, {"exstTtlVlm", 2.5}});
    // The available exst* quantities replace the ordered loi* ones on the current row: weight 1.0
    // becomes 30.0, and packages and volume are taken from the exst values. The test posts the row
    // before reading it back.
    ASSERT_TRUE(shipping::alignWithAvailable(items));
    ASSERT_TRUE(items.post());
    EXPECT_DOUBLE_EQ(items.value(u"loiWghtGr").toDouble(), 30.0);
    EXPECT_EQ(items.value(u"loiPkgCnt").toInt(), 4);
    EXPECT_DOUBLE_EQ(items.value(u"loiTtlVlm").toDouble(), 2.5);
}

class FromInstruction : public ::testing::Test
{
protected:
    ClientDataSet header, instr;
    // The header already holds an arrival, a vehicle, a shipper text and an older instruction
    // number. The instruction carries different values for each of these and also sets fields the
    // header leaves empty.
    void SetUp() override
    {
        header.createDataSet(shipping::loadOrderSpec().fields);
        addItem(header, {{"arrival_code", 1}, {"vehicle_ename", u("OLD")}, {"bllShipper", u("kept")}, {"loadInst_number", u("И-0")}});
        instr.createDataSet(shipping::loadInstructionSpec().fields);
        addItem(instr, {{"loadInst_id", 7}, {"loadInst_number", u("И-7")}, {"arrival_code", 2}, {"vehicle_ename", u("NEW")},
                        {"bllShipper", u("new shipper")}, {"cstmShipper", u("ООО")}, {"shipper_code", 5},
                        {"dischargePort_code", 3}, {"dischargePort_ename", u("SHANGHAI")}});
    }
};

TEST_F(FromInstruction, NoFillsOnlyEmptyFieldsButAlwaysTheInstruction)
{
    // With false only empty header fields are filled, so arrival 1, OLD and kept survive. The
    // instruction's own key and number (7, И-7) replace the old ones regardless. shipper_code
    // stays null even though the header's is empty.
    ASSERT_TRUE(shipping::fillFromInstruction(header, instr, false));
    EXPECT_EQ(header.value(u"loadInst_code").toInt(), 7);
    EXPECT_EQ(header.value(u"loadInst_number").toString(), u("И-7"));
    EXPECT_EQ(header.value(u"arrival_code").toInt(), 1);
    EXPECT_EQ(header.value(u"vehicle_ename").toString(), u("OLD"));
    EXPECT_EQ(header.value(u"bllShipper").toString(), u("kept"));
    EXPECT_EQ(header.value(u"cstmShipper").toString(), u("ООО"));
    EXPECT_EQ(header.value(u"dischargePort_ename").toString(), u("SHANGHAI"));
    EXPECT_TRUE(header.isNull(header.fieldIndex(u"shipper_code"))) << "the shipper never comes from an instruction";
}

TEST_F(FromInstruction, YesOverwrites)
{
    // With true the instruction's values replace the ones already in the header.
    ASSERT_TRUE(shipping::fillFromInstruction(header, instr, true));
    EXPECT_EQ(header.value(u"arrival_code").toInt(), 2);
    EXPECT_EQ(header.value(u"vehicle_ename").toString(), u("NEW"));
    EXPECT_EQ(header.value(u"bllShipper").toString(), u("new shipper"));
}

class BillRules : public ::testing::Test
{
protected:
    ClientDataSet header, goods, links, order;
    // The links come from two orders, П-2 then П-1: 10 + 5.5 kg and 2 + 1 packages. Only order П-2
    // is in the order dataset passed to the rules.
    void SetUp() override
    {
        header.createDataSet(shipping::billSpec().fields);
        addItem(header, {{"bllNumber", u("OLD-1")}});
        goods.createDataSet(shipping::billGoodsSpec().fields);
        links.createDataSet(shipping::billLinksSpec().fields);
        addItem(links, {{"loItem_code", 1}, {"loadOrder_number", u("П-2")}, {"bliWghtGr", 10.0}, {"bliPkgCnt", 2}});
        addItem(links, {{"loItem_code", 2}, {"loadOrder_number", u("П-1")}, {"bliWghtGr", 5.5}, {"bliPkgCnt", 1}});
        order.createDataSet(shipping::loadOrderSpec().fields);
        addItem(order, {{"loadOrder_number", u("П-2")}, {"bllShipper", u("SHIPPER")}, {"bllGoodsDescr", u("STEEL")}});
    }
};

TEST_F(BillRules, CopyAllAndOneGoodsLine)
{
    // FillAll takes the header from order П-2: its number becomes bllNumber and its shipper
    // becomes bllShipper. The reference numbers come out as П-1, П-2 even though the links list
    // П-2 first. MakeSingle makes one goods line with the order's description and the summed
    // quantities, 15.5 kg and 3 packages.
    ASSERT_TRUE(shipping::applyBillRules(header, goods, links, &order, shipping::HeaderRule::FillAll, true,
                                         shipping::CargoRule::MakeSingle));
    EXPECT_EQ(header.value(u"bllNumber").toString(), u("П-2"));
    EXPECT_EQ(header.value(u"bllShipper").toString(), u("SHIPPER"));
    EXPECT_EQ(header.value(u"bllRefNo").toString(), u("П-1, П-2"));
    ASSERT_EQ(goods.recordCount(), 1);
    EXPECT_EQ(goods.value(u"bllGoodsDescr").toString(), u("STEEL"));
    EXPECT_DOUBLE_EQ(goods.value(u"blgWghtGr").toDouble(), 15.5);
    EXPECT_EQ(goods.value(u"blgPkgCnt").toInt(), 3);
}

TEST_F(BillRules, SumsOnlyAndNothingWithoutTheOrder)
{
    // NotCopy leaves the header, and false builds no reference numbers here. MakeWithSums still
    // adds one goods line with the summed 15.5 kg but no description.
    ASSERT_TRUE(shipping::applyBillRules(header, goods, links, &order, shipping::HeaderRule::NotCopy, false,
                                         shipping::CargoRule::MakeWithSums));
    EXPECT_EQ(header.value(u"bllNumber").toString(), u("OLD-1"));
    ASSERT_EQ(goods.recordCount(), 1);
    EXPECT_TRUE(goods.isNull(goods.fieldIndex(u"bllGoodsDescr")));
    EXPECT_DOUBLE_EQ(goods.value(u"blgWghtGr").toDouble(), 15.5);

    ClientDataSet noGoods;
    noGoods.createDataSet(shipping::billGoodsSpec().fields);
    // Without an order nothing is copied into the header even with FillAll, and no goods line is
    // made even with MakeSingle. The reference numbers still come from the links.
    ASSERT_TRUE(shipping::applyBillRules(header, noGoods, links, nullptr, shipping::HeaderRule::FillAll, true,
                                         shipping::CargoRule::MakeSingle));
    EXPECT_EQ(header.value(u"bllNumber").toString(), u("OLD-1"));
    EXPECT_EQ(header.value(u"bllRefNo").toString(), u("П-1, П-2"));
    EXPECT_EQ(noGoods.recordCount(), 0);
}

TEST(ShippingTexts, TotalsOfALoadOrder)
{
    Items items;
    // An open but empty dataset gives six zeros.
    EXPECT_EQ(shipping::loadOrderTotals(items), (QStringList{u("0"), u("0"), u("0"), u("0"), u("0"), u("0")}));
    addItem(items, {{"loiWghtGr", 1234567.5}, {"loiPktCnt", 1200}, {"loiTtlVlm", 3.125}});
    addItem(items, {{"loiWghtGr", 0.25}, {"loiPktCnt", 34}});
    // 1234567.5 + 0.25 = 1234567.75 is shown with space thousands separators and a decimal comma.
    // The piece count 1200 + 34 = 1234 lands at index 2. The volume 3.125 is rounded to two
    // decimals, "3,13". The other columns have no values and stay "0".
    EXPECT_EQ(shipping::loadOrderTotals(items),
              (QStringList{u("1 234 567,75"), u("0"), u("1 234"), u("0"), u("0"), u("3,13")}));
    items.close();
    // A closed dataset gives six empty strings, not zeros.
    EXPECT_EQ(shipping::loadOrderTotals(items), QStringList(6, QString()));
}

TEST(ShippingMerges, CopiedGoodsLineKeepsTextsButNotKeyOrQuantities)
{
    // "Скопировать строку" of the bill: the common copy of an item line.
    shipping::BillEditor bill;
    // startNew opens an empty bill. Copying with appendItem(true) returns false while there is no
    // line to copy from.
    bill.startNew();
    ClientDataSet &goods = bill.goods();
    EXPECT_FALSE(bill.appendItem(true)); // nothing to copy
    addItem(goods, {{"bllGood_id", 4}, {"bllGoodsDescr", u("STEEL")}, {"cargoMark", u("M1")}, {"blgWghtGr", 5.0}, {"blgPkgCnt", 2}});
    // The copy takes the text columns of the current line but leaves the key bllGood_id and the
    // quantities null, so the new line neither repeats the row's key nor duplicates its weight.
    ASSERT_TRUE(bill.appendItem(true));
    ASSERT_EQ(goods.recordCount(), 2);
    goods.last();
    EXPECT_EQ(goods.value(u"bllGoodsDescr").toString(), u("STEEL"));
    EXPECT_EQ(goods.value(u"cargoMark").toString(), u("M1"));
    EXPECT_TRUE(goods.isNull(goods.fieldIndex(u"bllGood_id")));
    EXPECT_TRUE(goods.isNull(goods.fieldIndex(u"blgWghtGr")));
    EXPECT_TRUE(goods.isNull(goods.fieldIndex(u"blgPkgCnt")));
}

// The cargo picker says at once what the load order item save would refuse:
// a chosen quantity past what its act item has left, in the save's words.
TEST(ShippingQuantities, AChosenQuantityPastWhatIsLeftIsNamed)
{
    const struct
    {
        const char *name;
        std::initializer_list<std::pair<const char *, QVariant>> row;
        const char *expected; // empty: it fits
    } cases[] = {
        {"all that is left", {{"loiWghtGr", 43500.0}, {"exstWghtGr", 43500.0}}, ""},
        {"typed far past it",
         {{"loiWghtGr", 999999.0}, {"exstWghtGr", 43500.0}, {"raiComWghtGr", 68500.0}},
         "Приемный акт 1201, позиция 1: в поручениях уже 25 000 кг из 68 500 кг, доступно 43 500 кг."},
        {"net", {{"loiWghtNt", 10.5}, {"exstWghtNt", 10.25}, {"raiComWghtNt", 20.0}},
         "Приемный акт 1201, позиция 1: нетто в поручениях уже 9,75 кг из 20 кг, доступно 10,25 кг."},
        {"packages", {{"loiPkgCnt", 3}, {"exstPkgCnt", 2}, {"raiComPkgCnt", 4}},
         "Приемный акт 1201, позиция 1: упаковок в поручениях уже 2 из 4, доступно 2."},
        {"nothing left, nothing asked", {{"exstWghtGr", -5.0}}, ""},
        {"a thousandth of rounding", {{"loiTtlVlm", 0.30000000000000004}, {"exstTtlVlm", 0.3}}, ""},
    };
    // Each case uses a fresh dataset holding act 1201, position 1, and overwrites only the
    // quantities of its row before asking for the message.
    for (const auto &c : cases) {
        Items items;
        addItem(items, {{"recAct_number", u("1201")}, {"raItem_SN", 1}});
        items.edit();
        for (const auto &[f, v] : c.row)
            items.setValue(u(f), v);
        items.post();
        // The "already" amount is the act item total minus what is left. For gross weight, 68500 -
        // 43500 = 25000. For net, 20 - 10.25 = 9.75. For packages, 4 - 2 = 2. Asking for exactly
        // what is left, nothing while nothing is left, or a volume off only by floating point
        // noise gives an empty text.
        EXPECT_EQ(shipping::orderedOverAvailableError(items), u(c.expected)) << c.name;
    }
}

TEST(ShippingQuantities, QuantitiesReadAsTheMessagesShowThem)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{68500, "68 500"}, {0, "0"}, {0.125, "0,125"}, {1234567.5, "1 234 567,5"}, {-20, "-20"}, {999.9996, "1 000"}};
    for (const auto &c : cases)
        EXPECT_EQ(shipping::quantityText(c.value), u(c.text)) << c.value;
}
