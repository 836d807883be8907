// The printed forms laid out with a fixed text measurer: what each page says.
#include "cargologic.h"
#include "cargoprints.h"
#include "pdfcheck.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace qv;
using namespace qv::cargo;
using qvtest::preparedTexts;

namespace {

// Every text measures 4.0 whatever its font, width or flag, so the layout and page count do not
// depend on installed fonts.
double oneLine(const QString &, const QFont &, double, bool) { return 4.0; }

// Rebuilds ds from scratch and posts one record per row. Values are set by position, so each row
// must follow the order of fields, and a shorter row leaves its later fields empty. The ASSERT
// returns only from this helper, not from the calling test.
void fill(ClientDataSet &ds, const QList<Field> &fields, const std::vector<QVariantList> &rows)
{
    ds.close();
    ASSERT_TRUE(ds.createDataSet(fields));
    for (const QVariantList &r : rows) {
        ds.append();
        for (int i = 0; i < r.size(); ++i)
            ds.setValue(i, r[i]);
        ds.post();
    }
}


} // namespace

// Port totals: ANTWERP has 2+3 = 5 packages, net 1000.5+2000 = 3000.5 and gross 1100+2100 = 3200.
// The ship total adds GENOA's 1, 500 and 520, giving 6, 3500.5 and 3720. Thousands are split by a
// space, and this report keeps a decimal point.
TEST(CargoPrints, ShipmentGroupsByPortWithSums)
{
    ClientDataSet rows, title;
    fill(rows,
         {Field("dischargePort_descr", FieldType::String, 40), Field("loadOrder_number", FieldType::String, 10),
          Field("UPAK", FieldType::String, 10), Field("rsltPkgCnt", FieldType::Integer), Field("rsltPktCnt", FieldType::Integer),
          Field("rsltWghtNt", FieldType::Float), Field("rsltWghtGr", FieldType::Float)},
         {{"ANTWERP", "1", "ШТ", 2, 0, 1000.5, 1100.0}, {"ANTWERP", "2", "МЕШ", 3, 0, 2000.0, 2100.0},
          {"GENOA", "3", "ШТ", 1, 0, 500.0, 520.0}});
    fill(title, {Field("Date", FieldType::Date), Field("sudno", FieldType::String, 200), Field("DateEnd", FieldType::Date)},
         {{QDate(2026, 3, 1), "Волна (VOLNA)", QDate(2026, 3, 4)}});
    const report::PreparedReport p = report::prepare(shipmentPrint(rows, title), oneLine);
    ASSERT_EQ(p.pages.size(), 1u);
    // The shipment form is laid out on a landscape page.
    EXPECT_TRUE(p.pages[0].size.width() > p.pages[0].size.height());
    const QStringList t = preparedTexts(p);
    EXPECT_TRUE(t.contains("Лист: 1 / 1"));
    // The heading is built from the sudno field of the title dataset.
    EXPECT_TRUE(t.contains("Сведения о погрузке судна Волна (VOLNA)"));
    // Arrival and departure come from the title's Date and DateEnd, written dd.MM.yyyy and
    // separated by two spaces.
    EXPECT_TRUE(t.contains("приход: 01.03.2026  отход: 04.03.2026"));
    const int first = t.indexOf("Итого по порту:");
    ASSERT_GE(first, 0);
    // The three texts that follow the label in print order are the package count, the net weight
    // and the gross weight.
    EXPECT_EQ(t.mid(first + 1, 3), (QStringList{"5", "3 000.5", "3 200"})); // zeros of the piece count blank
    const int total = t.indexOf("ИТОГО ПО СУДНУ (ОТЧЕТУ):");
    ASSERT_GE(total, 0);
    EXPECT_EQ(t.mid(total + 1, 3), (QStringList{"6", "3 500.5", "3 720"}));
}

