// The import without its window: how a sheet is typed, the literals and the
// statement texts of a row, and the transfer loop against a recording host.
#include "db_utils.h"
#include "fakehost.h"
#include "shipmentimport.h"
#include "timezonescope.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

using namespace qv::millimport;
using qv::xls::Cell;

namespace {

// Builds small workbook sheets in memory and checks the steps of the import in the order they run.
// A sheet is first turned into a typed dataset by sheetToDataSet, which also reports sheet row
// numbers and error cells. sheetRefusal and badCells then decide whether anything may be sent.
// checkStatement and saveStatement, or a prepared SaveStatement, write each row's SQL, with values
// written by sheetLiteral, FieldValueToSQL and numberText. Transfer::run drives those statements
// inside one transaction against RegisterNavigator, a recording host that models begin, commit,
// rollback, refusals and lost answers.
Cell T(const char *t) { return Cell::makeText(QString::fromUtf8(t)); }
Cell N(double n) { return Cell::makeNumber(n); }
Cell Dt(int y, int m, int d) { return Cell::makeDate(QDateTime(QDate(y, m, d), QTime(0, 0))); }
Cell E() { return Cell(); }

// Places each given row at sheet rows 0, 1, 2 and so on, skipping nothing. An empty inner list
// therefore leaves a sheet row with no cells, and a row shorter than the titles simply leaves the
// later columns unset.
qv::xls::Sheet makeSheet(const QList<QList<Cell>> &rows)
{
    qv::xls::Sheet s;
    s.name = QStringLiteral("Лист1");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            s.set(r, c, rows[r][c]);
    return s;
}

// The titles in the order the row constants use, so a column position here is also the index into
// kPlatformRow and kWagonRow. Examples are NPLATF at 3, WBRUTTO at 17 and RAZM at 22.
const QList<Cell> kTitles = {T("IDW1"),    T("ZAVOD"),  T("N"),      T("NPLATF"), T("NWAG"),    T("OWNER"),
                             T("NNAKLZD"), T("DATAOTPW"), T("DATAPRZD"), T("CCD_VPD"), T("COMMENTS"), T("KONTRNEXP"),
                             T("KONTRN"),  T("SPECIF"), T("ORDER2"), T("CERTIF"), T("ETSNG"),   T("WBRUTTO"),
                             T("WNETTO"),  T("PCS"),    T("BRAND"),  T("MARKA"),  T("RAZM")};

// A platform wagon carrying a container; the arrival date is a text in the local form.
const QList<Cell> kPlatformRow = {T("VS-1"), T("Варнельская сталь"), N(1), N(52345678), T("TCKU1234567"), T("ПГК"),
                                  T("ЭА123456"), Dt(2015, 3, 7), T("11.03.2015"), T("10216100/070315/0001234"),
                                  T("O'Neil"), E(), T("K-1"), N(12), T("З-1"), E(), N(272138), N(61.25), N(60.9),
                                  N(24), T("ВС"), T("Ст3сп"), T("10X1500Х6000")};
// A plain wagon with an export contract.
const QList<Cell> kWagonRow = {T("VS-2"), T("Варнельская сталь"), N(2), E(), N(94012345), T("ВС"), T("ЭА123457"),
                               E(), E(), E(), E(), T("EXP-7"), T("K-1"), E(), E(), T("C-1"), E(), N(24.5), N(24.1),
                               N(12), E(), E(), E()};

// monthIndex is zero-based: the save writes monthIndex + 1, so 2 becomes @shMonth = 3 and -1
// becomes 0.
SaveSettings march()
{
    SaveSettings s;
    s.fileName = QStringLiteral("reg.xlsx");
    s.yearText = QStringLiteral("2015");
    s.monthIndex = 2;
    return s;
}

// Writes the tail of a save for parameters sent as null, each with its leading comma. For example
// {"a", "b"} gives ", @a = null, @b = null".
QString nulls(std::initializer_list<const char *> names)
{
    QString out;
    for (const char *n : names)
        out += QStringLiteral(", @%1 = null").arg(QLatin1String(n));
    return out;
}

} // namespace

TEST(SheetTyping, ColumnsTakeTheTypeAllTheirCellsShare)
{
    // Column 0 mixes a number and an empty cell, column 2 mixes a number, a text and a date, and
    // column 3 has no value at all. Column 4 has a value but no title, and column 5 repeats the
    // title of column 0.
    const auto sheet = makeSheet({{T("NUM"), T("WHEN"), T("MIXED"), T("BLANK"), E(), T("NUM")},
                                  {N(1), Dt(2015, 3, 7), N(2.5), E(), T("x"), N(1)},
                                  {E(), Dt(2015, 3, 8), T("текст"), E(), E(), N(2)},
                                  {N(3), E(), Dt(2015, 3, 9), E(), E(), N(3)}});
    qv::ClientDataSet ds;
    QString error;
    ASSERT_TRUE(sheetToDataSet(sheet, ds, &error)) << error.toStdString();
    ASSERT_EQ(ds.fieldCount(), 6);
    EXPECT_EQ(ds.field(0).type, qv::FieldType::Float);
    EXPECT_EQ(ds.field(1).type, qv::FieldType::DateTime);
    EXPECT_EQ(ds.field(2).type, qv::FieldType::String);
    EXPECT_EQ(ds.field(3).type, qv::FieldType::String); // nothing in it: text
    // An untitled field is named F plus its one-based column number, so the fifth column gives F5.
    EXPECT_EQ(ds.field(4).name, "F5");                  // no title
    // The second NUM gets a suffix 1 so that fieldIndex(u"NUM") still finds column 0 alone.
    EXPECT_EQ(ds.field(5).name, "NUM1");                // a repeated title
    EXPECT_EQ(ds.recordCount(), 3);
    ds.first();
    // The date cell in the mixed column is also kept as text, in the dd.MM.yyyy form, as the last
    // record shows.
    EXPECT_EQ(ds.text(2), "2.5"); // a number in a text column becomes its text
    ds.last();
    EXPECT_EQ(ds.text(2), "09.03.2015");
    EXPECT_TRUE(ds.isNull(1));
    EXPECT_EQ(ds.fieldIndex(u"NUM"), 0);

    qv::ClientDataSet empty;
    // A sheet of titles only still yields a dataset with every field and no records, rather than a
    // failure.
    ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles}), empty, &error));
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(empty.fieldCount(), kTitles.size());
}

TEST(LocalDates, RussianShortDateFormOnly)
{
    // Each text is read on its own. An invalid QDate in a case means readLocalDate must return
    // nothing, which value_or turns into QDate() for the comparison.
    const struct
    {
        const char *text;
        QDate date; // invalid: not a date
    } cases[] = {
        {"07.03.2015", QDate(2015, 3, 7)},
        {"7.3.2015", QDate(2015, 3, 7)},
        {" 11.03.2015 ", QDate(2015, 3, 11)},
        {"07.03.15", QDate(2015, 3, 7)},
        {"31.02.2015", QDate()},
        {"2015-03-07", QDate()},
        {"07/03/2015", QDate()},
        {"ЭА123456", QDate()},
        {"12.5", QDate()},
        {"", QDate()},
    };
    for (const auto &c : cases) {
        const auto d = readLocalDate(QString::fromUtf8(c.text));
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.text;
    }
}

