// Excel 97 books read in one pass without FreeXL: the cells FreeXL reads, as
// it reads them, shared texts broken across CONTINUE records among them; and a
// sheet the quick reading finds damaged refused, never handed to FreeXL.
#include "freexlreading.h"
#include "handmadexls.h"
#include "perlbook.h"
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
    ASSERT_TRUE(qvtest::writeXls(file, {{"Reg", 3, 2, {{0, 0}, {2, 1}}, {}, {}}}));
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

namespace {

using qvtest::detail::put16;
using qvtest::detail::record;

// A FORMULA record of a cell whose last result is the 8 bytes given.
QByteArray formula(quint16 row, quint16 column, quint16 xf, const QByteArray &result)
{
    QByteArray d;
    put16(d, row);
    put16(d, column);
    put16(d, xf);
    d += result;
    put16(d, 0);              // options
    d += QByteArray(4, '\0'); // chn
    put16(d, 3);              // the formula's tokens: 1 + 1
    d += QByteArray("\x1E\x01\x00", 3);
    QByteArray out;
    record(out, 0x0006, d);
    return out;
}
QByteArray numberResult(double v)
{
    const double le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char *>(&le), 8);
}
// A result past the marker 0xFFFF: 0 text, 1 boolean, 2 error, 3 empty text.
QByteArray markedResult(quint8 kind, quint8 value)
{
    QByteArray r(8, '\0');
    r[0] = char(kind);
    r[2] = char(value);
    r[6] = char(0xFF);
    r[7] = char(0xFF);
    return r;
}
// A STRING record (and its CONTINUE records) of a text, broken after split
// characters when split > 0.
QByteArray stringRecord(const QString &text, int split = 0)
{
    QByteArray head;
    put16(head, quint16(text.size()));
    head.append(char(1));
    const auto wide = [](QStringView t) { return QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2); };
    QByteArray out;
    if (split <= 0) {
        record(out, 0x0207, head + wide(text));
        return out;
    }
    record(out, 0x0207, head + wide(QStringView(text).left(split)));
    record(out, 0x003C, QByteArray(1, char(1)) + wide(QStringView(text).mid(split)));
    return out;
}

} // namespace

