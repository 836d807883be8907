/*
 * Reads an Excel 97 workbook stream held in memory. readBiffBook walks the globals records up to
 * their EOF and fills a BiffBook with the 1904 date mode, which cell formats (XF) show dates, each
 * worksheet's name and stream offset, and the shared-string table. readBiffSheet then starts at
 * one sheet's offset and turns its cell records into Cells of a Sheet, so it needs a BiffBook that
 * readBiffBook has filled. Records hands out one record at a time and refuses any that runs past
 * the stream. Pieces joins a record with its CONTINUE records so a text split between them reads
 * as one. Both readers ask the interrupted callback every kAskEvery records (or shared texts) and
 * report the outcome as a BiffRead.
 */
#include "biffbook_p.h"
#include "xlsxsheet_p.h"

#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace qv::xls::detail {

namespace {

// Only these record types change what is read; every other record is passed over.
enum Record : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Continue = 0x003C,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Format = 0x041E,
    Bof = 0x0809,
};

// Records checked for an interruption between.
constexpr int kAskEvery = 4096;

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

// In an RK value, bit 1 set means the upper 30 bits are a signed integer, where the arithmetic
// shift keeps the sign. Otherwise they are the top 30 bits of a double whose other bits are zero.
// Bit 0 set divides the value by 100: rk 402 gives 402 >> 2 = 100, and rk 403 gives 100 / 100 = 1.
double rkValue(quint32 rk)
{
    double v = 0;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 1 ? v / 100 : v;
}

// The stream's records one by one.
class Records
{
public:
    Records(const QByteArray &stream, qsizetype from) : m_stream(stream), m_at(from) {}
    // False at the stream's end or at a record that runs past it.
    bool next()
    {
        // A record head is four bytes, its type and then its data length, both little-endian.
        if (m_at + 4 > m_stream.size())
            return false;
        type = u16(m_stream.constData() + m_at);
        length = u16(m_stream.constData() + m_at + 2);
        // A length that claims more than the stream holds ends the walk here rather than reading
        // past it; the position is not advanced.
        if (m_at + 4 + length > m_stream.size())
            return false;
        data = m_stream.constData() + m_at + 4;
        m_at += 4 + length;
        return true;
    }
    // The type of the record after this one, 0 at the end.
    quint16 peek() const { return m_at + 4 <= m_stream.size() ? u16(m_stream.constData() + m_at) : 0; }

    // Valid only after next() returns true; data points into m_stream.
    quint16 type = 0;
    quint16 length = 0;
    const char *data = nullptr;

private:
    // Held by reference, so the array must outlive the Records; readBiffBook keeps it in
    // book->stream for this.
    const QByteArray &m_stream;
    qsizetype m_at;
};