TEST(SheetLiterals, TextsThatReadAsDatesAreSentAsDates)
{
    // The txt column holds only texts, so it is a String field. A text that reads as a date there
    // is still a text to FieldValueToSQL but becomes a date literal to sheetLiteral.
    const auto sheet = makeSheet({{T("txt"), T("num"), T("when"), T("none")},
                                  {T("11.03.2015"), N(61.25), Dt(2015, 3, 7), E()},
                                  {T("ЭА '1'"), N(272138), Dt(2015, 3, 8), E()},
                                  {T(""), N(-0.5), E(), E()}});
    qv::ClientDataSet ds;
    ASSERT_TRUE(sheetToDataSet(sheet, ds, nullptr));
    const struct
    {
        int row, field;
        const char *viaSheet;  // the window's own literal
        const char *viaField;  // FieldValueToSQL
    } cases[] = {
        {1, 0, "'20150311 00:00'", "'11.03.2015'"},
        {1, 1, "61.25", "61.25"},
        {1, 2, "'20150307 00:00'", "'20150307 00:00'"},
        {1, 3, "null", "null"},
        {2, 0, "'ЭА ''1'''", "'ЭА ''1'''"},
        {2, 1, "272138", "272138"},
        {3, 0, "null", "null"}, // an empty text
        {3, 1, "-0.5", "-0.5"},
        {3, 2, "null", "null"},
    };
    for (const auto &c : cases) {
        ds.setRecNo(c.row);
        EXPECT_EQ(sheetLiteral(ds, c.field), QString::fromUtf8(c.viaSheet)) << c.row << "/" << c.field;
        EXPECT_EQ(FieldValueToSQL(ds, c.field), QString::fromUtf8(c.viaField)) << c.row << "/" << c.field;
    }
}

TEST(RowStatements, CheckAndSaveOfAPlatformWagon)
{
    qv::ClientDataSet ds;
    // The sheet row under the titles is record 1 of the dataset, and ds.first() moves there before
    // any statement is built.
    ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles, kPlatformRow}), ds, nullptr));
    ds.first();
    QString error;
    EXPECT_EQ(checkStatement(ds, &error), QStringLiteral("exec frwd..shpdCargo_exists @ID_SHPR = 'VS-1'"));
    // The save lists its parameters in one fixed order. carrierType is always the fixed quoted
    // letter, and the platform number becomes carrierNumber because NPLATF is filled, which makes
    // the wagon field the container. The text arrival date is sent as a date literal, a quote in
    // the comment column is doubled, and every Latin X in RAZM becomes an asterisk.
    const QString expected =
        QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = 7, @fileName = 'reg.xlsx', @fileRowNN = 1, "
                       "@shYear = 2015, @shMonth = 3, @shipperName = 'Варнельская сталь', @ID_SHPR = 'VS-1', "
                       "@posNo = 1, @trgtRegion = null, @carrierType = 'Ж', @carrierNumber = '52345678', "
                       "@carrierOwn = 'ПГК', @containerN = 'TCKU1234567', @containerT = null, "
                       "@waybillNumber = 'ЭА123456', @waybillDate = '20150307 00:00', @shippingPlace = null, "
                       "@gu12doc_number = null, @ariveDate = '20150311 00:00', "
                       "@cstmDocNumber = '10216100/070315/0001234', @cstmDocType_code = null, "
                       "@trader_rname = 'O''Neil', @consignee_rname = null, @destCountry_rname = null, "
                       "@contractNo = 'K-1', @contractAppendix = null, @specificationNo = 12, @orderNo = 'З-1'")
        + nulls({"orderDate", "orderRow", "certificateNo", "certificateDate", "certificateRow", "deliveryNo",
                 "deliveryRow", "deliveryTerm_code", "deliveryPlace", "deliveryLot", "cargoDescr"})
        + QStringLiteral(", @ETSNG = 272138, @wghtGr = 61.25, @wghtNt = 60.9, @pktCnt = null, @pkgCnt = 24")
        + nulls({"ttlLng", "ttlVlm", "packet_rname", "package_rname", "markingFactory", "markingClient",
                 "markingBarCode", "markingOnBoard"})
        + QStringLiteral(", @maikingPlace = 'ВС', @maikingPart = null, @cargoStandart = null, "
                         "@cargoQuality = null, @cargoMark = 'Ст3сп'")
        + nulls({"tareWeight", "refuseWeight", "refusePercent", "waybillWeight", "cargoSizeT1", "cargoSizeT2",
                 "cargoSizeW1", "cargoSizeW2", "cargoSizeL1", "cargoSizeL2"})
        + QStringLiteral(", @cargoSizeS = '10*1500Х6000'") // the Cyrillic Х stays
        + nulls({"remark", "remark2", "damageDescr"});
    // The id 7 is written as @shpdCargo_id = 7; the fileRowNN of 1 comes from the record number,
    // because no sheet row is given.
    EXPECT_EQ(saveStatement(ds, march(), 7, &error), expected);
    EXPECT_EQ(saveStatement(ds, march(), 7, &error).count(QStringLiteral(", @")), 70); // 71 parameters
}

TEST(RowStatements, PlainWagonNoMonthAndNewRow)
{
    qv::ClientDataSet ds;
    ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles, kPlatformRow, kWagonRow}), ds, nullptr));
    // Record 2 is the plain wagon: its NPLATF is empty, so NWAG is the carrier number and
    // containerN is sent as an empty text.
    ds.setRecNo(2);
    SaveSettings s = march();
    // A month index of -1 writes @shMonth = 0.
    s.monthIndex = -1;
    // An id of 0 writes @shpdCargo_id = null, which is how a new row is asked for.
    const QString sql = saveStatement(ds, s, 0, nullptr);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = null, @fileName = 'reg.xlsx', "
                                              "@fileRowNN = 2, @shYear = 2015, @shMonth = 0, ")))
        << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("@carrierNumber = '94012345', @carrierOwn = 'ВС', @containerN = '', ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@waybillDate = null, ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@ariveDate = null, ")));
    // KONTRNEXP is filled in this row, so it wins over KONTRN for @contractNo.
    EXPECT_TRUE(sql.contains(QStringLiteral("@contractNo = 'EXP-7', ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@certificateNo = 'C-1', ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@cargoSizeS = '', "))); // an empty size is an empty text
    EXPECT_TRUE(sql.contains(QStringLiteral("@shipperName = 'Варнельская сталь', @ID_SHPR = 'VS-2', @posNo = 2, ")));
    EXPECT_EQ(checkStatement(ds, nullptr), QStringLiteral("exec frwd..shpdCargo_exists @ID_SHPR = 'VS-2'"));
}

