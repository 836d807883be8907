/*
 * Tests the export dialog and the desktop opener together: captions and ticks, moving title nodes,
 * writing and opening the workbook, cut texts, and what the clerk is told when the workbook isn't
 * shown. FakePrompter stands in for every message box and for the dialog's exec, so each test
 * drives the dialog through onExec and reads back what would have been shown. The opener tests run
 * real shell scripts as the desktop opener and spin the event loop to watch them end.
 */
#include "uExp2Exc.h"
#include "layoutcheck.h"
#include "qv/datagrid.h"
#include "qvUiPrompter.h"
#include "qv/xlsreader.h"
#include "xlsxreadback.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/types.h>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Answers the dialog without showing it and records what would have been shown.
class FakePrompter : public UiPrompter
{
public:
    // Accepts unless a test replaces it; a test that needs ticks changed does so here, on the
    // dialog as exec would have shown it.
    std::function<int(QDialog &)> onExec = [](QDialog &) { return int(QDialog::Accepted); };
    bool opens = true;
    bool realOpen = false; // hand the file to the desktop opener as the program does
    int execs = 0;
    QStringList errors, infos, warnings, opened;

    void error(QWidget *, const QString &t) override { errors << t; }
    void warning(QWidget *, const QString &t) override { warnings << t; }
    void information(QWidget *, const QString &t) override { infos << t; }
    int exec(QDialog &d) override { ++execs; return onExec(d); }
    bool openFile(const QString &p, std::function<void()> notShown) override
    {
        opened << p;
        // With realOpen the base class starts the opener and calls notShown as in the program;
        // otherwise nothing is started and opens is the result.
        return realOpen ? UiPrompter::openFile(p, std::move(notShown)) : opens;
    }
};

class Grd2ExcelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every column is Text and its field name is its title.
        auto col = [](const char *title, bool visible) {
            ExportColumn c;
            c.fieldName = QString::fromUtf8(title);
            c.titleLevels = QString::fromUtf8(title).split(u'|');
            c.visible = visible;
            c.kind = ExportValueKind::Text;
            return c;
        };
        // a and b share the group G, so the header has two rows; c is hidden and starts unticked,
        // so by default only a and b are exported.
        sheet.columns = {col("G|a", true), col("G|b", true), col("c", false)};
        rows.rows = {{"1", "2", "3"}};
        sheet.rows = &rows;
    }
    void TearDown() override
    {
        // Each workbook handed to the opener is removed after the test.
        for (const auto &f : prompter.opened)
            QFile::remove(f);
    }

    FakePrompter prompter;
    ExportSheet sheet;
    VectorExportRows rows;
};

QTreeWidgetItem *findItem(QTreeWidget *tv, const QString &text)
{
    const auto found = tv->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // First item anywhere in the tree whose text matches exactly, or null.
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

TEST_F(Grd2ExcelTest, CaptionsAndStartingTicks)
{
    TfGrd2Excel dlg(nullptr, &prompter);
    EXPECT_EQ(dlg.windowTitle(), "Параметры экспорта");
    EXPECT_EQ(dlg.btnUp->text(), "Вверх");
    EXPECT_EQ(dlg.btnDown->text(), "Вниз");
    EXPECT_EQ(dlg.btnCheck->text(), "снять");
    EXPECT_EQ(dlg.btnUncheck->text(), "выбрать");
    EXPECT_EQ(dlg.cbFilterApplyed->text(), "с учетом фильтра");
    EXPECT_FALSE(dlg.cbFilterApplyed->isChecked());
    EXPECT_EQ(dlg.btnOk->text(), "Ok");
    EXPECT_EQ(dlg.btnCancel->text(), "Cancel");

    dlg.fillTree(buildExportTitleTree(sheet.columns));
    QTreeWidgetItem *group = findItem(dlg.tv, "G");
    ASSERT_TRUE(group);
    // G groups a and b, is shown expanded, and has no tick of its own.
    EXPECT_FALSE(group->flags() & Qt::ItemIsUserCheckable);    // a group has no tick
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(findItem(dlg.tv, "a")->checkState(0), Qt::Checked);
    EXPECT_EQ(findItem(dlg.tv, "c")->checkState(0), Qt::Unchecked); // hidden in the grid

    // btnCheck, captioned снять, unticks every column; btnUncheck, captioned выбрать, ticks every
    // one, the hidden c included.
    dlg.btnCheck->click();
    EXPECT_EQ(findItem(dlg.tv, "a")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(findItem(dlg.tv, "b")->checkState(0), Qt::Unchecked);
    dlg.btnUncheck->click();
    EXPECT_EQ(findItem(dlg.tv, "c")->checkState(0), Qt::Checked);
}

TEST_F(Grd2ExcelTest, MovingNodesReordersSiblingsOnly)
{
    TfGrd2Excel dlg(nullptr, &prompter);
    dlg.fillTree(buildExportTitleTree(sheet.columns));
    findItem(dlg.tv, "c")->setCheckState(0, Qt::Checked);
    dlg.tv->setCurrentItem(findItem(dlg.tv, "c"));
    // Moves stay among siblings: c, a top-level node, passes the whole group G, while a can go no
    // further than after b.
    dlg.btnUp->click();                       // before the group
    dlg.btnUp->click();                       // already first: stays
    dlg.tv->setCurrentItem(findItem(dlg.tv, "a"));
    dlg.btnDown->click();                     // after "b" inside the group
    dlg.btnDown->click();                     // already last among its siblings
    const auto tree = dlg.titleTree();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].text, "c");
    EXPECT_TRUE(tree[0].exported);            // the tick moves with the node
    ASSERT_EQ(tree[1].children.size(), 2u);
    EXPECT_EQ(tree[1].children[0].text, "b");
    EXPECT_EQ(tree[1].children[1].text, "a");
    // Sheet columns follow the new order: c is 2, b is 1, a is 0.
    EXPECT_EQ(planExportHeader(tree).columns, (std::vector<int>{2, 1, 0}));
}

