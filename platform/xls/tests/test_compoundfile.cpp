// Excel 97 files whose compound file a sound writer never writes, each made
// by changing one field of the header or of a directory entry of a valid
// file: each is refused before FreeXL is given it. scripts/asan.sh runs
// this under AddressSanitizer, where a field that reached FreeXL would show.
#include "handmadexls.h"
#include "perlbook.h"
#include "qv/xlsreader.h"
#include "xlsxsheet_p.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

using namespace qv::xls;

namespace {

// Where the fields of a valid file stand.
struct Layout
{
    // Starts at 512 bytes, but layoutOf always overwrites it from the header's sector shift, so
    // the default matters only for a Layout built by hand.
    qint64 sector = 512;
    qint64 directory = 0; // file offset of the first directory sector
    // Stays 0 when no entry of the first directory sector is named "Workbook"; no entry can sit at
    // offset 0, because the header fills the file's first sector, so the tests take 0 to mean not
    // found.
    qint64 book = 0;      // file offset of the "Workbook" entry
    // The whole file's length, used to make stream and root sizes that claim one byte more than
    // the file holds.
    qint64 size = 0;
    // The sector number in the header's first DIFAT slot, which is the first FAT sector. Changes
    // point a stream's start, or a later header slot, at this sector.
    quint32 fatSector = 0;
};

// Expects one of the unchanged valid files: every offset is read without a length check, so the
// header and the whole first directory sector must be present.
Layout layoutOf(const QByteArray &file)
{
    // The compound file header and directory store every field little-endian, whatever the host's
    // byte order.
    const auto u16 = [&](qint64 at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    const auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    Layout l;
    // The shift at offset 30 gives the sector size: shift 9 gives 512 bytes and shift 12 gives
    // 4096.
    l.sector = qint64(1) << u16(30);
    // Sector n begins at (n + 1) sectors into the file because the header takes the first sector's
    // place. With directory start 1 and 512-byte sectors, the directory begins at 2 × 512 = 1024.
    l.directory = (qint64(u32(48)) + 1) * l.sector;
    l.size = file.size();
    l.fatSector = u32(76);
    // Directory entries are 128 bytes, so a 512-byte sector holds 4 and a 4096-byte one holds 32.
    // Only the first 8 UTF-16 units of each name are compared, so the name length field plays no
    // part in the match, and a later match replaces an earlier one.
    for (qint64 e = l.directory; e < l.directory + l.sector; e += 128)
        if (QString::fromUtf16(reinterpret_cast<const char16_t *>(file.constData() + e), 8) == u"Workbook")
            l.book = e;
    // Holds absolute file offsets, so a change can write to the same field of a 512-byte file and
    // a 4096-byte one without knowing which it has.
    return l;
}

// Writes in place with no bounds check, so the caller must keep at + 2 inside the file.
void put16(QByteArray &file, qint64 at, quint16 v) { qToLittleEndian(v, file.data() + at); }
// As put16, but four bytes, so at + 4 must stay inside the file.
void put32(QByteArray &file, qint64 at, quint32 v) { qToLittleEndian(v, file.data() + at); }

// Field offsets within a directory entry.
constexpr int kNameLength = 64, kType = 66, kLeft = 68, kRight = 72, kChild = 76, kStart = 116, kSize = 120;

// One named edit of a copied file. The name goes into SCOPED_TRACE, so a failure names the field
// that was changed.
struct Change
{
    const char *name;
    // Gets the bytes to change and the layout measured from the unchanged file; it is never given
    // a layout measured after an earlier edit.
    std::function<void(QByteArray &, const Layout &)> apply;
};

// Built once, as a function-local static, and shared by every file and test. Each lambda writes
// exactly one field, so any refusal comes from that single field.
const QList<Change> &hostileChanges()
{
    static const QList<Change> changes = {
        {"Root Entry name length 0xFFFF", [](QByteArray &f, const Layout &l) { put16(f, l.directory + kNameLength, 0xFFFF); }},
        {"Root Entry name length in its high byte", [](QByteArray &f, const Layout &l) { put16(f, l.directory + kNameLength, 0xC616); }},
        {"Root Entry name length 0", [](QByteArray &f, const Layout &l) { put16(f, l.directory + kNameLength, 0); }},
        {"Workbook name length 65", [](QByteArray &f, const Layout &l) { put16(f, l.book + kNameLength, 65); }},
        {"Workbook name length 66", [](QByteArray &f, const Layout &l) { put16(f, l.book + kNameLength, 66); }},
        {"Workbook name length odd", [](QByteArray &f, const Layout &l) { put16(f, l.book + kNameLength, 17); }},
        {"Workbook name without its ending zero", [](QByteArray &f, const Layout &l) { put16(f, l.book + kNameLength, 16); }},
        {"Workbook entry type 7", [](QByteArray &f, const Layout &l) { f[l.book + kType] = 7; }},
        {"Workbook entry a storage", [](QByteArray &f, const Layout &l) { f[l.book + kType] = 1; }},
        {"Workbook entry unused", [](QByteArray &f, const Layout &l) { f[l.book + kType] = 0; }},
        {"Root Entry type 7", [](QByteArray &f, const Layout &l) { f[l.directory + kType] = 7; }},
        {"Root Entry a stream", [](QByteArray &f, const Layout &l) { f[l.directory + kType] = 2; }},
        {"second root", [](QByteArray &f, const Layout &l) { f[l.book + kType] = 5; }},
        {"sector shift 20", [](QByteArray &f, const Layout &) { put16(f, 30, 20); }},
        {"sector shift of the other version", [](QByteArray &f, const Layout &l) { put16(f, 30, l.sector == 512 ? 12 : 9); }},
        {"version 5", [](QByteArray &f, const Layout &) { put16(f, 26, 5); }},
        {"mini-sector shift 0", [](QByteArray &f, const Layout &) { put16(f, 32, 0); }},
        {"mini-sector shift 9", [](QByteArray &f, const Layout &) { put16(f, 32, 9); }},
        {"byte order reversed", [](QByteArray &f, const Layout &) { put16(f, 28, 0xFEFF); }},
        {"mini stream cutoff 0", [](QByteArray &f, const Layout &) { put32(f, 56, 0); }},
        {"mini FAT counted but absent", [](QByteArray &f, const Layout &) { put32(f, 64, 1); }},
        {"FAT count past the file", [](QByteArray &f, const Layout &) { put32(f, 44, 2); }},
        {"FAT count 0", [](QByteArray &f, const Layout &) { put32(f, 44, 0); }},
        {"FAT slot after the counted one", [](QByteArray &f, const Layout &l) { put32(f, 80, l.fatSector); }},
        {"DIFAT sector counted where none is needed", [](QByteArray &f, const Layout &) { put32(f, 72, 1); }},
        {"directory start past the file", [](QByteArray &f, const Layout &) { put32(f, 48, 0x00FFFFFF); }},
        {"stream size over the file", [](QByteArray &f, const Layout &l) { put32(f, l.book + kSize, quint32(l.size + 1)); }},
        {"stream size 0x7FFFFFFF", [](QByteArray &f, const Layout &l) { put32(f, l.book + kSize, 0x7FFFFFFF); }},
        {"stream size a sector past its chain",
         [](QByteArray &f, const Layout &l) {
             // Reads the stream's recorded size and adds one sector to it. A 10000-byte stream in
             // 512-byte sectors has a chain of 20 sectors (10240 bytes); after the change it
             // claims 10512 bytes, which needs 21.
             put32(f, l.book + kSize, qFromLittleEndian<quint32>(f.constData() + l.book + kSize) + quint32(l.sector));
         }},
        {"stream start past the file", [](QByteArray &f, const Layout &l) { put32(f, l.book + kStart, 0x00100000); }},
        {"stream start at the FAT", [](QByteArray &f, const Layout &l) { put32(f, l.book + kStart, l.fatSector); }},
        {"Root Entry size over the file", [](QByteArray &f, const Layout &l) { put32(f, l.directory + kSize, quint32(l.size + 1)); }},
        {"end of chain in the header's first unused FAT slot", [](QByteArray &f, const Layout &) { put32(f, 80, 0xFFFFFFFE); }},
        {"sibling index out of range", [](QByteArray &f, const Layout &l) { put32(f, l.book + kLeft, 0x00010000); }},
        {"child index out of range", [](QByteArray &f, const Layout &l) { put32(f, l.directory + kChild, 0x00010000); }},
        {"a stream with a child", [](QByteArray &f, const Layout &l) { put32(f, l.book + kChild, 0); }},
        {"a sibling of the root", [](QByteArray &f, const Layout &l) { put32(f, l.directory + kRight, 1); }},
        {"directory tree that loops", [](QByteArray &f, const Layout &l) { put32(f, l.book + kRight, quint32((l.book - l.directory) / 128)); }},
        {"tree reaching an unused entry",
         [](QByteArray &f, const Layout &l) { put32(f, l.book + kLeft, quint32((l.sector / 128) - 1)); }},
    };
    // A reference to the static is returned, so callers iterate over the list without copying it.
    return changes;
}

// Shapes sound writers give fields no reader reads: each file still reads.
const QList<Change> &soundChanges()
{
    // These changes leave the root entry at zero bytes but point its start at sectors that hold
    // other data. A reader that followed the start of a stream of no bytes would reach that data.
    static const QList<Change> changes = {
        // OLE::Storage_Lite: a root without a mini stream starts at sector 0,
        // the workbook's own first sector.
        {"Root Entry of no bytes starting at the workbook's first sector",
         [](QByteArray &f, const Layout &l) { put32(f, l.directory + kStart, qFromLittleEndian<quint32>(f.constData() + l.book + kStart)); }},
        {"Root Entry of no bytes starting at sector 2", [](QByteArray &f, const Layout &l) { put32(f, l.directory + kStart, 2); }},
    };
    // Like hostileChanges, built once and returned by reference.
    return changes;
}

// Every test gets its own temporary directory, so the files it writes, which reuse fixed names,
// never clash between tests.
class CompoundFileChecks : public ::testing::Test
{
protected:
    // The fixed paths below mean nothing without the directory, so the test stops here if it could
    // not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Files written under fixed names are overwritten by each later case that uses the same name.
    QString path(const QString &name) const { return dir.filePath(name); }

    // The valid files changed: the handmade ones of both versions, and one of
    // Debian's xlwt when it is installed.
    QList<QPair<QString, QByteArray>> validFiles()
    {
        // Each entry pairs a description for traces with the file's bytes; the changes work on
        // those bytes, not on the file on disk.
        QList<QPair<QString, QByteArray>> files;
        // A single sheet named "Reg" whose two cell pairs are the cells
        // ValidFilesOfBothVersionsRead later reads as 1.
        const QList<qvtest::XlsSheet> sheets{{"Reg", 3, 2, {{0, 0}, {2, 1}}, {}, {}}};
        // Shifts 9 and 12 give the 512-byte and 4096-byte sector versions of the format.
        for (const int shift : {9, 12}) {
            const QString file = path(QStringLiteral("valid-%1.xls").arg(shift));
            // EXPECT rather than ASSERT, so a failed write is reported and the loop still goes on.
            // readAll then gives empty bytes for that file.
            EXPECT_TRUE(qvtest::writeXls(file, sheets, shift));
            files.append({QStringLiteral("handmade, sectors of %1 bytes").arg(1 << shift), readAll(file)});
        }
        const QString written = path(QStringLiteral("xlwt.xls"));
        // The Python run is optional: if python3 or xlwt is missing, or the script fails, nothing
        // is appended and the list keeps only the two handmade files.
        QProcess p;
        // The script writes 1 at row 0 column 0 and row 2 column 1, the same cells as the handmade
        // files, so every file passes the same cell checks.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, xlwt\nb = xlwt.Workbook()\ns = b.add_sheet('Reg')\ns.write(0, 0, 1)\n"
                                "s.write(2, 1, 1)\nb.save(sys.argv[1])\n"),
                 written});
        // Waits up to 30 seconds. A crash, a timeout or a nonzero exit leaves the xlwt file out.
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            files.append({QStringLiteral("written by xlwt"), readAll(written)});
        return files;
    }
    // Returns empty bytes when the file cannot be opened, so callers do not need a separate error
    // path.
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

