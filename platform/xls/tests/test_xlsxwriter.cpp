/*
 * Exercises the workbook `Writer` end to end. It checks that equal formats share one handle and
 * that typed cells, merges and column widths survive a round trip through `readXlsx`. It checks
 * that every failure leaves a message and leaves either no file or the earlier file untouched. It
 * also checks that `validSheetName` turns any name into an acceptable, unique sheet name. The
 * fixture skips when `unzip` is missing, since reading a workbook back shells out to it.
 */
#include "qv/xlsxwriter.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace qv::xls;

namespace {

class XlsxWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!qv::test::unzipAvailable())
            GTEST_SKIP() << "unzip is not installed";
    }
    // Files go into the fixture's temporary directory, so each test starts empty and nothing
    // outlives it.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(XlsxWriterTest, TypedCellsMergesAndColumnsReadBack)
{
    const QString file = path("cells.xlsx");
    Writer w;
    ASSERT_TRUE(w.open(file));
    CellFormat text;
    text.numberFormat = QStringLiteral("@");
    const int fText = w.format(text);
    EXPECT_EQ(fText, w.format(text)); // the same format is one handle
    CellFormat date;
    date.numberFormat = QStringLiteral("dd.mm.yyyy");
    const int fDate = w.format(date);
    EXPECT_NE(fText, fDate);

    EXPECT_TRUE(w.writeText(0, 0, QStringLiteral("0012"), fText));
    EXPECT_TRUE(w.writeNumber(0, 1, 2.5));
    EXPECT_TRUE(w.writeBool(0, 2, true));
    EXPECT_TRUE(w.writeDate(1, 0, QDate(2026, 12, 14), fDate));
    EXPECT_TRUE(w.writeTime(1, 1, QTime(12, 0)));
    EXPECT_TRUE(w.writeDate(1, 2, QDate(1812, 9, 7), fDate)); // before Excel's dates: text
    EXPECT_TRUE(w.mergeRange(2, 0, 3, 1, QStringLiteral("Группа")));
    EXPECT_TRUE(w.mergeRange(2, 2, 2, 2, QStringLiteral("одна"))); // one cell: no merge
    EXPECT_TRUE(w.setColumn(0, 12.5));
    // The file only comes into being at `close`, so a failure shows up here; the error text is
    // streamed for diagnosis.
    ASSERT_TRUE(w.close()) << w.errorText().toStdString();

    ASSERT_TRUE(qv::test::isZipFile(file));
    const auto sheet = qv::test::readXlsx(file);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.value("A1"), "0012");
    // Type `"s"` means the text went to the shared strings, so the leading zeros are kept instead
    // of becoming the number 12.
    EXPECT_EQ(sheet.cells["A1"].type, "s");
    EXPECT_EQ(sheet.value("B1"), "2.5");
    EXPECT_EQ(sheet.cells["C1"].type, "b");
    EXPECT_EQ(sheet.value("A2"), "46370");   // days since 1899-12-30
    // 12:00 is half a day, so a time is stored as the fraction 0.5.
    EXPECT_EQ(sheet.value("B2"), "0.5");
    // The date comes back as text laid out by the cell's own `dd.mm.yyyy` pattern.
    EXPECT_EQ(sheet.value("C2"), "07.09.1812");
    EXPECT_EQ(sheet.value("A3"), "Группа");
    // Zero-based rows 2..3 and columns 0..1 become the one-based reference A3:B4.
    EXPECT_EQ(sheet.merges, QStringList{"A3:B4"});
    EXPECT_EQ(sheet.value("C3"), "одна");
    // The read-back widths are keyed by one-based column, so column 0 is key 1.
    EXPECT_NEAR(sheet.columnWidths.value(1), 12.5, 1.0); // Excel stores a padded width
    EXPECT_TRUE(sheet.numberFormats.contains("dd.mm.yyyy"));
}

TEST_F(XlsxWriterTest, FailuresLeaveAMessage)
{
    Writer closed;
    EXPECT_FALSE(closed.writeText(0, 0, QStringLiteral("x")));
    EXPECT_FALSE(closed.errorText().isEmpty());

    Writer w;
    ASSERT_TRUE(w.open(path("range.xlsx")));
    // Row index `kMaxRows` is refused, so valid rows stay below it.
    EXPECT_FALSE(w.writeNumber(kMaxRows, 0, 1));
    EXPECT_TRUE(w.errorText().contains(QStringLiteral("за пределами")));
    // After one failure even a valid write returns false.
    EXPECT_FALSE(w.writeNumber(0, 0, 1)); // a failed writer stays failed
    w.close();

    // NaN and infinity are no numbers a workbook holds: refused, and no file is left.
    for (const double notANumber : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        const QString file = path("nan.xlsx");
        Writer n;
        ASSERT_TRUE(n.open(file));
        // 1e308 is finite and accepted, so only non-finite values are refused.
        EXPECT_TRUE(n.writeNumber(0, 0, 1e308));
        EXPECT_FALSE(n.writeNumber(1, 2, notANumber));
        // The message counts from one: row 1, column 2 are reported as 2 and 3.
        EXPECT_EQ(n.errorText(), QStringLiteral("Ошибка записи книги Excel: значение в строке 2, колонке 3 не является числом"));
        EXPECT_FALSE(n.close());
        EXPECT_FALSE(QFile::exists(file));
    }

    Writer bad;
    // `open` fails when the directory is missing, and the message names the path.
    EXPECT_FALSE(bad.open(dir.filePath(QStringLiteral("no/such/dir/x.xlsx"))));
    EXPECT_TRUE(bad.errorText().contains(QStringLiteral("no/such/dir/x.xlsx")));
    // A writer whose `open` failed refuses every later call, including `close`.
    EXPECT_FALSE(bad.writeNumber(0, 0, 1));
    EXPECT_FALSE(bad.close());
}