TEST_F(Grd2ExcelTest, ExportWritesAndOpensTheWorkbook)
{
    prompter.onExec = [](QDialog &d) {
        auto &dlg = static_cast<TfGrd2Excel &>(d);
        // With c ticked there are three workbook columns; c's single title level spans both header
        // rows, so its title is at C1 and its value at C3.
        findItem(dlg.tv, "c")->setCheckState(0, Qt::Checked); // ticking a hidden column exports it
        return int(QDialog::Accepted);
    };
    TfGrd2Excel dlg(nullptr, &prompter);
    dlg.ExportGrid(sheet);
    EXPECT_EQ(prompter.execs, 1);
    ASSERT_EQ(prompter.opened.size(), 1);
    const QString path = prompter.opened.first();
    EXPECT_EQ(path, dlg.exportedFile());
    EXPECT_TRUE(path.endsWith(".xlsx"));
    EXPECT_TRUE(test::isZipFile(path));
    EXPECT_TRUE(prompter.errors.isEmpty());
    EXPECT_TRUE(prompter.infos.isEmpty());
    if (test::unzipAvailable()) {
        const auto x = test::readXlsx(path);
        EXPECT_EQ(x.value("C1"), "c");
        EXPECT_EQ(x.value("C3"), "3");
    }
}

TEST_F(Grd2ExcelTest, NothingToOpenItTellsThePath)
{
    // The opener reports it could not open, so the path is told as information and the file stays.
    prompter.opens = false;
    TfGrd2Excel dlg(nullptr, &prompter);
    dlg.ExportGrid(sheet);
    ASSERT_EQ(prompter.infos.size(), 1);
    EXPECT_TRUE(prompter.infos.first().contains(prompter.opened.value(0)));
    EXPECT_TRUE(QFile::exists(prompter.opened.value(0)));
}

// A text past what an Excel cell holds: that cell gets the first 32,767
// characters, every other row goes out whole, and the clerk is told the row.
TEST_F(Grd2ExcelTest, TextPastTheCellLimitIsCutAndItsRowNamed)
{
    // Two header rows put the long text's row, the second data row, at workbook row 4; the reader
    // counts from 0, so it is row 3 there.
    rows.rows = {{"1", "2", "3"}, {"x", QString(100000, u'я'), "y"}, {"4", "5", "6"}};
    TfGrd2Excel dlg(nullptr, &prompter);
    dlg.ExportGrid(sheet);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join('\n').toStdString();
    EXPECT_EQ(prompter.warnings, QStringList{QStringLiteral("Текст длиннее 32 767 знаков не помещается в ячейку Excel и "
                                                            "выгружен не полностью, до первых 32 767 знаков. Строки книги: 4.")});
    ASSERT_EQ(prompter.opened.size(), 1);
    qv::xls::Reader reader;
    ASSERT_TRUE(reader.open(prompter.opened.first())) << reader.errorText().toStdString();
    qv::xls::Sheet read;
    ASSERT_TRUE(reader.sheet(reader.sheetNames().value(0), &read)) << reader.errorText().toStdString();
    EXPECT_EQ(read.cell(3, 1).text, QString(32767, u'я'));
    EXPECT_EQ(read.cell(3, 0).text, "x");
    EXPECT_EQ(read.cell(4, 1).text, "5");

    // A character outside the basic plane counts once and is never split.
    rows.rows = {{"x", QString(32766, u'я') + QStringLiteral("😀😀"), "y"}};
    prompter.warnings.clear();
    prompter.opened.clear();
    dlg.ExportGrid(sheet);
    EXPECT_EQ(prompter.warnings.size(), 1);
    ASSERT_TRUE(reader.open(prompter.opened.value(0)));
    ASSERT_TRUE(reader.sheet(reader.sheetNames().value(0), &read));
    EXPECT_EQ(read.cell(2, 1).text, QString(32766, u'я') + QStringLiteral("😀"));
}

