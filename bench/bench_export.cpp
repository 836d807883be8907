// Export of 100,000 rows by 20 columns to a workbook, against libxlsxwriter
// writing the same cells from plain arrays. Both runs measured here, in one go.

#include "benchutil.h"
#include "datasetexport.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace qv;

using bench::bestMs;
using bench::millis;
using bench::ratio;
using bench::failures;

namespace {

constexpr int Rows = 100000;
// Columns are laid out in this order: 9 texts, 6 integers, 3 floats and 2 dates, which makes 20.
constexpr int Texts = 9, Ints = 6, Doubles = 3, Dates = 2; // 20 columns


} // namespace

int main()
{
    QTemporaryDir dir;
    ClientDataSet ds;
    QList<Field> fields;
    for (int i = 0; i < Texts; ++i)
        fields << Field(QStringLiteral("t%1").arg(i), FieldType::String, 30);
    for (int i = 0; i < Ints; ++i)
        fields << Field(QStringLiteral("i%1").arg(i), FieldType::Integer);
    for (int i = 0; i < Doubles; ++i)
        fields << Field(QStringLiteral("d%1").arg(i), FieldType::Float);
    for (int i = 0; i < Dates; ++i)
        fields << Field(QStringLiteral("dt%1").arg(i), FieldType::Date);
    ds.createDataSet(fields);

    // The same cells as plain arrays for the bare library.
    std::vector<QByteArray> texts(size_t(Rows) * Texts);
    // Integers, then floats, for each row, with a stride of 9. Integer i is at r*9+i and float i
    // is at r*9+6+i; for example, row 2, float 1 is at 25.
    std::vector<double> numbers(size_t(Rows) * (Ints + Doubles));
    std::vector<lxw_datetime> dates(size_t(Rows) * Dates);
    for (int r = 0; r < Rows; ++r) {
        ds.append();
        int f = 0;
        for (int i = 0; i < Texts; ++i, ++f) {
            // The UTF-8 copy is what the library's C string calls take.
            const QString s = QStringLiteral("Текст %1 в колонке %2").arg(r).arg(i);
            ds.setValue(f, s);
            texts[size_t(r) * Texts + i] = s.toUtf8();
        }
        for (int i = 0; i < Ints; ++i, ++f) {
            // At most 99,999*7+5 = 699,998, which fits an int.
            ds.setValue(f, r * 7 + i);
            numbers[size_t(r) * (Ints + Doubles) + i] = r * 7 + i;
        }
        for (int i = 0; i < Doubles; ++i, ++f) {
            const double v = r * 1.25 + i;
            ds.setValue(f, v);
            numbers[size_t(r) * (Ints + Doubles) + Ints + i] = v;
        }
        for (int i = 0; i < Dates; ++i, ++f) {
            // Dates cycle through 2,000 days from the base.
            const QDate d = QDate(2020, 1, 1).addDays((r + i) % 2000);
            ds.setValue(f, d);
            dates[size_t(r) * Dates + i] = lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
        }
        ds.post();
    }
    ds.mergeChangeLog();

    // The path is converted to the local 8-bit encoding that the C API expects.
    const QByteArray barePath = QFile::encodeName(dir.filePath(QStringLiteral("bare.xlsx")));
    const double bare = bestMs(3, [&] {
        lxw_workbook *wb = workbook_new(barePath.constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *text = workbook_add_format(wb);
        // Built-in number format 49 is the text format "@".
        format_set_num_format_index(text, 49);
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "dd.mm.yyyy");
        // Row 0 holds one title per column, and data starts at row 1.
        for (int c = 0; c < Texts + Ints + Doubles + Dates; ++c)
            worksheet_write_string(ws, 0, c, "Заголовок", nullptr);
        for (int r = 0; r < Rows; ++r) {
            int c = 0;
            for (int i = 0; i < Texts; ++i, ++c)
                worksheet_write_string(ws, r + 1, c, texts[size_t(r) * Texts + i].constData(), text);
            for (int i = 0; i < Ints + Doubles; ++i, ++c)
                worksheet_write_number(ws, r + 1, c, numbers[size_t(r) * (Ints + Doubles) + i], nullptr);
            for (int i = 0; i < Dates; ++i, ++c)
                worksheet_write_datetime(ws, r + 1, c, &dates[size_t(r) * Dates + i], date);
        }
        // The timing includes workbook_close, which writes the file.
        workbook_close(wb);
    });

    ExportSheet sheet;
    for (const Field &f : fields) {
        ExportColumn c;
        c.fieldName = f.name;
        c.titleLevels = QStringList{QStringLiteral("Заголовок")};
        c.kind = exportValueKind(f.type);
        sheet.columns.push_back(c);
    }
    // The title tree is built once, outside the timing.
    const auto tree = buildExportTitleTree(sheet.columns);
    const QString ourPath = dir.filePath(QStringLiteral("export.xlsx"));
    bool ok = true;
    const double ours = bestMs(3, [&] {
        // A row source is made for each round over the filled dataset. sheet.rows is cleared
        // afterwards so it never points at a destroyed source.
        DataSetRowSource rows(ds, sheet.columns);
        sheet.rows = &rows;
        QString error;
        // ok stays false once any round fails to write.
        ok = writeExportWorkbook(ourPath, sheet, tree, false, &error) && ok;
        sheet.rows = nullptr;
    });

    const double ratio = ours / bare;
    // The export passes only if every write succeeded and it took at most twice the bare library's
    // time.
    const bool within = ok && ratio <= 2.0;
    std::printf("bare libxlsxwriter, 100,000 x 20 cells: %.0f ms\n", bare);
    std::printf("grid export, 100,000 x 20 cells:        %.0f ms\n", ours);
    std::printf("%-68s %6.2fx (limit 2x) %s\n", "export against bare libxlsxwriter", ratio, within ? "ok" : "OVER");
    return within ? 0 : 1;
}