TEST(RowStatements, MissingColumnsAreNamed)
{
    // Both IDW1 and BRAND are renamed, but the error names only IDW1: for these two calls the
    // single-row builders stop at the first column they cannot find.
    QList<Cell> titles = kTitles;
    titles[0] = T("ID");   // no IDW1
    titles[20] = T("BR");  // no BRAND
    qv::ClientDataSet ds;
    ASSERT_TRUE(sheetToDataSet(makeSheet({titles, kPlatformRow}), ds, nullptr));
    QString error;
    EXPECT_TRUE(checkStatement(ds, &error).isEmpty());
    // Both builders return an empty text on failure and explain it through the error pointer.
    EXPECT_EQ(error, QStringLiteral("На листе нет столбца \"IDW1\"."));
    EXPECT_TRUE(saveStatement(ds, march(), 0, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("На листе нет столбца \"IDW1\"."));
}

TEST(SheetTyping, BlankRowsAndEmptyColumnsAreLeftOut)
{
    // Column B is titled by nothing and holds nothing. Sheet row index 2 has no cells, and index 3
    // holds only a space and an empty text, so both count as blank.
    qv::xls::Sheet sheet = makeSheet({{T("IDW1"), E(), T("WBRUTTO")},
                                      {T("A-1"), E(), N(1)},
                                      {},                       // no cell at all
                                      {T(" "), E(), T("")},     // only empty texts
                                      {T("A-4"), E(), N(4)}});
    // A value at row index 9, column index 40 widens the sheet to 41 columns and adds a record
    // whose other fields are null.
    sheet.set(9, 40, N(7)); // a lone value far to the right and below
    qv::ClientDataSet ds;
    QList<int> rows;
    QString error;
    // The fourth argument receives, per record, the one-based sheet row it came from.
    ASSERT_TRUE(sheetToDataSet(sheet, ds, &error, &rows)) << error.toStdString();
    ASSERT_EQ(ds.fieldCount(), 3); // the untitled empty column B is not a field
    EXPECT_EQ(ds.field(1).name, "WBRUTTO");
    EXPECT_EQ(ds.field(2).name, "F41");
    EXPECT_EQ(ds.recordCount(), 3);
    // Kept records come from sheet rows 2, 5 and 10; rows 3 and 4 are blank and left out.
    EXPECT_EQ(rows, (QList<int>{2, 5, 10}));
    // setRecNo is one-based here: record 2 is the A-4 row.
    ds.setRecNo(2);
    EXPECT_EQ(ds.text(0), "A-4");
    EXPECT_TRUE(ds.isNull(2));
    ds.setRecNo(3);
    EXPECT_TRUE(ds.isNull(0));
    EXPECT_EQ(ds.value(2).toDouble(), 7);
}

TEST(SheetTyping, SheetTooLargeToHoldIsRefused)
{
    // Few cells, but spread so that a row of every column would not fit.
    qv::xls::Sheet sheet;
    // The cell at (i, i % 16384) lands in column i for every i below 3000. That gives 2999 data
    // rows by 3000 columns, which the import refuses before building any record.
    sheet.name = QStringLiteral("Лист1");
    sheet.set(0, 0, T("IDW1"));
    const int n = 3000;
    for (int i = 1; i < n; ++i)
        sheet.set(i, i % 16384, N(i));
    qv::ClientDataSet ds;
    QString error;
    EXPECT_FALSE(sheetToDataSet(sheet, ds, &error));
    EXPECT_EQ(error, QStringLiteral("Лист \"Лист1\" слишком велик для импорта: 2999 строк по 3000 столбцов."));
    // On refusal the dataset is not left open.
    EXPECT_FALSE(ds.isActive());

    // One text of the workbook's table shown by 1,100 cells: the sheet holds it
    // once, the dataset would hold it 1,100 times.
    const QString shared(32000, u'x');
    qv::xls::Sheet texts;
    texts.name = QStringLiteral("Лист1");
    texts.set(0, 0, T("COMMENTS"));
    for (int i = 1; i <= 1100; ++i)
        texts.set(i, 0, Cell::makeText(shared));
    EXPECT_FALSE(sheetToDataSet(texts, ds, &error));
    // The limit is 32 << 20, that is 33,554,432 characters, printed in the Russian number form.
    // 1100 texts of 32000 characters make 35,200,000, which is over the limit, while the 1000 kept
    // after the resize make 32,000,000, which is under it.
    EXPECT_EQ(error, QStringLiteral("Лист \"Лист1\" слишком велик для импорта: в нём больше %1 знаков текста.")
                         .arg(QLocale(QLocale::Russian).toString(32 << 20)));
    // resize(1001) keeps the title row and the first 1000 data rows, bringing the text total under
    // the limit.
    texts.stored.resize(1001); // 1,000 rows: 32 million characters
    EXPECT_TRUE(sheetToDataSet(texts, ds, &error)) << error.toStdString();
    EXPECT_EQ(ds.recordCount(), 1000);
}

// ---------------------------------------------------------------- the check before sending

TEST(SheetCheck, MissingColumnsAreNamedAndNothingIsSent)
{
    const struct
    {
        // Each listed title is replaced in the sheet, RAZM by RAZMER and anything else by ID, so
        // the column is absent under its own name.
        QList<const char *> renamed; // titles taken away
        const char *message;
    } cases[] = {
        {{"RAZM"}, "На листе нет столбца \"RAZM\". Данные не перенесены."},
        {{"IDW1"}, "На листе нет столбца \"IDW1\". Данные не перенесены."},
        {{"IDW1", "RAZM"}, "На листе нет столбцов \"IDW1\", \"RAZM\". Данные не перенесены."},
        {{}, ""},
    };
    for (const auto &c : cases) {
        QList<Cell> titles = kTitles;
        for (Cell &t : titles)
            if (std::any_of(c.renamed.cbegin(), c.renamed.cend(), [&](const char *r) { return t.text == QLatin1String(r); }))
                t = T(t.text == u"RAZM" ? "RAZMER" : "ID");
        qv::ClientDataSet ds;
        ASSERT_TRUE(sheetToDataSet(makeSheet({titles, kPlatformRow, kWagonRow}), ds, nullptr));
        // An empty row list makes sheetRefusal number rows itself, as the record number plus the
        // title row.
        EXPECT_EQ(sheetRefusal(ds, {}), QString::fromUtf8(c.message));
    }
}

TEST(SheetCheck, BadCellsAreNamedWithTheirRowColumnAndValue)
{
    // Positions of the checked columns within kTitles, and so within kWagonRow.
    const int idw1 = 0, n = 2, wbrutto = 17, wnetto = 18, pcs = 19, dataotpw = 7, dataprzd = 8, etsng = 16;
    const struct
    {
        int column;
        Cell value;
        // The problem text is what sheetRefusal must show after the quoted value, in its line for
        // the bad cell.
        const char *problem; // nullptr: the value is fine
    } cases[] = {
        {wbrutto, T("12,5"), "\"12,5\" — не число"},
        {wbrutto, T("12.5"), nullptr},
        {wbrutto, T(" 12.5 "), nullptr},
        {wbrutto, T(""), nullptr}, // an empty text goes as null
        {wbrutto, T("  "), "\"  \" — не число"},
        {wbrutto, Dt(2015, 3, 7), "\"07.03.2015\" — не число"},
        {pcs, T("2.5"), "\"2.5\" — не целое число"},
        {pcs, T("24"), nullptr},
        {dataotpw, T("31.02.2015"), "\"31.02.2015\" — не дата"},
        {dataotpw, T("вчера"), "\"вчера\" — не дата"},
        {dataotpw, T("07.03.2015"), nullptr},
        {dataotpw, T("2015-03-07"), nullptr},
        {dataotpw, N(42070), "\"42070\" — не дата"},
        {dataprzd, T("11/03/2015"), "\"11/03/2015\" — не дата"},
        // Nothing the register cannot hold goes through to be refused at its row.
        {idw1, E(), "\"\" — не заполнен код строки (пусто или формула без вычисленного значения)"},
        {idw1, T("  "), "\"  \" — не заполнен код строки (пусто или формула без вычисленного значения)"},
        {idw1, T("123456789012345678901234567890123456789"), "\"123456789012345678901234567890123456789\" — длиннее 38 знаков"},
        {wbrutto, N(1e10), "\"10000000000\" — число вне допустимого диапазона"},
        {wbrutto, N(999999999.5), nullptr},
        // The server rounds to three places first: these become 1000000000.000.
        {wbrutto, N(999999999.9996), "\"999999999.9996\" — число вне допустимого диапазона"},
        {wnetto, T("999999999.9995"), "\"999999999.9995\" — число вне допустимого диапазона"},
        {wbrutto, N(-999999999.9996), "\"-999999999.9996\" — число вне допустимого диапазона"},
        {wbrutto, N(999999999.9994), nullptr},
        {wnetto, T("999999999.9994"), nullptr},
        {wbrutto, N(-1e9), "\"-1000000000\" — число вне допустимого диапазона"},
        {wbrutto, T("1e10"), "\"1e10\" — число вне допустимого диапазона"},
        {wnetto, T("nan"), "\"nan\" — не число"},
        {wnetto, T("inf"), "\"inf\" — не число"},
        {wnetto, T("-Infinity"), "\"-Infinity\" — не число"},
        {pcs, T("inf"), "\"inf\" — не целое число"},
        {pcs, N(3e10), "\"30000000000\" — число вне допустимого диапазона"},
        {pcs, T("3e10"), "\"3e10\" — число вне допустимого диапазона"},
        {pcs, N(2.5), "\"2.5\" — не целое число"},
        {n, N(2147483647), nullptr},
        {n, N(2147483648.0), "\"2147483648\" — число вне допустимого диапазона"},
        {dataotpw, Dt(1700, 1, 1), "\"01.01.1700\" — дата вне допустимого диапазона"},
        {dataotpw, T("07.03.2015 10:30:00"), nullptr},
        {dataotpw, T("07.03.2015 25:30"), "\"07.03.2015 25:30\" — не дата"},
        {etsng, T("12345678901"), "\"12345678901\" — длиннее 10 знаков"},
        {etsng, N(1234567890), nullptr},
        {wbrutto, Cell::makeError(QStringLiteral("#DIV/0!")), "\"#DIV/0!\" — ошибка в ячейке"},
        {pcs, Cell::makeError(QStringLiteral("#N/A")), "\"#N/A\" — ошибка в ячейке"},
    };
    for (const auto &c : cases) {
        // The bad value replaces one cell of a copy of the wagon row, and that copy is written at
        // sheet row index 6.
        QList<Cell> bad = kWagonRow;
        bad[c.column] = c.value;
        // Rows 2 and 3 of the sheet are fine; the value is in row 7 (rows 4 to 6 blank).
        qv::xls::Sheet sheet = makeSheet({kTitles, kPlatformRow, kWagonRow});
        for (int col = 0; col < bad.size(); ++col)
            sheet.set(6, col, bad[col]);
        qv::ClientDataSet ds;
        QList<int> rows;
        QList<BadCell> errors;
        ASSERT_TRUE(sheetToDataSet(sheet, ds, nullptr, &rows, &errors));
        // Blank sheet rows 4 to 6 are skipped, so the bad record is the third one but is reported
        // as sheet row 7.
        ASSERT_EQ(rows, (QList<int>{2, 3, 7}));
        const QString refusal = sheetRefusal(ds, rows, errors);
        const QString column = kTitles[c.column].text;
        if (!c.problem) {
            EXPECT_TRUE(refusal.isEmpty()) << column.toStdString() << ": " << refusal.toStdString();
            continue;
        }
        // The refusal has a header line, one line per bad cell naming its sheet row and column
        // title, and a closing line.
        EXPECT_EQ(refusal.toStdString(), QStringLiteral("Данные не перенесены: эти значения нельзя записать в реестр.\n"
                                          "Строка 7, столбец \"%1\": %2.\n"
                                          "Исправьте лист и повторите перенос.")
                               .arg(column, QString::fromUtf8(c.problem))
                               .toStdString());
        // Bad values found by badCells and error cells from reading are joined; each case must
        // produce exactly one, at row 7 in its own column.
        QList<BadCell> cells = badCells(ds, rows) + errors;
        ASSERT_EQ(cells.size(), 1);
        EXPECT_EQ(cells[0].sheetRow, 7);
        EXPECT_EQ(cells[0].column, column);
    }
}

// An error cell outside the columns the import reads writes nothing and stops nothing.
TEST(SheetCheck, ErrorCellsCountOnlyInTheColumnsRead)
{
    QList<Cell> titles = kTitles;
    // An extra titled column that the save never reads, filled with the wagon row padded with
    // empty cells.
    titles << T("ИТОГО");
    QList<Cell> row = kWagonRow;
    while (row.size() < titles.size())
        row << E();
    row.last() = Cell::makeError(QStringLiteral("#REF!"));
    qv::ClientDataSet ds;
    QList<int> rows;
    QList<BadCell> errors;
    ASSERT_TRUE(sheetToDataSet(makeSheet({titles, row}), ds, nullptr, &rows, &errors));
    // The error cell is still recorded, with its column title, and its field is null.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].column, "ИТОГО");
    EXPECT_TRUE(ds.isNull(ds.fieldIndex(QStringLiteral("ИТОГО"))));
    // sheetRefusal ignores the error because its column is not one the import writes.
    EXPECT_TRUE(sheetRefusal(ds, rows, errors).isEmpty());
}

// A genuine date-time cell in a column that also holds texts of dates reads back
// as the date and time it shows, and goes to the server as that date.
TEST(SheetCheck, DateTimeCellAmongTextDatesIsADate)
{
    QList<Cell> early = kPlatformRow, late = kWagonRow;
    // The DATAOTPW column gets a text date in one row and a real date-time cell in the other, so
    // the column is typed as String.
    early[7] = T("07.03.2015");
    late[7] = Cell::makeDate(QDateTime(QDate(2015, 3, 8), QTime(10, 30)));
    qv::ClientDataSet ds;
    QList<int> rows;
    ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles, early, late}), ds, nullptr, &rows));
    const int f = ds.fieldIndex(QStringLiteral("DATAOTPW"));
    ASSERT_EQ(ds.field(f).type, qv::FieldType::String);
    EXPECT_TRUE(sheetRefusal(ds, rows).isEmpty()) << sheetRefusal(ds, rows).toStdString();
    ds.last();
    // In a text column the date-time cell is kept with its seconds, in dd.MM.yyyy hh:mm:ss form,
    // and sheetLiteral still reads it back as a date.
    EXPECT_EQ(ds.text(f), "08.03.2015 10:30:00");
    EXPECT_EQ(sheetLiteral(ds, f), "'20150308 10:30'");
    // The reader accepts a two-digit year, one-digit day, month and hour, and returns a time
    // marked UTC, so it is never shifted by the local zone.
    EXPECT_EQ(readLocalDateTime(QStringLiteral("8.3.15 7:05")), QDateTime(QDate(2015, 3, 8), QTime(7, 5), Qt::UTC));
    // A minute of 61 makes the whole text unreadable.
    EXPECT_FALSE(readLocalDateTime(QStringLiteral("08.03.2015 10:61")).has_value());
}

