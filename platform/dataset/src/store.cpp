/*
 * Holds dataset rows column by column: storageOf and columnFor pick one typed vector per field,
 * and each Column keeps a state per row beside it, with texts and bytes appended to a shared
 * buffer and addressed by offset and length. setCell turns an incoming QVariant into that storage,
 * checking ranges and formats and reporting failures as Russian messages, while cellValue and
 * rawCell turn a cell back into a QVariant. compareCells orders two rows of one column, using
 * cached sort keys for texts when ensureSortKeys has made them. makeStore checks a field list and
 * builds the DataStore, whose addRow grows every column in step with the status vector and whose
 * undo reverses one log entry and takes a new version.
 */
#include "store_p.h"
#include "packetcells_p.h"

#include "qv/textorder.h"

#include <atomic>
#include "packet_p.h"

#include <QUuid>
#include <cmath>
#include <limits>

namespace qv {

// Dates become Julian days and times milliseconds of the day in I32, date-times milliseconds in
// I64, and BCD a scaled integer in I64; Unknown falls through to None.
Storage storageOf(FieldType t)
{
    switch (t) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Memo:
        return Storage::Text;
    case FieldType::Blob: case FieldType::Bytes:
        return Storage::Bin;
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc: case FieldType::Date: case FieldType::Time:
        return Storage::I32;
    case FieldType::LongWord: case FieldType::LargeInt: case FieldType::BCD: case FieldType::DateTime:
        return Storage::I64;
    case FieldType::Float: case FieldType::Currency:
        return Storage::F64;
    case FieldType::Boolean:
        return Storage::U8;
    case FieldType::Unknown:
        break;
    }
    return Storage::None;
}

// At most 18 factors are multiplied so the result fits qint64: pow10i(3) is 1000, pow10i(25) is
// 10^18, and a negative n gives 1.
qint64 pow10i(int n)
{
    qint64 r = 1;
    for (int i = 0; i < n && i < 18; ++i)
        r *= 10;
    return r;
}

// A calculated field gets Storage::None, so no value vector ever grows for it. For BCD the field
// size is the scale: with size 2, 12.34 is kept as 1234.
Column columnFor(const Field &f)
{
    Column c;
    c.type = f.type;
    c.kind = f.isCalculated() ? Storage::None : storageOf(f.type);
    c.scale = f.type == FieldType::BCD ? f.size : 0;
    return c;
}

// Only the value vector of this kind gets a zero slot, so it stays as long as state while the
// other vectors stay empty; a Text or Bin cell starts as an empty span at offset 0.
void Column::addRow()
{
    state.push_back(CellState::Empty);
    switch (kind) {
    case Storage::I32: i32.push_back(0); break;
    case Storage::I64: i64.push_back(0); break;
    case Storage::F64: f64.push_back(0); break;
    case Storage::U8: u8.push_back(0); break;
    case Storage::Text: case Storage::Bin: off.push_back(0); len.push_back(0); break;
    case Storage::None: break;
    }
}

// assign drops every earlier cell, so the column afterwards has exactly rows cells; chars and
// bytes are left as they are, and every span points at offset 0 with length 0.
void Column::fill(std::size_t rows, CellState s)
{
    state.assign(rows, s);
    switch (kind) {
    case Storage::I32: i32.assign(rows, 0); break;
    case Storage::I64: i64.assign(rows, 0); break;
    case Storage::F64: f64.assign(rows, 0); break;
    case Storage::U8: u8.assign(rows, 0); break;
    case Storage::Text: case Storage::Bin: off.assign(rows, 0); len.assign(rows, 0); break;
    case Storage::None: break;
    }
}

// Reserves state and the one value vector this kind uses.
void Column::reserve(std::size_t n)
{
    state.reserve(n);
    switch (kind) {
    case Storage::I32: i32.reserve(n); break;
    case Storage::I64: i64.reserve(n); break;
    case Storage::F64: f64.reserve(n); break;
    case Storage::U8: u8.reserve(n); break;
    case Storage::Text: case Storage::Bin: off.reserve(n); len.reserve(n); break;
    case Storage::None: break;
    }
}

