#include "qv/xlsreader.h"
#include "biffbook_p.h"
#include "xlshelper_p.h"
#include "xlsxsheet_p.h"
#include "xmlguard_p.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <ioapi.h>
#include <unzip.h>

namespace qv::xls {

QDateTime excelSerialToDateTime(double serial)
{
    // Excel's dates end with 31.12.9999; a serial far past it would not even
    // fit the count of days below.
    if (!(serial >= 0 && serial < kExcelDaysEnd))
        return {};
    // Day 0 is 1899-12-30 once Excel's phantom 29 February 1900 is past; the
    // serials 1..59 are shifted by that day.
    const QDate base(1899, 12, 30);
    double days = serial;
    if (serial < 61)
        days += 1;
    const qint64 whole = qint64(std::floor(days));
    const qint64 msecs = qint64(std::llround((days - double(whole)) * 86400000.0));
    // Counted in a zone-free day: in local time a day that loses or gains an
    // hour would move every time after the change.
    return QDateTime(base.addDays(whole), QTime(0, 0), Qt::UTC).addMSecs(msecs);
}

Cell detail::numberCell(double value, bool dated, bool date1904)
{
    if (dated) {
        const QDateTime date = excelSerialToDateTime(date1904 ? value + 1462 : value);
        if (date.isValid())
            return Cell::makeDate(date);
    }
    return Cell::makeNumber(value);
}

QDateTime isoCellDateTime(const QString &text)
{
    QString t = text.trimmed();
    if (t.endsWith(u'Z'))
        t.chop(1);
    qsizetype at = t.indexOf(u'T');
    if (at < 0)
        at = t.indexOf(u' ');
    const QDate date = QDate::fromString(at < 0 ? t : t.left(at), Qt::ISODate);
    const QTime time = at < 0 ? QTime(0, 0) : QTime::fromString(t.mid(at + 1), Qt::ISODateWithMs);
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

const Cell &Sheet::cell(int row, int column) const
{
    static const Cell empty;
    // A cell set aside is later than any stored one of its place.
    for (auto a = m_aside.crbegin(); a != m_aside.crend(); ++a)
        if (a->row == row && a->column == column)
            return a->cell;
    const auto r = std::lower_bound(stored.cbegin(), stored.cend(), row,
                                    [](const StoredRow &a, int b) { return a.row < b; });
    if (r == stored.cend() || r->row != row)
        return empty;
    const auto c = std::lower_bound(r->cells.cbegin(), r->cells.cend(), column,
                                    [](const StoredCell &a, int b) { return a.column < b; });
    return c == r->cells.cend() || c->column != column ? empty : c->cell;
}

void Sheet::set(int row, int column, Cell value)
{
    if (value.isEmpty() || row < 0 || column < 0)
        return;
    columnCount = std::max(columnCount, column + 1);
    if (stored.isEmpty() || stored.last().row < row) {
        // Rows of a sheet mostly hold as many cells as the one before: a
        // list grown a cell at a time would keep up to half as much again
        // as its cells, which in a large sheet is tens of megabytes.
        QList<StoredCell> cells;
        if (!stored.isEmpty()) {
            QList<StoredCell> &last = stored.last().cells;
            if (last.capacity() > last.size())
                last.squeeze();
            cells.reserve(last.size());
        }
        cells.append(StoredCell{column, std::move(value)});
        stored.append(StoredRow{row, std::move(cells)});
        ++m_cells;
        return;
    }
    QList<StoredCell> &cells = stored.last().cells;
    if (stored.last().row == row && (cells.isEmpty() || cells.last().column < column)) {
        cells.append(StoredCell{column, std::move(value)});
        ++m_cells;
    } else if (stored.last().row == row && cells.last().column == column) {
        cells.last().cell = std::move(value);
    } else {
        // Put in its place now, it would move every cell after it: a row
        // written right to left would cost the square of its cells.
        m_aside.append(AsideCell{row, column, std::move(value)});
    }
}

void Sheet::settle()
{
    if (m_aside.isEmpty())
        return;
    // In place order, the order they were set in kept among one place's cells:
    // the last of them is the value.
    std::stable_sort(m_aside.begin(), m_aside.end(), [](const AsideCell &a, const AsideCell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    QList<StoredRow> merged;
    merged.reserve(stored.size() + m_aside.size());
    qsizetype a = 0;
    for (qsizetype r = 0; r <= stored.size(); ++r) {
        const int upTo = r < stored.size() ? stored[r].row : std::numeric_limits<int>::max();
        // Rows only cells set aside hold, before this stored row.
        while (a < m_aside.size() && m_aside[a].row < upTo) {
            StoredRow row{m_aside[a].row, {}};
            for (; a < m_aside.size() && m_aside[a].row == row.row; ++a) {
                if (!row.cells.isEmpty() && row.cells.last().column == m_aside[a].column)
                    row.cells.last().cell = std::move(m_aside[a].cell);
                else
                    row.cells.append(StoredCell{m_aside[a].column, std::move(m_aside[a].cell)});
            }
            merged.append(std::move(row));
        }
        if (r == stored.size())
            break;
        StoredRow row = std::move(stored[r]);
        if (a < m_aside.size() && m_aside[a].row == row.row) {
            QList<StoredCell> cells;
            cells.reserve(row.cells.size());
            qsizetype c = 0;
            for (; a < m_aside.size() && m_aside[a].row == row.row; ++a) {
                AsideCell &late = m_aside[a];
                while (c < row.cells.size() && row.cells[c].column < late.column)
                    cells.append(std::move(row.cells[c++]));
                if (c < row.cells.size() && row.cells[c].column == late.column)
                    ++c; // the stored value was set first
                if (!cells.isEmpty() && cells.last().column == late.column)
                    cells.last().cell = std::move(late.cell);
                else
                    cells.append(StoredCell{late.column, std::move(late.cell)});
            }
            while (c < row.cells.size())
                cells.append(std::move(row.cells[c++]));
            row.cells = std::move(cells);
        }
        merged.append(std::move(row));
    }
    stored = std::move(merged);
    m_aside.clear();
    m_aside.squeeze();
    m_cells = 0;
    for (const StoredRow &row : std::as_const(stored))
        m_cells += int(row.cells.size());
}

namespace {

enum class Kind { Unknown, Xls, Xlsx };

Kind kindOf(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.exists()) {
        *error = QStringLiteral("Файл не найден: %1").arg(path);
        return Kind::Unknown;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Не удалось открыть файл %1: %2").arg(path, f.errorString());
        return Kind::Unknown;
    }
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Kind::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Kind::Xls;
    *error = QStringLiteral("Файл %1 не является книгой Excel.").arg(path);
    return Kind::Unknown;
}

} // namespace

bool detail::tooLongForASheetName(const QString &name)
{
    if (name.size() <= kMaxSheetName)
        return false;
    const auto pairs = std::count_if(name.cbegin(), name.cend(), [](QChar c) { return c.isLowSurrogate(); });
    return name.size() - pairs > kMaxSheetName;
}

bool detail::tooLongForACell(const QString &text)
{
    if (text.size() <= kMaxCellText)
        return false;
    // Excel counts a character outside the basic plane once, as the export does.
    const auto pairs = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
    return text.size() - pairs > kMaxCellText;
}

QString detail::textRefusal(const QString &what, bool total)
{
    const QLocale ru(QLocale::Russian);
    // A text longer than Excel keeps is written by other sound writers; a
    // book holding more text than ten registers is not.
    if (!total)
        return XmlShapeGuard::unreadable(QStringLiteral("%1 содержит текст длиннее %2 знаков, а в ячейке Excel их не бывает больше")
                                             .arg(what, ru.toString(kMaxCellText)));
    return XmlShapeGuard::refusal(QStringLiteral("%1 содержит больше %2 знаков текста").arg(what, ru.toString(kMaxTextChars)));
}

// Column letters of a cell reference ("AB12") as a 0-based index; -1 when none.
int detail::columnOfRef(QStringView ref)
{
    int col = 0;
    int i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t c = ref[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c - u'A' + 1);
        if (col > 16384)
            return -1;
    }
    return i == 0 ? -1 : col - 1;
}

namespace {

using detail::XlsxBook;

using detail::isBuiltinDateFormat;
using detail::isDateFormatCode;

// ---------------------------------------------------------------- .xlsx

// What one part of a workbook may unpack to. A register's sheet of 50,000 full
// rows is some 60 MB of XML packed about fifteen to one; a part far past these
// bounds is a damaged file or one made to fill the memory.
constexpr qint64 kMaxPartBytes = qint64(512) << 20;
// Below this any packing ratio passes: small parts of blanks pack very well.
// Past it, the bytes unpacked so far may be at most this many times the
// packed bytes read for them.
constexpr qint64 kRatioFreeBytes = qint64(8) << 20;
constexpr qint64 kMaxPackingRatio = 100;

// The bytes the zip has read from the file, to weigh what a part unpacks
// against what it took.
struct ReadCounter
{
    qint64 bytes = 0;
    read_file_func read = nullptr;
};

uLong ZCALLBACK countedRead(voidpf opaque, voidpf stream, void *buf, uLong size)
{
    auto *counter = static_cast<ReadCounter *>(opaque);
    const uLong n = counter->read(nullptr, stream, buf, size);
    counter->bytes += qint64(n);
    return n;
}
// Bytes between two markup characters: no cell text of Excel's comes near
// this, and the XML reader holds such a run whole.
constexpr qint64 kMaxRunBytes = qint64(4) << 20;

// Elements of a sheet part, empty ones among them: a register of 50,000
// full rows holds some 2.5 million, and kMaxCells cells written as inline
// texts (three elements a cell) some 7.5 million.
constexpr qint64 kMaxSheetElements = 10'000'000;
// Every other part is counted as well, each against what a book far larger
// than a register holds. The workbook part lists at most kMaxSheets sheets,
// and defined names (a register has none); its relationships name one part
// each.
constexpr qint64 kMaxBookElements = 100'000;
// A style table at Excel's own 64,000 cell formats, each with its alignment
// and protection, beside as many fonts, fills and borders: some 700,000.
constexpr qint64 kMaxStyleElements = 1'000'000;
// The shared-string table: up to kMaxCells texts, each of several runs.
constexpr qint64 kMaxSharedElements = kMaxSheetElements;

// One part of the zip read as it unpacks, a chunk at a time, stopped at the
// bounds above or when the reader's caller asks; the XML reader reads it as a device.
class PartStream : public QIODevice
{
public:
    enum class Refusal { None, Damaged, TooLarge, Shape, Interrupted };

    PartStream(void *zip, const ReadCounter &counter, const std::function<bool()> &interrupted, qint64 maxElements)
        : m_zip(zip), m_counter(counter), m_interrupted(interrupted), m_packedFrom(counter.bytes)
    {
        m_guard.setMaxElements(maxElements);
        m_open = unzOpenCurrentFile(m_zip) == UNZ_OK;
        if (!m_open)
            m_refusal = Refusal::Damaged;
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~PartStream() override
    {
        if (m_open)
            unzCloseCurrentFile(m_zip);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_finished || m_refusal != Refusal::None; }
    Refusal refusal() const { return m_refusal; }
    // Shape: the bound of the XML's shape it passed.
    detail::XmlShapeGuard::Verdict shape() const { return m_guard.verdict(); }
    qint64 unpacked() const { return m_unpacked; }
    qint64 maxElements() const { return m_guard.maxElements(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_finished || m_refusal != Refusal::None)
            return -1;
        if (m_interrupted && m_interrupted())
            return refuse(Refusal::Interrupted);
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 16)));
        if (n < 0)
            return refuse(Refusal::Damaged);
        if (n == 0) {
            m_finished = true;
            m_open = false;
            if (unzCloseCurrentFile(m_zip) != UNZ_OK) // CRC mismatch
                m_refusal = Refusal::Damaged;
            return -1;
        }
        m_unpacked += n;
        const qint64 packed = std::max<qint64>(1, m_counter.bytes - m_packedFrom);
        if (m_unpacked > kMaxPartBytes || (m_unpacked > kRatioFreeBytes && m_unpacked / packed > kMaxPackingRatio))
            return refuse(Refusal::TooLarge);
        int last = n - 1;
        while (last >= 0 && data[last] != '<' && data[last] != '>')
            --last;
        m_run = last < 0 ? m_run + n : n - 1 - last;
        if (m_run > kMaxRunBytes)
            return refuse(Refusal::TooLarge);
        if (m_guard.feed(data, size_t(n)) != detail::XmlShapeGuard::Verdict::Fine)
            return refuse(Refusal::Shape);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 refuse(Refusal why)
    {
        m_refusal = why;
        return -1;
    }

    void *m_zip;
    const ReadCounter &m_counter;
    const std::function<bool()> &m_interrupted;
    qint64 m_packedFrom;
    qint64 m_unpacked = 0;
    qint64 m_run = 0;
    bool m_open = false;
    bool m_finished = false;
    Refusal m_refusal = Refusal::None;
    detail::XmlShapeGuard m_guard;
};

class Zip
{
public:
    explicit Zip(const QString &path)
    {
        zlib_filefunc64_def io{};
        fill_fopen64_filefunc(&io);
        // The standard functions never look at their opaque pointer.
        m_counter.read = io.zread_file;
        io.zread_file = countedRead;
        io.opaque = &m_counter;
        const QByteArray name = QFile::encodeName(path);
        m_zip = unzOpen2_64(name.constData(), &io);
    }
    ~Zip()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;
    bool isOpen() const { return m_zip != nullptr; }

    // The entry as a stream; null when it is missing. The zip reads one part
    // at a time. maxElements: see XmlShapeGuard::setMaxElements().
    std::unique_ptr<PartStream> open(const QString &name, qint64 maxElements) const
    {
        if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return nullptr;
        return std::make_unique<PartStream>(m_zip, m_counter, m_interrupted, maxElements);
    }
    // Asked between the chunks of every part; true stops the reading.
    void setInterruption(std::function<bool()> interrupted) { m_interrupted = std::move(interrupted); }

private:
    ReadCounter m_counter;
    std::function<bool()> m_interrupted;
    unzFile m_zip = nullptr;
};

QString partPath(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString p = QStringLiteral("xl/") + target;
    // "xl/../x" style targets
    while (true) {
        const int i = p.indexOf(QLatin1String("/../"));
        if (i < 0)
            break;
        const int prev = p.lastIndexOf(u'/', i - 1);
        p.remove(prev + 1, i + 4 - prev - 1);
    }
    return p;
}

QString xmlError(const QString &part, const QXmlStreamReader &xml)
{
    return QStringLiteral("Книга Excel повреждена: ошибка в %1 (строка %2): %3")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(detail::russianXmlError(xml.errorString(), xml.error()));
}

QString overBounds(const QString &what)
{
    return detail::XmlShapeGuard::refusal(QStringLiteral("%1 распаковывается в слишком большой объём").arg(what));
}

QString interruptedText()
{
    return QStringLiteral("Чтение книги Excel прервано.");
}

// After the XML of a part has been read: what stopped it, if anything. what
// names the part as the message tells it.
bool partRead(const PartStream &in, const QXmlStreamReader &xml, const QString &part, const QString &what,
              QString *error)
{
    switch (in.refusal()) {
    case PartStream::Refusal::TooLarge:
        *error = overBounds(what);
        return false;
    case PartStream::Refusal::Damaged:
        *error = QStringLiteral("Книга Excel повреждена: не удалось распаковать %1.").arg(what);
        return false;
    case PartStream::Refusal::Shape:
        *error = detail::XmlShapeGuard::describe(in.shape(), what, in.maxElements());
        return false;
    case PartStream::Refusal::Interrupted:
        *error = interruptedText();
        return false;
    case PartStream::Refusal::None:
        break;
    }
    if (xml.hasError()) {
        *error = xmlError(part, xml);
        return false;
    }
    return true;
}

const QString &sharedStringsName()
{
    static const QString name = QStringLiteral("таблица строк книги");
    return name;
}

// The texts of the shared-string table as QXmlStreamReader reads them: false
// with the message for a table past the bounds; an XML error is left in xml.
bool readSharedStrings(QXmlStreamReader &xml, QStringList *shared, QString *error)
{
    QString current;
    bool inItem = false;
    int phonetic = 0;
    qint64 total = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (xml.name() == u"rPh") {
                ++phonetic;
            } else if (xml.name() == u"t" && inItem && phonetic == 0) {
                current += xml.readElementText();
                if (detail::tooLongForACell(current)) {
                    *error = detail::textRefusal(sharedStringsName(), false);
                    return false;
                }
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"si") {
                // More texts than any sheet may hold cells is no register's table.
                if (shared->size() >= Reader::kMaxCells) {
                    *error = overBounds(sharedStringsName());
                    return false;
                }
                total += current.size();
                if (total > detail::kMaxTextChars) {
                    *error = detail::textRefusal(sharedStringsName(), true);
                    return false;
                }
                *shared << current;
                inItem = false;
            } else if (xml.name() == u"rPh") {
                --phonetic;
            }
        }
    }
    return true;
}

