#include "compoundfile_p.h"

#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::xls::detail {

namespace {

constexpr quint32 kFree = 0xFFFFFFFF; // an unused sector, and "no entry" among an entry's relatives
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFirstMark = 0xFFFFFFFA; // numbers from here on mark sectors, they name none
constexpr qint64 kMiniSector = 64;
constexpr quint32 kMiniCutoff = 4096;
constexpr qsizetype kEntry = 128;
// The header's own list of FAT sectors.
constexpr int kHeaderFatSlots = 109;

enum EntryType : quint8 { Unused = 0, Storage = 1, Stream = 2, Root = 5 };

// Where an entry's fields stand.
constexpr int kNameLength = 64, kType = 66, kLeft = 68, kRight = 72, kChild = 76, kStart = 116, kSize = 120;

qint64 sectorsFor(qint64 bytes, qint64 sectorSize) { return (bytes + sectorSize - 1) / sectorSize; }

// Sectors walked, and bytes copied, between two questions to the caller.
constexpr qint64 kAskEverySectors = 16384;
constexpr qint64 kAskEveryBytes = qint64(1) << 20;

class CompoundFile
{
public:
    CompoundFile(QIODevice &file, qint64 size, const std::function<bool()> &interrupted)
        : m_file(file), m_size(size), m_interrupted(interrupted)
    {
    }

    // Whether the caller stopped the reading: every false after it is that.
    bool interrupted() const { return m_stopped; }

    // The header, the tables and the directory as a sound writer writes them.
    bool read()
    {
        if (m_size < 512 || !readAt(0, 512, &m_header))
            return false;
        const quint16 major = u16(26);
        const quint16 shift = u16(30);
        // The sector size goes with the version; mini sectors are 64 bytes in both.
        if (u16(28) != 0xFFFE || u16(32) != 6 || !((major == 3 && shift == 9) || (major == 4 && shift == 12)))
            return false;
        m_sector = qint64(1) << shift;
        m_fileSectors = m_size / m_sector - 1; // whole sectors after the header's
        if (m_fileSectors <= 0 || u32(56) != kMiniCutoff)
            return false;
        m_claimed.assign(size_t(m_fileSectors), false);
        const qint64 perSector = m_sector / 4;
        if (!readFat(perSector))
            return false;
        if (!chain(m_fat, u32(48), -1, In::File, &m_directory, m_claimed) || m_directory.isEmpty())
            return false;
        // The mini FAT: exactly the sectors the header counts, and no whole
        // sector more than the mini stream needs.
        const quint32 miniFatCount = u32(64);
        m_miniFatCounted = miniFatCount > 0;
        QByteArray miniFatBytes;
        if (miniFatCount > 0 && !chain(m_fat, u32(60), miniFatCount, In::File, &miniFatBytes, m_claimed))
            return false;
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            m_miniFat.push_back(qFromLittleEndian<quint32>(miniFatBytes.constData() + i));
        if (!readDirectory())
            return false;
        const quint32 rootSize = entryU32(0, kSize);
        if (rootSize > m_size || miniFatCount > sectorsFor(sectorsFor(rootSize, kMiniSector), perSector))
            return false;
        if (!chain(m_fat, entryU32(0, kStart), sectorsFor(rootSize, m_sector), In::File, &m_miniStream, m_claimed))
            return false;
        m_miniStream.truncate(rootSize);
        m_miniClaimed.assign(size_t(sectorsFor(rootSize, kMiniSector)), false);
        return true;
    }

    // FreeXL's scan for the workbook, and every stream's sectors.
    bool workbook(QByteArray *stream, bool *found)
    {
        stream->clear();
        *found = false;
        // FreeXL reads the first directory sector only, converting the name of
        // each entry until one is called "Workbook" or "Book"; an empty name
        // it writes past the zero bytes it took for it.
        const qsizetype scanned = std::min(entries(), m_sector / kEntry);
        qsizetype book = -1;
        for (qsizetype i = 0; i < scanned && book < 0; ++i) {
            if (entryU16(i, kNameLength) < 2)
                return false;
            const QString name = entryName(i);
            if (name == u"Root Entry" && i != 0) // FreeXL would take it for the mini stream
                return false;
            if (name == u"Workbook" || name == u"Book") {
                if (entryType(i) != Stream)
                    return false;
                book = i;
            }
        }
        QByteArray bookBytes;
        for (qsizetype i = 0; i < entries(); ++i) {
            if (entryType(i) != Stream)
                continue;
            const quint32 size = entryU32(i, kSize);
            if (size == 0)
                continue;
            QByteArray *out = i == book ? &bookBytes : nullptr;
            const quint32 start = entryU32(i, kStart);
            const bool whole = size < kMiniCutoff
                                   ? chain(m_miniFat, start, sectorsFor(size, kMiniSector), In::MiniStream, out, m_miniClaimed)
                                   : chain(m_fat, start, sectorsFor(size, m_sector), In::File, out, m_claimed);
            if (!whole)
                return false;
        }
        if (book < 0)
            return true;
        *found = true;
        const quint32 size = entryU32(book, kSize);
        // FreeXL takes a workbook up to the cutoff (when there is a mini FAT)
        // from the start of the mini stream, whatever its own sectors.
        const bool fromMiniStream = m_miniFatCounted ? size <= kMiniCutoff : size == 0;
        if (fromMiniStream) {
            if (size > m_miniStream.size())
                return false;
            *stream = m_miniStream.left(size);
        } else {
            bookBytes.truncate(size);
            *stream = std::move(bookBytes);
        }
        return true;
    }

private:
    // The header's fields.
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(m_header.constData() + at); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(m_header.constData() + at); }