// Releases spare capacity of every value vector whatever the kind; the sort key vectors keep
// theirs.
void Column::shrink()
{
    state.shrink_to_fit(); i32.shrink_to_fit(); i64.shrink_to_fit(); f64.shrink_to_fit(); u8.shrink_to_fit();
    chars.shrink_to_fit(); bytes.shrink_to_fit(); off.shrink_to_fit(); len.shrink_to_fit();
}

// The new text is appended rather than written over the old span, which is counted as garbage; a
// cached sort key is dropped the same way so ensureSortKeys makes it again. r must be an existing
// row of a Text column.
void Column::setText(quint32 r, QStringView v)
{
    if (hasSortKey(r)) {
        keyGarbage += keyLen[r];
        keyLen[r] = 0;
    }
    garbage += len[r];
    off[r] = quint32(chars.size());
    len[r] = quint32(v.size());
    const char16_t *p = reinterpret_cast<const char16_t *>(v.utf16());
    chars.insert(chars.end(), p, p + v.size());
    state[r] = CellState::Value;
    // Compacts only once more than 4096 characters are dead and they are over half the buffer:
    // with 10000 characters, 5001 dead compacts, 3000 dead does not.
    if (garbage > 4096 && garbage > chars.size() / 2)
        compact();
}

// Same append-and-count scheme as setText for Bin columns, which have no sort keys.
void Column::setBytes(quint32 r, const char *p, qsizetype n)
{
    garbage += len[r];
    off[r] = quint32(bytes.size());
    len[r] = quint32(n);
    bytes.insert(bytes.end(), p, p + n);
    state[r] = CellState::Value;
    if (garbage > 4096 && garbage > bytes.size() / 2)
        compact();
}

// Drops texts that edits left behind; rows keep their ids.
void Column::compact()
{
    // Copies each row's span in row order into a new buffer and points the row at its new offset;
    // every row is copied whatever its state, so a Null cell keeps its old span.
    if (kind == Storage::Text) {
        std::vector<char16_t> fresh;
        fresh.reserve(chars.size() - garbage);
        for (std::size_t r = 0; r < off.size(); ++r) {
            quint32 o = quint32(fresh.size());
            fresh.insert(fresh.end(), chars.begin() + off[r], chars.begin() + off[r] + len[r]);
            off[r] = o;
        }
        chars.swap(fresh);
    } else if (kind == Storage::Bin) {
        std::vector<char> fresh;
        fresh.reserve(bytes.size() - garbage);
        for (std::size_t r = 0; r < off.size(); ++r) {
            quint32 o = quint32(fresh.size());
            fresh.insert(fresh.end(), bytes.begin() + off[r], bytes.begin() + off[r] + len[r]);
            off[r] = o;
        }
        bytes.swap(fresh);
    }
    garbage = 0;
}

// An estimate in bytes from capacities: one byte per state, u8 and key byte element, and the
// element size for the rest.
std::size_t Column::memory() const
{
    return state.capacity() + i32.capacity() * 4 + i64.capacity() * 8 + f64.capacity() * 8 + u8.capacity()
        + chars.capacity() * 2 + bytes.capacity() + off.capacity() * 4 + len.capacity() * 4
        + keyBytes.capacity() + keyOff.capacity() * 4 + keyLen.capacity() * 4;
}

// The key caches are mutable, so a const column can fill them during a sort. Only Text columns
// have keys.
void Column::ensureSortKeys(const std::vector<quint32> &rows) const
{
    if (kind != Storage::Text)
        return;
    // Past 4096 dead key bytes that are also over half the buffer, all keys are thrown away
    // instead of compacted, and rows get them again when next asked for: 10000 bytes with 6000
    // dead are cleared.
    if (keyGarbage > 4096 && keyGarbage > keyBytes.size() / 2) {
        keyBytes.clear();
        std::fill(keyLen.begin(), keyLen.end(), 0);
        keyGarbage = 0;
    }
    // Rows added since the last call have no key slots yet; new slots start at length 0, meaning
    // no key.
    if (keyLen.size() < off.size()) {
        keyOff.resize(off.size(), 0);
        keyLen.resize(off.size(), 0);
    }
    // A key whose length comes out 0 is taken for a missing one, so hasSortKey stays false and
    // compareCells compares the texts instead.
    for (quint32 r : rows) {
        if (keyLen[r] != 0 || state[r] != CellState::Value)
            continue;
        keyOff[r] = quint32(keyBytes.size());
        keyLen[r] = quint32(appendTextSortKey(textAt(r), keyBytes));
    }
}