// A formula cell reads as the value it was last calculated to, as the .xlsx
// reader reads a formula's <v>: a number (a date in a date format), a text in
// the STRING record after it (past a shared formula's record, across CONTINUE
// records), a boolean as 1 or 0, an error as the error Excel shows, an empty
// text as one.
TEST_F(BiffBookTest, FormulaCellsReadAsTheirLastValue)
{
    const QString longText = QString(3000, u'Ж') + QString(3000, u'z');
    QByteArray shrfmla;
    record(shrfmla, 0x04BC, QByteArray(10, '\0'));
    QByteArray records;
    records += formula(0, 0, 0, numberResult(42.5));
    records += formula(0, 1, 15, numberResult(42000));
    records += formula(0, 2, 0, markedResult(0, 0)) + stringRecord(QStringLiteral("Стил Трейдинг"));
    records += formula(0, 3, 0, markedResult(0, 0)) + shrfmla + stringRecord(QStringLiteral("shared"));
    records += formula(0, 4, 0, markedResult(0, 0)) + stringRecord(longText, 4000);
    records += formula(0, 5, 0, markedResult(1, 1));
    records += formula(0, 6, 0, markedResult(1, 0));
    records += formula(0, 7, 0, markedResult(3, 0));
    // A STRING record no text formula asked for is nobody's.
    records += formula(0, 8, 0, numberResult(1)) + stringRecord(QStringLiteral("stray"));
    const struct
    {
        quint8 code;
        const char *shown;
    } errors[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
                  {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"}};
    for (int i = 0; i < int(std::size(errors)); ++i)
        records += formula(1, quint16(i), 0, markedResult(2, errors[i].code));
    // An error value of its own (BOOLERR) reads alike.
    QByteArray boolErr;
    put16(boolErr, 2);
    put16(boolErr, 0);
    put16(boolErr, 0);
    boolErr += QByteArray("\x2A\x01", 2);
    record(records, 0x0205, boolErr);

    const QString file = path("formulas.xls");
    QList<quint16> formats(15, 0);
    formats << 14;
    ASSERT_TRUE(qvtest::writeXls(file, {{"Reg", 3, 9, {}, {}, records}}, 9, qvtest::detail::cellFormats(formats)));
    Reader r;
    ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
    Sheet s;
    ASSERT_TRUE(r.sheet(QStringLiteral("Reg"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(s.cell(0, 0).type, CellType::Number);
    EXPECT_EQ(s.cell(0, 0).number, 42.5);
    EXPECT_EQ(s.cell(0, 1).type, CellType::Date);
    EXPECT_EQ(s.cell(0, 1).date, QDateTime(QDate(2014, 12, 27), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(s.cell(0, 2).text, QStringLiteral("Стил Трейдинг"));
    EXPECT_EQ(s.cell(0, 3).text, QStringLiteral("shared"));
    EXPECT_EQ(s.cell(0, 4).text, longText);
    EXPECT_EQ(s.cell(0, 5).type, CellType::Number);
    EXPECT_EQ(s.cell(0, 5).number, 1);
    EXPECT_EQ(s.cell(0, 6).type, CellType::Number);
    EXPECT_EQ(s.cell(0, 6).number, 0);
    EXPECT_EQ(s.cell(0, 7).type, CellType::Text);
    EXPECT_EQ(s.cell(0, 7).text, QString());
    EXPECT_EQ(s.cell(0, 8).number, 1);
    EXPECT_EQ(s.stored[0].cells.size(), 9);
    for (int i = 0; i < int(std::size(errors)); ++i) {
        EXPECT_EQ(s.cell(1, i).type, CellType::Error) << errors[i].shown;
        EXPECT_EQ(s.cell(1, i).text, QString::fromLatin1(errors[i].shown));
    }
    EXPECT_EQ(s.cell(2, 0).type, CellType::Error);
    EXPECT_EQ(s.cell(2, 0).text, u"#N/A");
}

// The Perl writer's formulas, each with the value it stores, read as the
// same cells of the .xlsx twin.
TEST_F(BiffBookTest, PerlWritersFormulasReadAsTheirXlsxTwin)
{
    using C = qvtest::BookCell;
    const QList<C> cells{
        {0, 0, C::Text, QStringLiteral("N"), 0, {}, {}},
        {0, 1, C::Text, QStringLiteral("WNETTO"), 0, {}, {}},
        {1, 0, C::Number, {}, 7, {}, QStringLiteral("3+4")},
        {1, 1, C::Number, {}, 60.25, {}, QStringLiteral("60+0.25")},
        {1, 2, C::Text, QStringLiteral("Steel Trading"), 0, {}, QStringLiteral("\"Steel Trading\"")},
        {1, 3, C::Boolean, {}, 1, {}, QStringLiteral("1<2")},
        {1, 4, C::Boolean, {}, 0, {}, QStringLiteral("2<1")},
        {1, 5, C::Error, QStringLiteral("#DIV/0!"), 0, {}, QStringLiteral("1/0")},
        {1, 6, C::Error, QStringLiteral("#N/A"), 0, {}, QStringLiteral("NA()")},
        {1, 7, C::Date, {}, 0, QDate(2015, 3, 7), QStringLiteral("42070+0")},
    };
    const QString xls = path("formulas-perl.xls");
    QString error;
    if (!qvtest::writePerlBook(xls, QStringLiteral("Лист1"), cells, &error))
        GTEST_SKIP() << error.toStdString();
    const QString xlsx = path("formulas-twin.xlsx");
    ASSERT_TRUE(qvtest::writeXlsxTwin(xlsx, QStringLiteral("Лист1"), cells));
    const QStringList twin = qvtest::firstSheetCells(xlsx, &error);
    ASSERT_EQ(twin.size(), cells.size()) << error.toStdString();
    EXPECT_EQ(qvtest::firstSheetCells(xls, &error), twin) << error.toStdString();
}
