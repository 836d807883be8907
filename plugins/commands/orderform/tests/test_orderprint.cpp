/*
 * Tests the load order print and electronic documents against data built here: header, item and
 * goods-line packets, a fake UI that records dialogs, previews and errors, and a fake folder whose
 * navigator answers each SQL statement by matching substrings. The tests check the small text
 * helpers and file names first, then the printed layout of each form, then the XML element order
 * and values, and last execute() end to end with cancelled dialogs, failed reads and a blank
 * namespace.
 */
#include "fakehost.h"
#include "orderprint.h"
#include "printtest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace qv::order;
using qvtest::intField;
using qvtest::textField;

namespace {

// Typed field makers for the packets below, beside the text and integer ones from qvtest.
qv::Field num(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Float); }
qv::Field date(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::DateTime); }
qv::Field memo(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Memo); }

// One header row; number and vessel are parameters so the command tests can give each order id its
// own number, and the memo fields hold CR LF breaks and edge blanks to exercise joining and
// trimming.
QByteArray headerPacket(const QString &number = QStringLiteral("12/1"), const QString &vessel = QStringLiteral("ALFA"))
{
    return qvtest::packet(
        {intField("loadOrder_id"), textField("loadOrder_number"), date("loadOrder_date"), textField("inCstmNumber", 30),
         textField("sExecutor_rsname", 50), textField("vessel_ename", 30), textField("falgCountryEName", 30),
         textField("loadPort_descr", 100), textField("dischargePort_descr", 100), memo("cstmShipper"),
         memo("cstmConsignee"), textField("cargoDescription", 100), textField("deliveryTerms_code"),
         textField("deliveryPlace", 50), textField("contractNumbers", 50), memo("cstmRemark1"), memo("cstmRemark2"),
         memo("stvdRemark1"), textField("cstmDeclCargo_SNs", 50)},
        {{1, number, QDateTime(QDate(2016, 2, 15), QTime(0, 0)), "12345678/010118/0001234", "PORT LLC", vessel, "Malta",
          "Ostralevsk", "Riga / LVRIX", "  shipper\r\nline2 ", "First line\r\nSecond line", "Steel coils", "FOB",
          "Ostralevsk", "C-1", " remark one ", "Chief\r\n Ivanov I.I. ", "stv\r\nremark", "1, 2"}});
}

// Three item rows deliberately out of order: sorted by declaration then item they become DT-1/1
// (CAR1, container " "), DT-1/2 (MSKU1), DT-2/1 (CAR3, container ""); gross weights sum to 600.
QByteArray itemsPacket()
{
    return qvtest::packet({textField("cstmDocNumber", 23), intField("cstmDeclCargo_SN"), textField("waybillNumber"),
                           textField("containerN"), textField("carrierNumber"), num("loiPacketCount"),
                           num("loiWeightGross"), num("loiWeightNett")},
                          {{"DT-2", 1, "W3", "", "CAR3", 1.0, 300.0, 290.0},
                           {"DT-1", 2, "W2", "MSKU1", "CAR2", 2.0, 200.0, 190.0},
                           {"DT-1", 1, "W1", " ", "CAR1", 3.0, 100.0, 90.0}});
}

// Goods lines for the XML; with rows false the packet keeps the same fields but no rows, for the
// empty goods table case.
QByteArray dtPacket(bool rows = true)
{
    std::vector<std::vector<QVariant>> r;
    if (rows)
        r = {{"10", "DT-2", 1, "7208", 300.5, 290.0}, {"10", "DT-1", 2, "7209", 200.0, 190.0}};
    return qvtest::packet({textField("cstmDocType_code", 3), textField("cstmDocNumber", 23), intField("cstmDeclCargo_SN"),
                           textField("cstmCargo_code", 12), num("dtWghtGr"), num("dtWghtNt")},
                          r);
}

