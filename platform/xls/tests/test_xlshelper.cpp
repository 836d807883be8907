// Books the quick reader does not take, read by FreeXL in the helper program,
// and damaged books, none of which may touch the reading process: an older
// book reads as FreeXL reads it; a helper that crashes, runs over its memory
// or its time, exits badly or answers what does not parse ends in the
// message, as does "Отмена", with no process left behind; a damaged BIFF8
// book is read or refused by the reader itself and never reaches the helper.
#include "freexlreading.h"
#include "handmadexls.h"
#include "qv/xlsreader.h"
#include "xlshelper_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv::xls;
using qvtest::detail::put16;
using qvtest::detail::put32;
using qvtest::detail::record;

namespace {

// A bound no reading comes near, for a hang: the helper's own limit is 5 s.
constexpr qint64 kHangGuardMs = 15000;

QString damaged(const QString &file)
{
    return QStringLiteral("Не удалось открыть книгу Excel %1: файл повреждён или имеет неизвестный формат.").arg(file);
}

// The processes this one started that are still there, zombies among them.
QStringList children()
{
    QStringList found;
    const QByteArray self = QByteArray::number(qint64(getpid()));
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ..."; the name may hold blanks and parentheses.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[1] == self)
            found << QString::fromLatin1(line.left(line.lastIndexOf(')') + 3));
    }
    return found;
}

QByteArray doubleBytes(double v)
{
    char b[8];
    qToLittleEndian(v, b);
    return QByteArray(b, 8);
}

// ------------------------------------------------------------ Excel 5 books

// Code page 1251: ASCII, the Russian alphabet and "№" (all these tests write).
QByteArray cp1251(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x0410 && u <= 0x044F)
            out += char(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            out += char(0xA8);
        else if (u == 0x0451)
            out += char(0xB8);
        else if (u == 0x2116)
            out += char(0xB9);
        else
            out += '?';
    }
    return out;
}

struct OldCell
{
    quint16 row, column;
    enum Kind { Label, Number, Rk, Date } kind;
    QString text;
    double number = 0;
};

// An Excel 5 (BIFF5) workbook stream in code page 1251: its sheets, each
// of these cells; a date cell is a number in the format "DD.MM.YYYY".
QByteArray biff5Stream(const QList<std::pair<QString, QList<OldCell>>> &sheets)
{
    const auto bof = [](quint16 kind) {
        QByteArray d;
        put16(d, 0x0500);
        put16(d, kind);
        put16(d, 0x0DBB);
        put16(d, 0x07CC);
        return d;
    };
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    QByteArray codepage;
    put16(codepage, 1251);
    record(globals, 0x0042, codepage);
    QByteArray format;
    put16(format, 164);
    format.append(char(10)).append("DD.MM.YYYY");
    record(globals, 0x041E, format);
    // Fifteen style formats and two cell formats: 15 General, 16 the date.
    for (int i = 0; i < 17; ++i) {
        QByteArray xf;
        put16(xf, 0);
        put16(xf, i == 16 ? 164 : 0);
        put16(xf, i < 15 ? 0xFFF5 : 0x0001);
        xf += QByteArray(10, '\0');
        record(globals, 0x00E0, xf);
    }
    QList<int> offsetAt;
    for (const auto &[name, cells] : sheets) {
        const QByteArray encoded = cp1251(name);
        QByteArray d;
        put32(d, 0);
        d.append(char(0)).append(char(0)).append(char(encoded.size())).append(encoded);
        offsetAt << int(globals.size()) + 4;
        record(globals, 0x0085, d);
    }
    record(globals, 0x000A, {});
    QByteArray stream = globals;
    for (int i = 0; i < sheets.size(); ++i) {
        qToLittleEndian(quint32(stream.size()), stream.data() + offsetAt[i]);
        record(stream, 0x0809, bof(0x0010));
        quint16 rows = 0;
        quint16 columns = 0;
        for (const OldCell &c : sheets[i].second) {
            rows = std::max<quint16>(rows, c.row + 1);
            columns = std::max<quint16>(columns, c.column + 1);
        }
        QByteArray dim;
        put16(dim, 0);
        put16(dim, rows);
        put16(dim, 0);
        put16(dim, columns);
        put16(dim, 0);
        record(stream, 0x0200, dim);
        for (const OldCell &c : sheets[i].second) {
            QByteArray d;
            put16(d, c.row);
            put16(d, c.column);
            put16(d, c.kind == OldCell::Date ? 16 : 15);
            switch (c.kind) {
            case OldCell::Label: {
                const QByteArray encoded = cp1251(c.text);
                put16(d, quint16(encoded.size()));
                record(stream, 0x0204, d + encoded);
                break;
            }
            case OldCell::Rk:
                put32(d, (quint32(qint32(c.number)) << 2) | 2);
                record(stream, 0x027E, d);
                break;
            case OldCell::Number:
            case OldCell::Date:
                record(stream, 0x0203, d + doubleBytes(c.number));
                break;
            }
        }
        record(stream, 0x000A, {});
    }
    return stream;
}

