// Speed and memory of the client dataset on 100,000 rows by 20 mixed columns.
// Every figure is measured in this one run; each line names its limit.

#include "benchutil.h"
#include "qv/clientdataset.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <malloc.h>

using namespace qv;

using bench::bestMs;
using bench::millis;
using bench::ratio;
using bench::failures;

namespace {

// Row count used when filling the source dataset and as the count every loaded copy must show; a
// load that ends with another count prints the dataset's error text.
constexpr int Rows = 100000;




// Heap bytes in use, large blocks included.
long heapInUse()
{
    // In glibc, uordblks counts bytes in chunks handed out from the arena and hblkhd counts bytes
    // in blocks mapped separately, which glibc uses for large requests, so a dataset's big arrays
    // are counted too.
    const struct mallinfo2 mi = mallinfo2();
    return long(mi.uordblks + mi.hblkhd);
}

// The stand-in for a compiled expression: "i1 < 500000 and s3 is not null".
struct Predicate : FilterPredicate
{
    // Stay -1 until the filter compiler sets them from the schema, so matches is only meaningful
    // on a predicate built there.
    int i1 = -1, s3 = -1;
    // A row passes only when i1 has a value below 500000 and s3 has a value. i1 is uniform in
    // 0..999,999 and s3 is null in 1 row of 20, so about 0.5 × 0.95 of the rows pass, near 47,500.
    bool matches(const RecordView &row) const override
    {
        const QVariant a = row.value(i1);
        if (hasNoValue(a) || a.toInt() >= 500000)
            return false;
        return !hasNoValue(row.value(s3));
    }
};

// Field positions are fixed: 0-5 s1..s6, 6-9 i1..i4, then l1, f1, f2, c1, b1, d1, d2, dt1, bo1,
// sm1 at 10-19. fillAndMeasure writes by these indexes, so reordering here breaks it.
QList<Field> fields()
{
    QList<Field> f;
    for (int i = 1; i <= 6; ++i)
        f.append(Field(QStringLiteral("s%1").arg(i), FieldType::String, 40));
    for (int i = 1; i <= 4; ++i)
        f.append(Field(QStringLiteral("i%1").arg(i), FieldType::Integer));
    f.append(Field("l1", FieldType::LargeInt));
    f.append(Field("f1", FieldType::Float));
    f.append(Field("f2", FieldType::Float));
    f.append(Field("c1", FieldType::Currency));
    f.append(Field("b1", FieldType::BCD, 2, 15));
    f.append(Field("d1", FieldType::Date));
    f.append(Field("d2", FieldType::Date));
    f.append(Field("dt1", FieldType::DateTime));
    f.append(Field("bo1", FieldType::Boolean));
    f.append(Field("sm1", FieldType::SmallInt));
    return f;
}

// Twelve entries, matching the bound of 12 used when picking a word. The list mixes Cyrillic and
// Latin words and letter cases.
const char *const words[] = {"Контейнер", "ящик", "Сталь листовая", "PIPE", "уголь", "Пиломатериалы",
                             "bags", "Цемент М500", "катушка", "Фанера", "Рулоны", "трубы"};

// Raw size of the values: texts as UTF-16, numbers and dates at their natural width.
std::size_t fillAndMeasure(ClientDataSet &ds)
{
    // A fixed seed gives the same rows on every run, so row counts and timings compare across
    // runs.
    QRandomGenerator rng(12345);
    std::size_t raw = 0;
    const QDate base(2020, 1, 1);
    for (int r = 0; r < Rows; ++r) {
        ds.append();
        for (int s = 0; s < 6; ++s) {
            // One text cell in 20 is left null and adds nothing to the raw size.
            if (rng.bounded(20) == 0) {
                ds.setValue(s, nullVariant());
                continue;
            }
            // A word, a space and a number below 100000. For example, "ящик 4271" has 9 UTF-16
            // units, so it adds 18 bytes to raw.
            QString v = QString::fromUtf8(words[rng.bounded(12)]) + u' ' + QString::number(rng.bounded(100000));
            raw += v.size() * 2;
            ds.setValue(s, v);
        }
        // i1..i4 are counted at 4 bytes each.
        for (int i = 6; i < 10; ++i) {
            ds.setValue(i, int(rng.bounded(1000000)));
            raw += 4;
        }
        // Shifting by 20 leaves 44 bits, so the value is never negative as a qlonglong.
        ds.setValue(10, qlonglong(rng.generate64() >> 20));
        ds.setValue(11, rng.bounded(100000.0));
        ds.setValue(12, rng.bounded(1.0));
        // Whole cents up to 9,999,999, divided to at most 99,999.99.
        ds.setValue(13, double(rng.bounded(10000000)) / 100.0);
        // The BCD value is given as text, for example "12345678.25".
        ds.setValue(14, QString::number(rng.bounded(100000000)) + ".25");
        ds.setValue(15, base.addDays(rng.bounded(2500)));
        ds.setValue(16, base.addDays(rng.bounded(2500)));
        ds.setValue(17, QDateTime(base.addDays(rng.bounded(2500)), QTime(rng.bounded(24), rng.bounded(60), 0)));
        ds.setValue(18, rng.bounded(2) == 1);
        ds.setValue(19, int(rng.bounded(30000)));
        // Widths for fields 10-19 are l1 8, f1 8, f2 8, c1 8, b1 8, d1 4, d2 4, dt1 8, bo1 1 and
        // sm1 2, which makes 59 bytes. With the integers that is 75 bytes per row before texts.
        raw += 8 + 8 + 8 + 8 + 8 + 4 + 4 + 8 + 1 + 2;
        ds.post();
    }
    // Done once, after all posts. The packet and memory figures below are taken from the merged
    // data.
    ds.mergeChangeLog();
    return raw;
}

// The parse baseline tokenises the whole packet and reads every start element's attributes, but
// builds nothing. The returned count keeps the attribute work in use.
int bareReaderPass(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    int n = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            n += int(xml.attributes().size());
    }
    return n;
}

} // namespace

