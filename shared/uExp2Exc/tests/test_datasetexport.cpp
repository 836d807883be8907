/*
 * Checks the export of a client dataset: how field types pick a cell format, and that a workbook
 * written through the dataset's row source holds the rows in index order, with or without the
 * filters. It also checks that the dataset's cursor and filters stay as they were. The fixture
 * builds a three-row dataset with an index, a filter text and a filter callback; codes() writes a
 * workbook and reads back its first column.
 */
#include "datasetexport.h"
#include "xlsxreadback.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

TEST(DataSetExport, KindsByFieldType)
{
    // Each field type with the kind it must give; the streamed int(c.type) names the case that
    // fails.
    struct Case { FieldType type; ExportValueKind kind; };
    const Case cases[] = {
        {FieldType::String, ExportValueKind::Text},     {FieldType::WideString, ExportValueKind::Text},
        {FieldType::FixedChar, ExportValueKind::Text},  {FieldType::Memo, ExportValueKind::Text},
        {FieldType::Currency, ExportValueKind::Currency}, {FieldType::Date, ExportValueKind::Date},
        {FieldType::DateTime, ExportValueKind::DateTime}, {FieldType::Time, ExportValueKind::Time},
        {FieldType::Integer, ExportValueKind::General}, {FieldType::BCD, ExportValueKind::General},
        {FieldType::Float, ExportValueKind::General},   {FieldType::Boolean, ExportValueKind::General},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exportValueKind(c.type), c.kind) << int(c.type);
}

namespace {

class DataSetExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ds.createDataSet({Field("code", FieldType::String, 10), Field("name", FieldType::String, 40),
                                      Field("weight", FieldType::Integer), Field("price", FieldType::Currency),
                                      Field("arrived", FieldType::DateTime)}));
        // Weights 12, 3 and 20: the filter text drops 010 (3 is not above 5) and the callback
        // drops 0011 (Металл), so only 007 passes both.
        const struct { const char *code, *name; int weight; double price; } rows[] = {
            {"007", "Уголь", 12, 1500.5}, {"010", "Лес", 3, 20}, {"0011", "Металл", 20, 99.99}};
        for (const auto &r : rows) {
            ds.append();
            ds.setValue(u"code", QString::fromLatin1(r.code));
            ds.setValue(u"name", QString::fromUtf8(r.name));
            ds.setValue(u"weight", r.weight);
            ds.setValue(u"price", r.price);
            ds.setValue(u"arrived", QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
            ASSERT_TRUE(ds.post());
        }
        ASSERT_TRUE(ds.addIndex({"byWeight", "weight", "weight", 0}));
        ASSERT_TRUE(ds.setIndexName("byWeight"));       // the grid shows the heaviest first
        ASSERT_TRUE(ds.setFilterText("weight > 5"));
        ds.setFiltered(true);
        ds.setFilterCallback([](const ClientDataSet &d) { return d.value(u"name").toString() != "Металл"; });

        // Builds a column as a grid would: title split at '|' into levels, kind taken from the
        // field's type, so the string field code becomes Text.
        auto col = [this](const char *field, const char *title, bool visible = true) {
            ExportColumn c;
            c.fieldName = QString::fromLatin1(field);
            c.titleLevels = QString::fromUtf8(title).split(u'|');
            c.visible = visible;
            c.kind = exportValueKind(ds.field(ds.fieldIndex(c.fieldName)).type);
            return c;
        };
        // Two columns share the Груз level, so the header has two rows and data start at row 3;
        // price is hidden and starts unticked, leaving A code, B name, C weight, D arrived.
        sheet.columns = {col("code", "Код"), col("name", "Груз|Наименование"), col("weight", "Груз|Вес"),
                         col("price", "Стоимость", false), col("arrived", "Прибыл")};
    }

    QStringList codes(bool applyFilter)
    {
        // The row source lives only in this call, so sheet.rows is cleared again before returning.
        DataSetRowSource rows(ds, sheet.columns);
        sheet.rows = &rows;
        const QString path = dir.filePath(QStringLiteral("ds.xlsx"));
        QString error;
        EXPECT_TRUE(writeExportWorkbook(path, sheet, buildExportTitleTree(sheet.columns), applyFilter, &error))
            << error.toStdString();
        sheet.rows = nullptr;
        last = test::readXlsx(path);
        QStringList out;
        for (int r = 3; last.cells.contains(QStringLiteral("A%1").arg(r)); ++r)
            out << last.value(QStringLiteral("A%1").arg(r));
        return out;
    }

    QTemporaryDir dir;
    ClientDataSet ds;
    ExportSheet sheet;
    test::XlsxSheet last;
};

} // namespace

TEST_F(DataSetExportTest, RowsInTheGridOrderWithOrWithoutItsFilter)
{
    if (!test::unzipAvailable())
        GTEST_SKIP() << "unzip is not installed";
    // Asked to, the export takes what the grid shows: its filter text and its
    // incremental search both; otherwise every row.
    EXPECT_EQ(codes(true), (QStringList{"007"}));
    // Without the filter all three rows come in index order, heaviest first: weights 20, 12, 3.
    EXPECT_EQ(codes(false), (QStringList{"0011", "007", "010"}));
    EXPECT_EQ(last.cells["A3"].type, "s");               // leading zeros kept as text
    EXPECT_EQ(last.value("B1"), "Груз");
    EXPECT_TRUE(last.merges.contains("B1:C1"));
    EXPECT_EQ(last.value("D1"), "Прибыл");               // the hidden price column is left out
    // last holds the unfiltered workbook, whose first data row is 0011 with weight 20.
    EXPECT_EQ(last.value("C3"), "20");
    EXPECT_EQ(ds.recNo(), 1);                            // the grid's cursor did not move
    EXPECT_EQ(ds.recordCount(), 1);                      // nor did its filters change
}

TEST_F(DataSetExportTest, ClosedDataSetIsRefused)
{
    ds.close();
    DataSetRowSource rows(ds, sheet.columns);
    QString error;
    // start() on a closed dataset fails and must give a reason.
    EXPECT_FALSE(rows.start(false, &error));
    EXPECT_FALSE(error.isEmpty());
}