QList<std::pair<QString, QList<OldCell>>> oldRegister()
{
    QList<OldCell> first{{0, 0, OldCell::Label, QStringLiteral("IDW1")},
                         {0, 1, OldCell::Label, QStringLiteral("Вагон")},
                         {0, 2, OldCell::Label, QStringLiteral("DATAOTPW")}};
    for (quint16 r = 1; r <= 40; ++r) {
        first.append({r, 0, OldCell::Label, QStringLiteral("Вагон №%1").arg(r)});
        first.append({r, 1, r % 2 ? OldCell::Rk : OldCell::Number, {}, r % 2 ? double(52000000 + r) : r * 0.25 - 3});
        first.append({r, 2, OldCell::Date, {}, 42064.0 + r}); // 2015-03-01 onwards
    }
    return {{QStringLiteral("Лист1"), first}, {QStringLiteral("Итоги"), {{2, 3, OldCell::Number, {}, 1.5}}}};
}

// ------------------------------------------------------------ Excel 97 books

// The offsets a test changes in a book of every record the reader parses.
struct Biff8Book
{
    QByteArray stream;
    qsizetype firstText = 0; // the first shared text's count, then its option byte
};

struct Biff8Options
{
    int dates = 0;            // far-future dates (31.12.9999) after the other cells
    bool secondShared = false; // a second shared-string table after the first
};

