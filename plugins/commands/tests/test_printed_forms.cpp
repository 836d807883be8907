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
#include "qv/xlsreader.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvtest;

namespace {

class BllUi : public qv::bll::PrintUi
{
public:
    qv::bll::PrintOptions options;
    std::vector<qv::report::PreparedReport> shown;
    // Returns whatever the test put in options, so one class serves every print form.
    std::optional<qv::bll::PrintOptions> askOptions() override { return options; }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
};

class OrderUi : public qv::order::OrderUi
{
public:
    // Defaults to 10, the first of the three load-order forms (10, 11, 12) these tests print.
    int form = 10;
    std::vector<qv::report::PreparedReport> shown;
    std::optional<qv::order::PrintSetup> askSetup() override { return qv::order::PrintSetup{form, true, false}; }
    // Returns its start folder unchanged. error drops its text, so these tests see failures only
    // through nav->errors and the checks on the output.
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

// nav and folder come from EmbeddedDbTest. The temporary folder holds the PDF, setup and workbook
// files each test writes.
class PrintedForms : public EmbeddedDbTest
{
protected:
    // Sets the folder's selection from a statement and fails fatally, naming it, when it returns
    // no rows; like any assertion in a helper, it returns only from here.
    void select(const QString &sql)
    {
        folder->select(nav->list(sql));
        ASSERT_GT(rowsOf(folder->selection), 0) << sql.toStdString();
    }
    // The form fits and reads back whole from its PDF.
    void check(const qv::report::PreparedReport &r, const std::string &name)
    {
        // Every check writes to the same form.pdf in the temporary folder; name only labels a
        // failure.
        expectPrintedWhole(r, name, dir.filePath(QStringLiteral("form.pdf")));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PrintedForms, BillOfLadingAndPackingListsInEveryPrintForm)
{
    // Takes the bill ids to run from 1 to the view's row count and prints every bill in each of
    // forms 0, 1 and 2.
    const int bills = rowsOf(nav->list(QStringLiteral("select bll_id from frwd.dbo.vexpBillOfLading")));
    ASSERT_GT(bills, 0);
    for (int id = 1; id <= bills; ++id)
        for (int form : {0, 1, 2}) {
            // The selection is made again on each pass, so each print sees exactly one bill.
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
        // Selects every load order at once; the command must still show a single preview for the
        // whole selection.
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
    // The act command may show more than one preview; each one is checked on its own below.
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
    // Prepared with prepare's one-argument form, which is given no measurer, unlike the other
    // tests here.
    check(qv::report::prepare(qv::act::actReport(header, items)), "act with wide values");
}

namespace {

// Values as long as their fields allow, in Cyrillic where clerks write Cyrillic.
QString longest(const QString &start, int size)
{
    // Appends the 21-character filler until the text is at least size long, then cuts it to
    // exactly size. For example, "HC" with size 10 becomes 23 characters and is cut to "HC ЩЁЖ
    // ШИР". A start already longer than size is only cut.
    QString s = start;
    const QString filler = QStringLiteral(" ЩЁЖ ШИРОКОЕ ЗНАЧЕНИЕ");
    while (s.size() < size)
        s += filler;
    return s.left(size);
}

// A postal address of five lines, as shippers and consignees are written.
QString fiveLines(const QString &name)
{
    // The name is the first line and four address lines follow, joined by "\r\n" as memo fields
    // hold them.
    return name + QStringLiteral("\r\n690091, Россия, Приморский край, г. Владивосток, ул. Светланская, д. 205, офис 1207\r\n"
                                 "Юридический адрес: 109012, г. Москва, Красная площадь, д. 1, строение 3\r\n"
                                 "Тел.: +7 (423) 222-33-44, факс: +7 (423) 222-33-45, e-mail: export@example.ru\r\n"
                                 "ИНН 2536000000 КПП 253601001 ОГРН 1022501234567 ОКПО 12345678");
}

qv::Field dateField(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::DateTime); }
qv::Field floatField(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Float); }
qv::Field memoField(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Memo); }

// The one date every hand-built packet uses.
const QDateTime kDate(QDate(2026, 12, 28), QTime(0, 0));

} // namespace

TEST_F(PrintedForms, LoadOrderWithEveryValueAtItsLongest)
{
    qv::ClientDataSet header, cargo;
    // Every text field is filled to its declared width and every memo with five lines, so each box
    // of the order holds its widest value.
    ASSERT_TRUE(header.loadPacket(packet(
        {textField("loadOrder_number", 10), dateField("loadOrder_date"), textField("falgCountryEName", 50),
         textField("vessel_ename", 30), textField("loadPort_descr", 255), textField("dischargePort_descr", 255),
         memoField("cstmShipper"), memoField("cstmConsignee"), memoField("bllShipper"), memoField("bllConsignee"),
         memoField("cargoDescription"), textField("cargoTNVEDcodes", 255), textField("cstmDeclCargo_SNs", 255),
         textField("cstmDept_name", 255), textField("deliveryTerms_code", 3), textField("deliveryPlace", 100),
         memoField("cstmRemark2"), memoField("stvdRemark1")},
        {{"12345/6789", kDate, longest("SAINT VINCENT AND THE GRENADINES", 50), longest("ЩЕДРЫЙ ВЕТЕР", 30),
          longest("Порт Восточный (Находка), Приморский край, терминал", 255),
          longest("ROTTERDAM / РОТТЕРДАМ, NETHERLANDS, EUROPOORT", 255), fiveLines("ООО \"ЩЕДРАЯ ЖАТВА И КО\""),
          fiveLines("SHIPPING AND TRADING COMPANY LTD"), fiveLines("Shipper Ltd"), fiveLines("Consignee GmbH"),
          longest("Прокат плоский из нелегированной стали шириной 600 мм и более, горячекатаный", 1000),
          longest("7208 51 200 9, 7208 52 100 0", 255), longest("1, 2, 3, 4, 5, 6, 7, 8, 9, 10", 255),
          longest("Владивостокская таможня, таможенный пост Морской порт Восточный", 255), "FOB",
          longest("Порт Восточный, Приморский край", 100), fiveLines("Подал: Щукина Ж. Ю."),
          fiveLines("Стивидор: ООО \"Восточная стивидорная компания\"")}})));
    // The widest numbers: a sum of 4 294 967 294 under totals, weights to the gram.
    ASSERT_TRUE(cargo.loadPacket(packet(
        {textField("cstmDocNumber", 23), intField("cstmDeclCargo_SN"), textField("containerN", 30),
         textField("carrierNumber", 30), textField("waybillNumber", 30), intField("loiPacketCount"),
         floatField("loiWeightGross"), floatField("loiWeightNett")},
        {{"10702030/281226/0012345", 999, longest("ЩЖЁU1234567", 30), QVariant(), longest("ЭЖ123456789", 30),
          2147483647, 999999999.999, 999999999.999},
         {"10702030/281226/0012345", 999, QVariant(), longest("52011122/52011123", 30), longest("ЭЖ9", 30), 2147483647,
          999999999.999, 999999999.999}})));
    // All three forms lay out the same packets. Two packet counts of 2 147 483 647 make 4 294 967
    // 294, which is past the 32-bit int range. That total must print whole, grouped in threes by
    // spaces, on every form.
    for (int form : {10, 11, 12}) {
        const qv::report::PreparedReport r =
            qv::report::prepare(qv::order::loadOrderReport(header, cargo, form), qv::report::fontMeasurer());
        check(r, "load order at its longest, form " + std::to_string(form));
        const QStringList t = allTexts(r);
        EXPECT_TRUE(t.contains(QStringLiteral("4 294 967 294"))) << form;
    }
}

TEST_F(PrintedForms, BillOfLadingWithEveryValueAtItsLongest)
{
    qv::ClientDataSet header, cargo;
    // Every text of the bill is at its declared width, and the three parties are five-line memos.
    ASSERT_TRUE(header.loadPacket(packet(
        {textField("bllNumber", 30), textField("bllRefNo", 20), textField("placeOfIssue", 255), dateField("dateOfIssue"),
         textField("vessel_ename", 30), memoField("bllShipper"), memoField("bllConsignee"), memoField("bllNotifyAddress"),
         textField("bllMarked", 255), textField("loadPort_descr", 255), textField("dischargePort_descr", 255),
         textField("freightPay_type", 255), dateField("freightChapterParty_date"), textField("numberOfOriginal", 60)},
        {{longest("ZRL-2026/", 30), longest("SO-", 20), longest("VOSTOCHNY PORT, RUSSIA / ПОРТ ВОСТОЧНЫЙ", 255), kDate,
          longest("ЩЕДРЫЙ ВЕТЕР", 30), fiveLines("ООО \"ЩЕДРАЯ ЖАТВА И КО\""), fiveLines("CONSIGNEE TRADING LTD"),
          fiveLines("NOTIFY PARTY GMBH"), longest("MARKS: ЩЖ-1 / ROTTERDAM", 255),
          longest("VOSTOCHNY PORT, PRIMORSKY KRAI, RUSSIA", 255), longest("ROTTERDAM, NETHERLANDS, EUROPOORT TERMINAL", 255),
          longest("FREIGHT PAYABLE AS PER CHARTER-PARTY", 255), kDate, longest("THREE (3) / ТРИ", 60)}})));
    // The first goods text runs to 600 characters and the second to 100. Both rows carry the
    // widest weights and int-sized counts, so the totals are at their widest too.
    ASSERT_TRUE(cargo.loadPacket(packet(
        {memoField("goodsDescr"), floatField("weightGross"), floatField("weigthNett"), textField("unitOfQuantity", 10),
         intField("packageCount"), intField("packetCount"), textField("package_ename", 30), textField("cargoSizeS", 60)},
        {{longest("HOT ROLLED STEEL COILS / ПРОКАТ ГОРЯЧЕКАТАНЫЙ В РУЛОНАХ", 600), 99999999.999, 99999999.999,
          longest("ТОНН", 10), 2147483647, 2147483647, longest("BUNDLES", 30), longest("2,00 X 1250 X 2500 ММ", 60)},
         {longest("HOT ROLLED STEEL COILS", 100), 99999999.999, 99999999.999, longest("ТОНН", 10), 2147483647,
          2147483647, longest("BUNDLES", 30), longest("12,00 X 2000 X 6000 ММ", 60)}})));
    for (int form : {0, 1, 2}) {
        const qv::report::PreparedReport r =
            qv::bll::preparePrint(header, cargo, qv::bll::PrintOptions{form, true}, qv::report::fontMeasurer());
        check(r, "bill at its longest, form " + std::to_string(form));
    }
}

TEST_F(PrintedForms, ReceivingActWithEveryValueAtItsLongest)
{
    qv::ClientDataSet header, items;
    // The act's header and single container row are filled to their widths, with the largest int
    // weight.
    ASSERT_TRUE(header.loadPacket(packet(
        {textField("recAct_number", 20), dateField("recAct_date"), textField("client_ename", 100),
         textField("carrierNumber", 30)},
        {{longest("1201/2026-ЗРМ", 20), kDate, longest("MEDITERRANEAN SHIPPING COMPANY CONTAINER LINES LTD", 100),
          longest("52011122/52011123", 30)}})));
    ASSERT_TRUE(items.loadPacket(packet({textField("containerN", 30), textField("containerT", 10),
                                         textField("containerS", 10), intField("contWght")},
                                        {{longest("MSKU1234565", 30), longest("HC", 10), longest("40", 10), 2147483647}})));
    check(qv::report::prepare(qv::act::actReport(header, items), qv::report::fontMeasurer()), "act at its longest");
}

namespace {

// Value lines as each page prints them, in page order (texts holding a marker).
QStringList printedLines(const qv::report::PreparedReport &r, const QString &marker)
{
    // Collects each text that holds marker, splits it on "\n" and keeps the lines that hold
    // marker, in page order. A value broken across pages therefore comes back as one list, which
    // the test compares to what it built.
    QStringList out;
    for (const qv::report::PreparedPage &p : r.pages)
        for (const qv::report::PreparedText &t : p.texts)
            if (t.text.contains(marker))
                for (const QString &line : t.text.split(QLatin1Char('\n')))
                    if (line.contains(marker))
                        out << line;
    return out;
}

// Where the pages went when QV_FORM_PDF_DIR names a folder: to look at them.
void keepPdf(const qv::report::PreparedReport &r, const QString &name)
{
    // Writes nothing when the variable is unset or empty. The export is given no error pointer, so
    // a failed write passes silently.
    const QString folder = qEnvironmentVariable("QV_FORM_PDF_DIR");
    if (!folder.isEmpty())
        qv::report::exportPdf(r, QDir(folder).filePath(name), nullptr);
}

} // namespace

// A goods text of 40 lines and addresses of 15 lines go on to the next page
// between their lines: each line prints whole, once, in order.
TEST_F(PrintedForms, LongValuesBreakBetweenTheirLines)
{
    QStringList goods;
    for (int i = 1; i <= 40; ++i)
        goods << QStringLiteral("COIL %1: HEAT 7022, 24,5 MT").arg(i);
    // The first line is who alone; the count minus one lines after it each hold who and "стр."
    // with its number. The default count is 15.
    const auto address = [](const QString &who, int count = 15) {
        QStringList lines{who};
        for (int i = 1; i < count; ++i)
            lines << QStringLiteral("%1 стр. %2: г. Калининград, ул. Портовая, д. 43").arg(who).arg(i);
        return lines;
    };
    qv::ClientDataSet header, cargo;
    // Shipper and consignee get five lines each; the 40 goods lines in the cargo are what must
    // break across pages.
    ASSERT_TRUE(header.loadPacket(packet(
        {textField("bllNumber", 30), textField("bllRefNo", 20), dateField("dateOfIssue"), textField("vessel_ename", 30),
         memoField("bllShipper"), memoField("bllConsignee"), memoField("bllNotifyAddress")},
        {{"13/1", "SO-7", kDate, "ЩЕДРЫЙ ВЕТЕР", address(QStringLiteral("SHIPPER"), 5).join(QStringLiteral("\r\n")),
          address(QStringLiteral("CONSIGNEE"), 5).join(QStringLiteral("\r\n")), "NOTIFY"}})));
    ASSERT_TRUE(cargo.loadPacket(packet({memoField("goodsDescr"), floatField("weightGross"), textField("unitOfQuantity", 10),
                                         intField("packageCount"), textField("package_ename", 30)},
                                        {{goods.join(QStringLiteral("\r\n")), 24500.0, "MT", 40, "COILS"}})));
    const qv::report::PreparedReport bill =
        qv::bll::preparePrint(header, cargo, qv::bll::PrintOptions{0, true}, qv::report::fontMeasurer());
    keepPdf(bill, QStringLiteral("bill-40-lines.pdf"));
    EXPECT_GT(bill.pages.size(), 3u); // the goods run onto the next page
    QStringList onBill = printedLines(bill, QStringLiteral("COIL "));
    EXPECT_EQ(onBill.mid(0, 40), goods); // the bill; the packing lists print them again
    // Each further copy of the goods must print all 40 lines too, so the count stays a multiple of
    // 40.
    EXPECT_EQ(onBill.size() % 40, 0);
    check(bill, "bill with 40 goods lines");

    qv::ClientDataSet order, items;
    ASSERT_TRUE(order.loadPacket(packet(
        {textField("loadOrder_number", 10), dateField("loadOrder_date"), memoField("cstmShipper"), memoField("cstmConsignee"),
         memoField("bllShipper"), memoField("bllConsignee")},
        {{"12/1", kDate, address(QStringLiteral("ОТПРАВИТЕЛЬ")).join(QStringLiteral("\r\n")),
          address(QStringLiteral("ПОЛУЧАТЕЛЬ")).join(QStringLiteral("\r\n")),
          address(QStringLiteral("SHIPPER")).join(QStringLiteral("\r\n")),
          address(QStringLiteral("CONSIGNEE")).join(QStringLiteral("\r\n"))}})));
    ASSERT_TRUE(items.loadPacket(packet({textField("cstmDocNumber", 23), intField("cstmDeclCargo_SN"),
                                         textField("waybillNumber", 30), intField("loiPacketCount"),
                                         floatField("loiWeightGross"), floatField("loiWeightNett")},
                                        {{"10702030/281226/0012345", 1, "ЭЖ123", 2, 24500.0, 24400.0}})));
    const qv::report::PreparedReport r =
        qv::report::prepare(qv::order::loadOrderReport(order, items, 10), qv::report::fontMeasurer());
    keepPdf(r, QStringLiteral("order-long-addresses.pdf"));
    ASSERT_GT(r.pages.size(), 1u);
    for (const char *who : {"ОТПРАВИТЕЛЬ стр.", "ПОЛУЧАТЕЛЬ стр.", "SHIPPER стр.", "CONSIGNEE стр."}) {
        const QString marker = QString::fromUtf8(who);
        // The address built from the marker's first word, less its first line, since only the
        // lines after it hold "стр.".
        QStringList expected = address(marker.left(marker.indexOf(u' '))).mid(1);
        // Only "ОТПРАВИТЕЛЬ" starts with "О". Its lines are expected upper-cased, and so is the
        // marker searched for, which becomes "ОТПРАВИТЕЛЬ СТР.".
        if (marker.startsWith(u'О'))
            for (QString &l : expected)
                l = l.toUpper(); // the shipper prints upper-cased
        EXPECT_EQ(printedLines(r, marker.startsWith(u'О') ? marker.toUpper() : marker), expected) << who;
    }
    // The column titles print once a page, each time with a row or the totals under them.
    for (size_t i = 0; i < r.pages.size(); ++i) {
        const QStringList t = [&] {
            QStringList out;
            for (const auto &x : r.pages[i].texts)
                out << x.text;
            return out;
        }();
        // A page that prints the column title "Вагон №" must also print the item row "ЭЖ123" or
        // the totals line, so no page ends on titles with nothing under them.
        if (t.contains(QStringLiteral("Вагон №"))) {
            EXPECT_TRUE(t.contains(QStringLiteral("ЭЖ123")) || t.contains(QStringLiteral("   Итого по поручению:")))
                << "page " << i + 1;
        }
    }
    check(r, "load order with long addresses");
}

namespace {

// 700 coil and heat numbers pasted without a blank: 8,400 characters.
QString coilNumbers()
{
    // Each number is "C", i in four digits, "H" and 70000 + i in six digits: 12 characters, so 700
    // of them make 8,400. For i = 1 this gives "C0001H070001".
    QString run;
    for (int i = 1; i <= 700; ++i)
        run += QStringLiteral("C%1H%2").arg(i, 4, 10, QLatin1Char('0')).arg(70000 + i, 6, 10, QLatin1Char('0'));
    return run;
}

// The run as the pages print it, in page order: the words of the texts made of
// coil and heat numbers.
QString printedRun(const qv::report::PreparedReport &r, int firstPage, int lastPage)
{
    // Any whitespace separates words, so the pieces of a run split over lines or pages are joined
    // back with nothing between them.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Keeps a word made only of C, H and digits that holds at least one letter and one digit. This
    // drops page numbers such as "12" and any word with another letter.
    static const QRegularExpression piece(QStringLiteral("^(?=.*[CH])(?=.*\\d)[CH0-9]+$"));
    QString out;
    // Pages past the report's last are skipped, so lastPage may be too large.
    for (int p = firstPage; p <= lastPage && p < int(r.pages.size()); ++p)
        for (const qv::report::PreparedText &t : r.pages[size_t(p)].texts)
            for (const QString &word : t.text.split(blanks, Qt::SkipEmptyParts))
                if (piece.match(word).hasMatch())
                    out += word;
    return out;
}

// "" when printed is expected; else how many numbers printed and where they part.
std::string runDifference(const QString &printed, const QString &expected)
{
    if (printed == expected)
        return {};
    // at ends as the length of the common start. The message gives both sizes, the count of "C"
    // (one per number) and 30 characters from 12 before where the runs part.
    int at = 0;
    while (at < printed.size() && at < expected.size() && printed[at] == expected[at])
        ++at;
    return QStringLiteral("%1 of %2 characters printed (%3 numbers), the first difference at %4: \"%5\"")
        .arg(printed.size())
        .arg(expected.size())
        .arg(printed.count(u'C'))
        .arg(at)
        .arg(printed.mid(std::max(0, at - 12), 30))
        .toStdString();
}

// Nothing of a page reaches into its footer, whose top is the highest text
// holding one of marks.
void expectNothingOverTheFoot(const qv::report::PreparedReport &r, const QStringList &marks, const std::string &what)
{
    for (size_t p = 0; p < r.pages.size(); ++p) {
        // With no text starting with a mark, foot stays at 1e9 and every bottom passes, so such a
        // page checks nothing.
        double foot = 1e9;
        for (const auto &t : r.pages[p].texts)
            for (const QString &m : marks)
                if (t.text.startsWith(m))
                    foot = std::min(foot, t.rect.top());
        for (const auto &t : r.pages[p].texts)
            if (t.rect.top() < foot - 1e-6 && !t.text.isEmpty()) {
                EXPECT_LE(t.rect.bottom(), foot + 1e-6) << what << ", page " << p + 1 << ": " << t.text.left(40).toStdString();
            }
    }
}

} // namespace

// A shipper text and a goods text of 700 numbers without a blank print whole:
// every number once, in order, over as many pages as they need, nothing over
// the page's foot, and the rows after them all printed.
TEST_F(PrintedForms, ValuesWithoutBlanksTallerThanAPagePrintWhole)
{
    const QString run = coilNumbers();
    ASSERT_EQ(run.size(), 8400);

    qv::ClientDataSet order, items;
    ASSERT_TRUE(order.loadPacket(packet(
        {textField("loadOrder_number", 10), dateField("loadOrder_date"), textField("vessel_ename", 30),
         memoField("cstmShipper"), memoField("cstmConsignee"), memoField("bllShipper"), memoField("bllConsignee"),
         memoField("cargoDescription"), textField("cargoTNVEDcodes", 255), textField("deliveryTerms_code", 3)},
        {{"12/1", kDate, "ЩЕДРЫЙ ВЕТЕР", run, "ПОЛУЧАТЕЛЬ ООО", "SHIPPER LTD", "CONSIGNEE GMBH", "ПРОКАТ", "7208 51",
          "FOB"}})));
    ASSERT_TRUE(items.loadPacket(packet({textField("cstmDocNumber", 23), intField("cstmDeclCargo_SN"),
                                         textField("waybillNumber", 30), intField("loiPacketCount"),
                                         floatField("loiWeightGross"), floatField("loiWeightNett")},
                                        {{"10702030/281226/0012345", 1, "ЭЖ123", 2, 24500.0, 24400.0}})));
    const qv::report::PreparedReport r =
        qv::report::prepare(qv::order::loadOrderReport(order, items, 10), qv::report::fontMeasurer());
    keepPdf(r, QStringLiteral("order-8400-without-blanks.pdf"));
    // The run gathered from every page must equal the 8,400 characters exactly: each number once,
    // in order, none cut or doubled.
    EXPECT_EQ(runDifference(printedRun(r, 0, int(r.pages.size()) - 1), run), "");
    // 8,400 characters without a blank cannot fit on one page, so the shipper alone fills more
    // than two.
    EXPECT_GE(r.pages.size(), 3u);
    const QStringList texts = allTexts(r);
    // The rows laid out after the shipper must still print, each as a text of its own.
    for (const char *row : {"Получатель:", "Shipper:", "Consignee:", "Товар:", "Код ТНВЭД:", "Условия поставки:",
                            "Коносамент №:", "Причал:", "ЭЖ123", "   Итого по поручению:"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(row))) << row;
    // "Лист: " starts the load order's footer on each page.
    expectNothingOverTheFoot(r, {QStringLiteral("Лист: ")}, "load order");
    check(r, "load order with 8,400 characters without a blank");

    qv::ClientDataSet header, cargo;
    ASSERT_TRUE(header.loadPacket(packet(
        {textField("bllNumber", 30), textField("bllRefNo", 20), dateField("dateOfIssue"), textField("vessel_ename", 30),
         memoField("bllShipper"), memoField("bllConsignee"), memoField("bllNotifyAddress"), textField("bllMarked", 255)},
        {{"13/1", "SO-7", kDate, "ЩЕДРЫЙ ВЕТЕР", "SHIPPER", "CONSIGNEE", "NOTIFY", "MARKS 13/1"}})));
    // The same run as the goods text, with 700 packages.
    ASSERT_TRUE(cargo.loadPacket(packet({memoField("goodsDescr"), floatField("weightGross"), textField("unitOfQuantity", 10),
                                         intField("packageCount"), textField("package_ename", 30)},
                                        {{run, 24500.0, "MT", 700, "COILS"}})));
    for (int form : {0, 1, 2}) {
        const std::string what = "bill, form " + std::to_string(form);
        const qv::report::PreparedReport bill =
            qv::bll::preparePrint(header, cargo, qv::bll::PrintOptions{form, true}, qv::report::fontMeasurer());
        if (form == 0)
            keepPdf(bill, QStringLiteral("bill-8400-without-blanks.pdf"));
        // The bill and both packing lists, each whole.
        const QString all = printedRun(bill, 0, int(bill.pages.size()) - 1);
        // The first number must print three times: on the bill and on each of the two packing
        // lists.
        EXPECT_EQ(all.count(QStringLiteral("C0001H070001")), 3) << what;
        // The bill and both packing lists, one after another, must give the run three times whole.
        EXPECT_EQ(runDifference(all, run + run + run), "") << what << ", " << bill.pages.size() << " pages";
        const QStringList t = allTexts(bill);
        // A mark is found as a whole text or anywhere in the texts joined by newlines, so one laid
        // out inside a longer text still counts.
        for (const char *mark : {"MARKS 13/1", "P A C K I N G    L I S T", "ORIGINAL", "COPY"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(mark)) || t.join(u'\n').contains(QString::fromUtf8(mark))) << what << mark;
        // "Signature" starts the bill's footer.
        expectNothingOverTheFoot(bill, {QStringLiteral("Signature")}, what);
        check(bill, what + " with 8,400 characters without a blank");
    }
}

namespace {

// The workbook "Таблица Excel" writes from a form, read back: what each text
// printed became, a number (its value) or a text.
struct BookCell
{
    // The text as the form printed it, used to match the expectations against.
    QString text; // as printed
    // Set when the workbook cell reads back as a number; value is then the number it holds.
    bool number = false;
    double value = 0;
};

// Exports the report as a workbook, reads back its first sheet and looks up each cell at the row
// and column that sheetCells gives each printed text. A cell that is not a number must read back
// as exactly the printed text. Failures here are expectations, so the caller still gets the cells
// it can.
std::vector<BookCell> workbookOf(const qv::report::PreparedReport &r, const QString &path)
{
    std::vector<BookCell> out;
    QString error;
    EXPECT_TRUE(qv::report::exportExcel(r, path, &error)) << error.toStdString();
    qv::xls::Reader book;
    EXPECT_TRUE(book.open(path)) << book.errorText().toStdString();
    qv::xls::Sheet sheet;
    EXPECT_TRUE(book.sheet(book.sheetNames().value(0), &sheet)) << book.errorText().toStdString();
    for (const qv::report::SheetCell &c : qv::report::sheetCells(r)) {
        const qv::xls::Cell &got = sheet.cell(c.row, c.column);
        const bool number = got.type == qv::xls::CellType::Number;
        EXPECT_TRUE(number || got.text == c.text) << c.text.toStdString();
        out.push_back({c.text, number, got.number});
    }
    return out;
}

// What a form's workbook must hold: these printed texts as numbers of these
// values, those as texts (and no number anywhere that a text of digits reads as).
struct Expected
{
    std::vector<std::pair<QString, double>> numbers;
    QStringList texts;
};

// For each expected number, every cell whose trimmed text matches must be a number of that value,
// and at least one must exist. For each expected text, every matching cell must be a text, and at
// least one must exist.
void expectCells(const std::vector<BookCell> &book, const Expected &e, const std::string &form)
{
    for (const auto &[text, value] : e.numbers) {
        int found = 0;
        for (const BookCell &c : book)
            if (c.text.trimmed() == text) {
                ++found;
                EXPECT_TRUE(c.number) << form << ": \"" << text.toStdString() << "\" is a text";
                if (c.number) {
                    EXPECT_DOUBLE_EQ(c.value, value) << form << ": " << text.toStdString();
                }
            }
        EXPECT_GT(found, 0) << form << ": \"" << text.toStdString() << "\" not printed";
    }
    for (const QString &text : e.texts) {
        int found = 0;
        for (const BookCell &c : book) {
            if (c.text.trimmed() == text) {
                ++found;
                EXPECT_FALSE(c.number) << form << ": \"" << text.toStdString() << "\" is a number";
            }
            // Also checked against every cell: if the text, with blanks removed, reads as a
            // number, no numeric cell anywhere may hold that value. So "52011122" may not be
            // stored as the number 52011122 in any cell. A text such as "П-101" does not read as a
            // number, so nothing is checked for it.
            bool digits = false;
            const double asNumber = QString(text).remove(QLatin1Char(' ')).toDouble(&digits);
            EXPECT_FALSE(digits && c.number && c.value == asNumber) << form << ": \"" << text.toStdString() << "\" as a number";
        }
        EXPECT_GT(found, 0) << form << ": \"" << text.toStdString() << "\" not printed";
    }
}

} // namespace

// The workbooks of the demo's load order, container act and bill: weights,
// quantities and totals are numbers; wagons, waybills, declarations and the
// like are texts, digits or not.
TEST_F(PrintedForms, DemoWorkbooksHoldNumbersWhereTheFormsFieldsAreNumbers)
{
    const QString path = dir.filePath(QStringLiteral("form.xlsx"));
    for (int form : {10, 11, 12}) {
        select(QStringLiteral("select loadOrder_id from frwd.dbo.vexpLoadOrder order by loadOrder_id"));
        OrderUi ui;
        ui.form = form;
        const qv::order::Environment env{dir.filePath(QStringLiteral("setup.INI")), qv::report::fontMeasurer(),
                                         QStringLiteral("urn:td")};
        qv::order::execute(cmdDocPrint, folder.get(), ui, env);
        ASSERT_EQ(ui.shown.size(), 1u);
        // The demo order's two items hold 5 packets of 12 000 gross and 11 950 nett, and 10
        // packets of 25 000 and 24 900. Their totals are 15, 37 000 and 36 850, and all of these
        // must be numbers. The wagon, waybill, declaration and order number must stay texts.
        expectCells(workbookOf(ui.shown[0], path),
                    {{{"5", 5}, {"12 000", 12000}, {"11 950", 11950}, {"10", 10}, {"25 000", 25000}, {"24 900", 24900},
                      {"15", 15}, {"37 000", 37000}, {"36 850", 36850}},
                     {"52011122", "ЭА100200", "10702030/011226/0012345", "П-101"}},
                    "load order, form " + std::to_string(form));
    }

    select(QStringLiteral("select recAct_id from frwd.dbo.vexpRecAct order by recAct_id"));
    ActUi act;
    qv::act::execute(cmdDocPrint, folder.get(), act, {dir.filePath(QStringLiteral("setup.INI")), qv::report::fontMeasurer()});
    ASSERT_FALSE(act.shown.empty());
    // The act's "30480" must be a number; "52011122" and "2010" must stay texts.
    expectCells(workbookOf(act.shown[0], path), {{{"30480", 30480}}, {"52011122", "2010"}}, "container act");

    select(QStringLiteral("select bll_id from frwd.dbo.vexpBillOfLading where bll_id = 1"));
    BllUi bill;
    bill.options = {1, true};
    qv::bll::execute(cmdDocPrint, folder.get(), bill, qv::report::fontMeasurer());
    ASSERT_EQ(bill.shown.size(), 1u);
    // Bill form 1 prints weights in tonnes to three places, so "10.000" must hold 10 and "9.950"
    // must hold 9.95.
    expectCells(workbookOf(bill.shown[0], path), {{{"1", 1}, {"4", 4}, {"10.000", 10}, {"9.950", 9.95}}, {}},
                "bill, form 1");
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
}

// Codes of digits in every place a form prints a text: a commodity code, a
// wagon, a waybill, a container and a declaration stay texts ("0102290500"
// keeps its zero, "7208510001" sorts with it); weights and totals are numbers.
TEST_F(PrintedForms, WorkbooksKeepCodesOfDigitsAsTexts)
{
    const QString path = dir.filePath(QStringLiteral("form.xlsx"));
    qv::ClientDataSet header, cargo;
    ASSERT_TRUE(header.loadPacket(packet({textField("loadOrder_number", 10), dateField("loadOrder_date"),
                                          textField("vessel_ename", 30), textField("cargoTNVEDcodes", 255)},
                                         {{"52011", kDate, "HAI YANG 7", "7208510001"}})));
    // Row 1 puts codes of digits in the container and waybill, and row 2 in the carrier and
    // waybill; each must stay a text wherever it prints.
    ASSERT_TRUE(cargo.loadPacket(packet(
        {textField("cstmDocNumber", 23), intField("cstmDeclCargo_SN"), textField("containerN", 30),
         textField("carrierNumber", 30), textField("waybillNumber", 30), intField("loiPacketCount"),
         floatField("loiWeightGross"), floatField("loiWeightNett")},
        {{"10702030/281226/0012345", 1, "7208510001", QVariant(), "0102290500", 3, 24500.5, 24400.25},
         {"10702030/281226/0012345", 1, QVariant(), "52011122", "52011122", 4, 1000, 999.5}})));
    // Each form must total the two rows: 3 + 4 = 7 packets, 24 500.5 + 1 000 = 25 500.5 gross and
    // 24 400.25 + 999.5 = 25 399.75 nett. These print with spaces between thousands and a point
    // for the decimals.
    for (int form : {10, 11, 12})
        expectCells(workbookOf(qv::report::prepare(qv::order::loadOrderReport(header, cargo, form),
                                                   qv::report::fontMeasurer()),
                               path),
                    {{{"3", 3}, {"24 500.5", 24500.5}, {"24 400.25", 24400.25}, {"4", 4}, {"1 000", 1000},
                      {"999.5", 999.5}, {"7", 7}, {"25 500.5", 25500.5}, {"25 399.75", 25399.75}},
                     {"7208510001", "0102290500", "52011122", "10702030/281226/0012345"}},
                    "load order, form " + std::to_string(form));

    qv::ClientDataSet actHeader, items;
    ASSERT_TRUE(actHeader.loadPacket(packet(
        {textField("recAct_number", 20), dateField("recAct_date"), textField("client_ename", 100),
         textField("carrierNumber", 30)},
        {{"1201", kDate, "MSC", "52011122"}})));
    ASSERT_TRUE(items.loadPacket(packet({textField("containerN", 30), textField("containerT", 10),
                                         textField("containerS", 10), intField("contWght")},
                                        {{"0102290500", "HC", "40", 2180}})));
    // The act's weight 2180 must be a number, while the carrier and a container number of digits
    // stay texts.
    expectCells(workbookOf(qv::report::prepare(qv::act::actReport(actHeader, items), qv::report::fontMeasurer()), path),
                {{{"2180", 2180}, {"30480", 30480}}, {"52011122", "0102290500"}}, "container act");

    qv::ClientDataSet billHeader, goods;
    ASSERT_TRUE(billHeader.loadPacket(packet({textField("bllNumber", 30), textField("vessel_ename", 30)},
                                             {{"0102290500", "HAI YANG 7"}})));
    // Goods weights are in kilograms, and the cargo sizes hold codes of digits.
    ASSERT_TRUE(goods.loadPacket(packet(
        {memoField("goodsDescr"), floatField("weightGross"), floatField("weigthNett"), textField("unitOfQuantity", 10),
         intField("packageCount"), intField("packetCount"), textField("package_ename", 30), textField("cargoSizeS", 60)},
        {{"HOT ROLLED STEEL COILS", 12000, 11950, "MT", 2, 5, "BUNDLES", "7208510001"},
         {"HOT ROLLED STEEL COILS", 13500, 13400, "MT", 3, 6, "BUNDLES", "0102290500"}})));
    // Kilograms print as tonnes: 12000 becomes "12.000" and 13500 becomes "13.500". The totals are
    // 25.500 gross and 25.350 nett, and 5 + 6 packets make 11. The bill number and the cargo
    // sizes, all digits, must stay texts.
    expectCells(workbookOf(qv::bll::preparePrint(billHeader, goods, qv::bll::PrintOptions{1, true},
                                                 qv::report::fontMeasurer()),
                           path),
                {{{"2", 2}, {"5", 5}, {"12.000", 12}, {"11.950", 11.95}, {"3", 3}, {"6", 6}, {"13.500", 13.5},
                  {"13.400", 13.4}, {"11", 11}, {"25.500", 25.5}, {"25.350", 25.35}},
                 {"7208510001", "0102290500"}},
                "bill, form 1");
}

// A coil list of tokens joined by "/" and ";" (Cyrillic and Latin) taller than
// a page, in the load order's shipper: each page ends where a line of the list
// ends, after a "/" or a ";", never inside a coil or heat number, and the list
// prints once, in order.
TEST_F(PrintedForms, ACoilListBreaksAcrossPagesBetweenItsNumbers)
{
    for (const bool cyrillic : {true, false}) {
        QString run;
        // 450 tokens, each a coil and its heat number joined by "/" and ended by ";". The Cyrillic
        // and Latin lists differ only in their words.
        for (int i = 1; i <= 450; ++i)
            run += (cyrillic ? QStringLiteral("КАТУШКА%1/ПЛАВКА%2;") : QStringLiteral("COIL%1/HEAT%2;")).arg(i).arg(7000 + i);
        qv::ClientDataSet order, items;
        ASSERT_TRUE(order.loadPacket(packet(
            {textField("loadOrder_number", 10), dateField("loadOrder_date"), textField("vessel_ename", 30),
             memoField("cstmShipper"), memoField("cstmConsignee")},
            {{"П-101", kDate, "HAI YANG 7", run, "ПОЛУЧАТЕЛЬ ООО"}})));
        ASSERT_TRUE(items.loadPacket(packet({textField("cstmDocNumber", 23), intField("cstmDeclCargo_SN"),
                                             textField("waybillNumber", 30), intField("loiPacketCount"),
                                             floatField("loiWeightGross"), floatField("loiWeightNett")},
                                            {{"10702030/281226/0012345", 1, "ЭЖ123", 2, 24500.0, 24400.0}})));
        const qv::report::PreparedReport r =
            qv::report::prepare(qv::order::loadOrderReport(order, items, 10), qv::report::fontMeasurer());
        keepPdf(r, cyrillic ? QStringLiteral("order-coil-list-cyrillic.pdf") : QStringLiteral("order-coil-list-latin.pdf"));
        ASSERT_GE(r.pages.size(), 3u);
        const QString mark = cyrillic ? QStringLiteral("КАТУШКА") : QStringLiteral("COIL");
        // Each text holding the mark, in page order: the shipper's pieces, one for each part the
        // list breaks into.
        QStringList pieces;
        for (const qv::report::PreparedPage &p : r.pages)
            for (const qv::report::PreparedText &t : p.texts)
                if (t.text.contains(mark))
                    pieces << t.text;
        ASSERT_GE(pieces.size(), 2) << cyrillic;
        // Joined with nothing between them, the pieces must give the list back, so no break loses,
        // repeats or adds a character.
        EXPECT_EQ(pieces.join(QString()), run) << cyrillic;
        // Every piece but the last must end right after a "/" or a ";", so no page breaks inside a
        // coil or heat number.
        for (int i = 0; i + 1 < pieces.size(); ++i)
            EXPECT_TRUE(pieces[i].endsWith(u'/') || pieces[i].endsWith(u';'))
                << (cyrillic ? "Cyrillic" : "Latin") << ", page " << i + 1 << " ends \""
                << pieces[i].right(16).toStdString() << "\", the next starts \"" << pieces[i + 1].left(16).toStdString() << "\"";
        check(r, cyrillic ? "load order with a Cyrillic coil list" : "load order with a Latin coil list");
    }
}
