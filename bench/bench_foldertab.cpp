// The folder page over a view of 100,000 rows by 20 columns on the embedded
// database: selecting (then refreshing) the folder until its rows are in the
// grid, against a typed sqlite3 pass over the same rows side by side, and each
// keystroke of incremental search until the grid shows the rows found (keys
// that lengthen the text, Backspace back to a short one, a change of the
// searched column). Then the same folder over 1,000,000 rows: its cost must
// grow with the rows and no faster, and once another folder is selected the
// process must hold little more than before the large one was opened.

#include "benchutil.h"
#include "widetable.h"

#include "qvUiPrompter.h"
#include "fldtab.h"
#include "heaptuning.h"
#include "navigator.h"
#include "qv/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <malloc.h>
#include <ctime>
#include <memory>

namespace {

void addParm(TEntity &e, int id, const QString &name)
{
    auto p = std::make_unique<TEntParm>();
    p->Entity = &e;
    p->parm_id = id;
    p->parmName = name;
    p->parmDescr = name;
    p->colWidth = 80;
    p->specialSign = id == 1 ? (specialKey | specialVisible) : specialVisible;
    e.Parms.Append(std::move(p));
}

// A view of the catalog "bench" as the metadata names it.
std::unique_ptr<TEntity> benchView(int id, const QString &name)
{
    auto e = std::make_unique<TEntity>();
    e->entity_id = id;
    e->ecName = QStringLiteral("bench");
    e->owner = QStringLiteral("dbo");
    e->entType = QStringLiteral("VIEW");
    e->entName = name;
    return e;
}

// The process's resident memory in MB: now (VmRSS) or at its peak (VmHWM).
double residentMb(const char *which)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(which))
            return line.mid(int(std::strlen(which))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts the peak of resident memory afresh from what the process holds now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// One folder page over a catalog, on its own gate: the wide view first, then a
// small view of its first rows (the folder a clerk goes to when leaving it).
struct WideFolder {
    TEntitys entities;
    TEntRelations relations;
    TUserInfo user;
    qv::FolderEnvironment env;
    TNodePrototype root;
    std::unique_ptr<TNavigator> nav;
    std::unique_ptr<TfTab> page;

    bool open(const QString &dir)
    {
        IDbGate *gate = bench::connectEmbeddedGate(QV_SQLITEGATE, dir);
        if (!gate)
            return false;
        qv::NavigatorContext nc;
        nc.gate = gate;
        nav = std::make_unique<TNavigator>(nc);
        auto wide = benchView(1, QStringLiteral("vWide"));
        addParm(*wide, 1, QStringLiteral("id"));
        for (int c = 1; c < 20; ++c)
            addParm(*wide, c + 1,
                    (c % 4 == 0   ? QStringLiteral("f%1")
                     : c % 4 == 1 ? QStringLiteral("s%1")
                     : c % 4 == 2 ? QStringLiteral("d%1")
                                  : QStringLiteral("i%1"))
                        .arg(c));
        auto small = benchView(2, QStringLiteral("vSmall"));
        addParm(*small, 1, QStringLiteral("id"));
        addParm(*small, 2, QStringLiteral("s1"));
        entities.Append(std::move(wide));
        entities.Append(std::move(small));
        env.navigator = nav.get();
        env.entities = &entities;
        env.relations = &relations;
        env.user = &user;
        for (int code : {1, 2}) {
            TNodePrototype *node = root.Children.Add();
            node->entity_code = code;
            node->folderText = code == 1 ? QStringLiteral("Wide") : QStringLiteral("Small");
        }
        qv::TabContext ctx;
        ctx.env = &env;
        ctx.root = &root;
        ctx.dialogs = &qv::UiPrompter::standard();
        page = std::make_unique<TfTab>(ctx, 0x7FFFFFFF, TfTab::Page);
        page->resize(1000, 700);
        page->show();
        page->InitRoot(&root);
        QApplication::processEvents();
        return true;
    }

    // Selects the tree's folder at index until the grid shows its rows.
    void select(int index)
    {
        page->Tree()->setCurrentItem(page->Tree()->topLevelItem(index));
        QApplication::processEvents();
    }

    // Selecting the wide folder, then refreshing it: each time until the grid
    // shows its rows, side by side with the typed pass over the same file.
    bool shown(const QString &file, int rows, int rounds, bench::SideBySide *out, QString *each = nullptr)
    {
        bool first = true, failed = false;
        QAction *refresh = page->findChild<QAction *>(QStringLiteral("acRefresh"));
        if (!refresh)
            return false;
        *out = bench::sideBySide(
            rounds, [&] { return bench::typedPass(file); },
            [&] {
                QElapsedTimer timer;
                timer.start();
                if (first)
                    page->Tree()->setCurrentItem(page->Tree()->topLevelItem(0));
                else
                    refresh->trigger();
                QApplication::processEvents();
                const double ms = timer.nsecsElapsed() / 1e6;
                if (each)
                    *each += QStringLiteral(" %1").arg(ms, 0, 'f', 0);
                first = false;
                failed = failed || page->Rows().recordCount() != rows;
                return ms;
            });
        if (failed)
            std::fprintf(stderr, "the folder shows %d rows of %d\n", page->Rows().recordCount(), rows);
        return !failed;
    }
};

// The processor time this thread has had, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The worst key's processor time: on a busy machine the wall clock also counts
// the time the process waited for a processor.
double worstKeyCpuMs = 0;

// One keystroke on the focused widget, until the grid shows what it found.
double keyMs(QWidget *target, Qt::Key key, const QString &text = QString())
{
    const double cpu = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    if (text.isEmpty())
        QTest::keyClick(target, key);
    else // a letter of any alphabet, as the keyboard sends it
        QTest::sendKeyEvent(QTest::Click, target, key, text, Qt::NoModifier);
    QApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    worstKeyCpuMs = std::max(worstKeyCpuMs, threadCpuMs() - cpu);
    return ms;
}

// The keys of incremental search over the page's rows: each one timed until
// the grid is updated; answers the worst.
double searchKeys(TfTab &page)
{
    QComboBox *column = page.SearchField();
    QLineEdit *edit = page.SearchEdit();
    column->setCurrentIndex(column->findData(QStringLiteral("s1")));
    edit->setFocus();
    QApplication::processEvents(); // the column chosen is on screen before the first key
    double worst = 0;
    const char *worstKey = "";
    auto timed = [&](const char *what, double ms, QString &line) {
        if (ms > worst) {
            worst = ms;
            worstKey = what;
        }
        line += QStringLiteral(" %1").arg(ms, 0, 'f', 1);
    };

    // Keys that lengthen the text: only the rows found are read again.
    QString forward;
    const QString typed = QStringLiteral("груз 5000");
    for (const QChar c : typed)
        timed("a key lengthening the text", keyMs(edit, Qt::Key_unknown, QString(c)), forward);
    const int found = page.Rows().recordCount();
    // Backspace back to one letter: every row is read again each time.
    QString back;
    while (edit->text().size() > 1)
        timed("Backspace", keyMs(edit, Qt::Key_Backspace), back);
    const int widened = page.Rows().recordCount();
    // Another column chosen with the keyboard (down, then back up): every row
    // is read again, in the column's own type.
    QString other;
    column->setFocus();
    QApplication::processEvents();
    timed("a change of the searched column", keyMs(column, Qt::Key_Down), other);
    const int inOther = page.Rows().recordCount();
    timed("a change of the searched column", keyMs(column, Qt::Key_Up), other);
    if (page.Rows().recordCount() != widened)
        std::fprintf(stderr, "the first column back shows %d rows, not %d\n", page.Rows().recordCount(), widened);

    std::printf("search: \"%s\" typed finds %d rows, \"%s\" %d, \"%s\" in the next column %d\n", qPrintable(typed),
                found, qPrintable(edit->text()), widened, qPrintable(edit->text()), inOther);
    std::printf("  each key, ms: typed%s; Backspace%s; column down, up%s\n", qPrintable(forward), qPrintable(back),
                qPrintable(other));
    std::printf("  the worst: %s\n", worstKey);
    return worst;
}

} // namespace