// A register's date and time has no zone: one the local clocks skip or repeat
// is read and sent as written, in every zone.
TEST(SheetCheck, ATimeTheClocksChangeIsReadAsWritten)
{
    const struct
    {
        const char *text;
        QDateTime read;
    } cases[] = {
        {"29.03.2026 03:30", {QDate(2026, 3, 29), QTime(3, 30), Qt::UTC}},  // Riga skips 03:00-04:00
        {"25.10.2026 03:30", {QDate(2026, 10, 25), QTime(3, 30), Qt::UTC}}, // and repeats it
        {"8.3.26 2:30", {QDate(2026, 3, 8), QTime(2, 30), Qt::UTC}},        // New York skips 02:00-03:00
        {"29.03.2026", {QDate(2026, 3, 29), QTime(0, 0), Qt::UTC}},
    };
    // The same cases are checked under each named zone, with SCOPED_TRACE naming the zone and text
    // of any failure.
    for (const char *zone : {"Europe/Riga", "America/New_York", "UTC"}) {
        qv::test::TimeZoneScope scope(zone);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << zone << ", " << c.text);
            const auto read = readLocalDateTime(QString::fromLatin1(c.text));
            ASSERT_TRUE(read.has_value());
            EXPECT_TRUE(read->isValid());
            EXPECT_EQ(*read, c.read);
        }
    }
}