bool readXlsxBook(const Zip &zip, XlsxBook *book, QString *error)
{
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const QString bookName = QStringLiteral("описание листов книги");
    auto in = zip.open(workbookPart, kMaxBookElements);
    if (!in) {
        *error = QStringLiteral("Файл %1 не является книгой Excel: в нём нет описания листов.").arg(book->path);
        return false;
    }
    QList<QPair<QString, QString>> sheets; // name, relation id
    {
        QXmlStreamReader xml(in.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == u"sheet") {
                // Excel names a sheet in at most 31 characters; a longer name,
                // or more sheets than a clerk could choose among, is checked
                // before it is kept: a list of them may be gigabytes.
                const QStringView name = a.value(QLatin1String("name"));
                if (detail::tooLongForASheetName(name.toString())) {
                    *error = detail::XmlShapeGuard::unreadable(
                        QStringLiteral("%1 содержит имя листа длиннее %2 знака, а в Excel их не бывает больше")
                            .arg(bookName)
                            .arg(detail::kMaxSheetName));
                    return false;
                }
                if (sheets.size() >= detail::kMaxSheets) {
                    *error = detail::XmlShapeGuard::unreadable(QStringLiteral("%1 содержит больше %2 листов")
                                                                .arg(bookName, QLocale(QLocale::Russian).toString(detail::kMaxSheets)));
                    return false;
                }
                QString rid;
                for (const auto &attr : a)
                    if (attr.name() == u"id") // r:id, whatever the prefix
                        rid = attr.value().toString();
                sheets.append({name.toString(), rid});
            } else if (xml.name() == u"workbookPr") {
                const auto v = a.value(QLatin1String("date1904"));
                book->date1904 = v == u"1" || v == u"true";
            }
        }
        if (!partRead(*in, xml, workbookPart, bookName, error))
            return false;
    }
    QHash<QString, QString> targets; // relation id -> part, worksheets only
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    in.reset(); // the zip reads one part at a time
    if ((in = zip.open(relsPart, kMaxBookElements))) {
        QXmlStreamReader xml(in.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const auto a = xml.attributes();
                if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/worksheet")))
                    targets.insert(a.value(QLatin1String("Id")).toString(), partPath(a.value(QLatin1String("Target")).toString()));
            }
        }
        if (!partRead(*in, xml, relsPart, QStringLiteral("список частей книги"), error))
            return false;
    }
    for (const auto &[name, rid] : sheets) {
        const auto it = targets.constFind(rid);
        if (it == targets.cend())
            continue; // a chart sheet or a dialog sheet
        book->names << name;
        book->parts << *it;
    }
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    in.reset(); // the zip reads one part at a time
    if ((in = zip.open(sharedPart, kMaxSharedElements))) {
        // The quick reading when it takes the part whole; on anything else
        // QXmlStreamReader reads it again for its verdict.
        QStringList shared;
        const bool quick = detail::readSharedStringsQuickly(*in, Reader::kMaxCells, &shared);
        if (in->refusal() != PartStream::Refusal::None) {
            // Past a bound, damaged or stopped: the verdict is the stream's,
            // and reading the part again would only cost its time twice.
            QXmlStreamReader none;
            return partRead(*in, none, sharedPart, sharedStringsName(), error);
        }
        if (quick && in->atEnd()) {
            book->shared = std::move(shared);
        } else {
            shared.clear();
            in.reset(); // the zip reads one part at a time
            if (!(in = zip.open(sharedPart, kMaxSharedElements))) {
                *error = QStringLiteral("Книга Excel повреждена: не удалось распаковать %1.").arg(sharedStringsName());
                return false;
            }
            QXmlStreamReader xml(in.get());
            if (!readSharedStrings(xml, &book->shared, error))
                return false;
            if (!partRead(*in, xml, sharedPart, sharedStringsName(), error))
                return false;
        }
    }
    const QString stylesPart = QStringLiteral("xl/styles.xml");
    in.reset(); // the zip reads one part at a time
    if ((in = zip.open(stylesPart, kMaxStyleElements))) {
        QXmlStreamReader xml(in.get());
        QSet<int> customDates;
        bool inCellXfs = false;
        // Excel keeps no more number formats than cell formats.
        constexpr int kMaxNumberFormats = 65536;
        int numberFormats = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt") {
                    if (++numberFormats > kMaxNumberFormats) {
                        *error = detail::XmlShapeGuard::unreadable(
                            QStringLiteral("таблица форматов книги содержит больше %1 форматов чисел")
                                .arg(QLocale(QLocale::Russian).toString(kMaxNumberFormats)));
                        return false;
                    }
                    const auto a = xml.attributes();
                    if (isDateFormatCode(a.value(QLatin1String("formatCode")).toString()))
                        customDates.insert(a.value(QLatin1String("numFmtId")).toInt());
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (xml.name() == u"xf" && inCellXfs) {
                    if (book->dateStyle.size() >= 65536) { // Excel's own limit of cell formats
                        *error = detail::XmlShapeGuard::unreadable(
                            QStringLiteral("таблица форматов книги содержит больше %1 форматов ячеек")
                                .arg(QLocale(QLocale::Russian).toString(65536)));
                        return false;
                    }
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    book->dateStyle << (isBuiltinDateFormat(id) || customDates.contains(id));
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        if (!partRead(*in, xml, stylesPart, QStringLiteral("таблица форматов книги"), error))
            return false;
    }
    return true;
}