// Records every UI call; tests set setup and folder beforehand to script the dialogs.
class FakeUi : public OrderUi
{
public:
    // A default PrintSetup means form 10, combined, no PDF; reset() stands for the print dialog
    // closed without confirming.
    std::optional<PrintSetup> setup = PrintSetup{};
    QString folder; // "" cancels the folder dialog
    QStringList offered, errors;
    std::vector<qv::report::PreparedReport> shown;
    std::optional<PrintSetup> askSetup() override { return setup; }
    QString chooseFolder(const QString &start) override
    {
        offered << start;
        return folder;
    }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
    void error(const QString &text) override { errors << text; }
};

// The child element names and texts of the first element called name.
QList<QPair<QString, QString>> childrenOf(const QByteArray &xml, const QString &name)
{
    QList<QPair<QString, QString>> out;
    QXmlStreamReader r(xml);
    // depth stays -1 until the named element opens, is 0 inside it and 1 on its direct children;
    // deeper elements only move the counter, so only direct children are listed.
    int depth = -1;
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (depth < 0 && r.name() == name) {
                depth = 0;
                continue;
            }
            if (depth >= 0 && ++depth == 1)
                out.append({r.name().toString(), QString()});
        } else if (r.isCharacters() && depth == 1 && !r.isWhitespace()) {
            // Only non-blank text at depth 1 is kept, so a child holding nested elements keeps an
            // empty text.
            out.last().second = r.text().toString();
        } else if (r.isEndElement() && depth >= 0) {
            // Closing the named element itself ends the scan; if it never appears the list stays
            // empty.
            if (depth == 0)
                break;
            --depth;
        }
    }
    return out;
}

} // namespace

TEST(OrderTexts, BillNumberUpToFirstSlash)
{
    EXPECT_EQ(bllNumberText(QStringLiteral("12/1")), QStringLiteral("12"));
    EXPECT_EQ(bllNumberText(QStringLiteral("12/1/3")), QStringLiteral("12"));
    EXPECT_EQ(bllNumberText(QStringLiteral("12")), QStringLiteral("12"));
    // Packs the two switches into two digits: form 10 gives 0 and 0, 11 gives lDog 1, 12 gives
    // both 1.
    EXPECT_EQ(lDogOf(10) * 10 + lNakOf(10), 0);
    EXPECT_EQ(lDogOf(11) * 10 + lNakOf(11), 10);
    EXPECT_EQ(lDogOf(12) * 10 + lNakOf(12), 11);
}

TEST(OrderTexts, PdfFileNames)
{
    PdfNames combined(QStringLiteral("/out"), true, 2);
    // Combined names stay empty until the count of orders is reached, then name the first vessel
    // with every number, each "/" turned into "-".
    EXPECT_EQ(combined.add(1, QStringLiteral("ALFA"), QStringLiteral("12/1")), QString());
    EXPECT_EQ(combined.add(2, QStringLiteral("BETA"), QStringLiteral("13/1")), QStringLiteral("/out/ALFA - 12-1 13-1.pdf"));
    PdfNames each(QStringLiteral("/out"), false, 2);
    EXPECT_EQ(each.add(1, QStringLiteral("ALFA"), QStringLiteral("12/1")), QStringLiteral("/out/ALFA - 12-1.pdf"));
    // The dots and slash of "../13" do not survive into the name, so the file stays directly in
    // /out.
    EXPECT_EQ(each.add(2, QStringLiteral("ALFA"), QStringLiteral("../13")), QStringLiteral("/out/ALFA - --13.pdf"));
    EXPECT_EQ(xmlFileName(QStringLiteral("/out"), QStringLiteral("ALFA"), QStringLiteral("12/3")),
              QStringLiteral("/out/ALFA - 12-3.xml"));
}