TEST(SheetCheck, ManyBadCellsAreCountedPastTheFirstTwenty)
{
    // All 25 data rows carry 1,5 in WBRUTTO, so every row has one bad cell.
    QList<QList<Cell>> rows{kTitles};
    for (int i = 0; i < 25; ++i) {
        QList<Cell> r = kWagonRow;
        r[17] = T("1,5");
        rows << r;
    }
    qv::ClientDataSet ds;
    ASSERT_TRUE(sheetToDataSet(makeSheet(rows), ds, nullptr));
    const QStringList lines = sheetRefusal(ds, {}).split(u'\n');
    // 23 lines: the header, 20 cell lines, one line counting the 5 not listed, and the closing
    // line.
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[1], QStringLiteral("Строка 2, столбец \"WBRUTTO\": \"1,5\" — не число."));
    EXPECT_EQ(lines[21], QStringLiteral("И ещё значений: 5."));
}

// ---------------------------------------------------------------- the transfer

namespace {

// Row statements are told apart from transaction statements by their fixed leading text.
bool isCheck(const QString &sql) { return sql.startsWith(QStringLiteral("exec frwd..shpdCargo_exists ")); }
bool isSave(const QString &sql) { return sql.startsWith(QStringLiteral("exec frwd..shpdCargo_save ")); }

// The register behind the gate: saves inside "begin tran" count only once
// committed; a refused statement undoes only itself and leaves the
// transaction open, as the server does, for the client to roll back.
struct RegisterNavigator : qvtest::RecordingNavigator
{
    // committed counts saves that took effect, pending counts saves waiting for the outer commit,
    // and trancount is the nesting depth the server would report.
    int committed = 0, pending = 0, trancount = 0;
    // refuse and lose take the statement and how many were sent before it, so a case can single
    // out, for example, the third statement.
    std::function<bool(const QString &sql, int sent)> refuse = [](const QString &, int) { return false; };
    // Run by the server, yet the answer never arrives.
    std::function<bool(const QString &sql, int sent)> lose = [](const QString &, int) { return false; };
    // found gives the id the register answers for a check; 0 is put in the answer like any other
    // id.
    std::function<int(const QString &sql)> found = [](const QString &) { return 0; };
    bool emptyCheck = false; // the check answers a packet without a row
    // Kept as a member so that the Data pointer handed back stays valid after OpenQuery returns.
    QByteArray lastData;

    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        const QString sql = QString::fromUtf8(SQL);
        const int sent = int(statements.size());
        // Every statement is recorded with its mode before anything else, including ones that will
        // be refused.
        statements << sql;
        modes << Mode;
        Data = nullptr;
        ErrorText = nullptr;
        // A refused statement changes no counter, so a save inside a transaction simply is not
        // added to pending.
        if (refuse(sql, sent))
            return false;
        if (sql == u"if @@trancount > 0 rollback") {
            // The rollback drops every pending save and closes the transaction at any depth.
            pending = 0;
            trancount = 0;
        } else if (sql == u"begin tran") {
            ++trancount;
        } else if (sql == u"commit tran") {
            // Only the commit that brings the depth to zero moves pending saves into committed.
            if (--trancount == 0) {
                committed += pending;
                pending = 0;
            }
        } else if (isCheck(sql)) {
            lastData = emptyCheck ? qvtest::packet({qvtest::intField("shpdCargo_id")}, {}) : checkReply(found(sql));
        } else if (isSave(sql)) {
            // Inside a transaction a save waits in pending; outside one it counts at once.
            ++(trancount ? pending : committed);
            lastData = qvtest::saveReply("shpdCargo_id", 50);
        }
        Data = lastData.constData();
        // The statement's effect has already been applied, so a lost answer still leaves, for
        // example, a transaction opened.
        return !lose(sql, sent);
    }

    static QByteArray checkReply(int id) { return qvtest::packet({qvtest::intField("shpdCargo_id")}, {{id}}); }
    QStringList rowStatements() const
    {
        QStringList out;
        for (const QString &s : statements)
            if (isCheck(s) || isSave(s))
                out << s;
        return out;
    }
};

// Bundles the host, the callbacks' records and the Transfer so that each case starts from fresh
// counters.
struct TransferRun
{
    RegisterNavigator nav;
    QList<int> rows;
    int replies = 0;
    std::function<bool()> cancel;
    Transfer t;
    Transfer::Result result = Transfer::Result::Stopped;

    void run(const QList<QList<Cell>> &cells, bool replace)
    {
        qv::ClientDataSet ds;
        ASSERT_TRUE(sheetToDataSet(makeSheet(cells), ds, nullptr));
        // onRow records each sheet row the transfer passes, and onSaveReply counts the replies to
        // saves.
        t.onRow = [this](int r) { rows << r; };
        t.onSaveReply = [this](const QByteArray &) { ++replies; };
        t.cancelRequested = cancel;
        // The dataset lives only during run; Transfer keeps its counts and stop point for the
        // checks made afterwards.
        result = t.run(ds, nav, march(), replace);
    }
};

} // namespace

TEST(TransferLoop, EmptySheetFinishesWithoutStatements)
{
    TransferRun t;
    // A titles-only sheet sends no statements at all, not even a begin or a commit.
    t.run({kTitles}, true);
    EXPECT_EQ(t.result, Transfer::Result::Finished);
    EXPECT_TRUE(t.nav.statements.isEmpty());
    EXPECT_TRUE(t.rows.isEmpty());
    EXPECT_EQ(t.t.summary(t.result), QStringLiteral("Данные перенесены.\nЗаписано строк: 0 (добавлено: 0, заменено: 0)."));
}