// A workbook that failed is not written: no file where none was, and an older
// file of that name stays as it was; only a closed good one takes its place.
TEST_F(XlsxWriterTest, AFailedWorkbookLeavesNoFileBehind)
{
    const QString fresh = path("fresh.xlsx");
    {
        Writer w;
        ASSERT_TRUE(w.open(fresh));
        EXPECT_TRUE(w.writeText(0, 0, QStringLiteral("x")));
        EXPECT_FALSE(w.writeNumber(kMaxRows, 0, 1));
        EXPECT_FALSE(w.close());
    }
    {
        Writer dropped; // failed, then left to its destructor
        ASSERT_TRUE(dropped.open(fresh));
        // Column `kMaxColumns` is out of range just as row `kMaxRows` is.
        EXPECT_FALSE(dropped.writeText(0, kMaxColumns, QStringLiteral("x")));
    }
    const QString older = path("older.xlsx");
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    {
        Writer w;
        ASSERT_TRUE(w.open(older));
        // A negative row is refused too, and this time an older file of the same name exists.
        EXPECT_FALSE(w.writeNumber(-1, 0, 1));
        EXPECT_FALSE(w.close());
    }
    // Hidden files are listed as well, so no temporary file is left behind, and fresh.xlsx never
    // appeared.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"older.xlsx"});
    QFile f(older);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "older");
    f.close();

    Writer good;
    // The sheet name given to `open` may hold a slash; the workbook still closes.
    ASSERT_TRUE(good.open(older, QStringLiteral("Поручение 12/1")));
    EXPECT_TRUE(good.writeText(0, 0, QStringLiteral("x")));
    ASSERT_TRUE(good.close()) << good.errorText().toStdString();
    EXPECT_TRUE(qv::test::isZipFile(older));
    // Replacing the older file leaves no second file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"older.xlsx"});
}

TEST(XlsxSheetName, EveryNameBecomesOneAWorkbookTakes)
{
    // The first cut keeps 31 characters; with " (2)" appended, the base shrinks to 27 so the total
    // is still 31.
    const QString forty = QStringLiteral("Коносамент 1234567890/ABCDEFGHIJKLMNOPQR"); // 40 characters
    ASSERT_EQ(forty.size(), 40);
    // The expected names show that comparison with `taken` ignores case, that "history" gets a
    // suffix even when nothing is taken, and that an empty result falls back to "Лист1".
    const struct
    {
        QString name;
        QStringList taken;
        QString valid;
    } cases[] = {
        {QStringLiteral("Поручение 12/1"), {}, QStringLiteral("Поручение 12_1")},
        {QStringLiteral("Коносамент 13/1"), {}, QStringLiteral("Коносамент 13_1")},
        {QStringLiteral("a[b]c:d*e?f/g\\h"), {}, QStringLiteral("a_b_c_d_e_f_g_h")},
        {QStringLiteral("tab\there"), {}, QStringLiteral("tab_here")},
        {forty, {}, QStringLiteral("Коносамент 1234567890_ABCDEFGHI")},
        {QStringLiteral("'Итоги'"), {}, QStringLiteral("Итоги")},
        {QStringLiteral("Д'Артаньян"), {}, QStringLiteral("Д'Артаньян")},
        {QString(), {}, QStringLiteral("Лист1")},
        {QStringLiteral(" / "), {}, QStringLiteral("_")},
        {QStringLiteral("''"), {}, QStringLiteral("Лист1")},
        {QStringLiteral("history"), {}, QStringLiteral("history (2)")},
        {QStringLiteral("Поручение 12/1"), {QStringLiteral("поручение 12_1")}, QStringLiteral("Поручение 12_1 (2)")},
        {forty, {QStringLiteral("Коносамент 1234567890_ABCDEFGHI")}, QStringLiteral("Коносамент 1234567890_ABCDE (2)")},
        {QStringLiteral("A"), {QStringLiteral("A"), QStringLiteral("a (2)")}, QStringLiteral("A (3)")},
        {QString(30, u'x') + QStringLiteral("\U0001F600"), {}, QString(30, u'x')}, // never half a character
    };
    // The emoji case is 32 UTF-16 units; cutting would split its surrogate pair, so the whole
    // emoji is dropped.
    for (const auto &c : cases) {
        const QString valid = validSheetName(c.name, c.taken);
        EXPECT_EQ(valid, c.valid) << c.name.toStdString();
        // Every result, suffix included, fits within `kMaxSheetName`.
        EXPECT_LE(valid.size(), kMaxSheetName);
        EXPECT_FALSE(valid.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]"))));
    }
}