    // The file is read, never mapped: another program may shorten it while
    // it is read (an export rewriting it, a sync client), and a read past the
    // new end then fails where a mapped page would end the process.
    bool readAt(qint64 at, qint64 bytes, QByteArray *out)
    {
        out->resize(bytes);
        return readInto(at, bytes, out->data());
    }
    bool readInto(qint64 at, qint64 bytes, char *to)
    {
        if (at < 0 || bytes < 0 || at + bytes > m_size || !m_file.seek(at))
            return false;
        while (bytes > 0) {
            const qint64 n = m_file.read(to, bytes);
            if (n <= 0)
                return false;
            to += n;
            bytes -= n;
        }
        return true;
    }
    bool stop()
    {
        if (!m_stopped && m_interrupted && m_interrupted())
            m_stopped = true;
        return m_stopped;
    }

    qsizetype entries() const { return m_directory.size() / kEntry; }
    const char *entry(qsizetype i) const { return m_directory.constData() + i * kEntry; }
    quint8 entryType(qsizetype i) const { return quint8(entry(i)[kType]); }
    quint16 entryU16(qsizetype i, int at) const { return qFromLittleEndian<quint16>(entry(i) + at); }
    quint32 entryU32(qsizetype i, int at) const { return qFromLittleEndian<quint32>(entry(i) + at); }
    // The name as FreeXL compares it: up to its first zero.
    QString entryName(qsizetype i) const
    {
        const int units = std::min<int>(32, entryU16(i, kNameLength) / 2);
        QString name;
        for (int k = 0; k < units; ++k) {
            const char16_t c = qFromLittleEndian<quint16>(entry(i) + 2 * k);
            if (c == 0)
                break;
            name += QChar(c);
        }
        return name;
    }

    // The FAT's sectors, named by the header and then by the DIFAT chain: as
    // many as the header counts, no whole sector more than the file needs,
    // and every slot after them free (FreeXL reads every slot that is not)
    // but for the first unused one of a DIFAT sector, where an end of chain
    // (JExcelAPI writes one there) ends that sector's list for FreeXL too.
    bool readFat(qint64 perSector)
    {
        const quint32 fatCount = u32(44);
        if (fatCount == 0 || fatCount > sectorsFor(m_size - m_sector, m_sector * perSector))
            return false;
        std::vector<quint32> fatSectors;
        const auto take = [&](quint32 slot) {
            if (fatSectors.size() < fatCount) {
                fatSectors.push_back(slot);
                return true;
            }
            return slot == kFree;
        };
        for (int i = 0; i < kHeaderFatSlots; ++i)
            if (!take(u32(76 + 4 * i)))
                return false;
        const qint64 perDifat = perSector - 1; // the last slot names the next DIFAT sector
        const qint64 difatNeeded = fatCount > kHeaderFatSlots ? sectorsFor(fatCount - kHeaderFatSlots, perDifat) : 0;
        if (u32(72) != difatNeeded)
            return false;
        quint32 difat = u32(68);
        QByteArray bytes;
        for (qint64 n = 0; n < difatNeeded; ++n) {
            const qint64 at = offsetOf(difat);
            if (at < 0 || m_claimed[difat] || !readAt(at, m_sector, &bytes))
                return false;
            m_claimed[difat] = true;
            const auto slot = [&](qint64 i) { return qFromLittleEndian<quint32>(bytes.constData() + 4 * i); };
            for (qint64 i = 0; i < perDifat; ++i) {
                if (fatSectors.size() == fatCount && slot(i) == kEndOfChain)
                    break;
                if (!take(slot(i)))
                    return false;
            }
            difat = slot(perDifat);
        }
        m_fat.reserve(size_t(m_fileSectors));
        for (const quint32 s : fatSectors) {
            const qint64 at = offsetOf(s);
            if (at < 0 || m_claimed[s] || !readAt(at, m_sector, &bytes))
                return false;
            m_claimed[s] = true;
            for (qint64 i = 0; i < perSector && qint64(m_fat.size()) < m_fileSectors; ++i)
                m_fat.push_back(qFromLittleEndian<quint32>(bytes.constData() + 4 * i));
            if (stop())
                return false;
        }
        return true;
    }