// The state decides first: Empty gives an invalid QVariant and Null gives nullVariant(); only a
// Value cell is read by field type.
QVariant cellValue(const Column &c, quint32 r)
{
    switch (c.state[r]) {
    case CellState::Empty: return QVariant();
    case CellState::Null: return nullVariant();
    case CellState::Value: break;
    }
    switch (c.type) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Memo:
        return c.textAt(r).toString();
    case FieldType::Blob: case FieldType::Bytes:
        return c.bytesAt(r);
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc:
        return c.i32[r];
    case FieldType::LongWord: case FieldType::LargeInt:
        return c.i64[r];
    case FieldType::BCD:
        // A BCD comes back as a double: 1234 at scale 2 gives 12.34, and digits past what a double
        // holds are lost.
        return double(c.i64[r]) / double(pow10i(c.scale));
    case FieldType::Float: case FieldType::Currency:
        return c.f64[r];
    case FieldType::Boolean:
        return c.u8[r] != 0;
    case FieldType::Date:
        return QDate::fromJulianDay(c.i32[r]);
    case FieldType::Time:
        return QTime::fromMSecsSinceStartOfDay(c.i32[r]);
    case FieldType::DateTime:
        return dateTimeOfMsecs(c.i64[r]);
    case FieldType::Unknown:
        break;
    }
    return QVariant();
}

// For a BCD value formatScaled writes the scaled integer as exact decimal text, 1234 at scale 2
// becoming "12.34"; every other case is cellValue.
QVariant rawCell(const Column &c, quint32 r)
{
    if (c.type == FieldType::BCD && c.state[r] == CellState::Value)
        return formatScaled(c.i64[r], c.scale);
    return cellValue(c, r);
}

// Reverses rawCell's special case: a BCD text becomes a double, and any other value passes through
// unchanged.
QVariant publicValue(FieldType t, const QVariant &raw)
{
    if (t == FieldType::BCD && raw.typeId() == QMetaType::QString)
        return raw.toString().toDouble();
    return raw;
}

namespace {

// A value as a message names it: a date and time as the clerk reads it, with
// no zone (the dataset's values have none).
QString shownValue(const QVariant &v)
{
    // The date and time are rebuilt as UTC, so their digits show as stored with no zone shift; an
    // invalid date-time shows as empty.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QDateTime(dt.date(), dt.time(), Qt::UTC).toString(u"dd.MM.yyyy hh:mm:ss") : QString();
    }
    return v.toString();
}

QString badValue(const QVariant &v, const Field &f)
{
    return QStringLiteral("Значение «%1» не подходит для поля «%2»").arg(shownValue(v), f.name);
}

// Bool gives 0 or 1, a double is rounded to the nearest whole number (2.6 gives 3), a string is
// trimmed and must be a plain whole number ("12.5" fails), and other types go through
// QVariant::toLongLong.
bool parseInteger(const QVariant &v, qint64 *out)
{
    switch (v.typeId()) {
    case QMetaType::Bool: *out = v.toBool() ? 1 : 0; return true;
    case QMetaType::Double: case QMetaType::Float: {
        double d = v.toDouble();
        // 9.2e18 lies just below the qint64 limit, so qRound64 cannot overflow; infinities and NaN
        // fail.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            return false;
        *out = qRound64(d);
        return true;
    }
    case QMetaType::QString: {
        QString s = v.toString().trimmed();
        bool ok = false;
        *out = s.toLongLong(&ok);
        return ok;
    }
    default: {
        bool ok = false;
        *out = v.toLongLong(&ok);
        return ok;
    }
    }
}