QString tooLarge(const QString &sheet, int maxCells)
{
    return QStringLiteral("Лист \"%1\" слишком велик: в нём больше %2 заполненных ячеек.")
        .arg(sheet, QLocale(QLocale::Russian).toString(maxCells));
}

// The cells of a worksheet as QXmlStreamReader reads them: false with the
// message for a sheet the import cannot take; an XML error is left in xml.
bool readSheetCells(QXmlStreamReader &xml, const XlsxBook &book, const QString &sheetName, int maxCells, Sheet *out,
                    QString *error)
{
    int rowIndex = -1;
    int colIndex = -1;
    bool inRow = false;
    qint64 ownText = 0; // characters of the texts the cells hold of their own
    const QString what = QStringLiteral("лист \"%1\"").arg(sheetName);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            if (rowIndex >= 1048576) {
                *error = QStringLiteral("Лист \"%1\" содержит слишком много строк.").arg(sheetName);
                return false;
            }
            inRow = true;
            colIndex = -1;
        } else if (xml.name() == u"c" && inRow) {
            const auto a = xml.attributes();
            const QString ref = a.value(QLatin1String("r")).toString();
            const int c = ref.isEmpty() ? colIndex + 1 : detail::columnOfRef(ref);
            if (c < 0 || c >= 16384) {
                *error = QStringLiteral("Книга Excel повреждена: неверная ссылка на ячейку \"%1\".").arg(ref);
                return false;
            }
            colIndex = c;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            QString inlineText;
            bool hasValue = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    while (xml.readNextStartElement()) {
                        if (xml.name() == u"t") {
                            inlineText += xml.readElementText();
                        } else if (xml.name() == u"r") {
                            while (xml.readNextStartElement()) {
                                if (xml.name() == u"t")
                                    inlineText += xml.readElementText();
                                else
                                    xml.skipCurrentElement();
                                if (detail::tooLongForACell(inlineText))
                                    break;
                            }
                        } else {
                            xml.skipCurrentElement();
                        }
                        if (detail::tooLongForACell(inlineText))
                            break;
                    }
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
                if (detail::tooLongForACell(value) || detail::tooLongForACell(inlineText)) {
                    *error = detail::textRefusal(what, false);
                    return false;
                }
            }
            Cell cell;
            if (type == u"inlineStr") {
                cell = Cell::makeText(inlineText);
            } else if (!hasValue) {
                // a formula never calculated, or a cell with a format alone
            } else if (type == u"e") {
                cell = Cell::makeError(value.trimmed().isEmpty() ? QStringLiteral("#ЗНАЧ!") : value.trimmed());
            } else if (type == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= book.shared.size()) {
                    *error = QStringLiteral("Книга Excel повреждена: нет строки %1 в таблице строк.").arg(value);
                    return false;
                }
                cell = Cell::makeText(book.shared[i]);
            } else if (type == u"str") {
                cell = Cell::makeText(value);
            } else if (type == u"b") {
                cell = Cell::makeNumber(value.trimmed() == u"1" ? 1 : 0);
            } else {
                bool ok = false;
                const double n = value.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(n)) { // Excel writes no "nan" or "inf": the text stays as it stands
                    cell = Cell::makeText(value);
                } else if (type == u"d") {
                    cell = Cell::makeDate(isoCellDateTime(value));
                } else {
                    cell = detail::numberCell(n, style >= 0 && style < book.dateStyle.size() && book.dateStyle[style],
                                              book.date1904);
                }
            }
            if (type == u"d" && hasValue && cell.type != CellType::Date)
                cell = Cell::makeDate(isoCellDateTime(value));
            if (!cell.isEmpty()) {
                if (out->storedCellCount() >= maxCells) {
                    *error = tooLarge(sheetName, maxCells);
                    return false;
                }
                if (type != u"s" && (cell.type == CellType::Text || cell.type == CellType::Error)) {
                    ownText += cell.text.size();
                    if (ownText > detail::kMaxTextChars) {
                        *error = detail::textRefusal(what, true);
                        return false;
                    }
                }
                out->set(rowIndex, c, cell);
            }
        }
    }
    out->settle();
    return true;
}