    // Every entry: a known type, the root first and alone, a name of at most
    // 32 characters ending in its zero, relatives within the directory; and
    // the tree from the root reaching each entry at most once.
    bool readDirectory() const
    {
        const qsizetype n = entries();
        for (qsizetype i = 0; i < n; ++i) {
            const quint8 type = entryType(i);
            const quint16 nameBytes = entryU16(i, kNameLength);
            if (type != Unused && type != Storage && type != Stream && type != Root)
                return false;
            if ((type == Root) != (i == 0) || nameBytes > 64 || nameBytes % 2 != 0)
                return false;
            if (type == Unused)
                continue;
            const int units = nameBytes / 2;
            if (units < 1 || qFromLittleEndian<quint16>(entry(i) + 2 * (units - 1)) != 0)
                return false;
            const QString name = entryName(i);
            if (name.size() != units - 1 || (name == u"Root Entry") != (i == 0))
                return false;
            for (const int at : {kLeft, kRight, kChild}) {
                const quint32 other = entryU32(i, at);
                if (other != kFree && other >= quint64(n))
                    return false;
            }
            if (type == Stream && entryU32(i, kChild) != kFree)
                return false;
            if ((type == Stream || type == Root) && entryU32(i, kSize) > m_size)
                return false;
        }
        if (entryU32(0, kLeft) != kFree || entryU32(0, kRight) != kFree)
            return false;
        std::vector<bool> reached(size_t(n), false);
        reached[0] = true;
        std::vector<quint32> pending{entryU32(0, kChild)};
        while (!pending.empty()) {
            const quint32 e = pending.back();
            pending.pop_back();
            if (e == kFree)
                continue;
            if (reached[e] || entryType(e) == Unused)
                return false;
            reached[e] = true;
            pending.insert(pending.end(), {entryU32(e, kLeft), entryU32(e, kRight), entryU32(e, kChild)});
        }
        return true;
    }

    qint64 offsetOf(quint32 sector) const { return sector < kFirstMark && sector < m_fileSectors ? (qint64(sector) + 1) * m_sector : -1; }
    qint64 miniOffsetOf(quint32 sector) const
    {
        const qint64 at = qint64(sector) * kMiniSector;
        return at + kMiniSector <= m_miniStream.size() ? at : -1;
    }

    // The sectors of a chain one after another into *out (when given): false
    // for a chain that leaves its table or the file, passes a sector some
    // chain has passed already, or is not of the expected length (-1: any).
    // Each sector is passed once, so a chain holds no more than the file.
    // The chain of a stream of no bytes is not walked: its start names no
    // sector (OLE::Storage_Lite gives a root without a mini stream sector 0,
    // the workbook's own first one).
    enum class In { File, MiniStream };
    bool chain(const std::vector<quint32> &table, quint32 start, qint64 expected, In in, QByteArray *out,
               std::vector<bool> &claimed)
    {
        if (out)
            out->clear();
        if (expected == 0)
            return true;
        std::vector<quint32> sectors;
        for (quint32 s = start; s != kEndOfChain; s = table[s]) {
            if (s >= table.size() || s >= claimed.size() || claimed[s])
                return false;
            claimed[s] = true;
            sectors.push_back(s);
            if (sectors.size() % kAskEverySectors == 0 && stop())
                return false;
        }
        if (expected >= 0 && qint64(sectors.size()) != expected)
            return false;
        if (in == In::File) {
            for (const quint32 s : sectors)
                if (offsetOf(s) < 0)
                    return false;
        } else {
            for (const quint32 s : sectors)
                if (miniOffsetOf(s) < 0)
                    return false;
        }
        if (!out)
            return true;
        const qint64 sectorSize = in == In::File ? m_sector : kMiniSector;
        out->resize(qsizetype(sectors.size()) * sectorSize);
        char *to = out->data();
        if (in == In::MiniStream) {
            for (const quint32 s : sectors) {
                std::memcpy(to, m_miniStream.constData() + miniOffsetOf(s), size_t(kMiniSector));
                to += kMiniSector;
            }
            return true;
        }
        // Sectors that follow one another in the file are read at once.
        for (size_t i = 0; i < sectors.size();) {
            size_t run = 1;
            while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run && qint64(run) * m_sector < kAskEveryBytes)
                ++run;
            if (stop() || !readInto(offsetOf(sectors[i]), qint64(run) * m_sector, to))
                return false;
            to += qint64(run) * m_sector;
            i += run;
        }
        return true;
    }

    QIODevice &m_file;
    qint64 m_size;
    const std::function<bool()> &m_interrupted;
    bool m_stopped = false;
    QByteArray m_header;
    qint64 m_sector = 512;
    qint64 m_fileSectors = 0;
    bool m_miniFatCounted = false;
    std::vector<quint32> m_fat, m_miniFat;
    std::vector<bool> m_claimed, m_miniClaimed;
    QByteArray m_directory, m_miniStream;
};

} // namespace

FileCheck checkedWorkbookStream(QIODevice &file, qint64 size, QByteArray *stream, bool *found,
                                const std::function<bool()> &interrupted)
{
    CompoundFile cf(file, size, interrupted);
    if (cf.read() && cf.workbook(stream, found))
        return FileCheck::Sound;
    stream->clear();
    return cf.interrupted() ? FileCheck::Interrupted : FileCheck::Refused;
}

} // namespace qv::xls::detail
