// Excel 97 books read in one pass without FreeXL: the cells FreeXL reads, as
// it reads them, shared texts broken across CONTINUE records among them; and a
// sheet the quick reading finds damaged refused, never handed to FreeXL.
#include "freexlreading.h"
#include "handmadexls.h"
#include "qv/xlsreader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace qv::xls;
using qvtest::freexlCells;
using qvtest::readerCells;
using qvtest::expectSameCells;

namespace {

class BiffBookTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A book written by Debian's xlwt from a script; false when it is not installed.
    bool xlwt(const QString &file, const QString &body)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import sys, datetime, xlwt\nb = xlwt.Workbook(encoding='utf-8')\n") + body
                                           + QStringLiteral("b.save(sys.argv[1])\n"),
                 file});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(BiffBookTest, CellsReadAsFreeXLReadsThem)
{
    const QString file = path("kinds.xls");
    // 3,000 texts of 10 to 40 characters, Cyrillic and Latin, so that the
    // shared-string table runs through several CONTINUE records and texts are
    // broken across them; whole and fractional numbers, negative ones; dates.
    if (!xlwt(file, QStringLiteral("s = b.add_sheet('Лист1')\n"
                                   "d = xlwt.easyxf(num_format_str='DD.MM.YYYY')\n"
                                   "for r in range(3000):\n"
                                   "    s.write(r, 0, ('Вагон №%d ' % r) * (1 + r % 3))\n"
                                   "    s.write(r, 1, 'wagon-%05d' % r)\n"
                                   "    s.write(r, 2, r)\n"
                                   "    s.write(r, 3, r * 0.25 - 100)\n"
                                   "    s.write(r, 4, datetime.date(2015, 3, 1) + datetime.timedelta(days=r), d)\n"
                                   "")))
        GTEST_SKIP() << "python3-xlwt is not installed";
    Reader r;
    ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Лист1")});
    Sheet s;
    ASSERT_TRUE(r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(s.cell(2999, 0).text, QStringLiteral("Вагон №2999 Вагон №2999 Вагон №2999 "));
    EXPECT_EQ(s.cell(7, 3).number, -98.25);
    EXPECT_EQ(s.cell(2999, 2).number, 2999);
    EXPECT_EQ(s.cell(9, 4).type, CellType::Date);
    EXPECT_EQ(s.cell(9, 4).date, QDateTime(QDate(2015, 3, 10), QTime(0, 0), Qt::UTC));
    expectSameCells(readerCells(s), freexlCells(file, 0));

    // A text of 10,000 Cyrillic letters, broken by two CONTINUE records, reads
    // as written (FreeXL reads it wrong, and not twice alike).
    const QString longText = path("long.xls");
    ASSERT_TRUE(xlwt(longText, QStringLiteral("s = b.add_sheet('Лист1')\ns.write(0, 0, 'x' * 8000)\ns.write(1, 0, 'Ж' * 10000)\n")));
    ASSERT_TRUE(r.open(longText)) << r.errorText().toStdString();
    ASSERT_TRUE(r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(s.cell(0, 0).text, QString(8000, u'x'));
    EXPECT_EQ(s.cell(1, 0).text, QString(10000, u'Ж'));

    // Sheets in workbook order, each its own cells.
    const QString two = path("two.xls");
    ASSERT_TRUE(xlwt(two, QStringLiteral("b.add_sheet('Первый').write(0, 0, 'a')\nb.add_sheet('Второй').write(1, 1, 'x')\n")));
    ASSERT_TRUE(r.open(two)) << r.errorText().toStdString();
    EXPECT_EQ(r.sheetNames(), (QStringList{QStringLiteral("Первый"), QStringLiteral("Второй")}));
    ASSERT_TRUE(r.sheet(QStringLiteral("Второй"), &s));
    EXPECT_EQ(readerCells(s), QStringList{QStringLiteral("1,1=x")});
    expectSameCells(readerCells(s), freexlCells(two, 1));
}

// A sheet whose records are not BIFF8's in a BIFF8 book is damage the quick
// reading finds: the book is refused when the sheet is read, and FreeXL (the
// helper) is not asked.
TEST_F(BiffBookTest, SheetsTheQuickReadingFindsDamagedAreRefused)
{
    const QString file = path("older-sheet.xls");
    ASSERT_TRUE(qvtest::writeXls(file, {{"Reg", 3, 2, {{0, 0}, {2, 1}}}}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The workbook stream starts at sector 2; the sheet's BOF is its second.
    qsizetype at = 3 * 512;
    int bofs = 0;
    while (at + 4 <= bytes.size()) {
        if (qFromLittleEndian<quint16>(bytes.constData() + at) == 0x0809 && ++bofs == 2)
            break;
        at += 4 + qFromLittleEndian<quint16>(bytes.constData() + at + 2);
    }
    ASSERT_EQ(bofs, 2);
    qToLittleEndian<quint16>(0x0500, bytes.data() + at + 4);
    f.seek(0);
    f.write(bytes);
    f.close();
    // A helper that is not there would say so: the message below is the reader's own.
    Reader::setHelperProgram(QStringLiteral("/nonexistent/qvxlshelper"));
    Reader r;
    ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Reg")});
    Sheet s;
    EXPECT_FALSE(r.sheet(QStringLiteral("Reg"), &s));
    Reader::setHelperProgram(QStringLiteral(QV_XLS_HELPER));
    EXPECT_EQ(r.errorText(), QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.").arg(file));
    EXPECT_TRUE(s.stored.isEmpty());
}