TEST(OrderLayout, PrintFormsShowItemNumbersAndGroupsAsAsked)
{
    const struct
    {
        int form;
        bool numbersRow, itemTotals;
    } cases[] = {{10, false, false}, {11, true, false}, {12, true, true}};
    for (const auto &c : cases) {
        qv::ClientDataSet h, items;
        h.loadPacket(headerPacket());
        items.loadPacket(itemsPacket());
        const auto p = qv::report::prepare(loadOrderReport(h, items, c.form), qvtest::fixedMeasurer());
        const QStringList t = qvtest::allTexts(p);
        EXPECT_TRUE(t.contains(QStringLiteral("Поручение № 12/1 от ______.02.2016"))) << c.form;
        // The flag country comes from "Malta" and is printed upper-case.
        EXPECT_TRUE(t.contains(QStringLiteral("MALTA")));
        // The bill number is "12/1" cut at the first "/".
        EXPECT_TRUE(t.contains(QStringLiteral("12"))); // "Коносамент №:"
        EXPECT_EQ(t.contains(QStringLiteral("Товар №:")), c.numbersRow) << c.form;
        EXPECT_EQ(t.contains(QStringLiteral("   Итого по товару:")), c.itemTotals) << c.form;
        EXPECT_EQ(t.contains(QStringLiteral("Товар №: 2")), c.itemTotals) << c.form;
        // Two declarations, DT-1 and DT-2, give two declaration totals in every form.
        EXPECT_EQ(t.count(QStringLiteral("   Итого по ДТ:")), 2);
        EXPECT_TRUE(t.contains(QStringLiteral("   Итого по поручению:")));
        // 100 + 200 + 300 gross from the three item rows.
        EXPECT_TRUE(t.contains(QStringLiteral("600"))); // total gross
        EXPECT_TRUE(t.contains(QStringLiteral("Лист: ")) && t.contains(QStringLiteral("1/1")));
        // Rows by declaration and item; a blank container number gives the carrier's.
        const int w1 = t.indexOf(QStringLiteral("CAR1")), w2 = t.indexOf(QStringLiteral("MSKU1")),
                  w3 = t.indexOf(QStringLiteral("CAR3"));
        // Expected order after sorting is DT-1/1, DT-1/2, DT-2/1; the single-space container of
        // DT-1/1 counts as blank.
        EXPECT_TRUE(w1 >= 0 && w1 < w2 && w2 < w3) << w1 << w2 << w3;
    }
}

