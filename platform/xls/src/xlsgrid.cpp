// The sizes Excel 97 sheets declare, read from the compound file before FreeXL
// opens it: FreeXL allocates every sheet's whole grid (rows times columns, as
// the sheet's DIMENSIONS record says) when the book opens, so a 14 KB file of
// sheets that declare IV65536 takes gigabytes. This reads only the headers of
// the records.

#include "xlsxsheet_p.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace qv::xls::detail {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;

// The compound file's tables and the streams the workbook may be in. Every
// chain is followed at most once through each sector and never past the
// file's own sectors; a file whose chains loop, or whose tables name more
// sectors than it has, is damaged (FreeXL itself would follow such a chain
// for as long as it loops) and is not read further.
class CompoundFile
{
public:
    explicit CompoundFile(const uchar *data, qint64 size) : m_data(data), m_size(size) {}

    bool read()
    {
        if (m_size < 512)
            return false;
        const quint16 shift = u16(30);
        const quint16 miniShift = u16(32);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        m_sector = qint64(1) << shift;
        m_fileSectors = (m_size - m_sector + m_sector - 1) / m_sector;
        if (m_fileSectors <= 0)
            return false;
        m_miniCutoff = u32(56);
        // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
        const quint32 fatCount = u32(44);
        const quint32 difatCount = u32(72);
        if (fatCount == 0 || fatCount > m_fileSectors || difatCount > m_fileSectors)
            return false;
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(76 + 4 * i));
        std::vector<bool> seen(size_t(m_fileSectors), false);
        quint32 difat = u32(68);
        for (quint32 n = 0; n < difatCount && fatSectors.size() < fatCount; ++n) {
            const qint64 at = offsetOf(difat);
            if (at < 0 || seen[difat])
                return false;
            seen[difat] = true;
            const qint64 entries = m_sector / 4 - 1;
            for (qint64 i = 0; i < entries && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(at + 4 * i));
            difat = u32(at + 4 * entries);
        }
        if (fatSectors.size() < fatCount)
            return false;
        std::fill(seen.begin(), seen.end(), false);
        for (const quint32 s : fatSectors) {
            const qint64 at = offsetOf(s);
            if (at < 0 || seen[s])
                return false;
            seen[s] = true;
            for (qint64 i = 0; i < m_sector / 4 && qint64(m_fat.size()) < m_fileSectors; ++i)
                m_fat.push_back(u32(at + 4 * i));
        }
        const auto inFile = [this](quint32 s) { return offsetOf(s); };
        if (!chain(m_fat, u32(48), inFile, m_sector, &m_directory) || m_directory.size() < 128)
            return false;
        QByteArray miniFatBytes;
        if (!chain(m_fat, u32(60), inFile, m_sector, &miniFatBytes))
            return false;
        m_miniFat.clear();
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            m_miniFat.push_back(qFromLittleEndian<quint32>(miniFatBytes.constData() + i));
        return chain(m_fat, entryStart(0), inFile, m_sector, &m_miniStream);
    }

    // The streams FreeXL may take for the workbook ("Workbook", "Book"); false
    // when one of them is damaged.
    bool workbookStreams(QList<QByteArray> *out) const
    {
        for (qsizetype e = 0; e + 128 <= m_directory.size(); e += 128) {
            const char *entry = m_directory.constData() + e;
            if (entry[66] != 2) // a stream
                continue;
            const int nameBytes = std::min<int>(64, qFromLittleEndian<quint16>(entry + 64));
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(entry), std::max(0, nameBytes / 2 - 1));
            if (name.compare(u"Workbook", Qt::CaseInsensitive) != 0 && name.compare(u"Book", Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = qFromLittleEndian<quint32>(entry + 116);
            const quint32 size = qFromLittleEndian<quint32>(entry + 120);
            if (size > m_size) // no stream is longer than the file holding it
                return false;
            QByteArray data;
            const bool whole = size < m_miniCutoff
                                   ? chain(m_miniFat, start,
                                           [this](quint32 s) {
                                               const qint64 at = qint64(s) * 64;
                                               return at + 64 <= m_miniStream.size() ? at : qint64(-1);
                                           },
                                           64, &data, &m_miniStream)
                                   : chain(m_fat, start, [this](quint32 s) { return offsetOf(s); }, m_sector, &data);
            if (!whole)
                return false;
            *out << data.left(size);
        }
        return true;
    }

private:
    quint16 u16(qint64 at) const { return at + 2 <= m_size ? qFromLittleEndian<quint16>(m_data + at) : 0; }
    quint32 u32(qint64 at) const { return at + 4 <= m_size ? qFromLittleEndian<quint32>(m_data + at) : kEndOfChain; }
    qint64 offsetOf(quint32 sector) const
    {
        const qint64 at = (qint64(sector) + 1) * m_sector;
        return sector < 0xFFFFFFFA && at + m_sector <= m_size ? at : -1;
    }
    quint32 entryStart(int index) const
    {
        const qsizetype at = qsizetype(index) * 128 + 116;
        return at + 4 <= m_directory.size() ? qFromLittleEndian<quint32>(m_directory.constData() + at) : kEndOfChain;
    }
    // The sectors of a chain one after another into *out; false for a chain
    // that comes back to a sector it passed or leaves the table or the file.
    // Each sector is passed once, so a chain holds no more than its table
    // has sectors, and the table no more than the file.
    template<typename Where>
    bool chain(const std::vector<quint32> &table, quint32 start, Where where, qint64 sectorSize, QByteArray *out,
               const QByteArray *from = nullptr) const
    {
        out->clear();
        std::vector<bool> seen(table.size(), false);
        for (quint32 s = start; s != kEndOfChain; s = table[s]) {
            if (s >= table.size() || seen[s])
                return false;
            seen[s] = true;
            const qint64 at = where(s);
            if (at < 0)
                return false;
            if (from)
                out->append(from->constData() + at, sectorSize);
            else
                out->append(reinterpret_cast<const char *>(m_data + at), sectorSize);
        }
        return true;
    }

    const uchar *m_data;
    qint64 m_size;
    qint64 m_sector = 512;
    qint64 m_fileSectors = 0;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat, m_miniFat;
    QByteArray m_directory, m_miniStream;
};

} // namespace

bool xlsSheetGrids(const QString &path, QList<XlsGrid> *grids)
{
    grids->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    const uchar *data = f.map(0, size);
    if (!data)
        return false;
    CompoundFile cf(data, size);
    QList<QByteArray> streams;
    if (!cf.read() || !cf.workbookStreams(&streams))
        return false;
    for (const QByteArray &stream : std::as_const(streams)) {
        const auto *p = reinterpret_cast<const uchar *>(stream.constData());
        for (qsizetype at = 0; at + 4 <= stream.size();) {
            const quint16 type = qFromLittleEndian<quint16>(p + at);
            const quint16 length = qFromLittleEndian<quint16>(p + at + 2);
            const uchar *body = p + at + 4;
            if (at + 4 + length > stream.size())
                break;
            if (type == 0x0200 && length >= 14) // BIFF8: rows as 32 bits
                grids->append({qFromLittleEndian<quint32>(body + 4), qFromLittleEndian<quint16>(body + 10)});
            else if ((type == 0x0200 || type == 0x0000) && length >= 8) // BIFF2 to BIFF5
                grids->append({qFromLittleEndian<quint16>(body + 2), qFromLittleEndian<quint16>(body + 6)});
            at += 4 + length;
        }
    }
    return true;
}

} // namespace qv::xls::detail
