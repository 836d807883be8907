#pragma once
// Internal: the shared row store of client datasets. Columns are typed arrays so
// that 100,000 rows cost little more than their values; texts of a column share
// one character buffer.

#include "qv/clientdataset.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qv {

enum class CellState : quint8 { Value = 0, Null = 1, Empty = 2 };
enum class Storage : quint8 { I32, I64, F64, U8, Text, Bin, None };

Storage storageOf(FieldType t);
qint64 pow10i(int n);

struct Column
{
    Storage kind = Storage::None;
    FieldType type = FieldType::Unknown;
    int scale = 0;
    std::vector<CellState> state;
    std::vector<qint32> i32;
    std::vector<qint64> i64;
    std::vector<double> f64;
    std::vector<quint8> u8;
    std::vector<char16_t> chars; // Text: all texts of the column, end to end
    std::vector<char> bytes;     // Bin
    std::vector<quint32> off, len;
    std::size_t garbage = 0;     // characters or bytes no longer referenced
    // Text: Russian sort keys (qv/textorder.h), made when a sort first needs a
    // row's key and kept until its text changes (keyLen 0: none yet), so that
    // sorting again compares bytes only.
    mutable std::vector<char> keyBytes;
    mutable std::vector<quint32> keyOff, keyLen;
    mutable std::size_t keyGarbage = 0;

    void addRow();               // a new Empty cell
    void fill(std::size_t rows, CellState s); // rows cells in state s, their values zero
    void reserve(std::size_t n);
    void shrink();
    void setNoValue(quint32 r, CellState s) { state[r] = s; }
    void setText(quint32 r, QStringView v);
    void setBytes(quint32 r, const char *p, qsizetype n);
    QStringView textAt(quint32 r) const
    {
        return QStringView(reinterpret_cast<const QChar *>(chars.data()) + off[r], qsizetype(len[r]));
    }
    QByteArray bytesAt(quint32 r) const { return QByteArray(bytes.data() + off[r], qsizetype(len[r])); }
    // Makes the sort keys the given rows still lack.
    void ensureSortKeys(const std::vector<quint32> &rows) const;
    bool hasSortKey(quint32 r) const { return r < keyLen.size() && keyLen[r] != 0; }
    std::size_t memory() const;
    void compact();
};

// An empty column for values of this field (nothing stored for a calculated one).
Column columnFor(const Field &f);

// Converts between QVariant and column cells. get() returns Empty/Null per the
// conventions of fieldtype.h.
QVariant cellValue(const Column &c, quint32 r);
// As cellValue, but a BCD comes as its exact decimal text, so that copies kept in
// edit buffers and the change log lose no digit.
QVariant rawCell(const Column &c, quint32 r);
// A raw value as callers see it (a BCD text turns into a double).
QVariant publicValue(FieldType t, const QVariant &raw);
// Converts v to the column's type and stores it; false with a message when v does
// not fit the type.
bool setCell(Column &c, quint32 r, const QVariant &v, const Field &f, QString *error);
// Compares two cells of one column (no value sorts first).
int compareCells(const Column &c, quint32 a, quint32 b, bool caseInsensitive);

struct LogEntry
{
    enum Kind : quint8 { Insert, Edit, Delete } kind;
    UpdateStatus oldStatus = UpdateStatus::Unmodified;
    bool createdOriginal = false;
    quint32 row = 0;
    std::vector<std::pair<int, QVariant>> oldCells;
};

constexpr quint8 RowDead = 0xFF; // a row removed for good (merged deletion, undone insert)

// A version no store has had yet in this process: versions of different
// stores never meet, so an equal version means the same rows and values.
quint64 newStoreVersion();

struct DataStore
{
    QList<Field> fields;
    std::vector<Column> cols;              // one per field; calculated fields have Storage::None
    QHash<QString, int> byName;            // lower-cased name -> index
    std::vector<quint8> status;            // UpdateStatus per row id, or RowDead
    std::vector<quint32> order;            // natural order of the live rows
    std::unordered_map<quint32, std::vector<QVariant>> original;
    std::vector<LogEntry> log;
    QList<IndexDef> indexes;
    quint64 version = newStoreVersion(); // a new one at every change of rows or values
    qint64 lastAutoInc = 0;

    void changed() { version = newStoreVersion(); }
    quint32 rowCount() const { return quint32(status.size()); }
    quint32 addRow();
    int fieldIndex(QStringView name) const;
    void undo(const LogEntry &e);
};

std::shared_ptr<DataStore> makeStore(const QList<Field> &fields, QString *error);

// Text forms shared by packets and display.
// The shortest text that reads back as v, exactly as std::to_chars writes it
// (out has room for 40 characters; at most 32 are written), made without its general algorithm for the values
// lists mostly hold: whole numbers and numbers of up to four decimals.
char *putShortest(char *out, double v);
QString formatFloatShortest(double v);     // "." separator
QString formatScaled(qint64 v, int scale); // fixed text with "."
QString formatNumber(double v, const QString &format); // display formats, decimal comma
QString formatDateTime(const QDateTime &dt, const QString &format, bool hasDate, bool hasTime);
QString plainText(const Column &c, quint32 r, const Field &f);
QString displayTextOf(const Column &c, quint32 r, const Field &f);
QString variantText(const QVariant &v, const Field &f, bool display);

// The Julian day of a date of the years 1 to 9999, as QDate counts it, without
// QDate's calendar look-ups (civilDate's inverse); false for a day no
// calendar has (QDate has no year 0 either).
inline bool julianDayOf(int y, int m, int d, qint64 *jd)
{
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    const int a = (14 - m) / 12;
    const qint64 yy = qint64(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    *jd = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return true;
}

// Year, month and day of a Julian day within the years 1 to 9999, without
// QDate (whose three separate look-ups cost more than the rest); false
// outside them.
inline bool civilDate(qint64 jd, int &y, int &m, int &d)
{
    // Julian days of 1 January of the year 1 and of 31 December 9999.
    constexpr qint64 firstDay = 1721426, lastDay = 5373484;
    if (jd < firstDay || jd > lastDay)
        return false;
    // Days since 1 March of the year 0, split into 400-year eras.
    const qint64 z = jd - 1721120;
    const qint64 era = z / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return true;
}

// The plain text of a cell as plainText makes it, written over out (whose
// room is kept from one cell to the next) with no QString of its own: false,
// with out unspecified, for the kinds it does not write.
bool plainTextInto(const Column &c, quint32 r, QString &out);

inline qint64 msecsOfDateTime(const QDateTime &dt)
{
    return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
}
inline QDateTime dateTimeOfMsecs(qint64 ms)
{
    qint64 day = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
    // A wall-clock value: the packets' dates have no zone.
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms - day * 86400000LL)), Qt::UTC);
}

} // namespace qv