// Rows D1, D1 and D2 all carry bill B1. Listed by declaration, the bill appears once per
// declaration, so twice, and D1 appears once although it has two rows. There are two declaration
// totals. Listed by bill, B1 and its total appear once each. The bill date is written with a
// two-digit year.
TEST(CargoPrints, DeclarationListShowsABillOnTheFirstLineOfEachDeclaration)
{
    ClientDataSet decl, title;
    fill(decl,
         {Field("cstmDocNumber", FieldType::String, 23), Field("bllNumber", FieldType::String, 20),
          Field("bllDateOfIssue", FieldType::Date), Field("carrierNumber", FieldType::String, 20),
          Field("vehicle_ename", FieldType::String, 30), Field("exsWghtGr", FieldType::Float)},
         {{"D1", "B1", QDate(2026, 3, 2), "W1", "VOLNA", 10.0}, {"D1", "B1", QDate(2026, 3, 2), "W2", "VOLNA", 20.0},
          {"D2", "B1", QDate(2026, 3, 2), "W3", "VOLNA", 30.0}});
    fill(title, {Field("Cargo", FieldType::String, 250), Field("SpPoruch", FieldType::String, 250),
                 Field("SpTnVed", FieldType::String, 250)},
         {{"Сталь", "10, 12", "7208"}});
    const report::PreparedReport p = report::prepare(declarationListPrint(decl, title, false), oneLine);
    const QStringList t = preparedTexts(p);
    // The heading joins the title's Cargo, the vessel name taken from the rows, and the SpPoruch
    // list.
    EXPECT_TRUE(t.contains("Сталь погруженный на тх \"VOLNA\", по поручениям № 10, 12"));
    EXPECT_EQ(t.count("B1, 02.03.26"), 2);
    EXPECT_EQ(t.count("D1"), 1);
    EXPECT_EQ(t.count("Итого по ДТ:"), 2);
    // The goods code line is taken from the title's SpTnVed.
    EXPECT_TRUE(t.contains("Код товара: 7208"));

    const report::PreparedReport byBill = report::prepare(declarationListPrint(decl, title, true), oneLine);
    const QStringList b = preparedTexts(byBill);
    EXPECT_EQ(b.count("B1, 02.03.26"), 1);
    EXPECT_EQ(b.count("Итого по Коносаменту:"), 1);
}

// The three rows give no bill, a bill without a date, and both. The bill and its date are joined
// with ", " only when both exist. The loop then rejects any printed text that is, starts with or
// ends with a bare comma, in both listing modes.
TEST(CargoPrints, DeclarationListWritesNoCommaWithoutABillOrItsDate)
{
    ClientDataSet decl, title;
    fill(decl,
         {Field("cstmDocNumber", FieldType::String, 23), Field("bllNumber", FieldType::String, 20),
          Field("bllDateOfIssue", FieldType::Date), Field("vehicle_ename", FieldType::String, 30)},
         {{"D1", QVariant(), QVariant(), "VOLNA"}, {"D2", "ZRL-001", QVariant(), "VOLNA"},
          {"D3", "ZRL-002", QDate(2026, 3, 2), "VOLNA"}});
    fill(title, {Field("Cargo", FieldType::String, 250)}, {{"Сталь"}});
    for (const bool byBill : {false, true}) {
        const QStringList t = preparedTexts(report::prepare(declarationListPrint(decl, title, byBill), oneLine));
        EXPECT_TRUE(t.contains("ZRL-001")) << byBill;
        EXPECT_TRUE(t.contains("ZRL-002, 02.03.26")) << byBill;
        for (const QString &s : t)
            EXPECT_FALSE(s.trimmed() == "," || s.trimmed().endsWith(',') || s.trimmed().startsWith(','))
                << byBill << ": " << s.toStdString();
    }
}