// A text of the shared-string table, read across the CONTINUE records the
// table goes on in: a text's characters broken by one start again with a
// byte saying whether they are one byte or two each.
class Pieces
{
public:
    void add(const char *data, qsizetype size) { m_pieces.append({data, size}); }
    // Copies n bytes, going on into later pieces as each runs out, and is false when the pieces
    // end first.
    bool bytes(qsizetype n, QByteArray *out)
    {
        out->clear();
        while (n > 0) {
            if (!ensure())
                return false;
            const qsizetype take = std::min(n, m_pieces[m_piece].second - m_at);
            out->append(m_pieces[m_piece].first + m_at, take);
            m_at += take;
            n -= take;
        }
        return true;
    }
    bool skip(qsizetype n)
    {
        while (n > 0) {
            if (!ensure())
                return false;
            const qsizetype take = std::min(n, m_pieces[m_piece].second - m_at);
            m_at += take;
            n -= take;
        }
        return true;
    }
    bool chars(int count, bool wide, QString *out)
    {
        out->clear();
        out->reserve(count);
        while (count > 0) {
            // Where a text goes on in the next piece, that piece's first byte is a fresh width
            // flag, so reading resumes after it and the width may change mid-text.
            if (m_at >= m_pieces[m_piece].second) {
                // A continuing piece must hold at least its flag byte.
                if (++m_piece >= m_pieces.size() || m_pieces[m_piece].second < 1)
                    return false;
                wide = m_pieces[m_piece].first[0] & 1;
                m_at = 1;
            }
            const qsizetype width = wide ? 2 : 1;
            // Only whole characters are taken: 5 bytes left of wide text give 2 characters. When
            // not even one fits, the text is damaged.
            const int take = int(std::min<qsizetype>(count, (m_pieces[m_piece].second - m_at) / width));
            if (take == 0)
                return false;
            const char *p = m_pieces[m_piece].first + m_at;
            if (wide)
                out->append(QStringView(reinterpret_cast<const char16_t *>(p), take));
            else
                out->append(QLatin1StringView(p, take));
            m_at += take * width;
            count -= take;
        }
        return true;
    }
    // Sets the offset within the current piece. readShared uses it to step over the table's
    // eight-byte head.
    void startAt(qsizetype at) { m_at = at; }

private:
    // Skips used-up pieces and, unlike chars, starts the next one at its byte 0, so heads and run
    // or extension bytes are read with no flag byte.
    bool ensure()
    {
        while (m_piece < m_pieces.size() && m_at >= m_pieces[m_piece].second) {
            ++m_piece;
            m_at = 0;
        }
        return m_piece < m_pieces.size();
    }
    QList<QPair<const char *, qsizetype>> m_pieces;
    qsizetype m_piece = 0;
    qsizetype m_at = 0;
};

// Reads the SST record that records stands on, together with the CONTINUE records after it, into
// book->shared.
BiffRead readShared(Records &records, BiffBook *book, const std::function<bool()> &interrupted)
{
    if (records.length < 8)
        return BiffRead::GaveUp;
    const quint32 unique = u32(records.data + 4);
    Pieces pieces;
    pieces.add(records.data, records.length);
    // The bytes available to texts: the SST record less its head, plus every CONTINUE record.
    qint64 bytes = records.length - 8;
    while (records.peek() == Continue && records.next()) {
        pieces.add(records.data, records.length);
        bytes += records.length;
    }
    // Every text takes three bytes at least: a count past that is damage.
    if (qint64(unique) * 3 > bytes)
        return BiffRead::GaveUp;
    // A sound table that is simply too big is declined rather than refused.
    if (unique > quint32(Reader::kMaxCells))
        return BiffRead::Declined;
    pieces.startAt(8);
    book->shared.reserve(qsizetype(unique));
    qint64 total = 0;
    QByteArray head;
    QString text;
    for (quint32 i = 0; i < unique; ++i) {
        // Asks after each kAskEvery texts, never before the first.
        if ((i + 1) % kAskEvery == 0 && interrupted && interrupted())
            return BiffRead::Interrupted;
        if (!pieces.bytes(3, &head))
            return BiffRead::GaveUp;
        const int count = u16(head.constData());
        const quint8 flags = quint8(head[2]);
        quint16 runs = 0;
        quint32 extra = 0;
        // Flag 0x08 adds a two-byte count of four-byte formatting runs, and 0x04 a four-byte
        // length of extension data. Both are skipped after the characters: with 2 runs and 6 extra
        // bytes, 14 bytes are skipped.
        if (flags & 0x08) {
            if (!pieces.bytes(2, &head))
                return BiffRead::GaveUp;
            runs = u16(head.constData());
        }
        if (flags & 0x04) {
            if (!pieces.bytes(4, &head))
                return BiffRead::GaveUp;
            extra = u32(head.constData());
        }
        if (!pieces.chars(count, flags & 0x01, &text) || !pieces.skip(qsizetype(runs) * 4 + extra))
            return BiffRead::GaveUp;
        // Characters are summed over the whole table, so many short texts can still pass
        // kMaxTextChars.
        total += text.size();
        if (tooLongForACell(text) || total > kMaxTextChars)
            return BiffRead::Declined;
        book->shared << text;
    }
    return BiffRead::Read;
}