TEST(TransferLoop, FoundRowsAreReplacedOrSkipped)
{
    const struct
    {
        bool replace;
        // Only VS-1, the first row, is found; every other check answers 0.
        int foundId; // the register's answer for the first row; the second is new
        QStringList saveStarts;
        int added, replaced, kept;
    } cases[] = {
        {true, 0, {"exec frwd..shpdCargo_save @shpdCargo_id = null, ", "exec frwd..shpdCargo_save @shpdCargo_id = null, "}, 2, 0, 0},
        {true, 41, {"exec frwd..shpdCargo_save @shpdCargo_id = 41, ", "exec frwd..shpdCargo_save @shpdCargo_id = null, "}, 1, 1, 0},
        {false, 41, {"exec frwd..shpdCargo_save @shpdCargo_id = null, "}, 1, 0, 1},
        {false, 0, {"exec frwd..shpdCargo_save @shpdCargo_id = null, ", "exec frwd..shpdCargo_save @shpdCargo_id = null, "}, 2, 0, 0},
    };
    for (const auto &c : cases) {
        TransferRun t;
        // The lambda takes c by reference, and the TransferRun is made within the loop body, so it
        // never outlives the case it reads.
        t.nav.found = [&](const QString &sql) { return sql.endsWith(QStringLiteral("'VS-1'")) ? c.foundId : 0; };
        t.run({kTitles, kPlatformRow, kWagonRow}, c.replace);
        EXPECT_EQ(t.result, Transfer::Result::Finished);
        EXPECT_EQ(t.rows, (QList<int>{1, 2}));
        QStringList saves;
        for (const QString &s : std::as_const(t.nav.statements))
            if (isSave(s))
                saves << s.left(s.indexOf(QStringLiteral("@fileName")));
        EXPECT_EQ(saves, c.saveStarts) << c.replace << " " << c.foundId;
        EXPECT_EQ(t.replies, c.saveStarts.size());
        // The rows go inside one transaction; checks and saves open a reply.
        EXPECT_EQ(t.nav.statements.first(), QStringLiteral("begin tran"));
        EXPECT_EQ(t.nav.statements.last(), QStringLiteral("commit tran"));
        // Every statement between the first and the last, that is each check and save, is sent
        // with mode 1.
        for (int i = 1; i + 1 < t.nav.statements.size(); ++i)
            EXPECT_EQ(t.nav.modes[i], 1) << t.nav.statements[i].toStdString();
        EXPECT_TRUE(isCheck(t.nav.statements[1]));
        EXPECT_EQ(t.t.added(), c.added);
        EXPECT_EQ(t.t.replaced(), c.replaced);
        EXPECT_EQ(t.t.kept(), c.kept);
        // What the transfer reports as written equals what the host counted as committed.
        EXPECT_EQ(t.nav.committed, t.t.written());
    }
}

TEST(TransferLoop, TheWholeRunIsOneTransaction)
{
    // Sizes of 1, 5 and 1200 rows all send exactly one begin and one commit, with nothing between
    // them outside the transaction.
    for (const int rowCount : {1, 5, 1200}) {
        TransferRun t;
        QList<QList<Cell>> rows{kTitles};
        for (int i = 0; i < rowCount; ++i)
            rows << kWagonRow;
        t.run(rows, true);
        EXPECT_EQ(t.result, Transfer::Result::Finished);
        EXPECT_EQ(t.nav.statements.count(QStringLiteral("begin tran")), 1) << rowCount;
        EXPECT_EQ(t.nav.statements.count(QStringLiteral("commit tran")), 1) << rowCount;
        EXPECT_EQ(t.nav.statements.first(), QStringLiteral("begin tran"));
        EXPECT_EQ(t.nav.statements.last(), QStringLiteral("commit tran"));
        EXPECT_EQ(t.nav.committed, rowCount);
        EXPECT_EQ(t.t.written(), rowCount);
        EXPECT_EQ(t.nav.trancount, 0);
    }
}

// Wherever the server stops the run, even at its last row or at the commit,
// the transaction goes back and nothing stays written.
TEST(TransferLoop, RefusalsStopAndLeaveNothingWritten)
{
    const struct
    {
        const char *what;
        std::function<bool(const QString &, int)> refuse; // int: statements sent before
        bool emptyCheck;                                   // the check answers without a row
        int rowStatements;                                 // checks and saves sent in all
        int stoppedAt;
    } cases[] = {
        {"check refused", [](const QString &sql, int) { return isCheck(sql); }, false, 1, 2},
        {"check without rows", [](const QString &, int) { return false; }, true, 1, 2},
        // begin, check, save, check, save (refused)
        {"second save refused", [](const QString &sql, int sent) { return isSave(sql) && sent >= 3; }, false, 4, 3},
        // begin, then three checks and saves: the last row's save
        {"last save refused", [](const QString &sql, int sent) { return isSave(sql) && sent >= 6; }, false, 6, 4},
        {"commit refused", [](const QString &sql, int) { return sql == u"commit tran"; }, false, 6, 4},
    };
    for (const auto &c : cases) {
        TransferRun t;
        t.nav.refuse = c.refuse;
        t.nav.emptyCheck = c.emptyCheck;
        t.run({kTitles, kPlatformRow, kWagonRow, kPlatformRow}, true);
        EXPECT_EQ(t.result, Transfer::Result::Stopped) << c.what;
        EXPECT_EQ(t.nav.rowStatements().size(), c.rowStatements) << c.what;
        // Every stop ends with the guarded rollback, which the host applies even when the
        // transaction was already closed.
        EXPECT_EQ(t.nav.statements.last(), QStringLiteral("if @@trancount > 0 rollback")) << c.what;
        EXPECT_EQ(t.nav.trancount, 0) << c.what;
        EXPECT_EQ(t.t.written(), 0) << c.what;
        EXPECT_EQ(t.nav.committed, 0) << c.what;
        EXPECT_EQ(t.t.stoppedAt(), c.stoppedAt) << c.what;
        EXPECT_EQ(t.t.summary(t.result),
                  QStringLiteral("Перенос остановлен на строке %1 листа: сервер не принял запрос.\n"
                                 "Ничего не записано: реестр остался таким, каким был до переноса.")
                      .arg(c.stoppedAt))
            << c.what;
    }
}

// "begin tran" ran, but its answer was lost: the import stops and ends the
// transaction the server holds.
TEST(TransferLoop, ABeginTranWhoseAnswerWasLostLeavesNoTransactionOpen)
{
    TransferRun t;
    // lose makes the begin look failed although the host opened a transaction; the later rollback
    // must close it.
    t.nav.lose = [&](const QString &sql, int) { return sql == u"begin tran"; };
    t.run({kTitles, kPlatformRow, kWagonRow, kPlatformRow}, true);
    EXPECT_EQ(t.result, Transfer::Result::Stopped);
    EXPECT_EQ(t.nav.statements, (QStringList{QStringLiteral("begin tran"), QStringLiteral("if @@trancount > 0 rollback")}));
    EXPECT_EQ(t.nav.trancount, 0);
    EXPECT_EQ(t.t.written(), 0);
    // The run stops before any row, at the first data row, sheet row 2.
    EXPECT_EQ(t.t.stoppedAt(), 2);
}

TEST(TransferLoop, RefusedSheetSendsNothing)
{
    // Without NPLATF, or with a weight typed with a comma, not a row goes.
    QList<Cell> titles = kTitles;
    // Renaming column 3 removes NPLATF from the sheet.
    titles[3] = T("OTHER");
    QList<Cell> badWeight = kWagonRow;
    badWeight[17] = T("12,5");
    for (const auto &rows : {QList<QList<Cell>>{titles, kPlatformRow, kWagonRow},
                             QList<QList<Cell>>{kTitles, kPlatformRow, kWagonRow, badWeight}}) {
        TransferRun t;
        t.run(rows, true);
        // A sheet refused by the checks sends nothing at all, not even a begin.
        EXPECT_EQ(t.result, Transfer::Result::Refused);
        EXPECT_TRUE(t.nav.statements.isEmpty());
        EXPECT_TRUE(t.rows.isEmpty());
        EXPECT_EQ(t.t.written(), 0);
        EXPECT_FALSE(t.t.refusal().isEmpty());
        // For a refusal the summary is the refusal text itself.
        EXPECT_EQ(t.t.summary(t.result), t.t.refusal());
    }
}