int main(int argc, char *argv[])
{
    qv::keepFreedMemoryForLargeLists(); // as qvhost does
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    using namespace bench;
    QTemporaryDir dir;
    QString file;
    if (!makeWideDatabases(dir.path(), file))
        return 1;
    WideFolder folder;
    if (!folder.open(dir.path()))
        return 1;
    TfTab &page = *folder.page;
    // "--folder N": the folder selected, then refreshed N times, and nothing
    // else, for a profiler to see where its time goes.
    if (argc == 3 && std::strcmp(argv[1], "--folder") == 0) {
        QAction *refresh = page.findChild<QAction *>(QStringLiteral("acRefresh"));
        folder.select(0);
        for (int i = std::atoi(argv[2]); refresh && i > 0; --i) {
            refresh->trigger();
            QApplication::processEvents();
        }
        return page.Rows().recordCount() == rowCount ? 0 : 1;
    }
    // "--search N": the folder selected, then the search keys typed N times,
    // and nothing else, for a profiler to see where a keystroke's time goes.
    if (argc == 3 && std::strcmp(argv[1], "--search") == 0) {
        folder.select(0);
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            page.SearchEdit()->clear(); // the rows stay as the last key left them
            searchKeys(page);
        }
        return page.Rows().recordCount() == rowCount ? 0 : 1;
    }
    constexpr int rounds = 5;
    SideBySide shown;
    if (!folder.shown(file, rowCount, rounds, &shown))
        return 1;

    // Where the time goes: the gate making the packet, the dataset reading it.
    IDbGate *gate = connectEmbeddedGate(QV_SQLITEGATE, dir.path());
    if (!gate)
        return 1;
    QByteArray packet;
    const SideBySide gated = sideBySide(
        rounds, [&] { return typedPass(file); },
        [&] {
            const char *data = nullptr;
            const char *err = nullptr;
            QElapsedTimer timer;
            timer.start();
            gate->Execute("select * from bench.dbo.vWide", data, err, gateModeOpen, true);
            const double ms = timer.nsecsElapsed() / 1e6;
            packet = QByteArray(data ? data : "");
            return ms;
        });
    const SideBySide read = sideBySide(
        rounds, [&] { return typedPass(file); },
        [&] {
            qv::ClientDataSet parsed;
            QElapsedTimer timer;
            timer.start();
            parsed.loadPacket(packet);
            return timer.nsecsElapsed() / 1e6;
        });
    packet = QByteArray();
    std::printf("rows %d x 20 columns, medians of %d rounds side by side\n", rowCount, rounds);
    std::printf("typed sqlite3 pass %.1f ms, folder on screen %.1f ms\n", shown.baseMs, shown.measuredMs);
    ratio("folder selected until the grid shows its rows / typed sqlite3 pass", shown.ratio, 2.0);
    note("  of which the gate into a packet / typed sqlite3 pass", gated.ratio, "x");
    note("  of which the packet into a dataset / typed sqlite3 pass", read.ratio, "x");

    millis("search keystroke until the grid is updated (worst key)", searchKeys(page), 10);
    note("  the worst key's processor time, ms", worstKeyCpuMs, "");

    // Ten times the rows: the same ratio to the typed pass, within a margin.
    constexpr int bigRows = 10 * rowCount;
    QTemporaryDir bigDir;
    QString bigFile;
    if (!makeWideDatabases(bigDir.path(), bigFile, bigRows))
        return 1;
    folder.page.reset(); // the small folder's rows are no longer held
    WideFolder big;
    if (!big.open(bigDir.path()))
        return 1;
    big.select(1); // a clerk on a small folder, about to open the large one
    // What the heap keeps of the 100,000-row folder goes back first: the
    // growth is then all the large folder's own.
    malloc_trim(0);
    const double before = residentMb("VmRSS:");
    resetPeak();
    SideBySide bigShown;
    QString bigRounds;
    if (!big.shown(bigFile, bigRows, rounds, &bigShown, &bigRounds))
        return 1;
    const double peak = residentMb("VmHWM:");
    big.select(1); // the large folder left
    const double after = residentMb("VmRSS:");
    std::printf("rows %d x 20 columns, medians of %d rounds side by side\n", bigRows, rounds);
    std::printf("typed sqlite3 pass %.1f ms, folder on screen %.1f ms (%.2fx the typed pass)\n", bigShown.baseMs,
                bigShown.measuredMs, bigShown.ratio);
    std::printf("  each round (selected, then refreshed), ms:%s\n", qPrintable(bigRounds));
    ratio("its ratio to the typed pass / the 100,000-row folder's", bigShown.ratio / shown.ratio, 1.2);
    // The packet's size, read once more after the peak was taken.
    big.page.reset();
    IDbGate *bigGate = connectEmbeddedGate(QV_SQLITEGATE, bigDir.path());
    const char *data = nullptr, *err = nullptr;
    const double packetMb =
        bigGate && bigGate->Execute("select * from bench.dbo.vWide", data, err, gateModeOpen, true) && data
            ? std::strlen(data) / 1e6
            : 0;
    std::printf("resident memory %.0f MB before the large folder, %.0f MB at its peak, %.0f MB once left; "
                "its packet %.0f MB\n",
                before, peak, after, packetMb);
    note("peak memory growth / the packet's size", (peak - before) / std::max(packetMb, 1.0), "x");
    megabytes("resident memory after the large folder is left, over its level before it opened", after - before, 64);
    return failures == 0 ? 0 : 1;
}