int main()
{
    std::printf("client dataset: %d rows x 20 columns\n", Rows);
    ClientDataSet src;
    src.createDataSet(fields());
    QElapsedTimer fillTimer;
    fillTimer.start();
    const std::size_t raw = fillAndMeasure(src);
    // The fill time is printed with no limit.
    std::printf("%-68s %6.1f ms (no limit)\n", "append through the edit buffer", fillTimer.nsecsElapsed() / 1e6);
    const QByteArray text = src.packet();
    std::printf("packet text: %.1f MB\n", text.size() / 1048576.0);

    // Parse
    const double bare = bestMs(3, [&] { bareReaderPass(text); });
    double parse = 0;
    {
        ClientDataSet ds;
        // The same dataset loads the packet three times. The row count is checked only after the
        // last load.
        parse = bestMs(3, [&] { ds.loadPacket(text); });
        if (ds.recordCount() != Rows)
            std::printf("load failed: %s\n", qPrintable(ds.errorText()));
    }
    std::printf("  bare QXmlStreamReader pass %.1f ms, packet parse %.1f ms\n", bare, parse);
    // Packet parsing is allowed up to twice the bare reader pass.
    ratio("packet parse / bare QXmlStreamReader pass", parse / bare, 2);

    // Write: the same elements and attribute texts through QXmlStreamWriter.
    ClientDataSet ds;
    ds.loadPacket(text);
    // Each ROW element's attribute name and value pairs are copied once, outside the timing, so
    // the writer baseline pays only for writing.
    std::vector<std::vector<std::pair<QString, QString>>> rows;
    {
        QXmlStreamReader xml(text);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"ROW") {
                std::vector<std::pair<QString, QString>> row;
                for (const QXmlStreamAttribute &a : xml.attributes())
                    row.emplace_back(a.name().toString(), a.value().toString());
                rows.push_back(std::move(row));
            }
    }
    const double writerMs = bestMs(3, [&] {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        w.writeStartElement("DATAPACKET");
        w.writeStartElement("ROWDATA");
        for (const auto &row : rows) {
            w.writeEmptyElement("ROW");
            for (const auto &[n, v] : row)
                w.writeAttribute(n, v);
        }
        // writeEndDocument also closes the still-open ROWDATA and DATAPACKET elements.
        w.writeEndDocument();
    });
    const double writeMs = bestMs(3, [&] { ds.packet(); });
    // The copied attribute strings are released before the filter and memory sections.
    rows.clear();
    std::printf("  QXmlStreamWriter %.1f ms, packet write %.1f ms\n", writerMs, writeMs);
    ratio("packet write / QXmlStreamWriter of the same text", writeMs / writerMs, 2);

    // Filter callback on a number and a text
    const int fi = ds.fieldIndex(u"i1"), fs = ds.fieldIndex(u"s2");
    // fi is captured by value. The callback compares the current record's i1, so about half the
    // rows pass.
    ds.setFilterCallback([fi](const ClientDataSet &d) { return d.value(fi).toInt() < 500000; });
    ds.setFiltered(true);
    const double filterMs = bestMs(5, [&] { ds.refresh(); });
    std::printf("  %d rows pass\n", ds.recordCount());
    millis("filter pass (callback, integer compare)", filterMs, 30);
    // The callback is cleared so that the next pass is driven by the filter text.
    ds.setFilterCallback(nullptr);
    // The compiler ignores the text and flags. It builds the same Predicate each time, with
    // indexes looked up in the schema, so the text set next only triggers it.
    ClientDataSet::setFilterCompiler([](const QString &, const RecordView &schema, bool, bool, QString *) {
        auto p = std::make_unique<Predicate>();
        p->i1 = schema.fieldIndex(u"i1");
        p->s3 = schema.fieldIndex(u"s3");
        return std::unique_ptr<FilterPredicate>(std::move(p));
    });
    ds.setFilterText("i1 < 500000 and s3 is not null");
    const double exprMs = bestMs(5, [&] { ds.refresh(); });
    std::printf("  %d rows pass\n", ds.recordCount());
    millis("filter pass (compiled predicate through RecordView)", exprMs, 30);
    ds.setFilterText("");

    // Incremental search: case-insensitive substring of one column
    const QString needle = QStringLiteral("СТАЛЬ");
    // Of the twelve words, only "Сталь листовая" contains СТАЛЬ in any case. About 0.95 × 100,000
    // / 12, near 7,900 rows, should match in s2.
    ds.setFilterCallback([fs, &needle](const ClientDataSet &d) { return d.textView(fs).contains(needle, Qt::CaseInsensitive); });
    const double searchMs = bestMs(5, [&] { ds.refresh(); });
    std::printf("  %d rows match\n", ds.recordCount());
    millis("incremental search (case-insensitive substring)", searchMs, 30);
    ds.setFiltered(false);
    ds.setFilterCallback(nullptr);

    // Sort by two fields: the first sort makes the texts' Russian sort keys,
    // later ones compare the kept keys.
    ds.addIndex({"two", "s1;i2", "i2", 0});
    QElapsedTimer firstSort;
    firstSort.start();
    ds.setIndexName("two");
    millis("first sort by two fields, sort keys made (text, integer desc)", firstSort.nsecsElapsed() / 1e6, 150);
    // Switching to no index and back forces a new sort, which reuses the sort keys made by the
    // first sort.
    const double sortMs = bestMs(3, [&] { ds.setIndexName(""); ds.setIndexName("two"); });
    millis("sort by two fields (text, integer desc)", sortMs, 150);

    // Memory
    const long before = heapInUse();
    std::size_t held = 0;
    {
        // A fresh dataset loaded from the packet, so the heap growth covers only this load.
        // memoryUsage is the dataset's own count.
        auto probe = std::make_unique<ClientDataSet>();
        probe->loadPacket(text);
        held = probe->memoryUsage();
        const long after = heapInUse();
        std::printf("  raw values %.1f MB, held by the dataset %.1f MB, heap growth %.1f MB\n", raw / 1048576.0,
                    held / 1048576.0, (after - before) / 1048576.0);
        ratio("dataset memory / raw values", double(held) / double(raw), 3);
        // Clamped at zero in case the heap shrank during the load.
        ratio("heap growth on load / raw values", double(std::max(0L, after - before)) / double(raw), 3);
    }
    // failures is counted by the bench helpers for each figure over its limit.
    std::printf(failures ? "%d figure(s) over the limit\n" : "all figures within their limits\n", failures);
    return failures ? 1 : 0;
}
