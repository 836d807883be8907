// The reports' rules without a window: statements, calculated columns,
// regrouping and numbering, the filter panel's texts.
#include "cargologic.h"

#include <gtest/gtest.h>

#include <map>

using namespace qv;
using namespace qv::cargo;

namespace {

// A dataset with these fields and rows.
void fill(ClientDataSet &ds, const QList<Field> &fields, const std::vector<QVariantList> &rows)
{
    // Closing first lets a dataset that already has a structure be filled again. The ASSERT in a
    // void helper only leaves fill, not the test.
    ds.close();
    ASSERT_TRUE(ds.createDataSet(fields));
    for (const QVariantList &r : rows) {
        ds.append();
        for (int i = 0; i < r.size(); ++i)
            ds.setValue(i, r[i]);
        ds.post();
    }
    // Merging the change log makes the appended rows count as loaded data instead of pending
    // edits.
    ds.mergeChangeLog();
}

// Walks from the first record to eof, so the dataset is left at eof. Numbers come out in their
// string form, for example 1.5 as "1.5".
QStringList column(ClientDataSet &ds, const char *field)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(QString::fromLatin1(field)).toString();
    return out;
}

} // namespace

// Vessel, shipper, on-hand and register statements begin with "exec", and the others do not. Some
// procedures take quoted dd.MM.yyyy dates and others yyyyMMdd. The balance statement drops any
// invalid date and puts the end date before the begin date.
TEST(CargoTexts, StatementsAsSent)
{
    const QDate s(2026, 3, 1), e(2026, 3, 31);
    const struct
    {
        QString got;
        const char *expected;
    } cases[] = {
        {vesselText("rptVessel_CstmDocLoadOrders", 17), "exec frwd.dbo.rptVessel_CstmDocLoadOrders @arrival_code=17"},
        {arrivalsByConsigneeText(s, e), "frwd.dbo.rptSpisokVag @date_begin='01.03.2026', @date_end='31.03.2026'"},
        {stockOnDateText(e), "frwd.dbo.rptOstatokPa @date_begin='31.03.2026'"},
        {manifestInfoText(s, e), "frwd.dbo.rptVessels_manifestInfo @date_begin='20260301', @date_end='20260331'"},
        {loadInfoText(s, e), "frwd.dbo.rptVessels_loadInfo1 @date_begin='20260301', @date_end='20260331'"},
        {stockByShipperText(5, e), "exec frwd.dbo.rptOstatokPaShipper @shipper_code=5, @date_begin = '20260331'"},
        {stockByShipperTermText(5, 60, s),
         "exec frwd.dbo.rptOstatokPaShipper @shipper_code=5, @srok = 60, @date_begin = '20260301'"},
        {cargoOnHandText(), "exec frwd.dbo.rptCargo_existsAndShipped"},
        {declarationTotalsText(9), "exec frwd.dbo.rptBalansGTD_Ves @cstmDeclDoc_code=9"},
        {declarationBalanceText(9, s, e), "frwd.dbo.rptBalansGTD @cstmDeclDoc_code=9,@date_end= '31.03.2026',@date_begin= '01.03.2026'"},
        {declarationBalanceText(9, QDate(), QDate()), "frwd.dbo.rptBalansGTD @cstmDeclDoc_code=9"},
        {declarationBalanceText(9, s, QDate()), "frwd.dbo.rptBalansGTD @cstmDeclDoc_code=9,@date_begin= '01.03.2026'"},
        {shippedRegisterText(), "exec frwd.dbo.rptShpdCargo_DT"},
        {padded("Нет данных"), "          Нет данных              "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
    // "12; drop" gives an empty key instead of the number.
    EXPECT_EQ(keyText("12; drop"), "");
    // An impossible calendar date is invalid, and surrounding spaces are trimmed before parsing.
    EXPECT_FALSE(dateOfText("31.02.2026").isValid());
    EXPECT_EQ(dateOfText(" 01.12.2026 "), QDate(2026, 12, 1));
}

TEST(CargoTexts, CalculatedColumns)
{
    // The container number wins unless it is blank after trimming. Otherwise the trimmed wagon
    // number is used.
    EXPECT_EQ(wagonOrContainer("  ", " 52345678 "), "52345678");
    EXPECT_EQ(wagonOrContainer(" MSCU1234567 ", "52345678"), "MSCU1234567");
    // " Н/У " becomes ШТ after trimming, and other packaging passes through.
    EXPECT_EQ(packageShort(" Н/У "), "ШТ");
    EXPECT_EQ(packageShort("МЕШ"), "МЕШ");
    // The port is the text before the slash, and empty when there is no slash.
    EXPECT_EQ(portOf("ROTTERDAM/NL"), "ROTTERDAM");
    EXPECT_EQ(portOf("ROTTERDAM"), "");
    EXPECT_EQ(portOf("   "), "");
    // The first value is used unless it is blank, and either way it is prefixed with "N ".
    EXPECT_EQ(billText(" ", "123"), "N 123");
    EXPECT_EQ(billText("BL-7", "123"), "N BL-7");
    EXPECT_EQ(deliveryText("FOB", ""), "FOB");
    // The office comes from the slashed form only: without slashes it is empty.
    EXPECT_EQ(customsOfficeOf("10216100/010326/0001234"), "10216100");
    EXPECT_EQ(declSerialOf("10216100/010326/0001234"), "0001234");
    EXPECT_EQ(customsOfficeOf("102161000103260001234"), "");
    EXPECT_EQ(declSerialOf("102161000103260001234"), "0010326");
    EXPECT_EQ(declSerialOf("  "), "");
    // The cost is days times the rate parsed from text. A blank or non-numeric rate gives null,
    // not zero.
    EXPECT_EQ(storageCost(10, "2.5").toDouble(), 25.0);
    EXPECT_EQ(storageCost(0, "7").toDouble(), 0.0);
    EXPECT_TRUE(storageCost(10, "  ").isNull());
    EXPECT_TRUE(storageCost(10, "abc").isNull());
}

// Only a leading ОАО and its first pair of quotes are removed, and the result is trimmed. ЗАО is
// kept, and later quotes stay.
TEST(CargoTexts, ShipperNamesCleaned)
{
    EXPECT_EQ(cleanShipperName(" ОАО \"Северсталь\" "), "Северсталь");
    EXPECT_EQ(cleanShipperName("  ЗАО Металл  "), "ЗАО Металл");
    EXPECT_EQ(cleanShipperName("ОАО \"А\" и \"Б\""), "А и \"Б\"");
}

// Grouping by load order gives one row per order, joins every declaration number with ", "
// including repeats, and sums kilograms as tonnes: 1000 + 500 → 1.5, and 250 → 0.25. The shipper
// names are cleaned and EKSP is the same constant on each row.
TEST(CargoRegroup, ByLoadOrderListsEveryDeclarationAndSumsTonnes)
{
    ClientDataSet src, dst;
    fill(src,
         {Field("loadOrder_number", FieldType::String, 10), Field("cstmDocNumber", FieldType::String, 23),
          Field("rsltWghtGr", FieldType::Float), Field("shipper_rname", FieldType::String, 100),
          Field("vehicle_ename", FieldType::String, 30)},
         {{"1", "D1", 1000.0, "ОАО \"Сталь\"", "VOLNA"}, {"1", "D1", 500.0, "ОАО \"Сталь\"", "VOLNA"},
          {"2", "D2", 250.0, " Прокат ", "VOLNA"}});
    regroupDeclarations(src, dst, true);
    EXPECT_EQ(column(dst, "loadOrder_number"), (QStringList{"1", "2"}));
    EXPECT_EQ(column(dst, "cstmDocNumber"), (QStringList{"D1, D1", "D2"}));
    EXPECT_EQ(column(dst, "rsltWghtGr"), (QStringList{"1.5", "0.25"}));
    EXPECT_EQ(column(dst, "shipper_rname"), (QStringList{"Сталь", "Прокат"}));
    EXPECT_EQ(column(dst, "EKSP"), (QStringList{"ЛАВЕНТА", "ЛАВЕНТА"}));

    // Passing false lists each declaration number once, with the same sums.
    regroupDeclarations(src, dst, false);
    EXPECT_EQ(column(dst, "cstmDocNumber"), (QStringList{"D1", "D2"}));
    EXPECT_EQ(column(dst, "rsltWghtGr"), (QStringList{"1.5", "0.25"}));
}

TEST(CargoRegroup, ByDeclarationSplitsOneLoadOrder)
{
    ClientDataSet src, dst;
    fill(src,
         {Field("loadOrder_number", FieldType::String, 10), Field("cstmDocNumber", FieldType::String, 23),
          Field("rsltWghtGr", FieldType::Float)},
         {{"1", "D1", 1000.0}, {"1", "D2", 2000.0}, {"1", "D2", 2000.0}});
    // Passing false splits load order 1 by declaration: D1 1000 → 1, and D2 2000 + 2000 → 4.
    regroupDeclarations(src, dst, false);
    EXPECT_EQ(column(dst, "cstmDocNumber"), (QStringList{"D1", "D2"}));
    EXPECT_EQ(column(dst, "rsltWghtGr"), (QStringList{"1", "4"}));
}

TEST(CargoDeclarations, GoodsNumberedAndSplitForTheDtList)
{
    ClientDataSet decl, dt;
    QList<Field> f{Field("cstmDocNumber", FieldType::String, 23), Field("rai_cstmCodes", FieldType::String, 20),
                   Field("carrierNumber", FieldType::String, 20), Field("exsPkgCnt", FieldType::Integer),
                   Field("exsWghtNt", FieldType::Float), Field("exsWghtGr", FieldType::Float),
                   Field("loadOrder_number", FieldType::String, 10), Field("lNumTov", FieldType::Integer)};
    fill(decl, f,
         {{"D1", "3", "W3", 3, 3000.0, 3100.0, "12"}, {"D1", "1", "W1", 1, 1000.0, 1100.0, "10"},
          {"D1", "2", "W2", 2, 2000.0, 2100.0, ""}, {"D1", "1", "W4", 4, 4000.0, 4100.0, "10"}});
    // The rows are sorted by rai_cstmCodes and lNumTov counts distinct codes, so codes 1, 1, 2, 3
    // get 1, 1, 2, 3.
    numberDeclarationGoods(decl);
    EXPECT_EQ(column(decl, "rai_cstmCodes"), (QStringList{"1", "1", "2", "3"}));
    EXPECT_EQ(column(decl, "lNumTov"), (QStringList{"1", "1", "2", "3"}));

    // Rows with code "1" fill m1/n1/b1 and the others fill m2/n2/b2, as packages, net tonnes and
    // gross tonnes. For W1 that is 1 package, 1000 kg → 1 and 1100 kg → 1.1, with zeros in the
    // other half.
    fillDtRows(decl, dt);
    std::map<QString, QString> split; // wagon -> m1/n1/b1 m2/n2/b2
    for (dt.first(); !dt.eof(); dt.next())
        split[dt.value(u"vagon").toString()] = QStringList{dt.value(u"m1").toString(), dt.value(u"n1").toString(),
                                                           dt.value(u"b1").toString(), dt.value(u"m2").toString(),
                                                           dt.value(u"n2").toString(), dt.value(u"b2").toString()}
                                                   .join(' ');
    EXPECT_EQ(split["W1"], "1 1 1.1 0 0 0");
    EXPECT_EQ(split["W4"], "4 4 4.1 0 0 0");
    EXPECT_EQ(split["W2"], "0 0 0 2 2 2.1");
    EXPECT_EQ(split["W3"], "0 0 0 3 3 3.1");

    // Empty values that sort first are not listed; repeats are listed once.
    EXPECT_EQ(gatherList(decl, "loadOrder_number", "loadOrder_number"), "10, 12");
}


// loadWithFields adds NWAG, worked out for each row from the container and wagon numbers, plus a
// plain lNumTov field. The " " container falls back to W1.
TEST(CargoData, FurtherFieldsJoinALoadedPacket)
{
    ClientDataSet src;
    fill(src, {Field("containerN", FieldType::String, 20), Field("carrierNumber", FieldType::String, 20)},
         {{" ", "W1"}, {"C1", "W2"}});
    ClientDataSet ds;
    ASSERT_TRUE(loadWithFields(ds, src.packet(),
                               {calcField("NWAG", FieldType::String, 20,
                                          [](const ClientDataSet &d) {
                                              return wagonOrContainer(d.value(u"containerN").toString(),
                                                                      d.value(u"carrierNumber").toString());
                                          }),
                                Field("lNumTov", FieldType::Integer)}));
    EXPECT_EQ(column(ds, "NWAG"), (QStringList{"W1", "C1"}));
    // The sort list ends with ';'. After sorting by carrierNumber the last row is W2.
    ASSERT_TRUE(orderBy(ds, "carrierNumber;"));
    ds.last();
    EXPECT_EQ(ds.value(u"carrierNumber").toString(), "W2");
    // A packet that cannot be read fails and leaves the two loaded rows in place.
    EXPECT_FALSE(loadWithFields(ds, "not a packet", {}));
    EXPECT_EQ(ds.recordCount(), 2);
}