// The balance starts from the title's Brutto 1000 and Netto 900. VOLNA's two orders take 150 and
// 135, leaving 850 and 765. BRIZ takes 200 and 180, leaving 650 and 585. The current remainder
// equals the last one, and the declaration total is 350 and 315. VOLNA's two rows print its name
// once.
TEST(CargoPrints, BalanceCarriesTheRemainderFromCallToCall)
{
    ClientDataSet rows, title;
    fill(rows,
         {Field("vessel_ename", FieldType::String, 30), Field("arive_date", FieldType::DateTime),
          Field("loadOrder_number", FieldType::String, 10), Field("WeightGross", FieldType::Float),
          Field("WeightNett", FieldType::Float)},
         {{"VOLNA", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "1", 100.0, 90.0},
          {"VOLNA", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "2", 50.0, 45.0},
          {"BRIZ", QDateTime(QDate(2026, 4, 1), QTime(0, 0)), "3", 200.0, 180.0}});
    fill(title, {Field("sudno", FieldType::String, 200), Field("Brutto", FieldType::Float), Field("Netto", FieldType::Float),
                 Field("DatStart", FieldType::String, 20), Field("DatEnd", FieldType::String, 20)},
         {{"ДТ 10216100/010326/0001234", 1000.0, 900.0, "", ""}});
    const QStringList t = preparedTexts(report::prepare(balancePrint(rows, title), oneLine));
    EXPECT_TRUE(t.contains("ОАО \"БГК\""));
    EXPECT_TRUE(t.contains("Баланс по ДТ 10216100/010326/0001234"));
    // Empty DatStart and DatEnd must produce no period text with blanks inside it.
    EXPECT_FALSE(t.join('|').contains("с  по"));
    EXPECT_EQ(t.count("VOLNA"), 1);
    const int after1 = t.indexOf("Остаток после рейса:");
    ASSERT_GE(after1, 0);
    EXPECT_EQ(t.mid(after1 + 1, 2), (QStringList{"850", "765"}));
    const int after2 = t.indexOf("Остаток после рейса:", after1 + 1);
    // The second search starts after the first match, so it finds the next call's remainder.
    EXPECT_EQ(t.mid(after2 + 1, 2), (QStringList{"650", "585"}));
    const int cur = t.indexOf("Текущий остаток:");
    EXPECT_EQ(t.mid(cur + 1, 2), (QStringList{"650", "585"}));
    EXPECT_EQ(t.mid(t.indexOf("ИТОГО расчет по ГТД:") + 1, 2), (QStringList{"350", "315"}));
}

// The declaration prints write fractions with the Russian decimal comma; the
// shipment report keeps its point.
TEST(CargoPrints, DeclarationPrintsUseTheDecimalComma)
{
    ClientDataSet dt, title, decl;
    // Values are positional in the order dtFields() gives. 136.5 must print as "136,5", 1000.5 as
    // "1 000,5", and 999.0 as "999", with no fraction.
    fill(dt, dtFields(), {{"D1", "W1", 3, 136.5, 135.25, 0, 0.0, 0.0}, {"D1", "W2", 0, 0.0, 0.0, 2, 1000.5, 999.0}});
    fill(title, {Field("Cargo", FieldType::String, 250), Field("SpPoruch", FieldType::String, 250),
                 Field("SpTnVed", FieldType::String, 250)},
         {{"Сталь", "10", "7208"}});
    fill(decl, {Field("cstmDocNumber", FieldType::String, 23), Field("exsWghtGr", FieldType::Float),
                Field("osGr", FieldType::Float)},
         {{"D1", 10.25, 2.5}});
    // Each case pairs a print with the texts it must contain and the texts it must not contain.
    const struct
    {
        const char *what;
        report::Report print;
        QStringList shown;  // texts printed
        QStringList absent; // texts never printed
    } cases[] = {
        {"Список ДТ", dtListPrint(dt, title, decl), {"136,5", "135,25", "1 000,5", "999"}, {"136.5", "1 000.5"}},
        {"Перечень", declarationListPrint(decl, title, false), {"10,25", "2,5"}, {"10.25", "2.5"}},
    };
    for (const auto &c : cases) {
        const QStringList t = preparedTexts(report::prepare(c.print, oneLine));
        for (const QString &s : c.shown)
            EXPECT_TRUE(t.contains(s)) << c.what << ": " << s.toStdString() << " in " << t.join('|').toStdString();
        for (const QString &s : c.absent)
            EXPECT_FALSE(t.contains(s)) << c.what << ": " << s.toStdString();
    }
    // Dates keep their points.
    const QStringList list = preparedTexts(report::prepare(declarationListPrint(decl, title, false), oneLine));
    // The date line is today's date, not one from the data, written dd.MM.yyyy followed by " г.".
    EXPECT_TRUE(list.contains(QDate::currentDate().toString("dd.MM.yyyy") + " г."));
}