namespace {

// A shell script in dir, ready to run.
QString script(const QTemporaryDir &dir, const char *name, const QByteArray &body)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // A /bin/sh shebang and a closing newline wrap the body; owner-only execute permission is
    // enough to run it.
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Runs the event loop until done() or ms have passed; done() then.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    // qWait processes events, so timers, the opener's end and the prompter's callbacks can run
    // while waiting.
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // Trimmed so the newline echo writes is dropped; a missing file gives an empty array, which
    // the waits read as not yet.
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

} // namespace

// The opener is started and left to itself: only a missing one is a failure.
TEST(DesktopOpen, TheOpenerStartsOnItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    const QString seen = dir.filePath(QStringLiteral("seen"));
    // The script writes its first argument to seen, showing the opener got the file path; the call
    // does not wait for it.
    EXPECT_TRUE(qv::openWithDesktop(file, script(dir, "opens", "echo \"$1\" > '" + seen.toUtf8() + "'")));
    EXPECT_TRUE(waitUntil([&] { return QString::fromUtf8(contentOf(seen)) == file; }, 5000));
    // A missing opener program is the failure openWithDesktop reports.
    EXPECT_FALSE(qv::openWithDesktop(file, dir.filePath(QStringLiteral("missing"))));

    UiPrompter standard;
    // The default opener is xdg-open; replacing it with a missing program makes openFile fail.
    EXPECT_EQ(standard.desktopOpener(), QStringLiteral("xdg-open"));
    standard.setDesktopOpener(dir.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(standard.openFile(file));
}

// An opener that never returns (xdg-open waiting for the spreadsheet program
// to close) keeps the window alive: the export is done at once and the event
// loop goes on running while the opener still runs.
TEST_F(Grd2ExcelTest, TheWindowRunsOnWhileTheOpenerStaysOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    prompter.realOpen = true;
    // The script writes its pid and then execs sleep, so that pid stays the running opener until
    // it is killed.
    prompter.setDesktopOpener(script(dir, "stays", "echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 600"));

    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    QElapsedTimer took;
    qint64 exportMs = -1;
    // Run from a zero timer so the export happens inside the event loop that waitUntil spins, with
    // the tick timer firing around it.
    QTimer::singleShot(0, [&] {
        took.start();
        ExportGridToExcel(sheet, nullptr, &prompter);
        exportMs = took.elapsed();
    });
    ASSERT_TRUE(waitUntil([&] { return exportMs >= 0; }, 20000));
    EXPECT_LT(exportMs, 2000);
    EXPECT_TRUE(prompter.infos.isEmpty()) << prompter.infos.join(u' ').toStdString(); // handed over: nothing to tell
    ASSERT_EQ(prompter.opened.size(), 1);

    // The opener runs and does not return; the window's timers go on firing.
    ASSERT_TRUE(waitUntil([&] { return !contentOf(pidFile).isEmpty(); }, 5000));
    const pid_t pid = pid_t(contentOf(pidFile).toLongLong());
    ASSERT_GT(pid, 0);
    const int before = ticks;
    QTest::qWait(300);
    // A 10 ms timer over 300 ms fires about 30 times; at least 10 shows the loop was not blocked.
    EXPECT_GE(ticks - before, 10);
    // Signal 0 only checks that the process still exists.
    EXPECT_EQ(::kill(pid, 0), 0) << "the opener should still be running";
    EXPECT_TRUE(prompter.infos.isEmpty());
    // Ended without having shown the workbook: the clerk is told where it is.
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return !prompter.infos.isEmpty(); }, 5000));
    EXPECT_TRUE(prompter.infos[0].contains(prompter.opened.value(0))) << prompter.infos[0].toStdString();

    // Without the opener the clerk is told at once where the workbook is.
    prompter.setDesktopOpener(dir.filePath(QStringLiteral("missing")));
    took.start();
    ExportGridToExcel(sheet, nullptr, &prompter);
    EXPECT_LT(took.elapsed(), 2000);
    ASSERT_EQ(prompter.infos.size(), 2);
    EXPECT_TRUE(prompter.infos[1].contains(prompter.opened.value(1))) << prompter.infos[1].toStdString();
}