TEST(TransferLoop, CancelStopsAfterTheCurrentRow)
{
    const struct
    {
        int cancelAfter; // rows passed when the user asks
        Transfer::Result result;
        int written;
    } cases[] = {
        {1, Transfer::Result::Cancelled, 1},
        {3, Transfer::Result::Cancelled, 3},
        {5, Transfer::Result::Finished, 5}, // asked during the last row: nothing left to stop
    };
    for (const auto &c : cases) {
        TransferRun t;
        // The cancel callback is asked after rows are passed, so a stop takes effect only once the
        // row it was asked during is finished.
        t.cancel = [&t, &c] { return t.rows.size() >= c.cancelAfter; };
        QList<QList<Cell>> rows{kTitles};
        for (int i = 0; i < 5; ++i)
            rows << kWagonRow;
        t.run(rows, true);
        EXPECT_EQ(t.result, c.result) << c.cancelAfter;
        EXPECT_EQ(t.rows.size(), c.written);
        // A cancelled run still commits the rows already passed; cancelling is not a rollback.
        EXPECT_EQ(t.nav.committed, c.written);
        EXPECT_EQ(t.t.written(), c.written);
        EXPECT_EQ(t.nav.trancount, 0);
        if (c.result == Transfer::Result::Cancelled)
            EXPECT_EQ(t.t.summary(t.result),
                      QStringLiteral("Перенос прерван пользователем.\nЗаписано строк: %1 (добавлено: %1, заменено: 0).")
                          .arg(c.written));
    }
}

