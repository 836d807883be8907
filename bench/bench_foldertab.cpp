// The folder page over a view of 100,000 rows by 20 columns on the embedded
// database: selecting (then refreshing) the folder until its rows are in the
// grid, against a bare sqlite3_step loop over the same rows side by side, and
// each keystroke of incremental search until the grid shows the rows found.
// Then the same folder over 1,000,000 rows: its cost must grow with the rows
// and no faster, and its peak memory is printed against the packet's size.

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
#include <QTreeWidget>

#include <malloc.h>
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

// One folder page showing the wide view of a catalog, on its own gate.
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
        auto wide = std::make_unique<TEntity>();
        wide->entity_id = 1;
        wide->ecName = QStringLiteral("bench");
        wide->owner = QStringLiteral("dbo");
        wide->entType = QStringLiteral("VIEW");
        wide->entName = QStringLiteral("vWide");
        addParm(*wide, 1, QStringLiteral("id"));
        for (int c = 1; c < 20; ++c)
            addParm(*wide, c + 1,
                    (c % 4 == 0   ? QStringLiteral("f%1")
                     : c % 4 == 1 ? QStringLiteral("s%1")
                     : c % 4 == 2 ? QStringLiteral("d%1")
                                  : QStringLiteral("i%1"))
                        .arg(c));
        entities.Append(std::move(wide));
        env.navigator = nav.get();
        env.entities = &entities;
        env.relations = &relations;
        env.user = &user;
        TNodePrototype *node = root.Children.Add();
        node->entity_code = 1;
        node->folderText = QStringLiteral("Wide");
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

    // Selecting the folder, then refreshing it: each time until the grid
    // shows its rows, side by side with the bare step over the same file.
    bool shown(const QString &file, int rows, int rounds, bench::SideBySide *out, QString *each = nullptr)
    {
        bool first = true, failed = false;
        QAction *refresh = page->findChild<QAction *>(QStringLiteral("acRefresh"));
        if (!refresh)
            return false;
        *out = bench::sideBySide(
            rounds, [&] { return bench::bareStep(file); },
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
        rounds, [&] { return bareStep(file); },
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
        rounds, [&] { return bareStep(file); },
        [&] {
            qv::ClientDataSet parsed;
            QElapsedTimer timer;
            timer.start();
            parsed.loadPacket(packet);
            return timer.nsecsElapsed() / 1e6;
        });
    packet = QByteArray();
    std::printf("rows %d x 20 columns, medians of %d rounds side by side\n", rowCount, rounds);
    std::printf("bare sqlite3_step %.1f ms, folder on screen %.1f ms\n", shown.baseMs, shown.measuredMs);
    ratio("folder selected until the grid shows its rows / bare step", shown.ratio, 2.0);
    note("  of which the gate into a packet / bare step", gated.ratio, "x");
    note("  of which the packet into a dataset / bare step", read.ratio, "x");

    page.SearchField()->setCurrentIndex(page.SearchField()->findData(QStringLiteral("s1")));
    QApplication::processEvents(); // the field chosen is on screen before the first key
    QLineEdit *edit = page.SearchEdit();
    double worst = 0;
    int found = 0;
    QString keys; // each key's milliseconds, for where the worst one went
    const QString typed = QStringLiteral("груз 5000");
    for (int i = 1; i <= typed.size(); ++i) {
        QElapsedTimer timer;
        timer.start();
        edit->setText(typed.left(i));
        emit edit->textEdited(edit->text());
        QApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        keys += QStringLiteral(" %1").arg(ms, 0, 'f', 1);
        found = page.Rows().recordCount();
    }
    std::printf("search typed over %d keys, %d rows found\n", int(typed.size()), found);
    millis("search keystroke until the grid is updated (worst key)", worst, 10);
    std::printf("  each key, ms:%s\n", qPrintable(keys));

    // Ten times the rows: the same ratio to the bare step, within a margin.
    constexpr int bigRows = 10 * rowCount;
    QTemporaryDir bigDir;
    QString bigFile;
    if (!makeWideDatabases(bigDir.path(), bigFile, bigRows))
        return 1;
    folder.page.reset(); // the small folder's rows are no longer held
    WideFolder big;
    if (!big.open(bigDir.path()))
        return 1;
    // What the heap keeps of the small folder goes back first: the growth is
    // then all the large folder's own.
    malloc_trim(0);
    const double before = residentMb("VmRSS:");
    resetPeak();
    SideBySide bigShown;
    QString bigRounds;
    if (!big.shown(bigFile, bigRows, rounds, &bigShown, &bigRounds))
        return 1;
    const double peak = residentMb("VmHWM:");
    std::printf("rows %d x 20 columns, medians of %d rounds side by side\n", bigRows, rounds);
    std::printf("bare sqlite3_step %.1f ms, folder on screen %.1f ms (%.2fx the bare step)\n", bigShown.baseMs,
                bigShown.measuredMs, bigShown.ratio);
    std::printf("  each round (selected, then refreshed), ms:%s\n", qPrintable(bigRounds));
    ratio("its ratio to the bare step / the 100,000-row folder's", bigShown.ratio / shown.ratio, 1.2);
    // The packet's size, read once more after the peak was taken.
    big.page.reset();
    IDbGate *bigGate = connectEmbeddedGate(QV_SQLITEGATE, bigDir.path());
    const char *data = nullptr, *err = nullptr;
    const double packetMb =
        bigGate && bigGate->Execute("select * from bench.dbo.vWide", data, err, gateModeOpen, true) && data
            ? std::strlen(data) / 1e6
            : 0;
    std::printf("resident memory %.0f MB before the folder, %.0f MB at its peak; its packet %.0f MB\n", before, peak,
                packetMb);
    note("peak memory growth / the packet's size", (peak - before) / std::max(packetMb, 1.0), "x");
    return failures == 0 ? 0 : 1;
}
