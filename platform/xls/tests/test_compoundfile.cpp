// Excel 97 files whose compound file a sound writer never writes, each made
// by changing one field of the header or of a directory entry of a valid
// file: each is refused before FreeXL is given it. scripts/asan.sh runs
// this under AddressSanitizer, where a field that reached FreeXL would show.
#include "handmadexls.h"
#include "qv/xlsreader.h"
#include "xlsxsheet_p.h"

#include <QFile>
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
    qint64 sector = 512;
    qint64 directory = 0; // file offset of the first directory sector
    qint64 book = 0;      // file offset of the "Workbook" entry
    qint64 size = 0;
    quint32 fatSector = 0;
};

Layout layoutOf(const QByteArray &file)
{
    const auto u16 = [&](qint64 at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    const auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    Layout l;
    l.sector = qint64(1) << u16(30);
    l.directory = (qint64(u32(48)) + 1) * l.sector;
    l.size = file.size();
    l.fatSector = u32(76);
    for (qint64 e = l.directory; e < l.directory + l.sector; e += 128)
        if (QString::fromUtf16(reinterpret_cast<const char16_t *>(file.constData() + e), 8) == u"Workbook")
            l.book = e;
    return l;
}

void put16(QByteArray &file, qint64 at, quint16 v) { qToLittleEndian(v, file.data() + at); }
void put32(QByteArray &file, qint64 at, quint32 v) { qToLittleEndian(v, file.data() + at); }

// Field offsets within a directory entry.
constexpr int kNameLength = 64, kType = 66, kLeft = 68, kRight = 72, kChild = 76, kStart = 116, kSize = 120;

struct Change
{
    const char *name;
    std::function<void(QByteArray &, const Layout &)> apply;
};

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
             put32(f, l.book + kSize, qFromLittleEndian<quint32>(f.constData() + l.book + kSize) + quint32(l.sector));
         }},
        {"stream start past the file", [](QByteArray &f, const Layout &l) { put32(f, l.book + kStart, 0x00100000); }},
        {"stream start at the FAT", [](QByteArray &f, const Layout &l) { put32(f, l.book + kStart, l.fatSector); }},
        {"Root Entry size over the file", [](QByteArray &f, const Layout &l) { put32(f, l.directory + kSize, quint32(l.size + 1)); }},
        {"Root Entry start with no mini stream", [](QByteArray &f, const Layout &l) { put32(f, l.directory + kStart, 2); }},
        {"sibling index out of range", [](QByteArray &f, const Layout &l) { put32(f, l.book + kLeft, 0x00010000); }},
        {"child index out of range", [](QByteArray &f, const Layout &l) { put32(f, l.directory + kChild, 0x00010000); }},
        {"a stream with a child", [](QByteArray &f, const Layout &l) { put32(f, l.book + kChild, 0); }},
        {"a sibling of the root", [](QByteArray &f, const Layout &l) { put32(f, l.directory + kRight, 1); }},
        {"directory tree that loops", [](QByteArray &f, const Layout &l) { put32(f, l.book + kRight, quint32((l.book - l.directory) / 128)); }},
        {"tree reaching an unused entry",
         [](QByteArray &f, const Layout &l) { put32(f, l.book + kLeft, quint32((l.sector / 128) - 1)); }},
    };
    return changes;
}

class CompoundFileChecks : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // The valid files changed: the handmade ones of both versions, and one of
    // Debian's xlwt when it is installed.
    QList<QPair<QString, QByteArray>> validFiles()
    {
        QList<QPair<QString, QByteArray>> files;
        const QList<qvtest::XlsSheet> sheets{{"Reg", 3, 2, {{0, 0}, {2, 1}}}};
        for (const int shift : {9, 12}) {
            const QString file = path(QStringLiteral("valid-%1.xls").arg(shift));
            EXPECT_TRUE(qvtest::writeXls(file, sheets, shift));
            files.append({QStringLiteral("handmade, sectors of %1 bytes").arg(1 << shift), readAll(file)});
        }
        const QString written = path(QStringLiteral("xlwt.xls"));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, xlwt\nb = xlwt.Workbook()\ns = b.add_sheet('Reg')\ns.write(0, 0, 1)\n"
                                "s.write(2, 1, 1)\nb.save(sys.argv[1])\n"),
                 written});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            files.append({QStringLiteral("written by xlwt"), readAll(written)});
        return files;
    }
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CompoundFileChecks, ValidFilesOfBothVersionsRead)
{
    for (const auto &[what, bytes] : validFiles()) {
        SCOPED_TRACE(what.toStdString());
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

TEST_F(CompoundFileChecks, EveryFieldNoSoundWriterWritesIsRefusedBeforeFreeXL)
{
    const QList<QPair<QString, QByteArray>> files = validFiles();
    ASSERT_GE(files.size(), 2);
    std::printf("%lld valid files, each changed %lld ways\n", qlonglong(files.size()), qlonglong(hostileChanges().size()));
    for (const auto &[what, valid] : files) {
        const Layout layout = layoutOf(valid);
        ASSERT_GT(layout.book, 0) << what.toStdString();
        for (const Change &change : hostileChanges()) {
            SCOPED_TRACE(what.toStdString() + ": " + change.name);
            QByteArray bytes = valid;
            change.apply(bytes, layout);
            ASSERT_NE(bytes, valid);
            const QString file = path(QStringLiteral("changed.xls"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            // The check refuses it, so FreeXL never sees it: FreeXL's own
            // refusal would give its code.
            QList<detail::XlsGrid> grids;
            EXPECT_FALSE(detail::xlsSheetGrids(file, &grids));
            Reader r;
            EXPECT_FALSE(r.open(file));
            EXPECT_EQ(r.errorText().toStdString(),
                      QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.")
                          .arg(file)
                          .toStdString());
        }
    }
}