// Decimal text with "." or "," to a scaled integer, rounding half away from zero.
bool parseScaled(QStringView s, int scale, qint64 *out)
{
    s = s.trimmed();
    bool neg = false;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        neg = s[i] == u'-';
        ++i;
    }
    qint64 v = 0;
    int digits = 0, decimals = 0;
    bool point = false, roundUp = false, any = false;
    for (; i < s.size(); ++i) {
        char16_t ch = s[i].unicode();
        if (ch == u'.' || ch == u',') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (ch == u' ' || ch == 0xA0) {
            if (point)
                return false;
            continue;
        }
        if (ch < u'0' || ch > u'9')
            return false;
        any = true;
        // Digits past the scale are skipped; only the first of them decides rounding. At scale 0,
        // "12.5" rounds to 13.
        if (point && decimals >= scale) {
            if (decimals == scale)
                roundUp = ch >= u'5';
            ++decimals;
            continue;
        }
        // Guarantees v * 10 + 9 still fits in qint64.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        v = v * 10 + (ch - u'0');
        ++digits;
        if (point)
            ++decimals;
    }
    // A sign or point with no digit, such as "-" or ".", fails.
    if (!any)
        return false;
    // Missing decimals are padded with zeros: "12.3" at scale 2 reads 123 and becomes 1230.
    int have = std::min(decimals, scale);
    for (int k = have; k < scale; ++k) {
        if (v > std::numeric_limits<qint64>::max() / 10)
            return false;
        v *= 10;
    }
    if (roundUp)
        ++v;
    *out = neg ? -v : v;
    return true;
}

} // namespace

// Gives other files the parser that is private to this file.
bool parseScaledText(QStringView s, int scale, qint64 *out) { return parseScaled(s, scale, out); }

namespace {

// Strings are trimmed, lose spaces and no-break spaces, and have a comma turned into a point, so
// "1 234,5" reads as 1234.5.
bool parseDouble(const QVariant &v, double *out)
{
    bool ok = false;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.remove(u' ');
        s.remove(QChar(0xA0));
        s.replace(u',', u'.');
        *out = s.toDouble(&ok);
        return ok && std::isfinite(*out);
    }
    *out = v.toDouble(&ok);
    // "inf" and "nan" read as numbers, but no column or statement can hold them.
    return ok && std::isfinite(*out);
}