// An error value's code as Excel shows it, as the .xlsx reader has it from
// the cell's <v>.
QString errorName(quint8 code)
{
    // Any code not listed gets the text of the default case.
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    case 0x2B:
        return QStringLiteral("#GETTING_DATA");
    default:
        return QStringLiteral("#ЗНАЧ!");
    }
}

// A text within one record: XLUnicodeString (two-byte count) or its short
// form (one-byte count) at p, length bytes left; false when it runs past.
bool recordText(const char *p, qsizetype left, bool shortCount, QString *out)
{
    // The head is the character count (one or two bytes) followed by the flag byte, whose bit 0
    // marks two-byte characters. With a short count of 5 and wide characters, 2 + 10 = 12 bytes
    // are needed.
    const qsizetype head = shortCount ? 2 : 3;
    if (left < head)
        return false;
    const int count = shortCount ? quint8(p[0]) : u16(p);
    const bool wide = p[head - 1] & 1;
    if (left < head + count * (wide ? 2 : 1))
        return false;
    *out = wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(p + head), count)
                : QString::fromLatin1(p + head, count);
    return true;
}

} // namespace

// The stream is moved into book so that Records, and later readBiffSheet, read from book->stream.
BiffRead readBiffBook(QByteArray stream, BiffBook *book, const std::function<bool()> &interrupted)
{
    *book = BiffBook();
    book->stream = std::move(stream);
    Records records(book->stream, 0);
    // A workbook's globals in BIFF8 open with their BOF; any other stream is
    // an older version's, or no workbook this reads.
    if (!records.next() || records.type != Bof || records.length < 4 || u16(records.data) != 0x0600)
        return BiffRead::Declined;
    // A BIFF8 BOF of any other substream kind at the start is treated as damage, not declined.
    if (u16(records.data + 2) != 0x0005)
        return BiffRead::GaveUp;
    QList<quint16> xfFormats;
    QSet<int> customDates;
    // The globals must end with their EOF; a stream that runs out first is damaged.
    for (int n = 1;; ++n) {
        if (n % kAskEvery == 0 && interrupted && interrupted())
            return BiffRead::Interrupted;
        if (!records.next())
            return BiffRead::GaveUp;
        if (records.type == Eof)
            break;
        switch (records.type) {
        case FilePass:
            return BiffRead::Declined;
        // A nested BOF inside the globals is damage.
        case Bof:
            return BiffRead::GaveUp;
        case DateMode:
            if (records.length >= 2)
                book->date1904 = u16(records.data) == 1;
            break;
        // The first two bytes are the format's index and the code follows. Only indices whose
        // codes read as dates are kept.
        case Format: {
            QString code;
            if (records.length < 2 || !recordText(records.data + 2, records.length - 2, false, &code))
                return BiffRead::GaveUp;
            if (isDateFormatCode(code))
                customDates.insert(u16(records.data));
            break;
        }
        // Kept in record order, so a position in xfFormats is the XF index that cell records give.
        // The format index sits at offset 2.
        case Xf:
            if (records.length < 4)
                return BiffRead::GaveUp;
            // A cell names its XF in 16 bits, so no more than 65536 can be addressed.
            if (xfFormats.size() >= 65536)
                return BiffRead::Declined;
            xfFormats << u16(records.data + 2);
            break;
        // A sheet's stream offset is at offset 0, its type byte at 5, and its name, with a
        // one-byte count, from offset 6.
        case BoundSheet: {
            QString name;
            if (records.length < 6 || !recordText(records.data + 6, records.length - 6, true, &name))
                return BiffRead::GaveUp;
            if (quint8(records.data[5]) == 0) { // a worksheet: charts and macro sheets are left out
                if (book->names.size() >= kMaxSheets)
                    return BiffRead::Declined;
                book->names << name;
                book->offsets << u32(records.data);
            }
            break;
        }
        case Sst: {
            // A second SST is damage.
            if (!book->shared.isEmpty())
                return BiffRead::GaveUp;
            const BiffRead shared = readShared(records, book, interrupted);
            if (shared != BiffRead::Read)
                return shared;
            break;
        }
        default:
            break;
        }
    }
    // Done after the loop, so FORMAT records are taken into account wherever they stand relative
    // to the XFs.
    for (const quint16 format : std::as_const(xfFormats))
        book->dateStyle << (isBuiltinDateFormat(format) || customDates.contains(format));
    return BiffRead::Read;
}