// xdg-open on a desktop with no program for .xlsx ends after a while with a
// failure: the window runs on meanwhile, and then the clerk is told where the
// workbook was written; an opener that shows the workbook tells nothing.
TEST_F(Grd2ExcelTest, AnOpenerThatEndsWithAFailureSaysWhereTheWorkbookIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    prompter.realOpen = true;
    const struct
    {
        const char *name;
        int exitCode;
    } openers[] = {{"fails", 3}, {"shows", 0}};
    for (const auto &o : openers) {
        const QString ended = dir.filePath(QString::fromLatin1(o.name) + QStringLiteral(".ended"));
        prompter.setDesktopOpener(script(dir, o.name,
                                         "sleep 1; echo \"$1\" > '" + ended.toUtf8() + "'; exit "
                                             + QByteArray::number(o.exitCode)));
        prompter.infos.clear();
        prompter.opened.clear();

        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        QElapsedTimer took;
        took.start();
        ExportGridToExcel(sheet, nullptr, &prompter);
        EXPECT_LT(took.elapsed(), 1000) << o.name; // not waited for
        ASSERT_EQ(prompter.opened.size(), 1) << o.name;
        const QString path = prompter.opened[0];
        EXPECT_TRUE(QFile::exists(path)) << o.name;
        EXPECT_TRUE(prompter.infos.isEmpty()) << o.name;

        // While the opener runs, the window's timers go on firing.
        QTest::qWait(300);
        EXPECT_GE(ticks, 10) << o.name;
        EXPECT_TRUE(prompter.infos.isEmpty()) << o.name;

        ASSERT_TRUE(waitUntil([&] { return !contentOf(ended).isEmpty(); }, 10000)) << o.name;
        EXPECT_EQ(QString::fromUtf8(contentOf(ended)), path) << o.name;
        // Only a nonzero exit brings the message, and exactly once.
        if (o.exitCode != 0) {
            ASSERT_TRUE(waitUntil([&] { return !prompter.infos.isEmpty(); }, 5000)) << o.name;
            ASSERT_EQ(prompter.infos.size(), 1);
            EXPECT_EQ(prompter.infos[0],
                      QStringLiteral("Не найдена программа для открытия книги Excel.\nКнига сохранена в файле:\n") + path);
        } else {
            // shows has finished by now, and its zero exit must bring no message.
            QTest::qWait(1000); // the opener has ended meanwhile
            EXPECT_TRUE(prompter.infos.isEmpty()) << prompter.infos.join(u' ').toStdString();
        }
        QFile::remove(path);
    }
}

// A prompter gone before its opener ends is not called.
TEST(DesktopOpen, AnOpenerEndingAfterItsPrompterIsGoneTellsNoOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ended = dir.filePath(QStringLiteral("ended"));
    int told = 0;
    {
        UiPrompter prompter;
        // The script ends 0.3 s after the prompter below has left its scope.
        prompter.setDesktopOpener(script(dir, "fails", "sleep 0.3; echo x > '" + ended.toUtf8() + "'; exit 1"));
        EXPECT_TRUE(prompter.openFile(dir.filePath(QStringLiteral("book.xlsx")), [&told] { ++told; }));
    }
    ASSERT_TRUE(waitUntil([&] { return !contentOf(ended).isEmpty(); }, 5000));
    QTest::qWait(500);
    // The opener has written its file and exited with 1, yet the destroyed prompter's callback
    // never ran.
    EXPECT_EQ(told, 0);

    // The same opener with its prompter alive tells.
    UiPrompter prompter;
    // Reuses the script written above; it fails again, and this time told becomes 1.
    prompter.setDesktopOpener(dir.filePath(QStringLiteral("fails")));
    EXPECT_TRUE(prompter.openFile(dir.filePath(QStringLiteral("book.xlsx")), [&told] { ++told; }));
    EXPECT_TRUE(waitUntil([&] { return told == 1; }, 5000));
}