TEST(OrderXml, DocumentLayoutAndValues)
{
    qv::ClientDataSet h, goods;
    h.loadPacket(headerPacket());
    goods.loadPacket(dtPacket());
    const QByteArray xml = commissionShipmentXml(h, goods, QStringLiteral("http://x.test/TD/Document"));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.left(60).toStdString();
    // The root carries a fixed configuration attribute and binds the prefix to the ns argument.
    EXPECT_TRUE(xml.contains("<COMMISSIONSHIPMENT vkrtd:CfgName=\"commissionshipment_zrm.cfg.xml\" "
                             "xmlns:vkrtd=\"http://x.test/TD/Document\">"));

    const auto item = childrenOf(xml, QStringLiteral("COMMISSIONSHIPMENT_ITEM"));
    // pos below is 1-based, hence item[c.pos - 1].
    ASSERT_EQ(item.size(), 84);
    const struct
    {
        int pos;
        const char *name, *value;
    } cases[] = {
        {1, "DOC_ID", ""},
        {3, "WarehouseName", "PORT LLC"},
        {4, "BorderCustomCode", "12345678"},
        {6, "DocumentNumber", "12/1"},
        {7, "DocumentDate", "15.02.2016"},
        {10, "Carrier_Name", "ООО \"Велькорт транссервис\""},
        {11, "Carrier_PostalCode", "г.Остралевск"},
        {17, "Consignee_Name", "First line Second line"},
        {24, "Consignor_Name", "shipper line2"},
        {38, "VesselName", "ALFA"},
        {41, "VesselNationality", "Malta"},
        {44, "UnloadingName", "Riga / LVRIX"},
        {48, "DeliveryTermsStringCode", "FOB"},
        {49, "ContractNum", "C-1"},
        {56, "Note", "remark one stv remark"},
        {59, "DocSig_PersonName", "Ivanov I.I."},
        {78, "ReceiptOfCaptain", ""},
        {79, "COMMISSIONSHIPMENTGoods", ""},
        {84, "TotalVolumeQuantity", ""},
    };
    // Values traced: consignee "First line\r\nSecond line" joins lines with a space; consignor is
    // also trimmed; the note joins cstmRemark1 and stvdRemark1; the signer is the trimmed second
    // line of cstmRemark2; the customs code keeps "12345678" of "12345678/010118/0001234";
    // positions 10 and 11 are fixed texts not taken from the header.
    for (const auto &c : cases) {
        EXPECT_EQ(item[c.pos - 1].first, QString::fromUtf8(c.name)) << c.pos;
        EXPECT_EQ(item[c.pos - 1].second, QString::fromUtf8(c.value)) << c.pos;
    }

    const auto goodsItem = childrenOf(xml, QStringLiteral("COMMISSIONSHIPMENTGOODS_ITEM"));
    ASSERT_EQ(goodsItem.size(), 23);
    // The packet lists DT-2 first, so DT-1 leading shows the goods are sorted by declaration; its
    // item number is 2 and cargo code 7209.
    EXPECT_EQ(goodsItem[3].second, QStringLiteral("DT-1")); // declaration order
    EXPECT_EQ(goodsItem[1].second, QStringLiteral("2"));
    EXPECT_EQ(goodsItem[6].second, QStringLiteral("7209"));
    // The goods description is the header's cargoDescription, not a goods field.
    EXPECT_EQ(goodsItem[7].second, QStringLiteral("Steel coils"));
    EXPECT_EQ(goodsItem[14].first, QStringLiteral("GrossWeightQuantity"));
    EXPECT_EQ(goodsItem[22].first, QStringLiteral("COMMISSIONSHIPMENTContainer"));
    EXPECT_EQ(childrenOf(xml, QStringLiteral("COMMISSIONSHIPMENTCONTAINER_ITEM")).size(), 4);
    EXPECT_EQ(xml.count("<COMMISSIONSHIPMENTGOODS_ITEM>"), 2);
    // DT-2's 300.5 gross is written with a decimal comma.
    EXPECT_TRUE(xml.contains("<GrossWeightQuantity>300,5</GrossWeightQuantity>"));
}

TEST(OrderXml, ShortCustomsNumberWholeAndNoGoodsGivesEmptyTable)
{
    qv::ClientDataSet h, goods;
    h.loadPacket(headerPacket());
    // The header row is edited and posted before the document is built, so the changed values are
    // what it reads.
    h.edit();
    h.setValue(u"inCstmNumber", QStringLiteral("1234"));
    h.setValue(u"cstmRemark2", QStringLiteral(" one line "));
    h.post();
    goods.loadPacket(dtPacket(false));
    const QByteArray xml = commissionShipmentXml(h, goods, QStringLiteral("http://x.test/TD/Document"));
    const auto item = childrenOf(xml, QStringLiteral("COMMISSIONSHIPMENT_ITEM"));
    ASSERT_EQ(item.size(), 84);
    // A customs number without "/" is written whole.
    EXPECT_EQ(item[3].second, QStringLiteral("1234"));
    // A one-line cstmRemark2 gives the signer as that line trimmed.
    EXPECT_EQ(item[58].second, QStringLiteral("one line"));
    // With no goods rows childrenOf finds no children under the goods element.
    EXPECT_TRUE(childrenOf(xml, QStringLiteral("COMMISSIONSHIPMENTGoods")).isEmpty());
}