bool readXlsxSheet(const Zip &zip, const XlsxBook &book, int index, int maxCells, Sheet *out, QString *error)
{
    const QString part = book.parts[index];
    const QString damaged = QStringLiteral("Не удалось прочитать лист \"%1\": книга Excel повреждена.").arg(book.names[index]);
    const QString what = QStringLiteral("лист \"%1\"").arg(book.names[index]);
    {
        const auto in = zip.open(part, kMaxSheetElements);
        if (!in) {
            *error = damaged;
            return false;
        }
        // A part the quick reader reads whole, and the zip hands over whole, is
        // read. One the stream stopped (past a bound, damaged, interrupted)
        // has its verdict without a second reading; on anything else
        // QXmlStreamReader reads it again for its verdict.
        Sheet quick;
        quick.name = out->name;
        detail::QuickBound bound = detail::QuickBound::None;
        const bool read = detail::readSheetQuickly(*in, book, maxCells, &quick, &bound);
        // The cells read before a bound are read alike by both: a bound the
        // quick reading met is the verdict, as the stream's is.
        if (bound == detail::QuickBound::Cells) {
            *error = tooLarge(book.names[index], maxCells);
            return false;
        }
        if (bound == detail::QuickBound::OwnText) {
            *error = detail::textRefusal(what, true);
            return false;
        }
        if (in->refusal() != PartStream::Refusal::None) {
            QXmlStreamReader none;
            return partRead(*in, none, part, what, error);
        }
        if (read && in->atEnd()) {
            *out = std::move(quick);
            return true;
        }
    }
    const auto in = zip.open(part, kMaxSheetElements);
    if (!in) {
        *error = damaged;
        return false;
    }
    QXmlStreamReader xml(in.get());
    if (!readSheetCells(xml, book, book.names[index], maxCells, out, error))
        return false;
    return partRead(*in, xml, part, what, error);
}

} // namespace