TEST(TransferLoop, FileRowIsTheSheetsRowUnderTheTitles)
{
    qv::xls::Sheet sheet = makeSheet({kTitles, kPlatformRow});
    for (int col = 0; col < kWagonRow.size(); ++col)
        sheet.set(4, col, kWagonRow[col]); // rows 3 and 4 of the sheet are blank
    qv::ClientDataSet ds;
    Transfer t;
    // The transfer's sheetRows is filled directly by sheetToDataSet, giving sheet rows 2 and 5 for
    // the two records.
    ASSERT_TRUE(sheetToDataSet(sheet, ds, nullptr, &t.sheetRows));
    RegisterNavigator nav;
    EXPECT_EQ(t.run(ds, nav, march(), true), Transfer::Result::Finished);
    QStringList rowNumbers;
    for (const QString &s : nav.rowStatements())
        if (isSave(s))
            rowNumbers << s.section(QStringLiteral("@fileRowNN = "), 1).section(u',', 0, 0);
    // fileRowNN is the sheet row minus the title row: 2 gives 1, and 5 gives 4, not the record
    // number 2.
    EXPECT_EQ(rowNumbers, (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
    // A blank row between records never yields a save whose ID_SHPR is null.
    EXPECT_FALSE(nav.rowStatements().join(u'\n').contains(QStringLiteral("@ID_SHPR = null")));
}

namespace {

// The save statement as the table of its parameters reads, each value through
// FieldValueToSQL, sheetLiteral or quotedText on its own and the text joined
// piece by piece: what SaveStatement writes in one go must be this, byte for byte.
QString plainSaveStatement(const qv::ClientDataSet &row, const SaveSettings &settings, int id, int fileRowNN)
{
    // at gives -1 for a title not on the sheet; the callers here always pass titles from kTitles.
    const auto at = [&](const char *c) { return row.fieldIndex(QString::fromLatin1(c)); };
    const auto L = [&](const char *c) { return FieldValueToSQL(row, at(c)); };
    const auto D = [&](const char *c) { return sheetLiteral(row, at(c)); };
    const auto text = [&](const char *c) { return row.text(at(c)); };
    const QString null = QStringLiteral("null");
    // A row counts as on a platform when NPLATF reads as non-empty text; then NPLATF is the
    // carrier and NWAG the container.
    const bool onPlatform = !text("NPLATF").isEmpty();
    QString size = text("RAZM");
    // Only the Latin X is replaced, so a Cyrillic Х in a size stays as written.
    size.replace(u'X', u'*');
    const std::pair<const char *, QString> params[] = {
        {"fileName", quotedText(settings.fileName)},
        {"fileRowNN", QString::number(fileRowNN > 0 ? fileRowNN : row.recNo())},
        {"shYear", settings.yearText},
        {"shMonth", QString::number(settings.monthIndex + 1)},
        {"shipperName", L("ZAVOD")}, {"ID_SHPR", L("IDW1")}, {"posNo", L("N")}, {"trgtRegion", null},
        {"carrierType", quotedText(QStringLiteral("Ж"))},
        {"carrierNumber", quotedText(onPlatform ? text("NPLATF") : text("NWAG"))},
        {"carrierOwn", L("OWNER")},
        {"containerN", quotedText(onPlatform ? text("NWAG") : QString())},
        {"containerT", null}, {"waybillNumber", D("NNAKLZD")}, {"waybillDate", D("DATAOTPW")},
        {"shippingPlace", null}, {"gu12doc_number", null}, {"ariveDate", D("DATAPRZD")},
        {"cstmDocNumber", L("CCD_VPD")}, {"cstmDocType_code", null}, {"trader_rname", L("COMMENTS")},
        {"consignee_rname", null}, {"destCountry_rname", null},
        {"contractNo", quotedText(!text("KONTRNEXP").isEmpty() ? text("KONTRNEXP") : text("KONTRN"))},
        {"contractAppendix", null}, {"specificationNo", L("SPECIF")}, {"orderNo", L("ORDER2")},
        {"orderDate", null}, {"orderRow", null}, {"certificateNo", L("CERTIF")}, {"certificateDate", null},
        {"certificateRow", null}, {"deliveryNo", null}, {"deliveryRow", null}, {"deliveryTerm_code", null},
        {"deliveryPlace", null}, {"deliveryLot", null}, {"cargoDescr", null}, {"ETSNG", L("ETSNG")},
        {"wghtGr", L("WBRUTTO")}, {"wghtNt", L("WNETTO")}, {"pktCnt", null}, {"pkgCnt", L("PCS")},
        {"ttlLng", null}, {"ttlVlm", null}, {"packet_rname", null}, {"package_rname", null},
        {"markingFactory", null}, {"markingClient", null}, {"markingBarCode", null}, {"markingOnBoard", null},
        {"maikingPlace", L("BRAND")}, {"maikingPart", null}, {"cargoStandart", null}, {"cargoQuality", null},
        {"cargoMark", L("MARKA")}, {"tareWeight", null}, {"refuseWeight", null}, {"refusePercent", null},
        {"waybillWeight", null}, {"cargoSizeT1", null}, {"cargoSizeT2", null}, {"cargoSizeW1", null},
        {"cargoSizeW2", null}, {"cargoSizeL1", null}, {"cargoSizeL2", null}, {"cargoSizeS", quotedText(size)},
        {"remark", null}, {"remark2", null}, {"damageDescr", null},
    };
    // Only an id of 1 or more is written; 0 and negative ids send null.
    QString sql = QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = ") + (id >= 1 ? QString::number(id) : null);
    // Each parameter is appended as comma, @, name, equals sign and value, which gives the exact
    // spacing saveStatement must match.
    for (const auto &[name, value] : params)
        sql += QStringLiteral(", @") + QLatin1String(name) + QStringLiteral(" = ") + value;
    return sql;
}

Cell At(int y, int mo, int d, int h, int mi, int s) { return Cell::makeDate(QDateTime(QDate(y, mo, d), QTime(h, mi, s))); }

// Rows of every kind of value a sheet may hand the save: quotes, Cyrillic,
// empty and blank texts, a NUL, a long text, odd numbers, dates with and
// without a time, at the edges of what a year is written with, and texts that
// do or do not read as dates.
const QList<QList<Cell>> kOddRows = {
    kPlatformRow,
    kWagonRow,
    {T("O'Brien's"), T("''"), N(-0.0), T("'"), T("КОНТ'1"), T("Ёж'ик"), T("7.3.15"), At(2015, 3, 7, 23, 59, 59),
     T("07.03.2015 10:30"), T("a'b'c"), T(QString(300, QChar(u'Щ')).toUtf8().constData()), E(), T("EXP'1"), N(1e-7),
     N(1e20), N(0.1 + 0.2), N(123456789.123), N(2147483648.0), N(-1.5), T("Ст'3"), T("x"), T("10X1500X2xХ")},
    {T("VS-4"), T(""), N(3), T("   "), T(""), E(), T("31.02.2015"), Dt(1753, 1, 1), T(" 1.1.2000 "), T("1.2.3.4"),
     T("\t"), T(""), T(""), T("1.5"), N(0), T("12.03.2015 25:00"), N(-0.5), N(1e-300), N(1e300), T("٢.٣.٢٠١٥"),
     T(""), E(), T("X")},
    {T("VS-5"), Cell::makeText(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), N(4), N(52000004), N(94000004),
     T("П"), N(15), Dt(9999, 12, 31), At(2015, 3, 11, 0, 0, 1), T("1.1.1000"), T("O''Neil"), T("K-2"), T("K-3"),
     N(7), T("З-7"), T("C-7"), N(272138), N(50), N(49.5), N(24), T("ВС"), T("Ст3сп"), T("10X1500")},
    {T("VS-6"), T("Ж"), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(), E(),
     E(), E(), E()},
};

// A quote in the file name, the last month, and a different year, to vary every settings-driven
// parameter.
SaveSettings oddSettings()
{
    SaveSettings s;
    s.fileName = QStringLiteral("Реестр O'Neil.xlsx");
    s.yearText = QStringLiteral("2016");
    s.monthIndex = 11;
    return s;
}

void expectBothAlike(qv::ClientDataSet &ds, const char *what)
{
    SaveStatement statement;
    QString error;
    // prepare runs once per dataset and build then runs per row, so prepared column positions must
    // hold for every record.
    ASSERT_TRUE(statement.prepare(ds, &error)) << error.toStdString();
    for (ds.first(); !ds.eof(); ds.next()) {
        for (const SaveSettings &s : {march(), oddSettings(), SaveSettings()}) {
            // The three pairs cover a new row with no sheet row, a found id with a sheet row, and
            // a negative id that must still write null.
            for (const auto &[id, fileRow] : {std::pair{0, 0}, std::pair{7, 5}, std::pair{-1, 123456}}) {
                SCOPED_TRACE(testing::Message() << what << ", row " << ds.recNo() << ", id " << id << ", file row " << fileRow);
                const QString expected = plainSaveStatement(ds, s, id, fileRow);
                EXPECT_EQ(statement.build(ds, s, id, fileRow).toStdString(), expected.toStdString());
                // The one-call saveStatement must agree too, with the same file row passed
                // through.
                EXPECT_EQ(saveStatement(ds, s, id, nullptr, fileRow), expected);
            }
        }
    }
}

} // namespace

TEST(RowStatements, SaveStatementIsThePlainOneByteForByte)
{
    // Every row in one sheet: most columns mix kinds and become texts.
    QList<QList<Cell>> all{kTitles};
    // Putting all odd rows in one sheet makes most columns mixed, so they become String fields.
    all += kOddRows;
    qv::ClientDataSet mixed;
    ASSERT_TRUE(sheetToDataSet(makeSheet(all), mixed, nullptr));
    expectBothAlike(mixed, "mixed columns");

    // Each row alone: its numbers and dates keep their kinds.
    for (const QList<Cell> &row : kOddRows) {
        qv::ClientDataSet typed;
        // Alone, each row keeps Float and DateTime fields where its cells are numbers and dates.
        ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles, row}), typed, nullptr));
        expectBothAlike(typed, "typed columns");
    }

    // A row being edited is read from its edit buffer.
    qv::ClientDataSet editing;
    ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles, kPlatformRow}), editing, nullptr));
    editing.first();
    // While in edit, the edited values must be the ones written.
    ASSERT_TRUE(editing.edit());
    ASSERT_TRUE(editing.setValue(QStringLiteral("COMMENTS"), QStringLiteral("изменено O'Neil")));
    // 70.125 replaces WBRUTTO in the edit buffer and must appear in the save.
    ASSERT_TRUE(editing.setValue(QStringLiteral("WBRUTTO"), 70.125));
    SaveStatement statement;
    ASSERT_TRUE(statement.prepare(editing, nullptr));
    EXPECT_EQ(statement.build(editing, march(), 3), plainSaveStatement(editing, march(), 3, 0));
    EXPECT_TRUE(statement.build(editing, march(), 3).contains(QStringLiteral("@trader_rname = 'изменено O''Neil'")));
}

// numberText writes most numbers itself: every one as Qt writes it.
TEST(RowStatements, NumbersAreWrittenAsQtWritesThem)
{
    std::vector<double> values = {0.0, -0.0, 1, -1, 0.1 + 0.2, 49.5, 61.25, 272138, 52000000, 1e14, 1e15 - 1, 1e15,
                                  123456789012345.0, 1234567890123456.0, 1e-4, 1e-5, 9.99999999999999e-5, 1e20,
                                  -2.5e-7, 5e-324, 1.7976931348623157e308, 2147483648.0, 999999999.5, 0.000123456789012345,
                                  std::nextafter(1.0, 2.0), std::nextafter(1e15, 0.0)};
    // Integers, fractions of a few digits and bit patterns of every size.
    quint64 seed = 88172645463325252ull;
    // A xorshift generator with shifts 13, 7 and 17 from a fixed seed, so every run checks the
    // same values.
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        // Integers from -1e15 up to just below 1e15, around the point where fifteen significant
        // digits stop being exact.
        values.push_back(double(qint64(next() % 2000000000000000ull) - 1000000000000000ll));
        // Fractions with up to four decimal places, from a numerator below 1e8 divided by 10, 100,
        // 1000 or 10000.
        values.push_back(double(qint64(next() % 100000000)) / double(std::array{10, 100, 1000, 10000}[next() % 4]));
        quint64 bits = next();
        double d;
        // Random bit patterns cover every exponent; infinities and NaNs are dropped since they are
        // not compared here.
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            values.push_back(d);
    }
    for (const double v : values)
        ASSERT_EQ(numberText(v).toStdString(), QString::number(v, 'g', 15).toStdString()) << std::hexfloat << v;
}
