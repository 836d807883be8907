#include "qv/xlsxwriter.h"
#include "xlsxreadback.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(w.close()) << w.errorText().toStdString();

    ASSERT_TRUE(qv::test::isZipFile(file));
    const auto sheet = qv::test::readXlsx(file);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.value("A1"), "0012");
    EXPECT_EQ(sheet.cells["A1"].type, "s");
    EXPECT_EQ(sheet.value("B1"), "2.5");
    EXPECT_EQ(sheet.cells["C1"].type, "b");
    EXPECT_EQ(sheet.value("A2"), "46370");   // days since 1899-12-30
    EXPECT_EQ(sheet.value("B2"), "0.5");
    EXPECT_EQ(sheet.value("C2"), "07.09.1812");
    EXPECT_EQ(sheet.value("A3"), "Группа");
    EXPECT_EQ(sheet.merges, QStringList{"A3:B4"});
    EXPECT_EQ(sheet.value("C3"), "одна");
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
    EXPECT_FALSE(w.writeNumber(kMaxRows, 0, 1));
    EXPECT_TRUE(w.errorText().contains(QStringLiteral("за пределами")));
    EXPECT_FALSE(w.writeNumber(0, 0, 1)); // a failed writer stays failed
    w.close();

    Writer bad;
    ASSERT_TRUE(bad.open(dir.filePath(QStringLiteral("no/such/dir/x.xlsx"))));
    EXPECT_TRUE(bad.writeNumber(0, 0, 1));
    EXPECT_FALSE(bad.close());
    EXPECT_FALSE(bad.errorText().isEmpty());
}
