// The import without its window: how a sheet is typed, the literals and the
// statement texts of a row, and the transfer loop against a recording host.
#include "db_utils.h"
#include "fakehost.h"
#include "shipmentimport.h"

#include <gtest/gtest.h>

using namespace qv::millimport;
using qv::xls::Cell;

namespace {

Cell T(const char *t) { return Cell::makeText(QString::fromUtf8(t)); }
Cell N(double n) { return Cell::makeNumber(n); }
Cell Dt(int y, int m, int d) { return Cell::makeDate(QDateTime(QDate(y, m, d), QTime(0, 0))); }
Cell E() { return Cell(); }

qv::xls::Sheet makeSheet(const QList<QList<Cell>> &rows)
{
    qv::xls::Sheet s;
    s.name = QStringLiteral("Лист1");
    s.rows = rows;
    for (const auto &r : rows)
        s.columnCount = std::max(s.columnCount, int(r.size()));
    for (auto &r : s.rows)
        r.resize(s.columnCount);
    return s;
}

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

SaveSettings march()
{
    SaveSettings s;
    s.fileName = QStringLiteral("reg.xlsx");
    s.yearText = QStringLiteral("2015");
    s.monthIndex = 2;
    return s;
}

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
    EXPECT_EQ(ds.field(4).name, "F5");                  // no title
    EXPECT_EQ(ds.field(5).name, "NUM1");                // a repeated title
    EXPECT_EQ(ds.recordCount(), 3);
    ds.first();
    EXPECT_EQ(ds.text(2), "2.5"); // a number in a text column becomes its text
    ds.last();
    EXPECT_EQ(ds.text(2), "09.03.2015");
    EXPECT_TRUE(ds.isNull(1));
    EXPECT_EQ(ds.fieldIndex(u"NUM"), 0);

    qv::ClientDataSet empty;
    ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles}), empty, &error));
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(empty.fieldCount(), kTitles.size());
}

TEST(LocalDates, RussianShortDateFormOnly)
{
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
    ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles, kPlatformRow}), ds, nullptr));
    ds.first();
    QString error;
    EXPECT_EQ(checkStatement(ds, &error), QStringLiteral("exec frwd..shpdCargo_exists @ID_SHPR = 'VS-1'"));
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
    EXPECT_EQ(saveStatement(ds, march(), 7, &error), expected);
    EXPECT_EQ(saveStatement(ds, march(), 7, &error).count(QStringLiteral(", @")), 70); // 71 parameters
}

TEST(RowStatements, PlainWagonNoMonthAndNewRow)
{
    qv::ClientDataSet ds;
    ASSERT_TRUE(sheetToDataSet(makeSheet({kTitles, kPlatformRow, kWagonRow}), ds, nullptr));
    ds.setRecNo(2);
    SaveSettings s = march();
    s.monthIndex = -1;
    const QString sql = saveStatement(ds, s, 0, nullptr);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = null, @fileName = 'reg.xlsx', "
                                              "@fileRowNN = 2, @shYear = 2015, @shMonth = 0, ")))
        << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("@carrierNumber = '94012345', @carrierOwn = 'ВС', @containerN = '', ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@waybillDate = null, ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@ariveDate = null, ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@contractNo = 'EXP-7', ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@certificateNo = 'C-1', ")));
    EXPECT_TRUE(sql.contains(QStringLiteral("@cargoSizeS = '', "))); // an empty size is an empty text
    EXPECT_TRUE(sql.contains(QStringLiteral("@shipperName = 'Варнельская сталь', @ID_SHPR = 'VS-2', @posNo = 2, ")));
    EXPECT_EQ(checkStatement(ds, nullptr), QStringLiteral("exec frwd..shpdCargo_exists @ID_SHPR = 'VS-2'"));
}