class OrderCommand : public ::testing::Test
{
protected:
    qvtest::RecordingNavigator nav;
    qvtest::FakeFolder folder{&nav};
    FakeUi ui;
    QTemporaryDir dir;
    // Each test gets its own temporary folder, so the settings path and written files start empty;
    // "urn:td" is a set namespace.
    Environment env{dir.filePath(QStringLiteral("setup.INI")), qvtest::fixedMeasurer(), QStringLiteral("urn:td")};
    QString failOn; // a statement part whose call fails

    void SetUp() override
    {
        folder.select(qvtest::packet({intField("loadOrder_id")}, {{1}, {2}, {3}}));
        // A statement containing failOn fails before any other match; header statements get the
        // last character of the SQL as the order number, so id 1 gives "1/1" and ids must be
        // single digits.
        nav.answer = [this](const QString &sql) {
            if (!failOn.isEmpty() && sql.contains(failOn))
                return qvtest::Answer{false, {}};
            if (sql.contains(QLatin1String("_prn @loadOrder_id =")))
                return qvtest::Answer{true, headerPacket(sql.right(1) + QStringLiteral("/1"))};
            if (sql.contains(QLatin1String("dtList")))
                return qvtest::Answer{true, dtPacket()};
            return qvtest::Answer{true, itemsPacket()};
        };
    }
};

TEST_F(OrderCommand, CombinedPrintShowsAllOrdersInOnePreview)
{
    qv::order::execute(cmdDocPrint, &folder, ui, env);
    // Three orders, each a header read then an items read: six statements, header first.
    EXPECT_EQ(nav.statements.size(), 6);
    EXPECT_EQ(nav.statements[0], QStringLiteral("exec frwd.dbo.expLoadOrder_prn @loadOrder_id =1"));
    EXPECT_EQ(nav.statements[1], QStringLiteral("exec frwd.dbo.expLoadOrder_items_prn @loadOrder_code =1"));
    EXPECT_EQ(nav.statements[5], QStringLiteral("exec frwd.dbo.expLoadOrder_items_prn @loadOrder_code =3"));
    // Combined mode gives a single preview holding all three orders' titles.
    ASSERT_EQ(ui.shown.size(), 1u);
    const QStringList t = qvtest::allTexts(ui.shown[0]);
    for (const char *title : {"Поручение № 1/1 от ______.02.2016", "Поручение № 2/1 от ______.02.2016",
                              "Поручение № 3/1 от ______.02.2016"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(title))) << title;
    EXPECT_TRUE(ui.offered.isEmpty()); // no folder asked without PDF
    // Expects the fake folder's refs counter to be 0 when execute returns.
    EXPECT_EQ(folder.refs, 0);
}

TEST_F(OrderCommand, FailedReadShowsNothingCancelPrintsNothing)
{
    // Only the third order's items read fails, yet nothing is previewed for the first two either.
    failOn = QStringLiteral("items_prn @loadOrder_code =3");
    qv::order::execute(cmdDocPrint, &folder, ui, env);
    EXPECT_TRUE(ui.shown.empty());

    failOn.clear();
    nav.statements.clear();
    ui.setup.reset();
    qv::order::execute(cmdDocPrint, &folder, ui, env);
    // A cancelled print dialog stops everything before any SQL is run.
    EXPECT_TRUE(nav.statements.isEmpty());

    ui.setup = PrintSetup{10, false, false}; // one preview per order
    qv::order::execute(cmdDocPrint, &folder, ui, env);
    EXPECT_EQ(ui.shown.size(), 3u);
    // cmdDocNew is not one of the two handled commands, so nothing is shown.
    qv::order::execute(cmdDocNew, &folder, ui, env);
    EXPECT_EQ(ui.shown.size(), 3u);
}