// The first format that yields a valid date wins. For "dd.MM.yy" the two-digit year is read as
// 19yy, so years before 1950 move up a century: "01.02.25" is 2025 and "01.02.75" is 1975.
QDate parseDate(const QString &s)
{
    static const char *const forms[] = {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "yyyyMMdd", "dd.MM.yy"};
    for (const char *f : forms) {
        QDate d = QDate::fromString(s, QLatin1StringView(f));
        if (d.isValid()) {
            if (qstrcmp(f, "dd.MM.yy") == 0 && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

// Tried from the most detailed form down; the first valid time wins.
QTime parseTime(const QString &s)
{
    static const char *const forms[] = {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm", "h:mm:ss", "h:mm"};
    for (const char *f : forms) {
        QTime t = QTime::fromString(s, QLatin1StringView(f));
        if (t.isValid())
            return t;
    }
    return {};
}

// ISO text is read first and rebuilt as UTC with the same date and clock time. Otherwise the date
// ends at the first space, or at a "T" in position 10 when there is no space.
QDateTime parseDateTime(const QString &text)
{
    QString s = text.trimmed();
    // Read as written, with no zone: a local value is invalid for a time the
    // clocks skip in spring.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (dt.isValid())
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    qsizetype sp = s.indexOf(u' ');
    if (sp < 0 && s.size() > 10 && s.at(10) == u'T')
        sp = 10;
    QDate d = parseDate(sp < 0 ? s : s.left(sp));
    if (!d.isValid())
        return {};
    // A date alone means midnight; a time part that does not parse makes the whole value invalid.
    if (sp < 0)
        return QDateTime(d, QTime(0, 0), Qt::UTC);
    QTime t = parseTime(s.mid(sp + 1).trimmed());
    return t.isValid() ? QDateTime(d, t, Qt::UTC) : QDateTime();
}

// Bounds of the integer types; LargeInt and every non-integer type pass, as the value is already a
// qint64. LongWord reaches 0xFFFFFFFF, which fits because it is stored in I64.
bool inRange(FieldType t, qint64 v)
{
    switch (t) {
    case FieldType::ShortInt: return v >= -128 && v <= 127;
    case FieldType::Byte: return v >= 0 && v <= 255;
    case FieldType::SmallInt: return v >= -32768 && v <= 32767;
    case FieldType::Word: return v >= 0 && v <= 65535;
    case FieldType::Integer: case FieldType::AutoInc:
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    case FieldType::LongWord: return v >= 0 && v <= 0xFFFFFFFFLL;
    default: return true;
    }
}

} // namespace

// An invalid QVariant makes the cell Empty and a null one Null; in both cases the stored value is
// left untouched.
bool setCell(Column &c, quint32 r, const QVariant &v, const Field &f, QString *error)
{
    if (!v.isValid()) {
        c.state[r] = CellState::Empty;
        return true;
    }
    if (v.isNull()) {
        c.state[r] = CellState::Null;
        return true;
    }
    // error may be null, as undo passes nullptr; the message is then dropped.
    auto bad = [&](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    switch (c.type) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Memo: {
        QString s;
        if (v.typeId() == QMetaType::QString)
            s = v.toString();
        else if (v.typeId() == QMetaType::QByteArray)
            s = QString::fromUtf8(v.toByteArray());
        else if (v.typeId() == QMetaType::QUuid)
            s = v.toUuid().toString(QUuid::WithBraces).toUpper();
        else
            s = variantText(v, f, false);
        // Every layer below a dataset passes texts as NUL-terminated strings:
        // a NUL would silently cut the value there.
        if (s.contains(QChar(0)))
            return bad(QStringLiteral("Текст поля «%1» содержит символ с кодом 0").arg(f.name));
        // Text longer than the field size is cut rather than rejected, except for Memo and Guid:
        // at size 5, "Привет мир" keeps "Приве".
        if (c.type != FieldType::Memo && c.type != FieldType::Guid && f.size > 0 && s.size() > f.size)
            s.truncate(f.size);
        // Returns at once because setText sets the Value state itself.
        c.setText(r, s);
        return true;
    }
    case FieldType::Blob: case FieldType::Bytes: {
        // A string is stored as its UTF-8 bytes; an over-long Bytes value is rejected, not cut.
        QByteArray b = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
        if (c.type == FieldType::Bytes && f.size > 0 && b.size() > f.size)
            return bad(QStringLiteral("Значение длиннее поля «%1» (%2 байт)").arg(f.name).arg(f.size));
        c.setBytes(r, b.constData(), b.size());
        return true;
    }
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc: case FieldType::LongWord: case FieldType::LargeInt: {
        qint64 n = 0;
        if (!parseInteger(v, &n))
            return bad(QStringLiteral("«%1» не является целым числом (поле «%2»)").arg(shownValue(v), f.name));
        if (!inRange(c.type, n))
            return bad(QStringLiteral("Значение %1 вне допустимого диапазона поля «%2»").arg(n).arg(f.name));
        // LongWord and LargeInt have I64 kind, the rest I32; inRange has already made the
        // narrowing exact.
        if (c.kind == Storage::I32)
            c.i32[r] = qint32(n);
        else
            c.i64[r] = n;
        break;
    }
    case FieldType::Boolean: {
        bool b = false;
        if (v.typeId() == QMetaType::QString) {
            // Strings are matched case-insensitively after trimming; any other text fails, while
            // non-string types use QVariant::toBool.
            QString s = v.toString().trimmed().toLower();
            if (s == u"true" || s == u"1" || s == u"да")
                b = true;
            else if (s == u"false" || s == u"0" || s == u"нет")
                b = false;
            else
                return bad(badValue(v, f));
        } else {
            b = v.toBool();
        }
        c.u8[r] = b ? 1 : 0;
        break;
    }
    case FieldType::Float: case FieldType::Currency: {
        double d = 0;
        if (!parseDouble(v, &d))
            return bad(QStringLiteral("«%1» не является числом (поле «%2»)").arg(shownValue(v), f.name));
        c.f64[r] = d;
        break;
    }
    case FieldType::BCD: {
        qint64 n = 0;
        bool ok;
        // A double is scaled and rounded: 1.5 at scale 1 gives 15. A string goes through
        // parseScaled exactly, and anything else is a whole number multiplied by 10^scale after an
        // overflow check.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            double d = v.toDouble() * double(pow10i(c.scale));
            ok = std::isfinite(d) && std::fabs(d) < 9.2e18;
            if (ok)
                n = qRound64(d);
        } else if (v.typeId() == QMetaType::QString) {
            ok = parseScaled(v.toString(), c.scale, &n);
        } else {
            qint64 i = 0;
            ok = parseInteger(v, &i);
            ok = ok && std::llabs(i) <= std::numeric_limits<qint64>::max() / pow10i(c.scale);
            n = i * pow10i(c.scale);
        }
        if (!ok)
            return bad(QStringLiteral("«%1» не является числом (поле «%2»)").arg(shownValue(v), f.name));
        // The precision counts every digit of the scaled integer: at precision 5 and scale 2,
        // 999.99 (99999) fits and 1000 (100000) fails.
        if (f.precision > 0 && f.precision < 19 && std::llabs(n) >= pow10i(f.precision))
            return bad(QStringLiteral("Значение %1 вне допустимого диапазона поля «%2»").arg(shownValue(v), f.name));
        c.i64[r] = n;
        break;
    }
    case FieldType::Date: {
        QDate d;
        // Types other than QDate, QDateTime and QString leave the date invalid and are rejected;
        // the same holds for Time and DateTime below.
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QString)
            d = parseDate(v.toString().trimmed());
        if (!d.isValid())
            return bad(QStringLiteral("«%1» не является датой (поле «%2»)").arg(shownValue(v), f.name));
        c.i32[r] = qint32(d.toJulianDay());
        break;
    }
    case FieldType::Time: {
        QTime t;
        if (v.typeId() == QMetaType::QTime)
            t = v.toTime();
        else if (v.typeId() == QMetaType::QDateTime)
            t = v.toDateTime().time();
        else if (v.typeId() == QMetaType::QString)
            t = parseTime(v.toString().trimmed());
        if (!t.isValid())
            return bad(QStringLiteral("«%1» не является временем (поле «%2»)").arg(shownValue(v), f.name));
        c.i32[r] = t.msecsSinceStartOfDay();
        break;
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
        else if (v.typeId() == QMetaType::QString)
            dt = parseDateTime(v.toString());
        if (!dt.isValid())
            return bad(QStringLiteral("«%1» не является датой и временем (поле «%2»)").arg(shownValue(v), f.name));
        // The date-time is taken by its own date and clock time, without converting its zone.
        c.i64[r] = msecsOfDateTime(dt);
        break;
    }
    case FieldType::Unknown:
        return bad(QStringLiteral("Поле «%1» неизвестного типа").arg(f.name));
    }
    // Only the numeric, boolean and date kinds reach here; the Text and Bin cases returned after
    // storing.
    c.state[r] = CellState::Value;
    return true;
}

// Empty and Null both count as no value: they are equal to each other and sort before every value.
// The case flag plays no part.
int compareCells(const Column &c, quint32 a, quint32 b, bool ci)
{
    bool na = c.state[a] != CellState::Value, nb = c.state[b] != CellState::Value;
    if (na || nb)
        return na && nb ? 0 : (na ? -1 : 1);
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (c.kind) {
    case Storage::I32: return cmp(c.i32[a], c.i32[b]);
    case Storage::I64: return cmp(c.i64[a], c.i64[b]);
    case Storage::F64: return cmp(c.f64[a], c.f64[b]);
    case Storage::U8: return cmp(c.u8[a], c.u8[b]);
    case Storage::Text:
        // Texts in the one Russian order, whatever the index's case option:
        // letter case never decides it.
        if (c.hasSortKey(a) && c.hasSortKey(b))
            return compareSortKeys(c.keyBytes.data() + c.keyOff[a], c.keyLen[a], c.keyBytes.data() + c.keyOff[b],
                                   c.keyLen[b]);
        return compareTexts(c.textAt(a), c.textAt(b));
    case Storage::Bin: {
        QByteArrayView x(c.bytes.data() + c.off[a], c.len[a]), y(c.bytes.data() + c.off[b], c.len[b]);
        // Bytes compare lexicographically through QByteArrayView.
        return cmp(x, y);
    }
    case Storage::None: break;
    }
    return 0;
}

// The new row's id is its index in status, shared by every column; the row is not put into order
// here.
quint32 DataStore::addRow()
{
    for (Column &c : cols)
        c.addRow();
    status.push_back(quint8(UpdateStatus::Unmodified));
    return quint32(status.size() - 1);
}

int DataStore::fieldIndex(QStringView name) const
{
    // Names are looked up lower-cased, as makeStore stores them, so case does not matter; -1 means
    // no such field.
    auto it = byName.constFind(name.toString().toLower());
    return it == byName.constEnd() ? -1 : it.value();
}

void DataStore::undo(const LogEntry &e)
{
    switch (e.kind) {
    // Row ids are never reused: an undone insert leaves its slots in place and is marked RowDead
    // after being taken out of order.
    case LogEntry::Insert: {
        // New rows are usually near the end: search from there.
        auto it = std::find(order.rbegin(), order.rend(), e.row);
        if (it != order.rend())
            order.erase(std::next(it).base());
        status[e.row] = RowDead;
        break;
    }
    case LogEntry::Edit:
        // Old values go back through setCell with no message; the status returns, and the original
        // snapshot goes if this edit created it.
        for (const auto &[fi, v] : e.oldCells)
            setCell(cols[fi], e.row, v, fields[fi], nullptr);
        status[e.row] = quint8(e.oldStatus);
        if (e.createdOriginal)
            original.erase(e.row);
        break;
    case LogEntry::Delete:
        // Only the status is restored; order is not touched.
        status[e.row] = quint8(e.oldStatus);
        break;
    }
    // Every undo takes a new version, so caches keyed on the old one do not match.
    changed();
}

// A process-wide atomic counter: the first call returns 1, and concurrent callers each get a
// distinct value.
quint64 newStoreVersion()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Fields are checked in order and the first fault returns nullptr with a message. error must point
// to a string, as it is written without a check.
std::shared_ptr<DataStore> makeStore(const QList<Field> &fields, QString *error)
{
    auto s = std::make_shared<DataStore>();
    s->fields = fields;
    s->cols.resize(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        if (f.name.isEmpty()) {
            *error = QStringLiteral("У поля %1 нет имени").arg(i + 1);
            return nullptr;
        }
        if (packetcells::nameHasUnwritable(f.name)) {
            QString shown = f.name;
            // Characters below 0x20, surrogates and 0xFFFE or 0xFFFF become "?" so the message
            // itself can be shown.
            for (QChar &c : shown)
                if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE)
                    c = u'?';
            *error = QStringLiteral("Имя поля «%1» содержит управляющие символы, которые пакет данных не передает")
                         .arg(shown);
            return nullptr;
        }
        QString key = f.name.toLower();
        if (s->byName.contains(key)) {
            *error = QStringLiteral("Поле «%1» описано дважды").arg(f.name);
            return nullptr;
        }
        if (f.type == FieldType::Unknown && !f.isCalculated()) {
            *error = QStringLiteral("Поле «%1» неизвестного типа").arg(f.name);
            return nullptr;
        }
        // The size is the BCD scale; capping it at 18 keeps 10^scale within what pow10i and qint64
        // can hold.
        if (f.type == FieldType::BCD && (f.size < 0 || f.size > 18 || f.precision > 18)) {
            *error = QStringLiteral("Поле «%1»: точность больше 18 знаков не поддерживается").arg(f.name);
            return nullptr;
        }
        s->byName.insert(key, i);
        s->cols[i] = columnFor(f);
    }
    return s;
}

} // namespace qv
