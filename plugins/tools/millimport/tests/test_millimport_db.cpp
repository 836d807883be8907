// The import end to end: real workbooks through the window, the embedded gate
// and the demo databases with the register's procedures.
#include "embeddedhost.h"
#include "handmadexlsx.h"
#include "hostilebooks.h"
#include "perlbook.h"
#include "registerbook.h"
#include "uVarnel_exl.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>

namespace {

// One register row in the order of kRegisterTitles: dates as QDate, numbers as double.
QVariantList registerRow(const QString &id, int n)
{
    // Twenty-three values, one per register column. QVariant() marks a cell to leave empty:
    // NPLATF, OWNER, CCD_VPD, KONTRNEXP, SPECIF, ORDER2, CERTIF, BRAND and MARKA. NWAG holds
    // 94100000 + n and DATAOTPW holds the date 2015-03-n, so n must stay between 1 and 31. The
    // gross is 60.5 and the net 60.0.
    return {id, QStringLiteral("Варнельская сталь"), double(n), QVariant(), double(94100000 + n), QVariant(),
            QStringLiteral("ЭА%1").arg(n), QDate(2015, 3, n), QStringLiteral("11.03.2015"), QVariant(),
            QStringLiteral("Стил Трейдинг"), QVariant(), QStringLiteral("K-1"), QVariant(), QVariant(), QVariant(),
            272138.0, 60.5, 60.0, 24.0, QVariant(), QVariant(), QStringLiteral("10X1500")};
}

// Writes a one-sheet workbook with the titles in row 0 and rows[r] in sheet row r + 1. Each
// value's type picks the writer call: a QDate becomes a date cell, a double becomes a number and
// any other valid value becomes text. An invalid QVariant writes nothing, so an empty QVariantList
// leaves a row with no cells. Returns false with the writer's message when opening or closing
// fails.
bool writeXlsx(const QString &path, const QStringList &titles, const QList<QVariantList> &rows, QString *error)
{
    qv::xls::Writer w;
    if (!w.open(path, QStringLiteral("Лист1"))) {
        *error = w.errorText();
        return false;
    }
    qv::xls::CellFormat date;
    date.numberFormat = QStringLiteral("dd.mm.yyyy");
    // The date format is registered once, before any cell is written, and its index is shared by
    // every date cell of the sheet.
    const int fDate = w.format(date);
    for (int c = 0; c < titles.size(); ++c)
        w.writeText(0, c, titles[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            // The checks go by exact type, so a QString such as "12,5" or "31.02.2015" is written
            // as text even where the column normally holds a number or date. This is what lets the
            // tests plant bad values.
            if (v.typeId() == QMetaType::QDate)
                w.writeDate(r + 1, c, v.toDate(), fDate);
            else if (v.typeId() == QMetaType::Double)
                w.writeNumber(r + 1, c, v.toDouble());
            else if (v.isValid())
                w.writeText(r + 1, c, v.toString());
        }
    if (!w.close()) {
        *error = w.errorText();
        return false;
    }
    return true;
}

// An Excel 97 workbook written by python3-xlwt from the rows as JSON.
bool writeXls(const QString &path, const QStringList &titles, const QList<QVariantList> &rows, QString *error)
{
    // The titles are the first JSON row, so the script's enumerate index equals the zero-based
    // sheet row. A data row k lands at sheet row k + 1, as in writeXlsx.
    QJsonArray all{QJsonArray::fromStringList(titles)};
    for (const QVariantList &row : rows) {
        QJsonArray r;
        for (const QVariant &v : row) {
            // A date goes as an object {"date": ISO text} so the script can tell it from a plain
            // string. Doubles become JSON numbers. Invalid values become null, which the script
            // skips, leaving the cell empty.
            if (v.typeId() == QMetaType::QDate)
                r << QJsonObject{{QStringLiteral("date"), v.toDate().toString(Qt::ISODate)}};
            else if (v.typeId() == QMetaType::Double)
                r << v.toDouble();
            else if (v.isValid())
                r << v.toString();
            else
                r << QJsonValue();
        }
        all << r;
    }
    // The script loads the whole JSON array from stdin and writes cells one by one. A dict becomes
    // a date with a DD.MM.YYYY format. Any other value goes to xlwt as JSON gave it: numbers as
    // floats, strings as text.
    const QString script = QStringLiteral(
        "import sys, json, datetime, xlwt\n"
        "rows = json.load(sys.stdin)\n"
        "b = xlwt.Workbook(encoding='utf-8')\n"
        "s = b.add_sheet('Лист1')\n"
        "d = xlwt.easyxf(num_format_str='DD.MM.YYYY')\n"
        "for r, row in enumerate(rows):\n"
        "    for c, v in enumerate(row):\n"
        "        if v is None: continue\n"
        "        if isinstance(v, dict): s.write(r, c, datetime.date.fromisoformat(v['date']), d)\n"
        "        else: s.write(r, c, v)\n"
        "b.save(sys.argv[1])\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // The JSON is sent on stdin. Closing the write channel afterwards lets json.load see the end
    // of input; while the channel stays open, the script would keep waiting until the timeout.
    p.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    // Any failure is reported as xlwt not being installed, together with the script's stderr: no
    // finish within 60 s, a crash or a nonzero exit. Callers treat false for the xls format as a
    // reason to skip.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("python3-xlwt is not installed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

// The register rows of a condition, ordered by key.
std::unique_ptr<qv::ClientDataSet> registerRows(qvtest::GateNavigator &nav, const QString &where = QStringLiteral("1 = 1"))
{
    auto ds = std::make_unique<qv::ClientDataSet>();
    // The condition is spliced into the SQL text as it is given. The default "1 = 1" lists the
    // whole register, and ordering by the key makes first() the earliest-inserted row.
    const QByteArray packet =
        nav.list(QStringLiteral("select * from frwd..shpdCargo where %1 order by shpdCargo_id").arg(where));
    // On a failed load the test is marked failed, but the empty data set is still returned, so the
    // caller's count checks fail instead of dereferencing nothing.
    if (!ds->loadPacket(packet))
        ADD_FAILURE() << "no register list";
    return ds;
}

class ShipmentImportDb : public ::testing::Test
{
protected:
    // One embedded database serves the whole suite, started once through the SQLite gate. A failed
    // start is reported with the gate's error text.
    static void SetUpTestSuite()
    {
        db = std::make_unique<qvtest::EmbeddedDatabase>();
        QString error;
        ASSERT_TRUE(db->start(QV_SQLITEGATE, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        db.reset();
        // The flag is cleared along with the database, so a repeated run of the suite takes a
        // fresh snapshot first.
        snapshotTaken = false;
    }
    // Each test starts from the demo data as the suite found it.
    void SetUp() override
    {
        QString error;
        // The first test's SetUp snapshots the demo data before anything is written, and every
        // later SetUp restores that snapshot. The ternary order matters: restoring before any
        // snapshot exists would have nothing to go back to.
        ASSERT_TRUE(snapshotTaken ? db->restore(&error) : db->snapshot(&error)) << error.toStdString();
        snapshotTaken = true;
        // Each test gets a fresh navigator over the same gate and a fresh window. The window is
        // wired to the fixture's prompter, so every message it shows lands in prompter.said.
        nav = std::make_unique<qvtest::GateNavigator>(db->gate());
        window = std::make_unique<TfVarnelEls>();
        window->setPrompter(&prompter);
        window->setNavigator(nav.get());
    }

    QString workbook(const char *name, const QList<qvtest::RegisterWagon> &wagons)
    {
        const QString path = db->folder() + QStringLiteral("/") + QString::fromUtf8(name);
        QString error;
        // EXPECT rather than ASSERT: the path is returned even if writing failed, and the import
        // that follows reports the missing file.
        EXPECT_TRUE(qvtest::writeRegister(path, QStringLiteral("Лист1"), wagons, &error)) << error.toStdString();
        return path;
    }

    static inline std::unique_ptr<qvtest::EmbeddedDatabase> db;
    static inline bool snapshotTaken = false;

    // Records each information and error text in the order the window shows them, and answers
    // every dialog with 0 without showing it.
    struct Prompter : qv::UiPrompter
    {
        QStringList said;
        void information(QWidget *, const QString &t) override { said << t; }
        void error(QWidget *, const QString &t) override { said << t; }
        int exec(QDialog &) override { return 0; }
    } prompter;
    std::unique_ptr<qvtest::GateNavigator> nav;
    std::unique_ptr<TfVarnelEls> window;
};

} // namespace

TEST_F(ShipmentImportDb, RegisterRowsAreWrittenThenReplacedOrKept)
{
    const int before = registerRows(*nav)->recordCount();
    // The restored demo data holds exactly two register rows.
    EXPECT_EQ(before, 2); // the demo rows

    // Fields in order are id, platform, wagon, waybill date and gross. T-1 has only a platform
    // number, and T-2 has only a wagon number.
    window->openWorkbook(workbook("otgruzka.xlsx", {{"T-1", 52345678, 0, QDate(2015, 3, 7), 61.25},
                                                   {"T-2", 0, 94012345, QDate(2015, 3, 8), 24.5}}));
    // Zero-based: index 2 is the month that the rows below carry as shMonth 3.
    window->edMonth->setCurrentIndex(2);
    window->btnSave->click();
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join('\n').toStdString();
    // The message says the data were moved, with 2 rows written: 2 added and 0 replaced.
    EXPECT_EQ(prompter.said, QStringList{QStringLiteral("Данные перенесены.\nЗаписано строк: 2 (добавлено: 2, заменено: 0).")});

    auto rows = registerRows(*nav, QStringLiteral("ID_SHPR in ('T-1', 'T-2')"));
    ASSERT_EQ(rows->recordCount(), 2);
    // Ordered by key, the first row is T-1, the first one inserted.
    rows->first();
    const int firstId = rows->value(u"shpdCargo_id").toInt();
    EXPECT_EQ(rows->value(u"fileName").toString(), QStringLiteral("otgruzka.xlsx"));
    // fileRowNN counts rows under the title row, so the first data row (sheet row 2) is 1.
    EXPECT_EQ(rows->value(u"fileRowNN").toInt(), 1);
    EXPECT_EQ(rows->value(u"shYear").toInt(), 2015);
    EXPECT_EQ(rows->value(u"shMonth").toInt(), 3);
    EXPECT_EQ(rows->value(u"entryUser").toString(), QStringLiteral("operator"));
    EXPECT_FALSE(rows->isNull(rows->fieldIndex(u"entryDate")));
    EXPECT_EQ(rows->value(u"carrierType").toString(), QStringLiteral("Ж"));
    // With NPLATF filled, the carrier is the platform ("Ж") and its number comes from NPLATF. The
    // empty NWAG leaves containerN empty.
    EXPECT_EQ(rows->value(u"carrierNumber").toString(), QStringLiteral("52345678"));
    EXPECT_EQ(rows->value(u"containerN").toString(), QString()); // the wagon column held nothing
    EXPECT_EQ(rows->value(u"waybillDate").toDateTime(), QDateTime(QDate(2015, 3, 7), QTime(0, 0), Qt::UTC));
    // The arrival date comes from the DATAPRZD text "11.03.2015" and is stored as midnight UTC,
    // like the waybill date cell.
    EXPECT_EQ(rows->value(u"ariveDate").toDateTime(), QDateTime(QDate(2015, 3, 11), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(rows->value(u"trader_rname").toString(), QStringLiteral("Стил Трейдинг"));
    // ETSNG is written to the sheet as the number 272138 and reaches the register as text.
    EXPECT_EQ(rows->value(u"ETSNG").toString(), QStringLiteral("272138"));
    EXPECT_DOUBLE_EQ(rows->value(u"wghtGr").toDouble(), 61.25);
    EXPECT_EQ(rows->value(u"pkgCnt").toInt(), 24);
    // The sheet's "10X1500" is stored with '*' in place of 'X'.
    EXPECT_EQ(rows->value(u"cargoSizeS").toString(), QStringLiteral("10*1500"));
    EXPECT_TRUE(rows->isNull(rows->fieldIndex(u"trgtRegion")));
    rows->next();
    // With NPLATF empty, the carrier number is taken from NWAG instead.
    EXPECT_EQ(rows->value(u"carrierNumber").toString(), QStringLiteral("94012345"));
    EXPECT_EQ(rows->value(u"containerN").toString(), QString());

    // The same sheet again, changed: replaced in place when asked to, kept otherwise.
    window->openWorkbook(workbook("otgruzka.xlsx", {{"T-1", 52345678, 0, QDate(2015, 3, 7), 70},
                                                   {"T-2", 0, 94012345, QDate(2015, 3, 8), 24.5}}));
    // With replacing off, rows whose key is already in the register are left alone, so T-1 keeps
    // 61.25 although the sheet now says 70.
    window->cbReplaceRow->setChecked(false);
    window->btnSave->click();
    rows = registerRows(*nav, QStringLiteral("ID_SHPR = 'T-1'"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows->value(u"wghtGr").toDouble(), 61.25);

    // Nothing is written, and the message adds that 2 rows were left unchanged because they were
    // already in the register.
    EXPECT_EQ(prompter.said.last(), QStringLiteral("Данные перенесены.\nЗаписано строк: 0 (добавлено: 0, заменено: 0).\n"
                                                   "Оставлено без изменений, так как уже были в реестре: 2."));

    window->cbReplaceRow->setChecked(true);
    // Clearing the statements makes index 0 the first statement of this save.
    nav->statements.clear();
    window->btnSave->click();
    EXPECT_EQ(nav->statements[0], QStringLiteral("begin tran"));
    // The transaction opens first, and the third statement saves T-1 under its existing key, so
    // the replace updates the row rather than inserting a new one.
    EXPECT_TRUE(nav->statements[2].startsWith(QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = %1, ").arg(firstId)));
    EXPECT_EQ(prompter.said.last(), QStringLiteral("Данные перенесены.\nЗаписано строк: 2 (добавлено: 0, заменено: 2)."));
    rows = registerRows(*nav, QStringLiteral("ID_SHPR = 'T-1'"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->value(u"shpdCargo_id").toInt(), firstId);
    EXPECT_DOUBLE_EQ(rows->value(u"wghtGr").toDouble(), 70);
    // Replacing added no rows: the register holds the demo rows plus T-1 and T-2 only.
    EXPECT_EQ(registerRows(*nav)->recordCount(), before + 2);
}

// Workbooks as users bring them, in both formats: each is refused before a
// row is sent, or imported without the rows that hold nothing.
TEST_F(ShipmentImportDb, WorkbooksAreCheckedBeforeAnyRowIsWritten)
{
    QStringList titles;
    for (const char *t : qvtest::kRegisterTitles)
        titles << QString::fromLatin1(t);
    QStringList renamed = titles;
    // Renaming columns 0 and 22 leaves IDW1 and RAZM missing. The refusal names them in column
    // order.
    renamed[22] = QStringLiteral("RAZMER");
    renamed[0] = QStringLiteral("ID");
    QList<QVariantList> good;
    for (int i = 1; i <= 8; ++i)
        good << registerRow(QStringLiteral("G-%1").arg(i), i);
    QList<QVariantList> badWeight = good;
    // Data row k sits at sheet row k + 2, so row index 5 (G-6) is sheet row 7. Its WBRUTTO becomes
    // a text with a comma.
    badWeight[5][17] = QStringLiteral("12,5"); // sheet row 7
    QList<QVariantList> badDate = good;
    // Row index 2 (G-3) is sheet row 4, and its DATAOTPW becomes text naming a day February lacks.
    badDate[2][7] = QStringLiteral("31.02.2015"); // sheet row 4
    QList<QVariantList> blanks = good;
    // Two empty rows go in after G-3 and one after G-8. The data then sit under the titles at 1,
    // 2, 3 and 6 to 10, which is what fileRowNN is later expected to hold.
    blanks.insert(3, QVariantList());
    blanks.insert(3, QVariantList());
    blanks << QVariantList();

    const struct
    {
        const char *name;
        QStringList titles;
        QList<QVariantList> rows;
        // For the accepted case, message has two placeholders, filled per run with the added and
        // replaced counts.
        int written; // -1: refused
        const char *message;
    } cases[] = {
        {"missing", renamed, good, -1, "На листе нет столбцов \"IDW1\", \"RAZM\". Данные не перенесены."},
        {"weight", titles, badWeight, -1,
         "Данные не перенесены: эти значения нельзя записать в реестр.\nСтрока 7, столбец \"WBRUTTO\": \"12,5\" — не "
         "число.\nИсправьте лист и повторите перенос."},
        {"date", titles, badDate, -1,
         "Данные не перенесены: эти значения нельзя записать в реестр.\nСтрока 4, столбец \"DATAOTPW\": \"31.02.2015\" — "
         "не дата.\nИсправьте лист и повторите перенос."},
        {"blank", titles, blanks, 8, "Данные перенесены.\nЗаписано строк: 8 (добавлено: %1, заменено: %2)."},
    };
    for (const char *ext : {"xlsx", "xls"}) {
        for (const auto &c : cases) {
            // The extension appears twice, in the name and as the suffix, for example
            // "missing-xlsx.xlsx". The two formats of one case therefore never share a file name
            // or key prefix.
            const QString file = QStringLiteral("%1-%2.%3").arg(QLatin1String(c.name)).arg(QLatin1String(ext)).arg(QLatin1String(ext));
            const QString path = db->folder() + u'/' + file;
            // Each workbook has shipper rows of its own: the register keeps what earlier ones wrote.
            QList<QVariantList> rows = c.rows;
            for (QVariantList &r : rows)
                if (!r.isEmpty())
                    r[0] = file + u'-' + r[0].toString();
            QString error;
            const bool written = QLatin1String(ext) == u"xls" ? writeXls(path, c.titles, rows, &error)
                                                               : writeXlsx(path, c.titles, rows, &error);
            // GTEST_SKIP ends the whole test, not just this case. The xlsx pass runs first, so
            // every xlsx case has already run by then.
            if (!written && QLatin1String(ext) == u"xls")
                GTEST_SKIP() << error.toStdString();
            ASSERT_TRUE(written) << error.toStdString();
            const int before = registerRows(*nav)->recordCount();
            // Twice: the second run finds the rows of the first.
            for (int run = 0; run < 2; ++run) {
                prompter.said.clear();
                nav->statements.clear();
                window->openWorkbook(path);
                window->btnSave->click();
                EXPECT_TRUE(nav->errors.isEmpty()) << file.toStdString() << nav->errors.join('\n').toStdString();
                QString expected = QString::fromUtf8(c.message);
                if (c.written >= 0)
                    expected = expected.arg(run == 0 ? c.written : 0).arg(run == 0 ? 0 : c.written);
                EXPECT_EQ(prompter.said, QStringList{expected}) << file.toStdString();
                if (c.written < 0)
                    EXPECT_TRUE(nav->statements.isEmpty()) << file.toStdString();
                // Blank sheet rows must never reach the server as a save with no key.
                EXPECT_FALSE(nav->statements.join(u'\n').contains(QStringLiteral("@ID_SHPR = null"))) << file.toStdString();
                auto rows = registerRows(*nav, QStringLiteral("fileName = '%1'").arg(file));
                EXPECT_EQ(rows->recordCount(), std::max(0, c.written)) << file.toStdString();
                // Refused cases count as 0 through max(0, -1). The total grows only by the file's
                // own rows, and the second run adds nothing because it replaces.
                EXPECT_EQ(registerRows(*nav)->recordCount(), before + std::max(0, c.written)) << file.toStdString();
                if (c.written > 0) {
                    // The register keeps the sheet's own row numbers under the titles.
                    QList<int> fileRows;
                    for (rows->first(); !rows->eof(); rows->next())
                        fileRows << rows->value(u"fileRowNN").toInt();
                    EXPECT_EQ(fileRows, (QList<int>{1, 2, 3, 6, 7, 8, 9, 10})) << file.toStdString();
                }
            }
        }
    }
}

// A title and one cell at XFD20000: a 5 KB file that must neither fill the
// memory nor end the program.
TEST_F(ShipmentImportDb, FarAwayCellIsRefusedWithAMessage)
{
    const QString path = db->folder() + QStringLiteral("/far.xlsx");
    {
        qv::xls::Writer w;
        ASSERT_TRUE(w.open(path, QStringLiteral("Лист1")));
        w.writeText(0, 0, QStringLiteral("IDW1"));
        // Row 19999 is sheet row 20000, in the last column the writer allows.
        w.writeNumber(19999, qv::xls::kMaxColumns - 1, 1);
        ASSERT_TRUE(w.close());
    }
    EXPECT_LT(QFileInfo(path).size(), 10000);
    window->openWorkbook(path);
    ASSERT_TRUE(window->btnSave->isEnabled());
    // The read rows carry two fields and are numbered by their sheet row. No field is made for
    // each column up to the far one.
    EXPECT_EQ(window->sheetRows().fieldCount(), 2);
    EXPECT_EQ(window->sheetRowNumbers(), QList<int>{20000});
    window->btnSave->click();
    EXPECT_TRUE(nav->statements.isEmpty());
    ASSERT_EQ(prompter.said.size(), 1);
    // IDW1 is the only title the sheet has, so the refusal lists the missing titles starting at
    // ZAVOD and N.
    EXPECT_TRUE(prompter.said[0].startsWith(QStringLiteral("На листе нет столбцов \"ZAVOD\", \"N\", ")))
        << prompter.said[0].toStdString();
}

// A month of a large works: every row reaches the register once.
TEST_F(ShipmentImportDb, GoodSheetOf50000RowsIsWrittenWhole)
{
    const int count = 50000;
    QList<qvtest::RegisterWagon> wagons;
    wagons.reserve(count);
    for (int i = 0; i < count; ++i)
        wagons.append({QStringLiteral("M-%1").arg(i + 1), 0, double(95000000 + i), QDate(2015, 5, 1 + i % 28),
                       40 + (i % 10)});
    window->openWorkbook(workbook("month.xlsx", wagons));
    ASSERT_EQ(window->sheetRows().recordCount(), count);
    // Index 4 gives shMonth 5, as checked on the last row.
    window->edMonth->setCurrentIndex(4);
    window->btnSave->click();
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join('\n').toStdString();
    EXPECT_EQ(prompter.said,
              QStringList{QStringLiteral("Данные перенесены.\nЗаписано строк: 50000 (добавлено: 50000, заменено: 0).")});
    qv::ClientDataSet summary;
    ASSERT_TRUE(summary.loadPacket(nav->list(QStringLiteral(
        "select count(*) as n, count(distinct ID_SHPR) as ids, sum(wghtGr) as gross, min(fileRowNN) as first, "
        "max(fileRowNN) as last from frwd..shpdCargo where fileName = 'month.xlsx'"))));
    EXPECT_EQ(summary.value(u"n").toInt(), count);
    EXPECT_EQ(summary.value(u"ids").toInt(), count);
    // The gross weights cycle from 40 to 49 with a mean of 44.5. Since 50000 is a multiple of 10,
    // the sum is 50000 × 44.5 = 2225000.
    EXPECT_DOUBLE_EQ(summary.value(u"gross").toDouble(), count * 44.5);
    EXPECT_EQ(summary.value(u"first").toInt(), 1);
    EXPECT_EQ(summary.value(u"last").toInt(), count);
    auto last = registerRows(*nav, QStringLiteral("ID_SHPR = 'M-50000'"));
    ASSERT_EQ(last->recordCount(), 1);
    // M-50000 is i = 49999, so its wagon number is 95049999, taken as carrier number since NPLATF
    // is empty.
    EXPECT_EQ(last->value(u"carrierNumber").toString(), QStringLiteral("95049999"));
    EXPECT_EQ(last->value(u"shMonth").toInt(), 5);
}

// A register whose N, WNETTO and PCS are formulas (COMMENTS a text one, PCS
// of one row a boolean one), written by the Perl writer as an Excel 97 book,
// lands as its .xlsx twin does; an error formula in WBRUTTO refuses both alike.
TEST_F(ShipmentImportDb, FormulaCellsLandAsFromTheXlsxTwin)
{
    QList<qvtest::RegisterWagon> wagons;
    for (int i = 1; i <= 3; ++i) {
        // FX-i has platform 52000000 + i and gross 60 + i × 0.25, so FX-2 has 60.5.
        qvtest::RegisterWagon w{QStringLiteral("FX-%1").arg(i), double(52000000 + i), 0, QDate(2015, 3, i), 60 + i * 0.25};
        w.full = true;
        wagons << w;
    }
    using C = qvtest::BookCell;
    QList<C> cells;
    for (const qvtest::RegisterCell &r : qvtest::registerCells(wagons)) {
        // The register cell's kind is cast to BookCell's kind by numeric value. Every cell starts
        // with its value as written and no formula.
        C c{r.row, r.column, C::Kind(r.kind), r.text, r.number, r.date, {}};
        const QString row = QString::number(r.row + 1);
        // ROW()-1 on sheet row r + 1 gives r, the same number registerCells already put there as
        // the cached value.
        if (r.row > 0 && r.column == 2) // N
            c.formula = QStringLiteral("ROW()-1");
        else if (r.row > 0 && r.column == 10) // COMMENTS
            c = C{r.row, r.column, C::Text, QStringLiteral("Steel Trading"), 0, {}, QStringLiteral("\"Steel Trading\"")};
        else if (r.row > 0 && r.column == 18) // WNETTO
            c.formula = QStringLiteral("R%1-0.5").arg(row);
        else if (r.row == 2 && r.column == 19) // PCS
            c = C{r.row, r.column, C::Boolean, {}, 1, {}, QStringLiteral("1<2")};
        else if (r.row > 0 && r.column == 19)
            c.formula = QStringLiteral("12*2");
        cells << c;
    }
    QList<C> withError = cells;
    for (C &c : withError)
        if (c.row == 3 && c.column == 17) // WBRUTTO
            c = C{c.row, c.column, C::Error, QStringLiteral("#DIV/0!"), 0, {}, QStringLiteral("1/0")};

    // Writes the book in the format its suffix names and imports it in month index 2 with
    // replacing on. Returns the window's error label followed by every message joined with '|', or
    // "not written: " plus the reason when the book could not be made.
    const auto import = [&](const QList<C> &book, const char *suffix) {
        const QString path = db->folder() + QStringLiteral("/formulas") + QLatin1String(suffix);
        QString error;
        const bool written = QLatin1String(suffix) == u".xls" ? qvtest::writePerlBook(path, QStringLiteral("Лист1"), book, &error)
                                                              : qvtest::writeXlsxTwin(path, QStringLiteral("Лист1"), book);
        if (!written)
            return QStringLiteral("not written: ") + error;
        prompter.said.clear();
        window->openWorkbook(path);
        window->edMonth->setCurrentIndex(2);
        window->cbReplaceRow->setChecked(true);
        window->btnSave->click();
        return window->lblError->text() + prompter.said.join(u'|');
    };
    // The register's rows of these wagons, but for what names the file and the moment.
    const auto landed = [&] {
        auto rows = registerRows(*nav, QStringLiteral("ID_SHPR like 'FX-%'"));
        QStringList values;
        for (rows->first(); !rows->eof(); rows->next())
            for (int f = 0; f < rows->fieldCount(); ++f)
                if (!QStringList{QStringLiteral("fileName"), QStringLiteral("entryDate")}.contains(rows->field(f).name, Qt::CaseInsensitive))
                    values << rows->field(f).name + u'=' + (rows->isNull(f) ? QStringLiteral("NULL") : rows->value(f).toString());
        return values;
    };

    const QString said = QStringLiteral("Данные перенесены.\nЗаписано строк: 3 (добавлено: %1, заменено: %2).");
    // The xlsx import adds the three rows. The Excel 97 import then replaces the same three, so
    // landed() can compare the replaced rows field by field with those the twin wrote.
    ASSERT_EQ(import(cells, ".xlsx"), said.arg(3).arg(0));
    const QStringList fromTwin = landed();
    const QString perl = import(cells, ".xls");
    if (perl.startsWith(u"not written"))
        GTEST_SKIP() << perl.toStdString();
    EXPECT_EQ(perl, said.arg(0).arg(3));
    EXPECT_EQ(landed(), fromTwin);
    auto rows = registerRows(*nav, QStringLiteral("ID_SHPR = 'FX-2'"));
    ASSERT_EQ(rows->recordCount(), 1);
    // posNo 2 comes from the N formula, wghtNt from the WNETTO formula, pkgCnt 1 from the boolean
    // and trader_rname from the text formula.
    EXPECT_EQ(rows->value(u"posNo").toInt(), 2);
    EXPECT_DOUBLE_EQ(rows->value(u"wghtNt").toDouble(), 60.5 - 0.5);
    EXPECT_EQ(rows->value(u"pkgCnt").toInt(), 1);
    EXPECT_EQ(rows->value(u"trader_rname").toString(), QStringLiteral("Steel Trading"));

    const QString refused = import(withError, ".xlsx");
    // The refusal names FX-3's row and says the cell holds an error.
    EXPECT_TRUE(refused.contains(QStringLiteral("Строка 4, столбец \"WBRUTTO\": \"#DIV/0!\" — ошибка в ячейке"))) << refused.toStdString();
    EXPECT_EQ(import(withError, ".xls"), refused);
    // Neither refused import changed the rows the twin wrote.
    EXPECT_EQ(landed(), fromTwin);
}

// The exists procedure returns one row in every case. Its shpdCargo_id is positive when the key is
// known, and the key is matched regardless of letter case.
TEST_F(ShipmentImportDb, CheckAnswersTheKeyOrZero)
{
    const struct
    {
        const char *sql;
        bool found;
    } cases[] = {
        {"exec frwd..shpdCargo_exists @ID_SHPR = 'VS-2015-03-0002'", true},
        {"exec frwd..shpdCargo_exists @ID_SHPR = 'vs-2015-03-0002'", true},
        {"exec frwd..shpdCargo_exists @ID_SHPR = 'нет такого'", false},
        {"exec frwd..shpdCargo_exists @ID_SHPR = null", false},
    };
    for (const auto &c : cases) {
        const char *data = nullptr, *err = nullptr;
        ASSERT_TRUE(nav->OpenQuery(c.sql, data, err, 1, true, false)) << c.sql << ": " << (err ? err : "");
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(data));
        ASSERT_EQ(ds.recordCount(), 1) << c.sql;
        EXPECT_EQ(ds.value(u"shpdCargo_id").toInt() > 0, c.found) << c.sql;
    }
    const char *data = nullptr, *err = nullptr;
    // A save naming a key the register does not hold fails, with error text saying the shipment
    // register row was not found.
    EXPECT_FALSE(nav->OpenQuery("exec frwd..shpdCargo_save @shpdCargo_id = 999999, @fileName = 'x.xlsx'", data, err, 1,
                                true, false));
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("Строка реестра отгрузки не найдена")));
}

TEST_F(ShipmentImportDb, MainWindowOffersTheImportCommand)
{
    qv::ClientDataSet commands;
    ASSERT_TRUE(commands.loadPacket(nav->list(QStringLiteral("exec service..getUserCommands"))));
    // The command is found by its GUID, then checked for its Russian name and the library that
    // carries it.
    ASSERT_TRUE(commands.locate(QStringLiteral("qvExtGUID"), {QStringLiteral("{1641BB57-5A87-4FA3-8B25-2FDA3BCFAB9A}")}));
    EXPECT_EQ(commands.value(u"qvExtName").toString(), QStringLiteral("Импорт данных о отгрузке"));
    EXPECT_EQ(commands.value(u"qvExtDll").toString(), QStringLiteral("qv_millimport.so"));
}

namespace {

// A cell of a sheet put together by hand: attributes and content of its <c>.
struct HandCell
{
    // Text placed inside the <c> start tag after the cell reference.
    QByteArray attributes;
    QByteArray content;
    // A null content, as in a default HandCell, means writeHandBook writes no <c> element at all.
    bool isEmpty() const { return content.isNull(); }
};

HandCell text(const QString &t)
{
    // An inline string, XML-escaped before encoding, so the cell needs no shared-string part.
    return {" t=\"inlineStr\"", "<is><t>" + t.toHtmlEscaped().toUtf8() + "</t></is>"};
}
HandCell number(const char *v) { return {"", QByteArray("<v>") + v + "</v>"}; }
// s="1" is the second cellXfs entry, the built-in date format 14.
HandCell serialDate(const char *v) { return {" s=\"1\"", QByteArray("<v>") + v + "</v>"}; }
// An error cell with its formula and cached error code.
HandCell errorCell(const char *code) { return {" t=\"e\"", QByteArray("<f>1/0</f><v>") + code + "</v>"}; }
// A formula with no <v>, so the cell has no computed value. &amp; is the escaped & of the formula.
HandCell uncalculated() { return {"", "<f>B2&amp;\"\"</f>"}; }

// A register row of the kind Excel saves: the key and texts inline, numbers and dates as values.
QList<HandCell> handRow(const QString &id, int n)
{
    // All 23 slots start empty. Those not set below stay without cells: NPLATF, OWNER, CCD_VPD,
    // KONTRNEXP, SPECIF, ORDER2, CERTIF, BRAND and MARKA.
    QList<HandCell> r(23);
    r[0] = text(id);
    r[1] = text(QStringLiteral("Варнельская сталь"));
    r[2] = number(QByteArray::number(n).constData());
    r[4] = number(QByteArray::number(94100000 + n).constData());
    r[6] = text(QStringLiteral("ЭА%1").arg(n));
    // Here the waybill date is text, while the arrival date is a serial date number.
    r[7] = text(QStringLiteral("07.03.2015"));
    r[8] = serialDate("42074"); // 11.03.2015
    r[10] = text(QStringLiteral("Стил Трейдинг"));
    r[12] = text(QStringLiteral("K-1"));
    r[16] = number("272138");
    r[17] = number("60.5");
    r[18] = number("60");
    r[19] = number("24");
    r[22] = text(QStringLiteral("10X1500"));
    return r;
}

QByteArray columnLetters(int c)
{
    QByteArray s;
    // Bijective base 26. c = 0 gives "A" and 25 gives "Z". For c = 26, the pre-increment gives 27:
    // 26 % 26 puts 'A' last, then c becomes 1 and another 'A' goes in front, giving "AA".
    for (++c; c > 0; c = (c - 1) / 26)
        s.prepend(char('A' + (c - 1) % 26));
    return s;
}

bool writeHandBook(const QString &path, const QList<QList<HandCell>> &rows)
{
    QByteArray sheet = qvtest::sheetHead();
    QList<HandCell> titles;
    for (const char *t : qvtest::kRegisterTitles)
        titles << text(QString::fromLatin1(t));
    QList<QList<HandCell>> all{titles};
    all += rows;
    // The title row is row 1 and rows[k] is sheet row k + 2. Each present cell gets a reference
    // such as "H4".
    for (int r = 0; r < all.size(); ++r) {
        sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < all[r].size(); ++c)
            if (!all[r][c].isEmpty())
                sheet += "<c r=\"" + columnLetters(c) + QByteArray::number(r + 1) + "\"" + all[r][c].attributes + ">"
                         + all[r][c].content + "</c>";
        sheet += "</row>";
    }
    sheet += qvtest::sheetTail();
    qvtest::ZipParts parts = qvtest::oneSheetFrame();
    // Three cell styles: 0 is general, 1 is the built-in date and 2 is a date-and-time format.
    parts << qMakePair(QStringLiteral("xl/styles.xml"),
                       QByteArray(R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="dd.mm.yyyy hh:mm"/></numFmts>
<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>)"))
          << qMakePair(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    // Any earlier file at the path is removed first, since the mending test writes the same path
    // twice.
    QFile::remove(path);
    return qvtest::writeZip(path, parts);
}

} // namespace

// Sheets as Excel saves them, each with one row the register cannot hold:
// refused naming that row before anything is written; mended in the file,
// the same window's next "сохранить в БД" reads the file again and writes it.
TEST_F(ShipmentImportDb, RowsTheRegisterCannotHoldAreRefusedUntilTheFileIsMended)
{
    const QString problemId = QStringLiteral("не заполнен код строки (пусто или формула без вычисленного значения)");
    const struct
    {
        const char *name;
        int column;
        HandCell bad;
        QString line; // of the refusal
    } cases[] = {
        {"empty-id", 0, HandCell(), QStringLiteral("Строка 4, столбец \"IDW1\": \"\" — ") + problemId},
        {"formula-id", 0, uncalculated(), QStringLiteral("Строка 4, столбец \"IDW1\": \"\" — ") + problemId},
        {"gross-1e10", 17, number("1e10"),
         QStringLiteral("Строка 4, столбец \"WBRUTTO\": \"10000000000\" — число вне допустимого диапазона")},
        {"pieces-inf", 19, number("inf"), QStringLiteral("Строка 4, столбец \"PCS\": \"inf\" — не целое число")},
        {"pieces-3e10", 19, number("3e10"),
         QStringLiteral("Строка 4, столбец \"PCS\": \"30000000000\" — число вне допустимого диапазона")},
        {"net-nan", 18, text(QStringLiteral("nan")), QStringLiteral("Строка 4, столбец \"WNETTO\": \"nan\" — не число")},
        // The server rounds to the column's three places first, and 1000000000.000 is too long.
        {"gross-rounds-over", 17, number("999999999.9996"),
         QStringLiteral("Строка 4, столбец \"WBRUTTO\": \"999999999.9996\" — число вне допустимого диапазона")},
        {"gross-div0", 17, errorCell("#DIV/0!"),
         QStringLiteral("Строка 4, столбец \"WBRUTTO\": \"#DIV/0!\" — ошибка в ячейке")},
    };
    const int before = registerRows(*nav)->recordCount();
    int expected = before;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromLatin1(c.name) + QStringLiteral(".xlsx");
        const QString path = db->folder() + u'/' + file;
        QList<QList<HandCell>> rows;
        for (int i = 1; i <= 4; ++i)
            rows << handRow(file + QStringLiteral("-%1").arg(i), i);
        // The row is kept as it was, so the same path can be rewritten in its mended form after
        // the refusal.
        const QList<HandCell> good = rows[2];
        rows[2][c.column] = c.bad; // sheet row 4
        ASSERT_TRUE(writeHandBook(path, rows));

        prompter.said.clear();
        nav->statements.clear();
        window->openWorkbook(path);
        // Opening accepts the sheet. The refusal comes only when Save is pressed.
        ASSERT_TRUE(window->btnSave->isEnabled()) << window->lblError->text().toStdString();
        window->btnSave->click();
        EXPECT_EQ(prompter.said.join(u'|').toStdString(),
                  QStringLiteral("Данные не перенесены: эти значения нельзя записать в реестр.\n%1.\n"
                                 "Исправьте лист и повторите перенос.")
                      .arg(c.line)
                      .toStdString());
        // Neither a statement was sent nor a row added before the refusal.
        EXPECT_TRUE(nav->statements.isEmpty());
        EXPECT_EQ(registerRows(*nav)->recordCount(), expected);

        // The clerk mends the row and presses the button again.
        rows[2] = good;
        ASSERT_TRUE(writeHandBook(path, rows));
        QFile touched(path);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        // The modification time is pushed 5 s ahead so it differs from that of the file first
        // read. The same window is then expected to read the file again on its own.
        touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
        touched.close();
        prompter.said.clear();
        // No openWorkbook here: the window is expected to notice the changed file when Save is
        // pressed.
        window->btnSave->click();
        EXPECT_EQ(prompter.said, QStringList{QStringLiteral("Данные перенесены.\nЗаписано строк: 4 (добавлено: 4, заменено: 0).")});
        expected += 4;
        EXPECT_EQ(registerRows(*nav, QStringLiteral("fileName = '%1'").arg(file))->recordCount(), 4);
        EXPECT_EQ(registerRows(*nav)->recordCount(), expected);
    }
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join('\n').toStdString();
}

// The gate, where the save of one key carries a gross weight the server
// refuses (it rounds to 1000000000.000): what the sheet check might miss.
struct GrossRefusedFor : qvtest::GateNavigator
{
    GrossRefusedFor(IDbGate *gate, const QString &key) : GateNavigator(gate), m_key(key) {}
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool showError,
                   bool unused) override
    {
        QString sql = QString::fromUtf8(SQL);
        // Only the save of the chosen key is altered: handRow's gross 60.5 is replaced by a value
        // the server rounds past the column's range. Every other statement passes unchanged. The
        // UTF-8 buffer lives until the call returns.
        if (sql.startsWith(QStringLiteral("exec frwd..shpdCargo_save ")) && sql.contains(QStringLiteral("@ID_SHPR = '%1'").arg(m_key))) {
            sql.replace(QStringLiteral("@wghtGr = 60.5"), QStringLiteral("@wghtGr = 999999999.9996"));
            const QByteArray text = sql.toUtf8();
            return GateNavigator::OpenQuery(text.constData(), Data, ErrorText, Mode, showError, unused);
        }
        return GateNavigator::OpenQuery(SQL, Data, ErrorText, Mode, showError, unused);
    }

private:
    QString m_key;
};

// A run the server refuses at its last row, after three new rows went in,
// leaves the register as it was before the run, to the byte.
TEST_F(ShipmentImportDb, RunRefusedAtItsLastRowLeavesTheRegisterAsItWas)
{
    const QString path = db->folder() + QStringLiteral("/refused.xlsx");
    // RF-1 is written first, so the later run has a row to replace. The register listing after
    // that write is what the failed run must leave.
    ASSERT_TRUE(writeHandBook(path, {handRow(QStringLiteral("RF-1"), 1)}));
    window->openWorkbook(path);
    window->btnSave->click();
    ASSERT_EQ(prompter.said, QStringList{QStringLiteral("Данные перенесены.\nЗаписано строк: 1 (добавлено: 1, заменено: 0).")});
    const QString everything = QStringLiteral("select * from frwd..shpdCargo order by shpdCargo_id");
    const QByteArray before = nav->list(everything);
    ASSERT_FALSE(before.isEmpty());

    // Three new rows, then RF-1 again, to be replaced: the server refuses its save.
    ASSERT_TRUE(writeHandBook(path, {handRow(QStringLiteral("RF-2"), 2), handRow(QStringLiteral("RF-3"), 3),
                                     handRow(QStringLiteral("RF-4"), 4), handRow(QStringLiteral("RF-1"), 5)}));
    GrossRefusedFor desk(db->gate(), QStringLiteral("RF-1"));
    window->setNavigator(&desk);
    window->openWorkbook(path);
    prompter.said.clear();
    window->btnSave->click();
    ASSERT_EQ(desk.errors.size(), 1);
    EXPECT_TRUE(desk.errors[0].contains(QStringLiteral("Ошибка арифметического переполнения"))) << desk.errors[0].toStdString();
    // The message says the transfer stopped at sheet row 5 because the server refused, and that
    // nothing was written.
    EXPECT_EQ(prompter.said, QStringList{QStringLiteral("Перенос остановлен на строке 5 листа: сервер не принял запрос.\n"
                                                        "Ничего не записано: реестр остался таким, каким был до переноса.")});
    // The last statement rolls back only if a transaction is still open.
    EXPECT_EQ(desk.statements.last(), QStringLiteral("if @@trancount > 0 rollback"));
    EXPECT_EQ(nav->list(everything), before);
    // No transaction is left open behind the window: a later run commits.
    window->setNavigator(nav.get());
    prompter.said.clear();
    window->btnSave->click();
    // The same file through the plain navigator adds RF-2 to RF-4 and replaces RF-1, which shows
    // the previous transaction was closed.
    EXPECT_EQ(prompter.said, QStringList{QStringLiteral("Данные перенесены.\nЗаписано строк: 4 (добавлено: 3, заменено: 1).")});
}

// A date-time cell in a column whose other rows hold dates as texts is the
// date and time it shows.
TEST_F(ShipmentImportDb, DateTimeCellAmongTextDatesIsWritten)
{
    const QString path = db->folder() + QStringLiteral("/mixed.xlsx");
    QList<QList<HandCell>> rows{handRow(QStringLiteral("MX-1"), 1), handRow(QStringLiteral("MX-2"), 2)};
    // Style 2 is a date and time. The fraction 0.4375 of a day is 10.5 hours, so the cell shows
    // 10:30.
    rows[1][7] = {" s=\"2\"", "<v>42071.4375</v>"}; // 08.03.2015 10:30
    ASSERT_TRUE(writeHandBook(path, rows));
    window->openWorkbook(path);
    window->btnSave->click();
    EXPECT_EQ(prompter.said, QStringList{QStringLiteral("Данные перенесены.\nЗаписано строк: 2 (добавлено: 2, заменено: 0).")});
    auto written = registerRows(*nav, QStringLiteral("fileName = 'mixed.xlsx'"));
    ASSERT_EQ(written->recordCount(), 2);
    // The text date of the first row is taken as midnight UTC.
    EXPECT_EQ(written->value(u"waybillDate").toDateTime(), QDateTime(QDate(2015, 3, 7), QTime(0, 0), Qt::UTC));
    written->next();
    EXPECT_EQ(written->value(u"waybillDate").toDateTime(), QDateTime(QDate(2015, 3, 8), QTime(10, 30), Qt::UTC));
}

// A 1 MB workbook whose sheet unpacks to 1,000 MiB of blanks: the window says
// so and offers nothing to save.
TEST_F(ShipmentImportDb, WorkbookUnpackingPastTheBoundsIsRefused)
{
    const QString path = db->folder() + QStringLiteral("/bomb.xlsx");
    ASSERT_TRUE(qvtest::writeBlankBomb(path));
    window->openWorkbook(path);
    // The sheet is refused at opening, so Save stays disabled and the label tells why.
    EXPECT_FALSE(window->btnSave->isEnabled());
    EXPECT_EQ(window->lblError->text(),
              QStringLiteral("Книга Excel не прочитана: лист \"Лист1\" распаковывается в слишком большой объём. "
                             "Файл повреждён или составлен так, чтобы переполнить память."));
    EXPECT_TRUE(nav->statements.isEmpty());
}

// Every workbook made to hold the reader is refused where the clerk sees it,
// nothing is offered to save and the register is left as it was.
TEST_F(ShipmentImportDb, HostileWorkbooksAreRefusedAndTheRegisterKept)
{
    const QString everything = QStringLiteral("select * from frwd..shpdCargo order by shpdCargo_id");
    const QByteArray before = nav->list(everything);
    ASSERT_FALSE(before.isEmpty());
    for (const qvtest::HostileBook &book : qvtest::hostileBooks()) {
        SCOPED_TRACE(book.key);
        const QString path = db->folder() + QStringLiteral("/hostile-") + QLatin1String(book.key) + QLatin1String(book.suffix);
        ASSERT_TRUE(book.write(path));
        nav->statements.clear();
        window->openWorkbook(path);
        // Each hostile book has its own expected refusal text for its path.
        EXPECT_EQ(window->lblError->text().toStdString(), book.refusalFor(path).toStdString());
        EXPECT_FALSE(window->btnSave->isEnabled());
        EXPECT_EQ(window->pcSteps->currentWidget(), window->tsError);
        // Clicking the disabled Save must send nothing.
        window->btnSave->click();
        EXPECT_TRUE(nav->statements.isEmpty());
        QFile::remove(path);
    }
    EXPECT_EQ(nav->list(everything), before);
}

// "Отмена" pressed while a long workbook is read stops the reading: the
// window stays open and says so, and the next workbook opens as ever.
TEST_F(ShipmentImportDb, CancelStopsAWorkbookBeingRead)
{
    const QString everything = QStringLiteral("select * from frwd..shpdCargo order by shpdCargo_id");
    const QByteArray before = nav->list(everything);
    const QString slow = db->folder() + QStringLiteral("/slow.xlsx");
    // The file the test reads as the slow one, to have time to press Cancel.
    ASSERT_TRUE(qvtest::detail::emptyCells(slow, {}));
    const QString good = workbook("good.xlsx", {{QStringLiteral("VS-1"), 0, 52345671.0, QDate(2015, 3, 1)}});
    QString chosen = slow;
    // The file button opens whatever "chosen" names at the moment of the click.
    window->setFileChooser([&](QWidget *) { return chosen; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    bool pressedWhileOpening = false;
    // The timer fires during the reading started by the click below, so the reading has to process
    // events. It records whether the window is opening with the file button and sheet box
    // disabled, then presses Cancel.
    QTimer::singleShot(50, window.get(), [&] {
        pressedWhileOpening = window->isOpening() && !window->btnFileName->isEnabled() && !window->edSheets->isEnabled();
        QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    });
    // The click returns only once the reading has ended, by the cancel or otherwise.
    QTest::mouseClick(window->btnFileName, Qt::LeftButton);
    EXPECT_TRUE(pressedWhileOpening);
    EXPECT_FALSE(window->isOpening());
    EXPECT_TRUE(window->isVisible());
    // A result of 0 means the dialog was not closed by the cancel.
    EXPECT_EQ(window->result(), 0);
    EXPECT_EQ(window->lblError->text(), QStringLiteral("Чтение книги Excel прервано."));
    EXPECT_EQ(window->pcSteps->currentWidget(), window->tsError);
    EXPECT_FALSE(window->btnSave->isEnabled());
    EXPECT_TRUE(window->btnFileName->isEnabled());
    EXPECT_TRUE(window->edSheets->isEnabled());
    // A screenshot of the cancelled state is saved to the temp folder.
    EXPECT_TRUE(window->grab().save(QDir::temp().filePath(QStringLiteral("import-cancelled-reading.png"))));

    chosen = good;
    // The good workbook opens normally after a cancelled reading.
    QTest::mouseClick(window->btnFileName, Qt::LeftButton);
    EXPECT_EQ(window->sheetRows().recordCount(), 1) << window->lblError->text().toStdString();
    EXPECT_TRUE(window->btnSave->isEnabled());
    EXPECT_TRUE(nav->statements.isEmpty());
    EXPECT_EQ(nav->list(everything), before);

    // Out of a reading the button closes the window.
    QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    EXPECT_EQ(window->result(), int(QDialog::Rejected));
}

// The same while an Excel 97 register of 50,000 rows is read: "Отмена" is
// answered during the reading, not after it.
TEST_F(ShipmentImportDb, CancelStopsAnExcel97WorkbookBeingRead)
{
    QList<qvtest::RegisterWagon> wagons;
    for (int i = 0; i < 50000; ++i) {
        qvtest::RegisterWagon w{QStringLiteral("XLS-CANCEL-%1").arg(i + 1), double(52000000 + i), double(94000000 + i),
                                QDate(2015, 3, 1 + i % 28)};
        w.full = true;
        wagons.append(w);
    }
    const QString path = db->folder() + QStringLiteral("/register-cancel.xls");
    QString error;
    // The test is skipped when python3-xlwt cannot write the file.
    if (!qvtest::writeRegisterXls(path, QStringLiteral("Лист1"), wagons, &error))
        GTEST_SKIP() << error.toStdString();
    window->setFileChooser([&](QWidget *) { return path; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    bool pressedWhileOpening = false;
    // Started at the moment Cancel is pressed. The elapsed time until the click returns is
    // printed, not checked.
    QElapsedTimer sincePressed;
    QTimer::singleShot(50, window.get(), [&] {
        pressedWhileOpening = window->isOpening();
        sincePressed.start();
        QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnFileName, Qt::LeftButton);
    EXPECT_TRUE(pressedWhileOpening);
    std::printf("answered %lld ms after Отмена\n", sincePressed.elapsed());
    EXPECT_FALSE(window->isOpening());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->lblError->text(), QStringLiteral("Чтение книги Excel прервано."));
    EXPECT_FALSE(window->btnSave->isEnabled());
    EXPECT_TRUE(nav->statements.isEmpty());

    // Chosen again and left to read, it opens whole.
    QTest::mouseClick(window->btnFileName, Qt::LeftButton);
    EXPECT_EQ(window->sheetRows().recordCount(), 50000) << window->lblError->text().toStdString();
    EXPECT_TRUE(window->btnSave->isEnabled());
}
