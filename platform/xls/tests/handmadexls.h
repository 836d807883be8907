#pragma once
// Test support: Excel 97 workbooks put together record by record in a
// compound file, for what no writer makes: sheets that declare a size far
// beyond the cells they hold, cells in any order, columns past IV.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

namespace qvtest {

struct XlsSheet
{
    QByteArray name;   // Latin letters
    quint32 rows = 0;  // the size the sheet declares: one past its last row
    quint16 columns = 0; // and column
    QList<std::pair<quint16, quint16>> numbers; // cells holding 1, row and column
    QList<double> values; // when given, what each of those cells holds in place of 1
    QByteArray records;   // records of the sheet's own after those cells (see record())
};

namespace detail {

inline void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
inline void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
inline void record(QByteArray &b, quint16 type, const QByteArray &data)
{
    put16(b, type);
    put16(b, quint16(data.size()));
    b += data;
}
inline QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600);
    put16(d, kind);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 6);
    return d;
}

// The BIFF8 stream of a workbook of these sheets; more: records of the
// workbook's globals (formats, say) before its sheets are listed.
inline QByteArray workbookStream(const QList<XlsSheet> &sheets, const QByteArray &more = {})
{
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    QByteArray codepage;
    put16(codepage, 1200);
    record(globals, 0x0042, codepage);
    globals += more;
    QList<int> offsetAt; // where each BOUNDSHEET's stream position stands
    for (const XlsSheet &s : sheets) {
        QByteArray d;
        put32(d, 0);
        d.append(char(0)).append(char(0));
        d.append(char(s.name.size())).append(char(0)).append(s.name);
        offsetAt << int(globals.size()) + 4;
        record(globals, 0x0085, d);
    }
    record(globals, 0x000A, {});
    QByteArray stream = globals;
    for (int i = 0; i < sheets.size(); ++i) {
        char pos[4];
        qToLittleEndian(quint32(stream.size()), pos);
        stream.replace(offsetAt[i], 4, QByteArray(pos, 4));
        record(stream, 0x0809, bof(0x0010));
        QByteArray dim;
        put32(dim, 0);
        put32(dim, sheets[i].rows);
        put16(dim, 0);
        put16(dim, sheets[i].columns);
        put16(dim, 0);
        record(stream, 0x0200, dim);
        for (qsizetype k = 0; k < sheets[i].numbers.size(); ++k) {
            const auto &[row, column] = sheets[i].numbers[k];
            QByteArray n;
            put16(n, row);
            put16(n, column);
            put16(n, 0);
            const double value = qToLittleEndian(sheets[i].values.value(k, 1));
            n.append(reinterpret_cast<const char *>(&value), 8);
            record(stream, 0x0203, n);
        }
        stream += sheets[i].records;
        record(stream, 0x000A, {});
    }
    return stream;
}

// The cell formats (XF records) of a workbook's globals, each of the
// number format given: cells name them by their place.
inline QByteArray cellFormats(const QList<quint16> &numberFormats)
{
    QByteArray out;
    for (const quint16 format : numberFormats) {
        QByteArray xf(20, '\0');
        qToLittleEndian(format, xf.data() + 2);
        record(out, 0x00E0, xf);
    }
    return out;
}

} // namespace detail

// An .xls file (a compound file with one "Workbook" stream) holding this
// stream, in sectors of 512 bytes (version 3) or, with sectorShift 12, of
// 4,096 (version 4).
inline bool writeXlsStream(const QString &path, QByteArray stream, int sectorShift = 9)
{
    using detail::put16;
    using detail::put32;
    const qsizetype sector = qsizetype(1) << sectorShift;
    // At least the mini stream's cutoff, whole sectors.
    stream.resize(std::max<qsizetype>(4096, (stream.size() + sector - 1) / sector * sector), '\0');
    const quint32 streamSectors = quint32(stream.size() / sector);
    // The FAT's own sectors first, then the directory, then the stream.
    const quint32 perFat = quint32(sector / 4);
    quint32 fatSectors = 1;
    while (fatSectors * perFat < fatSectors + 1 + streamSectors)
        ++fatSectors;
    if (fatSectors > 109)
        return false; // the header's list of FAT sectors is all this writer makes
    QByteArray header;
    header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0');
    put16(header, 0x003E);
    put16(header, sectorShift == 12 ? 0x0004 : 0x0003);
    put16(header, 0xFFFE);
    put16(header, quint16(sectorShift));
    put16(header, 6);
    header += QByteArray(6, '\0');
    put32(header, sectorShift == 12 ? 1 : 0); // directory sectors (none counted in version 3)
    put32(header, fatSectors);
    put32(header, fatSectors); // first directory sector
    put32(header, 0);
    put32(header, 4096);       // mini stream cutoff
    put32(header, 0xFFFFFFFE); // no mini FAT
    put32(header, 0);
    put32(header, 0xFFFFFFFE); // no DIFAT sectors
    put32(header, 0);
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(header, i); // the FAT's sectors
    while (header.size() < 512)
        put32(header, 0xFFFFFFFF);
    header.resize(sector, '\0');

    QByteArray fat;
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, 0xFFFFFFFD); // the FAT itself
    put32(fat, 0xFFFFFFFE); // the directory
    const quint32 first = fatSectors + 1;
    for (quint32 i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? first + i + 1 : 0xFFFFFFFE);
    while (fat.size() < qsizetype(fatSectors) * sector)
        put32(fat, 0xFFFFFFFF);

    const auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 bytes) {
        QByteArray e;
        for (const QChar c : name)
            put16(e, c.unicode());
        put16(e, 0);
        e.resize(64, '\0');
        put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        e.append(char(type)).append(char(name.isEmpty() ? 0 : 1));
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e += QByteArray(16 + 4 + 16, '\0');
        put32(e, start);
        put32(e, bytes);
        put32(e, 0);
        return e;
    };
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0)
                           + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, first, quint32(stream.size()));
    while (directory.size() < sector)
        directory += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray file = header + fat + directory + stream;
    return f.write(file) == file.size();
}

// The same of these sheets; globals: records of the workbook's own (see
// workbookStream()).
inline bool writeXls(const QString &path, const QList<XlsSheet> &sheets, int sectorShift = 9, const QByteArray &globals = {})
{
    return writeXlsStream(path, detail::workbookStream(sheets, globals), sectorShift);
}

// A compound file of 4,096-byte sectors whose header lists the FAT's sectors
// (fatCount of them, every one named as sector 0) and whose DIFAT chain starts
// at sector 0 when difatLoop; the one sector after the header is all zeros, so
// every chain through it names sector 0 again. 8 KB on disk.
inline bool writeLoopedCompoundFile(const QString &path, quint32 fatCount, bool difatLoop)
{
    using detail::put16;
    using detail::put32;
    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0004);
    put16(header, 0xFFFE);
    put16(header, 12); // 4,096-byte sectors
    put16(header, 6);
    header += QByteArray(6, '\0');
    put32(header, 1);          // directory sectors
    put32(header, fatCount);   // FAT sectors
    put32(header, 0);          // first directory sector
    put32(header, 0);
    put32(header, 4096);       // mini stream cutoff
    put32(header, 0);          // first mini FAT sector
    put32(header, 1);
    put32(header, difatLoop ? 0 : 0xFFFFFFFE); // first DIFAT sector
    put32(header, difatLoop ? fatCount : 0);   // DIFAT sectors
    for (int i = 0; i < 109; ++i)
        put32(header, 0);
    header.resize(4096, '\0');
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(header + QByteArray(4096, '\0')) == 8192;
}

} // namespace qvtest