BiffRead readBiffSheet(const BiffBook &book, int index, int maxCells, Sheet *out, const std::function<bool()> &interrupted)
{
    if (index < 0 || index >= book.offsets.size())
        return BiffRead::GaveUp;
    // A BOF of the worksheet kind must open the sheet at the offset its BoundSheet gave; anything
    // else there is damage.
    Records records(book.stream, book.offsets[index]);
    if (!records.next() || records.type != Bof || records.length < 4 || u16(records.data) != 0x0600
        || u16(records.data + 2) != 0x0010)
        return BiffRead::GaveUp;
    // A non-finite number becomes an empty Cell, which put drops. An XF beyond the table is not a
    // date.
    const auto number = [&](quint16 xf, double value) {
        if (!std::isfinite(value))
            return Cell();
        return numberCell(value, xf < book.dateStyle.size() && book.dateStyle[xf], book.date1904);
    };
    // Empty cells cost nothing. Once out holds maxCells stored cells, put is false and the read
    // ends as TooManyCells.
    const auto put = [&](int row, int column, Cell cell) {
        if (cell.isEmpty())
            return true;
        if (out->storedCellCount() >= maxCells)
            return false;
        out->set(row, column, std::move(cell));
        return true;
    };
    // A BOF inside the sheet opens a substream whose records are skipped until its EOF. Only the
    // EOF met at depth 0 ends the sheet: BOF, then EOF, then EOF leaves after the second EOF.
    int depth = 0; // substreams within the sheet's own (a chart's)
    // A formula whose value is a text: the STRING record after it holds the text.
    struct
    {
        int row = -1;
        int column = -1;
    } textFormula;
    for (int n = 1;; ++n) {
        if (n % kAskEvery == 0 && interrupted && interrupted())
            return BiffRead::Interrupted;
        if (!records.next())
            return BiffRead::GaveUp;
        const char *d = records.data;
        const quint16 length = records.length;
        if (records.type == Bof) {
            ++depth;
            continue;
        }
        if (records.type == Eof) {
            if (depth-- == 0)
                break;
            continue;
        }
        if (depth > 0)
            continue;
        // The CONTINUE records are consumed even when no formula waits, so their bytes are never
        // taken for records of the sheet.
        if (records.type == String) {
            // Its text may go on in CONTINUE records, as a shared text does.
            Pieces pieces;
            pieces.add(d, length);
            while (records.peek() == Continue && records.next())
                pieces.add(records.data, records.length);
            if (textFormula.row < 0)
                continue; // no formula asked for it
            QByteArray head;
            QString text;
            if (!pieces.bytes(3, &head) || !pieces.chars(u16(head.constData()), head[2] & 0x01, &text)
                || tooLongForACell(text))
                return BiffRead::GaveUp;
            if (!put(textFormula.row, textFormula.column, Cell::makeText(text)))
                return BiffRead::TooManyCells;
            textFormula = {};
            continue;
        }
        // Every cell record starts with row, column and XF, two bytes each; shorter records are
        // passed over.
        if (length < 6)
            continue;
        const int row = u16(d);
        const int column = u16(d + 2);
        const quint16 xf = u16(d + 4);
        bool kept = true;
        switch (records.type) {
        case LabelSst:
        case Label:
        case Number:
        case Rk:
        case MulRk:
        case BoolErr:
        case Formula:
            // Any cell record cancels a pending text formula, so a STRING record only fills the
            // formula directly before it.
            textFormula = {}; // a STRING record belongs to the cell just before it
            break;
        default:
            break;
        }
        switch (records.type) {
        case LabelSst: {
            if (length < 10)
                return BiffRead::GaveUp;
            // The index must name a text the SST held.
            const quint32 at = u32(d + 6);
            if (at >= quint32(book.shared.size()))
                return BiffRead::GaveUp;
            kept = put(row, column, Cell::makeText(book.shared[at]));
            break;
        }
        case Label: {
            QString text;
            if (!recordText(d + 6, length - 6, false, &text))
                return BiffRead::GaveUp;
            if (tooLongForACell(text))
                return BiffRead::Declined;
            kept = put(row, column, Cell::makeText(text));
            break;
        }
        case Number: {
            if (length < 14)
                return BiffRead::GaveUp;
            double v = 0;
            std::memcpy(&v, d + 6, sizeof v);
            kept = put(row, column, number(xf, qFromLittleEndian(v)));
            break;
        }
        case Rk:
            if (length < 10)
                return BiffRead::GaveUp;
            kept = put(row, column, number(xf, rkValue(u32(d + 6))));
            break;
        // MULRK is row and first column (4 bytes), six bytes a cell, then a two-byte last column.
        // So 24 bytes hold (24 - 6) / 6 = 3 cells; each cell's XF is at d + 4 + 6i and its RK at d
        // + 6 + 6i. The loop stops at the first cell refused.
        case MulRk: {
            // row, first column, then a format and a value a cell, and the last column
            const int cells = (length - 6) / 6;
            for (int i = 0; i < cells && kept; ++i)
                kept = put(row, column + i, number(u16(d + 4 + 6 * i), rkValue(u32(d + 6 + 6 * i))));
            break;
        }
        // Byte 6 holds the value and byte 7 tells a boolean (0) from an error code. A boolean is
        // stored as the number 1 or 0.
        case BoolErr:
            if (length < 8)
                return BiffRead::GaveUp;
            kept = put(row, column, d[7] == 0 ? Cell::makeNumber(quint8(d[6]) ? 1 : 0) : Cell::makeError(errorName(quint8(d[6]))));
            break;
        case Formula: {
            // The value the formula had when the book was last calculated, as
            // every writer stores it: a number, or past the marker 0xFFFF a
            // text (in the STRING record that follows), a boolean, an error
            // or an empty text.
            if (length < 14)
                return BiffRead::GaveUp;
            // Anything other than 0xFFFF in the last two of the eight value bytes means those
            // bytes are a double.
            if (u16(d + 12) != 0xFFFF) {
                double v = 0;
                std::memcpy(&v, d + 6, sizeof v);
                kept = put(row, column, number(xf, qFromLittleEndian(v)));
                break;
            }
            // The result type is in byte 6 and a boolean's or error's value in byte 8.
            switch (quint8(d[6])) {
            case 0:
                // The text waits for the next STRING record and is lost if another cell record
                // comes first.
                textFormula = {row, column};
                break;
            case 1:
                kept = put(row, column, Cell::makeNumber(quint8(d[8]) ? 1 : 0));
                break;
            case 2:
                kept = put(row, column, Cell::makeError(errorName(quint8(d[8]))));
                break;
            case 3:
                kept = put(row, column, Cell::makeText(QString()));
                break;
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
        if (!kept)
            return BiffRead::TooManyCells;
    }
    // Called once, after the sheet's last cell is set and before the read reports success.
    out->settle();
    return BiffRead::Read;
}

} // namespace qv::xls::detail