bool detail::readSharedStringsStreamed(QIODevice &in, QStringList *shared, QString *error)
{
    QXmlStreamReader xml(&in);
    if (!readSharedStrings(xml, shared, error))
        return false;
    if (xml.hasError()) {
        *error = xmlError(QStringLiteral("xl/sharedStrings.xml"), xml);
        return false;
    }
    return true;
}

bool detail::readSheetStreamed(QIODevice &in, const XlsxBook &book, const QString &sheetName, const QString &partName,
                               int maxCells, Sheet *out, QString *error)
{
    QXmlStreamReader xml(&in);
    if (!readSheetCells(xml, book, sheetName, maxCells, out, error))
        return false;
    if (xml.hasError()) {
        *error = xmlError(partName, xml);
        return false;
    }
    return true;
}

QString damagedXls(const QString &path)
{
    return QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.").arg(path);
}

struct Reader::Impl
{
    Kind kind = Kind::Unknown;
    QString path;
    QString error;
    std::unique_ptr<Zip> zip;
    XlsxBook book;
    // An .xls book: read by the quick reader when it takes the book, else by
    // FreeXL in the helper program, run only then (and when a sheet the quick
    // reader declines is asked).
    QStringList xlsNames;
    detail::BiffBook biff;
    bool quickXls = false;
    bool helperRead = false;
    detail::HelperBook helperBook;
    int maxCells = Reader::kMaxCells;
    std::function<bool()> interrupted;