TEST_F(Grd2ExcelTest, CancelNoRowsAndNoColumns)
{
    // A rejected dialog writes and opens nothing.
    prompter.onExec = [](QDialog &) { return int(QDialog::Rejected); };
    ExportGridToExcel(sheet, nullptr, &prompter);
    EXPECT_EQ(prompter.execs, 1);
    EXPECT_TRUE(prompter.opened.isEmpty());

    ExportSheet closed;
    closed.columns = sheet.columns;
    // rows is null here, so ExportGridToExcel returns before exec and execs stays 1.
    ExportGridToExcel(closed, nullptr, &prompter);
    EXPECT_EQ(prompter.execs, 1);             // no data: the dialog is not shown

    prompter.onExec = [](QDialog &d) {
        // Unticking every column before accepting leaves nothing to export, which is an error and
        // writes nothing.
        static_cast<TfGrd2Excel &>(d).btnCheck->click();
        return int(QDialog::Accepted);
    };
    ExportGridToExcel(sheet, nullptr, &prompter);
    EXPECT_EQ(prompter.errors, QStringList{"Не выбрано ни одной колонки для экспорта"});
    EXPECT_TRUE(prompter.opened.isEmpty());
}

TEST_F(Grd2ExcelTest, ExportOfADataGrid)
{
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({Field("code", FieldType::String, 10), Field("name", FieldType::String, 30),
                                  Field("weight", FieldType::Integer), Field("secret", FieldType::String, 10)}));
    const struct { const char *code, *name; int weight; } data[] = {{"007", "Уголь", 12}, {"010", "Лес", 3}};
    for (const auto &r : data) {
        ds.append();
        ds.setValue(u"code", QString::fromLatin1(r.code));
        ds.setValue(u"name", QString::fromUtf8(r.name));
        ds.setValue(u"weight", r.weight);
        ds.setValue(u"secret", QStringLiteral("x"));
        ASSERT_TRUE(ds.post());
    }
    ASSERT_TRUE(ds.setFilterText(QStringLiteral("weight > 5")));
    ds.setFiltered(true);

    DataGrid grid;
    // The hidden secret column starts unticked and is not exported.
    GridColumns cols(4);
    cols[0].fieldName = "code";
    cols[0].title = "Код";
    cols[1].fieldName = "name";
    cols[1].title = "Груз|Наименование";
    cols[2].fieldName = "weight";
    cols[2].title = "Груз|Вес";
    cols[3].fieldName = "secret";
    cols[3].title = "Тайна";
    cols[3].visible = false;
    grid.setDataSet(&ds);
    grid.setColumns(cols);

    // The dialog's filter box decides whether the filter weight > 5 applies: unticked, both rows
    // go out; ticked, 010 with weight 3 is left out.
    for (bool filterBox : {false, true}) {
        prompter.opened.clear();
        prompter.onExec = [filterBox](QDialog &d) {
            static_cast<TfGrd2Excel &>(d).cbFilterApplyed->setChecked(filterBox);
            return int(QDialog::Accepted);
        };
        ExportGridToExcel(&grid, nullptr, &prompter);
        ASSERT_EQ(prompter.opened.size(), 1);
        if (!test::unzipAvailable())
            continue;
        const auto x = test::readXlsx(prompter.opened.first());
        QFile::remove(prompter.opened.first());
        ASSERT_TRUE(x.ok);
        EXPECT_EQ(x.value("A1"), "Код");
        EXPECT_EQ(x.value("B1"), "Груз");
        EXPECT_EQ(x.value("C2"), "Вес");
        // Код has one level in a two-row header, so its cell merges A1:A2; Груз spans name and
        // weight, B1:C1.
        EXPECT_TRUE(x.merges.contains("A1:A2"));
        EXPECT_TRUE(x.merges.contains("B1:C1"));
        EXPECT_FALSE(x.cells.contains("D1"));           // the hidden column is left out
        EXPECT_EQ(x.value("A3"), "007");
        EXPECT_EQ(x.cells["A3"].type, "s");             // as text: the zeros stay
        EXPECT_EQ(x.cells.contains("A4"), !filterBox);  // the filter box leaves "010" out
    }
    prompter.opened.clear();

    ds.close();
    // One exec per pass of the loop above makes 2; a closed dataset skips the dialog.
    ExportGridToExcel(&grid, nullptr, &prompter);       // no open dataset: nothing happens
    EXPECT_EQ(prompter.execs, 2);
}

TEST_F(Grd2ExcelTest, OpensWithEverythingReadable)
{
    QStringList problems;
    prompter.onExec = [&problems](QDialog &d) {
        // The layout check runs on the dialog as exec would show it; rejecting then leaves nothing
        // to write.
        problems = qv::testing::checkWindowAtOpeningSize(&d, QStringLiteral("shared-export"));
        return int(QDialog::Rejected);
    };
    TfGrd2Excel dlg(nullptr, &prompter);
    dlg.ExportGrid(sheet);
    ASSERT_EQ(prompter.execs, 1);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