// For every valid file, the bytes as written and each sound change must open, list only "Reg", and
// give 1 in both written cells.
TEST_F(CompoundFileChecks, ValidFilesOfBothVersionsRead)
{
    for (const auto &[what, valid] : validFiles()) {
        const Layout layout = layoutOf(valid);
        // Stops if the file has no "Workbook" entry in its first directory sector, since every
        // change offset would then be wrong.
        ASSERT_GT(layout.book, 0) << what.toStdString();
        // The no-op shape comes first, so the unchanged file is checked along with the changed
        // ones.
        QList<Change> shapes{{"as written", [](QByteArray &, const Layout &) {}}};
        shapes += soundChanges();
        for (const Change &shape : shapes) {
            SCOPED_TRACE(what.toStdString() + ": " + shape.name);
            // Each shape starts from a fresh copy of the valid bytes, so changes never pile up.
            QByteArray bytes = valid;
            shape.apply(bytes, layout);
            const QString file = path(QStringLiteral("valid.xls"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            Reader r;
            ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
            EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Reg")});
            Sheet s;
            ASSERT_TRUE(r.sheet(QStringLiteral("Reg"), &s)) << r.errorText().toStdString();
            EXPECT_EQ(s.cell(0, 0).number, 1);
            EXPECT_EQ(s.cell(2, 1).number, 1);
        }
    }
}

// Every valid file is checked against every hostile change. The low-level check must return
// Refused, and the Reader must fail with the generic message.
TEST_F(CompoundFileChecks, EveryFieldNoSoundWriterWritesIsRefusedBeforeFreeXL)
{
    const QList<QPair<QString, QByteArray>> files = validFiles();
    // At least the two handmade files are required; the xlwt file may be missing.
    ASSERT_GE(files.size(), 2);
    // Printed to stdout so a run's log shows how many cases it covered.
    std::printf("%lld valid files, each changed %lld ways\n", qlonglong(files.size()), qlonglong(hostileChanges().size()));
    for (const auto &[what, valid] : files) {
        const Layout layout = layoutOf(valid);
        ASSERT_GT(layout.book, 0) << what.toStdString();
        for (const Change &change : hostileChanges()) {
            SCOPED_TRACE(what.toStdString() + ": " + change.name);
            QByteArray bytes = valid;
            change.apply(bytes, layout);
            // Makes sure the change really altered a byte. A change that wrote the value already
            // stored would otherwise check the valid file and fail for the wrong reason.
            ASSERT_NE(bytes, valid);
            const QString file = path(QStringLiteral("changed.xls"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            // The check refuses it, so FreeXL never sees it: FreeXL's own
            // refusal would give its code.
            QList<detail::XlsGrid> grids;
            // Calls the check directly, so a refusal by the compound file check itself is what is
            // measured.
            EXPECT_EQ(detail::xlsSheetGrids(file, &grids), detail::FileCheck::Refused);
            Reader r;
            EXPECT_FALSE(r.open(file));
            // The expected text has the changed file's path put in, matched exactly.
            EXPECT_EQ(r.errorText().toStdString(),
                      QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.")
                          .arg(file)
                          .toStdString());
        }
    }
}

namespace {

// A register of rows × 23 columns as the works' programs fill it: texts of
// their own and shared ones, Cyrillic among them, numbers and dates.
QList<qvtest::BookCell> largeRegister(int rows)
{
    // Row 0 holds headers F1 to F23. Other rows cycle by column modulo 4: a text naming the row
    // and column, a text that is the same in every row of that column, a number, and a date.
    QList<qvtest::BookCell> cells;
    // 23 cells per row are known ahead, so the list is grown only once.
    cells.reserve(qsizetype(rows) * 23);
    using C = qvtest::BookCell;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 23; ++c) {
            C cell{r, c, C::Text, {}, 0, {}, {}};
            if (r == 0) {
                cell.text = QStringLiteral("F%1").arg(c + 1);
            } else if (c % 4 == 0) {
                cell.text = QStringLiteral("ВС-%1-%2").arg(r).arg(c);
            } else if (c % 4 == 1) {
                cell.text = QStringLiteral("Варнельская сталь %1").arg(c);
            } else if (c % 4 == 2) {
                cell.kind = C::Number;
                // Row 1, column 2 gives 23 + 2 + 2 × 0.25 = 25.5. The quarter steps give
                // fractional values in two columns out of three.
                cell.number = r * 23 + c + (c % 3) * 0.25;
            } else {
                cell.kind = C::Date;
                // The offset is r % 400 days, so dates repeat every 400 rows.
                cell.date = QDate(2015, 3, 1).addDays(r % 400);
            }
            cells.append(cell);
        }
    }
    return cells;
}

// Little-endian four-byte read with no bounds check.
quint32 at32(const QByteArray &f, qint64 at) { return qFromLittleEndian<quint32>(f.constData() + at); }

// Where a slot of the DIFAT sector's list stands: the slot after the last
// FAT sector it names (next 0), or that last one (next -1).
qint64 difatSlot(const QByteArray &f, int next)
{
    // The sector size from the header's shift at offset 30, as in layoutOf.
    const qint64 sector = qint64(1) << qFromLittleEndian<quint16>(f.constData() + 30);
    // The FAT sector count is at offset 44, and the first DIFAT sector is at offset 68.
    const quint32 fatCount = at32(f, 44);
    // Each DIFAT sector holds sector/4 slots, and the last of them names the next DIFAT sector, so
    // 127 FAT sectors per 512-byte sector and 1023 per 4096-byte one.
    const qint64 perDifat = sector / 4 - 1;
    quint32 difat = at32(f, 68);
    // The header lists the first 109 FAT sectors, so only the rest are in DIFAT sectors. The
    // callers check that a DIFAT sector exists (offset 72 nonzero) before using this.
    qint64 listed = fatCount - 109;
    // Follows the chain through the last slot of each full DIFAT sector until the sector holding
    // the tail of the list is reached.
    while (listed > perDifat) {
        difat = at32(f, (difat + 1) * sector + perDifat * 4);
        listed -= perDifat;
    }
    // With 512-byte sectors and 150 FAT sectors: listed = 41, no step along the chain, and next 0
    // gives slot 41, the first slot after the 41 named ones, at (difat + 1) × 512 + 164.
    return (difat + 1) * sector + (listed + next) * 4;
}

} // namespace

// Books over 7 MB need DIFAT sectors, and the Perl writer then writes through
// OLE::Storage_Lite (a root of no bytes at sector 0); JExcelAPI ends its DIFAT
// list with an end of chain. Each reads cell for cell as its .xlsx twin; what
// would have FreeXL read a sector no list names is still refused.
TEST_F(CompoundFileChecks, LargeBooksOfSoundWritersReadAsTheirXlsxTwins)
{
    // 16000 rows × 23 = 368000 cells, enough to pass the 7 MB size that needs DIFAT sectors.
    const QList<qvtest::BookCell> cells = largeRegister(16000);
    const QString perl = path(QStringLiteral("perl.xls"));
    QString error;
    // Skipped rather than failed when the Perl writer cannot be run; the error gives the reason.
    if (!qvtest::writePerlBook(perl, QStringLiteral("Реестр"), cells, &error))
        GTEST_SKIP() << error.toStdString();
    const QString twin = path(QStringLiteral("twin.xlsx"));
    ASSERT_TRUE(qvtest::writeXlsxTwin(twin, QStringLiteral("Реестр"), cells));
    // The cells as read from the .xlsx twin are the reference each .xls variant must match.
    const QStringList expected = qvtest::firstSheetCells(twin, &error);
    ASSERT_EQ(expected.size(), cells.size()) << error.toStdString();

    const QByteArray written = readAll(perl);
    // 7 << 20 is 7340032 bytes.
    ASSERT_GT(written.size(), 7 << 20);
    ASSERT_GT(at32(written, 72), 0u); // a DIFAT sector
    const Layout layout = layoutOf(written);
    // These three checks confirm the Perl file has the shapes this test is about, so a change in
    // the writer cannot make the cases below pass without testing them.
    ASSERT_EQ(at32(written, layout.directory + kSize), 0u); // the root holds no mini stream
    ASSERT_EQ(at32(written, layout.directory + kStart), at32(written, layout.book + kStart));
    // The Perl writer leaves the slot after the last listed FAT sector as free (0xFFFFFFFF), not
    // as an end of chain.
    ASSERT_EQ(at32(written, difatSlot(written, 0)), 0xFFFFFFFFu);

    const struct
    {
        const char *name;
        std::function<void(QByteArray &)> change;
        // Whether the first sheet must read cell for cell as the twin, or be refused with the
        // generic message.
        bool reads;
    } cases[] = {
        {"as the Perl writer wrote it", [](QByteArray &) {}, true},
        {"its DIFAT list ended by an end of chain, as JExcelAPI ends it",
         [](QByteArray &f) { put32(f, difatSlot(f, 0), 0xFFFFFFFE); }, true},
        {"the slots after that end of chain not read",
         [](QByteArray &f) {
             // Ends the list with an end of chain, then puts a sector number in the slot after it.
             // The reading must stop at the end of chain and never use that later slot.
             put32(f, difatSlot(f, 0), 0xFFFFFFFE);
             put32(f, difatSlot(f, 1), 3);
         },
         true},
        {"a sector named after the DIFAT list", [](QByteArray &f) { put32(f, difatSlot(f, 1), 3); }, false},
        {"the DIFAT list ended before its last FAT sector", [](QByteArray &f) { put32(f, difatSlot(f, -1), 0xFFFFFFFE); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the unchanged Perl bytes.
        QByteArray bytes = written;
        c.change(bytes);
        const QString file = path(QStringLiteral("changed.xls"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // Cleared so that a message left from the last case is not taken for this case's.
        error.clear();
        const QStringList read = qvtest::firstSheetCells(file, &error);
        if (!c.reads) {
            EXPECT_EQ(error, QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.").arg(file));
            continue;
        }
        // On a case that reads, the message is only shown as context when the counts differ.
        ASSERT_EQ(read.size(), expected.size()) << error.toStdString();
        // Compared cell for cell in order; ASSERT stops at the first mismatch, so a bad file gives
        // one failure, not thousands.
        for (qsizetype i = 0; i < read.size(); ++i)
            ASSERT_EQ(read[i].toStdString(), expected[i].toStdString());
    }
}

// "Отмена" is asked while the compound file is checked and its workbook
// stream copied, every megabyte or so, not only once they are done.
TEST_F(CompoundFileChecks, CancelIsAskedWhileTheFileIsChecked)
{
    // 20000 rows × 21 columns = 420000 cells, with every cell present.
    QList<std::pair<quint16, quint16>> cells;
    for (int r = 0; r < 20000; ++r)
        for (int c = 0; c < 21; ++c)
            cells.append({quint16(r), quint16(c)});
    const QString file = path(QStringLiteral("large.xls"));
    // Shift 12 writes 4096-byte sectors.
    ASSERT_TRUE(qvtest::writeXls(file, {{"Reg", 20000, 21, cells, {}, {}}}, 12));
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, 7 << 20);

    int asked = 0;
    QList<detail::XlsGrid> grids;
    QByteArray stream;
    // The callback only counts and never asks to stop, so the whole check runs and reports how
    // many times it asked.
    ASSERT_EQ(detail::xlsSheetGrids(file, &grids, &stream, [&] { return ++asked, false; }), detail::FileCheck::Sound);
    // size >> 20 is the size in whole MiB, so a 9.5 MiB file must be asked at least 9 times: at
    // least once per megabyte, not only at the end.
    EXPECT_GE(asked, size >> 20);

    // Stops at the first question, an early one, and the very last one the full run asked, so
    // stopping at each point is checked.
    for (const int stopAt : {1, 3, asked}) {
        SCOPED_TRACE(stopAt);
        int n = 0;
        // The callback returns true only on its stopAt-th call. n equal to stopAt afterwards shows
        // no further question was asked once stopping was requested.
        EXPECT_EQ(detail::xlsSheetGrids(file, &grids, &stream, [&] { return ++n == stopAt; }), detail::FileCheck::Interrupted);
        EXPECT_EQ(n, stopAt);
        Reader r;
        // Reset because the Reader counts its own questions from zero.
        n = 0;
        // The same rule through the Reader, which must turn the stop into its own interruption
        // message and not a corruption error.
        r.setInterruption([&] { return ++n == stopAt; });
        EXPECT_FALSE(r.open(file));
        EXPECT_EQ(r.errorText(), QStringLiteral("Чтение книги Excel прервано."));
    }
}