// A BIFF8 stream holding one of each record the reader parses: DATEMODE,
// FORMAT, XF, BOUNDSHEET, SST broken by a CONTINUE, LABELSST, LABEL, NUMBER
// (a date among them), RK, MULRK, BOOLERR (a boolean and an error).
Biff8Book biff8Book(const Biff8Options &options = {})
{
    using qvtest::detail::bof;
    Biff8Book book;
    QByteArray &s = book.stream;
    record(s, 0x0809, bof(0x0005));
    QByteArray codepage;
    put16(codepage, 1200);
    record(s, 0x0042, codepage);
    QByteArray dateMode;
    put16(dateMode, 0);
    record(s, 0x0022, dateMode);
    QByteArray format;
    put16(format, 164);
    put16(format, 10);
    format.append(char(0)).append("DD.MM.YYYY");
    record(s, 0x041E, format);
    for (int i = 0; i < 17; ++i) {
        QByteArray xf;
        put16(xf, 0);
        put16(xf, i == 16 ? 164 : 0);
        put16(xf, i < 15 ? 0xFFF5 : 0x0001);
        xf += QByteArray(14, '\0');
        record(s, 0x00E0, xf);
    }
    QByteArray sheet;
    put32(sheet, 0);
    sheet.append(char(0)).append(char(0)).append(char(4)).append(char(0)).append("Reg1");
    const qsizetype sheetOffset = s.size() + 4;
    record(s, 0x0085, sheet);
    // Three texts: "Вагон" in two bytes a character, "wagon-1" broken by the
    // CONTINUE after "wag", "abc".
    QByteArray sst;
    put32(sst, 3);
    put32(sst, 3);
    book.firstText = s.size() + 4 + sst.size();
    put16(sst, 5);
    sst.append(char(1));
    for (const QChar c : QStringLiteral("Вагон"))
        put16(sst, c.unicode());
    put16(sst, 7);
    sst.append(char(0)).append("wag");
    record(s, 0x00FC, sst);
    QByteArray rest;
    rest.append(char(0)).append("on-1");
    put16(rest, 3);
    rest.append(char(0)).append("abc");
    record(s, 0x003C, rest);
    if (options.secondShared)
        record(s, 0x00FC, sst);
    record(s, 0x000A, {});

    qToLittleEndian(quint32(s.size()), s.data() + sheetOffset);
    record(s, 0x0809, bof(0x0010));
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(4 + options.dates));
    put16(dim, 0);
    put16(dim, 6);
    put16(dim, 0);
    record(s, 0x0200, dim);
    const auto at = [](quint16 row, quint16 column, quint16 xf) {
        QByteArray d;
        put16(d, row);
        put16(d, column);
        put16(d, xf);
        return d;
    };
    for (quint32 i = 0; i < 3; ++i) {
        QByteArray d = at(0, quint16(i), 15);
        put32(d, i);
        record(s, 0x00FD, d);
    }
    QByteArray label = at(1, 0, 15);
    put16(label, 5);
    label.append(char(0)).append("plain");
    record(s, 0x0204, label);
    record(s, 0x0203, at(1, 1, 15) + doubleBytes(-98.25));
    record(s, 0x0203, at(1, 2, 16) + doubleBytes(42070)); // 2015-03-07
    QByteArray rk = at(1, 3, 15);
    put32(rk, (quint32(52000001) << 2) | 2);
    record(s, 0x027E, rk);
    QByteArray mulrk;
    put16(mulrk, 2);
    put16(mulrk, 0);
    for (int i = 0; i < 3; ++i) {
        put16(mulrk, 15);
        put32(mulrk, (quint32(10 + i) << 2) | 2);
    }
    put16(mulrk, 2);
    record(s, 0x00BD, mulrk);
    QByteArray boolean = at(3, 0, 15);
    boolean.append(char(1)).append(char(0));
    record(s, 0x0205, boolean);
    QByteArray error = at(3, 1, 15);
    error.append(char(0x07)).append(char(1));
    record(s, 0x0205, error);
    for (int i = 0; i < options.dates; ++i)
        record(s, 0x0203, at(quint16(4 + i), 0, 16) + doubleBytes(2958465)); // 31.12.9999
    record(s, 0x000A, {});
    return book;
}

// True when the globals of this stream, record by record to their EOF,
// declare the book encrypted (FILEPASS): a shape the reader leaves to FreeXL.
bool declaresEncryption(const QByteArray &stream)
{
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        if (type == 0x002F)
            return true;
        if (type == 0x000A)
            return false;
        at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
    }
    return false;
}

class XlsHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(children().isEmpty()) << children().join(u'\n').toStdString();
    }
    void TearDown() override
    {
        Reader::setHelperProgram(QStringLiteral(QV_XLS_HELPER));
        EXPECT_TRUE(children().isEmpty()) << children().join(u'\n').toStdString();
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    // The helper behind a script that counts its runs.
    QString countingHelper()
    {
        const QString script = path(QStringLiteral("counting-helper"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("#!/bin/sh\necho run >> \"$0.runs\"\nexec '" + QByteArray(QV_XLS_HELPER) + "' \"$@\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    int helperRuns() const
    {
        QFile runs(path(QStringLiteral("counting-helper.runs")));
        return runs.open(QIODevice::ReadOnly) ? int(runs.readAll().count('\n')) : 0;
    }

    // Opens the file and reads every sheet; the error of the first failure,
    // empty when all read.
    static QString readWhole(Reader &r, const QString &file)
    {
        if (!r.open(file))
            return r.errorText();
        for (const QString &name : r.sheetNames()) {
            Sheet s;
            if (!r.sheet(name, &s))
                return r.errorText();
        }
        return {};
    }

    QTemporaryDir dir;
};

} // namespace

// An Excel 5 book reads through the helper cell for cell as FreeXL reads it:
// texts in the book's code page, whole and fractional numbers, dates by their
// number format, sheet names; the cell limit refuses as before.
TEST_F(XlsHelperTest, OlderBooksReadAsFreeXLReadsThem)
{
    const QString file = path(QStringLiteral("excel5.xls"));
    ASSERT_TRUE(qvtest::writeXlsStream(file, biff5Stream(oldRegister())));
    Reader r;
    ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
    EXPECT_EQ(r.sheetNames(), (QStringList{QStringLiteral("Лист1"), QStringLiteral("Итоги")}));
    Sheet s;
    ASSERT_TRUE(r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(s.cell(0, 1).text, QStringLiteral("Вагон"));
    EXPECT_EQ(s.cell(40, 0).text, QStringLiteral("Вагон №40"));
    EXPECT_EQ(s.cell(1, 1).number, 52000001);
    EXPECT_EQ(s.cell(2, 1).number, -2.5);
    EXPECT_EQ(s.cell(6, 2).type, CellType::Date);
    EXPECT_EQ(s.cell(6, 2).date, QDateTime(QDate(2015, 3, 7), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(s.storedCellCount(), 123);
    qvtest::expectSameCells(qvtest::readerCells(s), qvtest::freexlCells(file, 0));
    ASSERT_TRUE(r.sheet(QStringLiteral("Итоги"), &s)) << r.errorText().toStdString();
    EXPECT_EQ(qvtest::readerCells(s), QStringList{QStringLiteral("2,3=1.5")});

    r.setMaxCells(100);
    EXPECT_FALSE(r.sheet(QStringLiteral("Лист1"), &s));
    EXPECT_EQ(r.errorText(), QStringLiteral("Лист \"Лист1\" слишком велик: в нём больше 100 заполненных ячеек."));
    EXPECT_TRUE(s.stored.isEmpty());
}

// What the helper does wrong ends in the message; "Отмена" in the reading's
// own; a helper that is not there is named. No process is left behind.
TEST_F(XlsHelperTest, EveryMisbehaviourOfTheHelperEndsInTheMessage)
{
    const QString file = path(QStringLiteral("excel5.xls"));
    ASSERT_TRUE(qvtest::writeXlsStream(file, biff5Stream(oldRegister())));
    const QString interrupted = QStringLiteral("Чтение книги Excel прервано.");
    const struct
    {
        const char *mode;
        QString error; // empty: it reads
        bool cancel;
    } cases[] = {
        {"sound", {}, false},
        {"crash", damaged(file), false},
        {"memory", damaged(file), false},
        {"time", damaged(file), false},
        {"status", damaged(file), false},
        {"garbage", damaged(file), false},
        {"time", interrupted, true},
        {"missing", QStringLiteral("Не удалось открыть книгу Excel %1: не найдена программа чтения старых книг Excel (%2).")
                        .arg(file, path(QStringLiteral("missing"))), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.cancel ? " cancelled" : ""));
        const QString helper = path(QString::fromLatin1(c.mode));
        if (!QFile::exists(helper) && qstrcmp(c.mode, "missing") != 0) {
            ASSERT_TRUE(QFile::link(QStringLiteral(QV_FAKE_XLS_HELPER), helper));
        }
        Reader::setHelperProgram(helper);
        Reader r;
        QElapsedTimer clock;
        clock.start();
        qint64 askedAt = -1;
        if (c.cancel)
            r.setInterruption([&] {
                if (clock.elapsed() < 200)
                    return false;
                if (askedAt < 0)
                    askedAt = clock.elapsed();
                return true;
            });
        const bool opened = r.open(file);
        EXPECT_LT(clock.elapsed(), kHangGuardMs);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(opened) << r.errorText().toStdString();
            Sheet s;
            ASSERT_TRUE(r.sheet(QStringLiteral("Лист1"), &s)) << r.errorText().toStdString();
            EXPECT_EQ(qvtest::readerCells(s), QStringList{QStringLiteral("0,0=7")});
        } else {
            EXPECT_FALSE(opened);
            EXPECT_EQ(r.errorText(), c.error);
            EXPECT_FALSE(r.isOpen());
        }
        if (c.cancel) { // answered at once, not when the helper's time is up
            EXPECT_LT(clock.elapsed() - askedAt, 1000);
        }
        EXPECT_TRUE(children().isEmpty()) << children().join(u'\n').toStdString();
    }
}

// The answer is read exactly as the helper writes it; anything else is no answer.
TEST(XlsHelperAnswer, IsParsedStrictly)
{
    const QByteArray head = "qvxls 1\nsheets 2\nname 2 A\n\nname 1 B\n";
    const QByteArray sound = head + "sheet 0 3 2\n0 0 t 3 a\nb\n0 1 i -5\n2 1 f 2.5\nsheet 1 1 1\n0 0 d 10 2015-03-07\nend\n";
    detail::HelperBook book;
    ASSERT_TRUE(detail::parseHelperBook(sound, &book));
    EXPECT_EQ(book.names, (QStringList{QStringLiteral("A\n"), QStringLiteral("B")}));
    Sheet s;
    ASSERT_EQ(detail::readHelperSheet(book, 0, 100, &s, {}), detail::HelperSheet::Read);
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("a\nb"));
    EXPECT_EQ(s.cell(0, 1).number, -5);
    EXPECT_EQ(s.cell(2, 1).number, 2.5);
    Sheet second;
    ASSERT_EQ(detail::readHelperSheet(book, 1, 100, &second, {}), detail::HelperSheet::Read);
    EXPECT_EQ(second.cell(0, 0).date, QDateTime(QDate(2015, 3, 7), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(detail::readHelperSheet(book, 0, 2, &s, {}), detail::HelperSheet::TooManyCells);
    ASSERT_TRUE(detail::parseHelperBook("qvxls 1\nfailed -4\nend\n", &book));
    EXPECT_EQ(book.failure, -4);

    const QByteArray cell = head + "sheet 0 3 2\n";
    const QByteArray tail = "sheet 1 0 0\nend\n";
    const QByteArray bad[] = {
        "",
        "qvxls 2\nsheets 0\nend\n",
        "qvxls 1\nsheets 0\nend",                       // cut short
        "qvxls 1\nsheets 0\nend\nx",                    // something after the end
        "qvxls 1\nsheets 1\nend\n",                     // a name missing
        "qvxls 1\nsheets +0\nend\n",
        "qvxls 1\nsheets  0\nend\n",
        "qvxls 1\nfailed 0\nend\n",                     // no failure
        "qvxls 1\nsheets 1\nname 5 A\nsheet 0 1 1\nend\n", // a name longer than what is left
        head + "sheet 1 3 2\n" + tail,                  // sheets out of order
        head + "sheet 0 3 2\nend\n",                    // a sheet missing
        cell + "3 0 i 1\n" + tail,                      // a row past the sheet's
        cell + "0 2 i 1\n" + tail,                      // a column past it
        cell + "0 1 i 1\n0 0 i 1\n" + tail,             // out of order
        cell + "0 1 i 1\n0 1 i 1\n" + tail,             // twice
        cell + "-1 0 i 1\n" + tail,
        cell + "0 0 i 2147483648\n" + tail,
        cell + "0 0 i 1x\n" + tail,
        cell + "0 0 f 2.5x\n" + tail,
        cell + "0 0 f \n" + tail,
        cell + "0 0 t 4 abc\n" + tail,                  // the text's length wrong
        cell + "0 0 t 2 abc\n" + tail,
        cell + "0 0 x 1\n" + tail,                      // no such kind
        cell + "0 0 i 1" + tail,                        // the line not ended
    };
    for (const QByteArray &answer : bad) {
        SCOPED_TRACE(answer.toStdString());
        EXPECT_FALSE(detail::parseHelperBook(answer, &book));
    }
}

// One-byte changes over every record of a BIFF8 book (the stream's own
// version field apart: a stream that does not say BIFF8 is an older book's),
// each value 0, 0xFF and the byte with its lowest bit turned: each book is
// read or refused with the message, and none reaches the helper unless it
// declares itself encrypted.
TEST_F(XlsHelperTest, DamagedExcel97BooksAreReadOrRefusedByTheReaderAlone)
{
    Reader::setHelperProgram(countingHelper());
    const QByteArray sound = biff8Book().stream;
    // The sound book reads as built.
    {
        const QString file = path(QStringLiteral("sound.xls"));
        ASSERT_TRUE(qvtest::writeXlsStream(file, sound));
        Reader r;
        ASSERT_TRUE(r.open(file)) << r.errorText().toStdString();
        Sheet s;
        ASSERT_TRUE(r.sheet(QStringLiteral("Reg1"), &s)) << r.errorText().toStdString();
        EXPECT_EQ(qvtest::readerCells(s),
                  (QStringList{QStringLiteral("0,0=Вагон"), QStringLiteral("0,1=wagon-1"), QStringLiteral("0,2=abc"),
                               QStringLiteral("1,0=plain"), QStringLiteral("1,1=-98.25"), QStringLiteral("1,2=2015-03-07"),
                               QStringLiteral("1,3=52000001"), QStringLiteral("2,0=10"), QStringLiteral("2,1=11"),
                               QStringLiteral("2,2=12"), QStringLiteral("3,0=1")}));
        EXPECT_EQ(helperRuns(), 0);
    }
    const QString file = path(QStringLiteral("changed.xls"));
    const QString grids = QStringLiteral("Книга Excel не прочитана: листы книги вместе занимают больше");
    int refused = 0;
    int read = 0;
    QElapsedTimer clock;
    for (qsizetype at = 6; at < sound.size(); ++at) {
        for (const int value : {0x00, 0xFF, quint8(sound[at]) ^ 1}) {
            QByteArray changed = sound;
            if (quint8(changed[at]) == value)
                continue;
            changed[at] = char(value);
            SCOPED_TRACE(QStringLiteral("byte %1 set to %2").arg(at).arg(value).toStdString());
            ASSERT_TRUE(qvtest::writeXlsStream(file, changed));
            const int runsBefore = helperRuns();
            Reader r;
            clock.start();
            const QString error = readWhole(r, file);
            EXPECT_LT(clock.elapsed(), kHangGuardMs);
            if (error.isEmpty())
                ++read;
            else if (error == damaged(file) || error.startsWith(grids))
                ++refused;
            else
                ADD_FAILURE() << error.toStdString();
            if (!declaresEncryption(changed)) {
                EXPECT_EQ(helperRuns(), runsBefore);
            }
        }
    }
    // Both outcomes are met: the table is no table of refusals alone.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 100);
}

// The shapes that held FreeXL: a shared text's length (256, 0x7FFF) or option
// byte (0, 0xFF) changed, two shared-string tables, thousands of cells dated
// 31.12.9999. As Excel 97 books each is read or refused by the reader alone;
// the far dates, as an Excel 5 book, go to the helper, which reads them or
// runs out of its time.
TEST_F(XlsHelperTest, ShapesThatHeldFreeXLAreReadOrRefusedWithinTheBound)
{
    Reader::setHelperProgram(countingHelper());
    const Biff8Book plain = biff8Book();
    const auto changed = [&](qsizetype offset, QByteArray bytes) {
        QByteArray s = plain.stream;
        s.replace(offset, bytes.size(), bytes);
        return s;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b;
        put16(b, v);
        return b;
    };
    const struct
    {
        const char *name;
        QByteArray stream;
        bool old;
    } cases[] = {
        {"length-256", changed(plain.firstText, le16(256)), false},
        {"length-7fff", changed(plain.firstText, le16(0x7FFF)), false},
        {"option-0", changed(plain.firstText + 2, QByteArray(1, '\0')), false},
        {"option-ff", changed(plain.firstText + 2, QByteArray(1, '\xFF')), false},
        {"two-tables", biff8Book({0, true}).stream, false},
        {"far-dates", biff8Book({6000, false}).stream, false},
        {"far-dates-excel5", [] {
             QList<OldCell> cells;
             for (quint16 r = 0; r < 6000; ++r)
                 cells.append({r, 0, OldCell::Date, {}, 2958465});
             return biff5Stream({{QStringLiteral("Лист1"), cells}});
         }(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".xls"));
        ASSERT_TRUE(qvtest::writeXlsStream(file, c.stream, 12));
        const int runsBefore = helperRuns();
        Reader r;
        QElapsedTimer clock;
        clock.start();
        const QString error = readWhole(r, file);
        EXPECT_LT(clock.elapsed(), kHangGuardMs);
        EXPECT_TRUE(error.isEmpty() || error == damaged(file)) << error.toStdString();
        EXPECT_EQ(helperRuns() - runsBefore, c.old ? 1 : 0);
        if (error.isEmpty() && QByteArray(c.name).startsWith("far-dates")) {
            Sheet s;
            ASSERT_TRUE(r.sheet(r.sheetNames().value(0), &s));
            EXPECT_EQ(s.cell(c.old ? 5999 : 6003, 0).date.date(), QDate(9999, 12, 31));
        }
    }
}

// One-byte changes over an Excel 5 book, read by FreeXL in the helper (every
// record but the fourteen alike style formats between the first and the last
// two): each is read or refused with a message, and this process is untouched.
TEST_F(XlsHelperTest, DamagedOlderBooksEndInTheHelper)
{
    const QByteArray sound = biff5Stream({{QStringLiteral("Лист1"), oldRegister().first().second.mid(0, 6)}});
    QList<qsizetype> changedBytes;
    int xfs = 0;
    for (qsizetype at = 0; at + 4 <= sound.size();) {
        const quint16 type = qFromLittleEndian<quint16>(sound.constData() + at);
        const qsizetype end = at + 4 + qFromLittleEndian<quint16>(sound.constData() + at + 2);
        if (type != 0x00E0 || ++xfs <= 1 || xfs > 15)
            for (qsizetype i = at; i < end; ++i)
                changedBytes << i;
        at = end;
    }
    const QString file = path(QStringLiteral("changed5.xls"));
    for (const qsizetype at : std::as_const(changedBytes)) {
        QByteArray changed = sound;
        changed[at] = char(quint8(changed[at]) == 0xFF ? 0 : 0xFF);
        SCOPED_TRACE(QStringLiteral("byte %1").arg(at).toStdString());
        ASSERT_TRUE(qvtest::writeXlsStream(file, changed));
        Reader r;
        QElapsedTimer clock;
        clock.start();
        const QString error = readWhole(r, file);
        EXPECT_LT(clock.elapsed(), kHangGuardMs);
        EXPECT_TRUE(error.isEmpty() || error.startsWith(QStringLiteral("Не удалось открыть книгу Excel"))
                    || error.startsWith(QStringLiteral("Книга Excel не прочитана")))
            << error.toStdString();
    }
}