TEST(RowStatements, MissingColumnsAreNamed)
{
    QList<Cell> titles = kTitles;
    titles[0] = T("ID");   // no IDW1
    titles[20] = T("BR");  // no BRAND
    qv::ClientDataSet ds;
    ASSERT_TRUE(sheetToDataSet(makeSheet({titles, kPlatformRow}), ds, nullptr));
    QString error;
    EXPECT_TRUE(checkStatement(ds, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("На листе нет столбца \"IDW1\"."));
    EXPECT_TRUE(saveStatement(ds, march(), 0, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("На листе нет столбца \"IDW1\"."));
}

// ---------------------------------------------------------------- the transfer

namespace {

struct TransferRun
{
    qvtest::RecordingNavigator nav;
    QList<int> rows;
    QStringList errors;
    int replies = 0;
    Transfer::Result result = Transfer::Result::Stopped;

    void run(const QList<QList<Cell>> &cells, bool replace)
    {
        qv::ClientDataSet ds;
        ASSERT_TRUE(sheetToDataSet(makeSheet(cells), ds, nullptr));
        Transfer t;
        t.onRow = [this](int r) { rows << r; };
        t.onRowError = [this](const QString &m) { errors << m; };
        t.onSaveReply = [this](const QByteArray &) { ++replies; };
        result = t.run(ds, nav, march(), replace);
    }
};

QByteArray checkReply(int id)
{
    return qvtest::packet({qvtest::intField("shpdCargo_id")}, {{id}});
}

bool isCheck(const QString &sql) { return sql.startsWith(QStringLiteral("exec frwd..shpdCargo_exists ")); }

} // namespace

TEST(TransferLoop, EmptySheetFinishesWithoutStatements)
{
    TransferRun t;
    t.run({kTitles}, true);
    EXPECT_EQ(t.result, Transfer::Result::Finished);
    EXPECT_TRUE(t.nav.statements.isEmpty());
    EXPECT_TRUE(t.rows.isEmpty());
}

TEST(TransferLoop, FoundRowsAreReplacedOrSkipped)
{
    const struct
    {
        bool replace;
        int foundId; // the register's answer for the first row; the second is new
        QStringList saveStarts;
    } cases[] = {
        {true, 0, {"exec frwd..shpdCargo_save @shpdCargo_id = null, ", "exec frwd..shpdCargo_save @shpdCargo_id = null, "}},
        {true, 41, {"exec frwd..shpdCargo_save @shpdCargo_id = 41, ", "exec frwd..shpdCargo_save @shpdCargo_id = null, "}},
        {false, 41, {"exec frwd..shpdCargo_save @shpdCargo_id = null, "}},
        {false, 0, {"exec frwd..shpdCargo_save @shpdCargo_id = null, ", "exec frwd..shpdCargo_save @shpdCargo_id = null, "}},
    };
    for (const auto &c : cases) {
        TransferRun t;
        t.nav.answer = [&](const QString &sql) {
            if (isCheck(sql))
                return qvtest::Answer{true, checkReply(sql.endsWith(QStringLiteral("'VS-1'")) ? c.foundId : 0)};
            return qvtest::Answer{true, qvtest::saveReply("shpdCargo_id", 50)};
        };
        t.run({kTitles, kPlatformRow, kWagonRow}, c.replace);
        EXPECT_EQ(t.result, Transfer::Result::Finished);
        EXPECT_EQ(t.rows, (QList<int>{1, 2}));
        QStringList saves;
        for (const QString &s : std::as_const(t.nav.statements))
            if (!isCheck(s))
                saves << s.left(s.indexOf(QStringLiteral("@fileName")));
        EXPECT_EQ(saves, c.saveStarts) << c.replace << " " << c.foundId;
        EXPECT_EQ(t.replies, c.saveStarts.size());
        EXPECT_TRUE(t.nav.modes.count(1) == t.nav.modes.size()); // every statement opens a reply
        EXPECT_TRUE(isCheck(t.nav.statements.first()));
    }
}

TEST(TransferLoop, RefusalsStopSilently)
{
    const struct
    {
        const char *what;
        std::function<qvtest::Answer(const QString &, int)> answer; // int: statements sent before
        int statements;                                              // sent in all
    } cases[] = {
        {"check refused", [](const QString &, int) { return qvtest::Answer{false, {}}; }, 1},
        {"check without rows",
         [](const QString &sql, int) {
             return qvtest::Answer{true, isCheck(sql) ? qvtest::packet({qvtest::intField("shpdCargo_id")}, {})
                                                      : QByteArray()};
         },
         1},
        {"check without fields", [](const QString &, int) { return qvtest::Answer{true, QByteArray()}; }, 1},
        {"second save refused",
         [](const QString &sql, int sent) {
             if (isCheck(sql))
                 return qvtest::Answer{true, checkReply(0)};
             return qvtest::Answer{sent < 3, qvtest::saveReply("shpdCargo_id", 1)};
         },
         4},
    };
    for (const auto &c : cases) {
        TransferRun t;
        t.nav.answer = [&](const QString &sql) { return c.answer(sql, int(t.nav.statements.size()) - 1); };
        t.run({kTitles, kPlatformRow, kWagonRow, kPlatformRow}, true);
        EXPECT_EQ(t.result, Transfer::Result::Stopped) << c.what;
        EXPECT_EQ(t.nav.statements.size(), c.statements) << c.what;
        EXPECT_TRUE(t.errors.isEmpty()) << c.what;
    }
}

TEST(TransferLoop, RowThatCannotBePreparedIsReportedAndPassed)
{
    // Without NPLATF nothing of a row is sent; without BRAND the check goes, the save does not.
    for (const char *missing : {"NPLATF", "BRAND"}) {
        QList<Cell> titles = kTitles;
        const int at = int(std::find_if(titles.begin(), titles.end(), [&](const Cell &c) {
                                return c.text == QLatin1String(missing);
                            }) - titles.begin());
        titles[at] = T("OTHER");
        TransferRun t;
        t.nav.answer = [](const QString &sql) {
            return qvtest::Answer{true, isCheck(sql) ? checkReply(0) : qvtest::saveReply("shpdCargo_id", 1)};
        };
        t.run({titles, kPlatformRow, kWagonRow}, true);
        EXPECT_EQ(t.result, Transfer::Result::Finished) << missing;
        EXPECT_EQ(t.errors, (QStringList{QStringLiteral("На листе нет столбца \"%1\".").arg(QLatin1String(missing)),
                                         QStringLiteral("На листе нет столбца \"%1\".").arg(QLatin1String(missing))}));
        EXPECT_EQ(t.rows, (QList<int>{1, 2}));
        EXPECT_EQ(t.nav.statements.size(), QLatin1String(missing) == u"BRAND" ? 2 : 0) << missing;
        EXPECT_EQ(t.replies, 0);
    }
}