    bool fail(const QString &message)
    {
        error = message;
        return false;
    }

    // The book as the helper reads it; false with the message.
    bool readWithHelper(const QString &path)
    {
        QByteArray answer;
        switch (detail::runXlsHelper(detail::xlsHelperProgram(), path, detail::HelperLimits(), interrupted, &answer)) {
        case detail::HelperRun::Answered:
            break;
        case detail::HelperRun::Interrupted:
            return fail(interruptedText());
        case detail::HelperRun::Missing:
            return fail(QStringLiteral("Не удалось открыть книгу Excel %1: не найдена программа чтения старых книг Excel (%2).")
                            .arg(path, detail::xlsHelperProgram()));
        case detail::HelperRun::Failed:
            return fail(damagedXls(path));
        }
        detail::HelperBook book;
        if (!detail::parseHelperBook(std::move(answer), &book))
            return fail(damagedXls(path));
        if (book.failure != 0)
            return fail(QStringLiteral("Не удалось открыть книгу Excel %1: %2.").arg(path, detail::freexlMessage(book.failure)));
        helperBook = std::move(book);
        helperRead = true;
        return true;
    }
};

Reader::Reader() : d(std::make_unique<Impl>()) {}
Reader::~Reader() = default;

bool Reader::open(const QString &path)
{
    close();
    d->error.clear();
    QString error;
    const Kind kind = kindOf(path, &error);
    if (kind == Kind::Unknown)
        return d->fail(error);
    if (kind == Kind::Xlsx) {
        auto zip = std::make_unique<Zip>(path);
        if (!zip->isOpen())
            return d->fail(QStringLiteral("Файл %1 повреждён: не удалось прочитать архив книги.").arg(path));
        zip->setInterruption(d->interrupted);
        XlsxBook book;
        book.path = path;
        if (!readXlsxBook(*zip, &book, &error))
            return d->fail(error);
        d->zip = std::move(zip);
        d->book = std::move(book);
    } else {
        // FreeXL allocates each sheet's whole grid as it opens the book: the
        // sizes are checked before it is asked.
        QList<detail::XlsGrid> grids;
        QByteArray stream;
        switch (detail::xlsSheetGrids(path, &grids, &stream, d->interrupted)) {
        case detail::FileCheck::Sound:
            break;
        case detail::FileCheck::Interrupted:
            return d->fail(interruptedText());
        case detail::FileCheck::Refused:
            return d->fail(QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.").arg(path));
        }
        qint64 total = 0;
        detail::XlsGrid largest;
        for (const detail::XlsGrid &g : std::as_const(grids)) {
            total += qint64(g.rows) * qint64(g.columns);
            if (qint64(g.rows) * g.columns > qint64(largest.rows) * largest.columns)
                largest = g;
        }
        if (total > detail::kMaxXlsGridCells) {
            const QLocale ru(QLocale::Russian);
            return d->fail(detail::XmlShapeGuard::refusal(
                QStringLiteral("листы книги вместе занимают больше %1 ячеек (самый большой — %2 строк на %3 столбцов)")
                    .arg(ru.toString(detail::kMaxXlsGridCells), ru.toString(largest.rows), ru.toString(largest.columns))));
        }
        // The quick reader first; the helper for what it declines. A BIFF8
        // stream it finds damaged goes no further: FreeXL would trust it.
        detail::BiffBook biff;
        switch (detail::readBiffBook(std::move(stream), &biff, d->interrupted)) {
        case detail::BiffRead::Read:
            d->biff = std::move(biff);
            d->quickXls = true;
            d->xlsNames = d->biff.names;
            break;
        case detail::BiffRead::Interrupted:
            return d->fail(interruptedText());
        case detail::BiffRead::Declined:
            if (!d->readWithHelper(path))
                return false;
            d->xlsNames = d->helperBook.names;
            break;
        case detail::BiffRead::GaveUp:
        case detail::BiffRead::TooManyCells:
            return d->fail(damagedXls(path));
        }
    }
    d->kind = kind;
    d->path = path;
    return true;
}

void Reader::close()
{
    d->kind = Kind::Unknown;
    d->path.clear();
    d->zip.reset();
    d->book = XlsxBook();
    d->xlsNames.clear();
    d->biff = detail::BiffBook();
    d->quickXls = false;
    d->helperRead = false;
    d->helperBook = detail::HelperBook();
}

bool Reader::isOpen() const { return d->kind != Kind::Unknown; }
QString Reader::path() const { return d->path; }

QStringList Reader::sheetNames() const
{
    switch (d->kind) {
    case Kind::Xlsx:
        return d->book.names;
    case Kind::Xls:
        return d->xlsNames;
    default:
        return {};
    }
}

bool Reader::sheet(const QString &name, Sheet *out)
{
    d->error.clear();
    *out = Sheet();
    const int index = sheetNames().indexOf(name);
    if (!isOpen())
        return d->fail(QStringLiteral("Книга Excel не открыта."));
    if (index < 0)
        return d->fail(QStringLiteral("В книге нет листа \"%1\".").arg(name));
    out->name = name;
    if (d->kind == Kind::Xlsx) {
        QString error;
        if (!readXlsxSheet(*d->zip, d->book, index, d->maxCells, out, &error)) {
            *out = Sheet();
            return d->fail(error);
        }
    } else {
        if (d->quickXls) {
            switch (detail::readBiffSheet(d->biff, index, d->maxCells, out, d->interrupted)) {
            case detail::BiffRead::Read:
                return true;
            case detail::BiffRead::TooManyCells:
                *out = Sheet();
                return d->fail(tooLarge(name, d->maxCells));
            case detail::BiffRead::Interrupted:
                *out = Sheet();
                return d->fail(interruptedText());
            case detail::BiffRead::GaveUp:
                *out = Sheet();
                return d->fail(damagedXls(d->path));
            case detail::BiffRead::Declined:
                break;
            }
            *out = Sheet();
            out->name = name;
            if (!d->helperRead && !d->readWithHelper(d->path))
                return false;
        }
        const int helperIndex = d->helperBook.names.indexOf(name);
        if (helperIndex < 0)
            return d->fail(QStringLiteral("Не удалось прочитать лист \"%1\".").arg(name));
        switch (detail::readHelperSheet(d->helperBook, helperIndex, d->maxCells, out, d->interrupted)) {
        case detail::HelperSheet::Read:
            break;
        case detail::HelperSheet::TooManyCells:
            *out = Sheet();
            return d->fail(tooLarge(name, d->maxCells));
        case detail::HelperSheet::Interrupted:
            *out = Sheet();
            return d->fail(interruptedText());
        }
    }
    return true;
}

QString Reader::errorText() const { return d->error; }
void Reader::setHelperProgram(const QString &program) { detail::setXlsHelperProgram(program); }
void Reader::setMaxCells(int cells) { d->maxCells = std::max(1, cells); }

void Reader::setInterruption(std::function<bool()> interrupted)
{
    d->interrupted = std::move(interrupted);
    if (d->zip)
        d->zip->setInterruption(d->interrupted);
}

} // namespace qv::xls