TEST_F(OrderCommand, PdfFilesInTheChosenFolder)
{
    ui.folder = dir.path();
    ui.setup = PrintSetup{12, true, true};
    qv::order::execute(cmdDocPrint, &folder, ui, env);
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(QLatin1Char('\n')).toStdString();
    // Combined PDF with form 12: one file named by the first vessel and all three numbers, and no
    // preview.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ALFA - 1-1 2-1 3-1.pdf"))));
    EXPECT_TRUE(ui.shown.empty());

    // One per order; a cancelled choice uses the folder kept in setup.INI.
    ui.folder.clear();
    ui.setup = PrintSetup{10, false, true};
    qv::order::execute(cmdDocPrint, &folder, ui, env);
    // The folder dialog is still offered, starting at the previous folder, and the files go there
    // though the choice was cancelled.
    EXPECT_EQ(ui.offered.last(), dir.path());
    for (const char *f : {"ALFA - 1-1.pdf", "ALFA - 2-1.pdf", "ALFA - 3-1.pdf"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8(f)))) << f;
}

TEST_F(OrderCommand, DocumentsAreRefusedWhileTheNamespaceIsNotSet)
{
    ui.folder = dir.path();
    // An empty and an all-blank namespace are both treated as not set.
    for (const QString &ns : {QString(), QStringLiteral("   ")}) {
        env.schemaNs = ns;
        ui.errors.clear();
        qv::order::execute(cmdDocSaveToFile, &folder, ui, env);
        ASSERT_EQ(ui.errors.size(), 1);
        // The one error names the settings section and key to fill in.
        EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("[EDocument]"))) << ui.errors[0].toStdString();
        EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("Namespace=")));
        // The namespace is checked before any SQL, folder dialog or file write.
        EXPECT_TRUE(nav.statements.isEmpty());
        EXPECT_TRUE(ui.offered.isEmpty()); // no folder asked in vain
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.xml")}).isEmpty());
    }
}

TEST(OrderNamespace, ReadFromTheSettingsFile)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        const char *ini; // null: no file
        const char *ns;
    } cases[] = {
        {"no file", nullptr, ""},
        {"no key", "[Files]\nDirXML=/out\n", ""},
        {"empty", "[EDocument]\nNamespace=\n", ""},
        {"set", "[Files]\nDirXML=/out\n[EDocument]\nNamespace=http://td.example.ru/TD/Document\n",
         "http://td.example.ru/TD/Document"},
        {"blanks around", "[EDocument]\nNamespace = http://td.example.ru/TD/Document  \n", "http://td.example.ru/TD/Document"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // A fresh file name per case keeps earlier cases from leaking into later ones.
        const QString path = dir.filePath(QStringLiteral("setup%1.INI").arg(++n));
        if (c.ini) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        EXPECT_EQ(qv::order::schemaNamespace(path), QString::fromUtf8(c.ns)) << c.name;
    }
}

TEST_F(OrderCommand, SaveToFileWritesOneDocumentPerOrder)
{
    ui.folder = dir.path();
    // A failed goods read for order 2 skips only that file; orders 1 and 3 are still written.
    failOn = QStringLiteral("dtList @loadOrder_code =2");
    qv::order::execute(cmdDocSaveToFile, &folder, ui, env);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ALFA - 1-1.xml"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ALFA - 2-1.xml"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ALFA - 3-1.xml"))));
    // Each order's goods read follows its header read.
    EXPECT_EQ(nav.statements[1], QStringLiteral("exec frwd.dbo.expLoadOrderItems_dtList @loadOrder_code =1"));
    QFile f(dir.filePath(QStringLiteral("ALFA - 1-1.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("xmlns:vkrtd=\"urn:td\""));

    // A failed header read stops the orders after it.
    QDir(dir.path()).remove(QStringLiteral("ALFA - 3-1.xml"));
    failOn = QStringLiteral("_prn @loadOrder_id =2");
    nav.statements.clear();
    qv::order::execute(cmdDocSaveToFile, &folder, ui, env);
    // Header 1, goods 1, header 2; nothing after the failed header, and ALFA - 3-1.xml was removed
    // beforehand so its absence proves it was not rewritten.
    EXPECT_EQ(nav.statements.size(), 3);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ALFA - 3-1.xml"))));
}
