// Speed of the data grid over 100,000 rows by 20 columns: reading cells
// through the model against reading them straight from the dataset, and the
// work a keystroke of incremental search costs the grid (refilter, reload,
// footers, one painted screen). Every figure is measured in this one run.

#include "benchutil.h"
#include "qv/clientdataset.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <cstdio>

using namespace qv;

using bench::bestMs;
using bench::millis;
using bench::ratio;
using bench::failures;

namespace {

constexpr int Rows = 100000;
constexpr int Cols = 20;




void fill(ClientDataSet &ds)
{
    QList<Field> fields;
    for (int c = 0; c < Cols; ++c) {
        const QString name = QStringLiteral("f%1").arg(c);
        if (c % 4 == 0)
            fields.append(Field(name, FieldType::Integer));
        else if (c % 4 == 1)
            fields.append(Field(name, FieldType::Float));
        else
            fields.append(Field(name, FieldType::String, 40));
    }
    fields[1].displayFormat = QStringLiteral("### ### ##0.00");
    ds.createDataSet(fields);
    for (int r = 0; r < Rows; ++r) {
        ds.append();
        for (int c = 0; c < Cols; ++c) {
            if (c % 4 == 0)
                ds.setValue(c, (r * 7919 + c) % 100000);
            else if (c % 4 == 1)
                ds.setValue(c, r * 1.25 + c);
            else
                ds.setValue(c, QStringLiteral("текст %1 строки %2").arg(c).arg(r % 997));
        }
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
}

GridColumns columns()
{
    GridColumns out;
    for (int c = 0; c < Cols; ++c) {
        GridColumn col;
        col.fieldName = QStringLiteral("f%1").arg(c);
        col.title = QStringLiteral("группа %1|колонка %2").arg(c / 3).arg(c);
        col.width = 90;
        col.footer = c % 4 == 1 ? FooterKind::Sum : FooterKind::None;
        out.append(col);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ClientDataSet ds;
    fill(ds);

    DataGrid grid;
    grid.resize(1200, 800);
    grid.setColumns(columns());
    grid.setDataSet(&ds);
    grid.show();
    DataSetModel *m = grid.model();

    // Every cell's display text: the model against the dataset's own cursor.
    qint64 sink = 0;
    const double direct = bestMs(3, [&]() {
        ClientDataSet c;
        c.cloneCursor(ds);
        for (c.first(); !c.eof(); c.next())
            for (int f = 0; f < Cols; ++f)
                sink += c.displayText(f).size();
    });
    const double model = bestMs(3, [&]() {
        for (int r = 0; r < Rows; ++r)
            for (int f = 0; f < Cols; ++f)
                sink += m->index(r, f).data().toString().size();
    });
    ratio("model data() over every cell vs the dataset cursor", model / direct, 2);

    // One keystroke of incremental search: a new filter, the grid re-read, footers, a screen painted.
    QString needle;
    ds.setFilterCallback([&needle](const ClientDataSet &d) {
        return needle.isEmpty() || d.displayText(2).contains(needle, Qt::CaseInsensitive);
    });
    ds.setFiltered(true);
    int step = 0;
    const double keystroke = bestMs(5, [&]() {
        needle = QStringLiteral("строки %1").arg(++step % 10);
        ds.refresh();
        grid.refresh();
        sink += grid.grab().width();
    });
    millis("keystroke: refilter + grid refresh + one screen", keystroke, 50);

    needle.clear();
    ds.refresh();
    grid.refresh();
    grid.selectAll();
    const double resort = bestMs(3, [&]() {
        GridColumns cols = grid.columns();
        cols[4].sortMarker = cols[4].sortMarker == SortMarker::Down ? SortMarker::Up : SortMarker::Down;
        cols[4].sortIndex = 1;
        grid.setColumn(4, cols[4]);
        grid.sortByMarks();
    });
    millis("re-sort keeping 100,000 selected rows", resort, 250);

    std::printf("(%lld)\n", static_cast<long long>(sink % 10));
    return failures == 0 ? 0 : 1;
}
