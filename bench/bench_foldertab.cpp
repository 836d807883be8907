// The folder page over a view of 100,000 rows by 20 columns on the embedded
// database: selecting (then refreshing) the folder until its rows are in the
// grid, against a bare sqlite3_step loop over the same rows side by side, and
// each keystroke of incremental search until the grid shows the rows found.

#include "benchutil.h"
#include "widetable.h"

#include "qvUiPrompter.h"
#include "fldtab.h"
#include "navigator.h"
#include "qv/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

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

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    using namespace bench;
    QTemporaryDir dir;
    QString file;
    if (!makeWideDatabases(dir.path(), file))
        return 1;
    IDbGate *gate = connectEmbeddedGate(QV_SQLITEGATE, dir.path());
    if (!gate)
        return 1;
    qv::NavigatorContext nc;
    nc.gate = gate;
    TNavigator nav(nc);

    TEntitys entities;
    auto wide = std::make_unique<TEntity>();
    wide->entity_id = 1;
    wide->ecName = QStringLiteral("bench");
    wide->owner = QStringLiteral("dbo");
    wide->entType = QStringLiteral("VIEW");
    wide->entName = QStringLiteral("vWide");
    addParm(*wide, 1, QStringLiteral("id"));
    for (int c = 1; c < 20; ++c)
        addParm(*wide, c + 1,
                (c % 4 == 0 ? QStringLiteral("f%1") : c % 4 == 1 ? QStringLiteral("s%1") : c % 4 == 2 ? QStringLiteral("d%1") : QStringLiteral("i%1"))
                    .arg(c));
    entities.Append(std::move(wide));
    TEntRelations relations;
    TUserInfo user;
    qv::FolderEnvironment env;
    env.navigator = &nav;
    env.entities = &entities;
    env.relations = &relations;
    env.user = &user;
    TNodePrototype root;
    TNodePrototype *node = root.Children.Add();
    node->entity_code = 1;
    node->folderText = QStringLiteral("Wide");

    qv::UiPrompter &dialogs = qv::UiPrompter::standard();
    qv::TabContext ctx;
    ctx.env = &env;
    ctx.root = &root;
    ctx.dialogs = &dialogs;
    TfTab page(ctx, 0x7FFFFFFF, TfTab::Page);
    page.resize(1000, 700);
    page.show();
    page.InitRoot(&root);
    QApplication::processEvents();

    // Selecting the folder, then refreshing it: each time until the grid shows its rows.
    constexpr int rounds = 5;
    bool first = true, failed = false;
    QAction *refresh = page.findChild<QAction *>(QStringLiteral("acRefresh"));
    const SideBySide shown = sideBySide(
        rounds, [&] { return bareStep(file); },
        [&] {
            QElapsedTimer timer;
            timer.start();
            if (first)
                page.Tree()->setCurrentItem(page.Tree()->topLevelItem(0));
            else
                refresh->trigger();
            QApplication::processEvents();
            const double ms = timer.nsecsElapsed() / 1e6;
            first = false;
            failed = failed || page.Rows().recordCount() != rowCount;
            return ms;
        });
    if (failed || !refresh) {
        std::fprintf(stderr, "the folder shows %d rows\n", page.Rows().recordCount());
        return 1;
    }

    // Where the time goes: the gate making the packet, the dataset reading it.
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
    std::printf("rows %d x 20 columns, medians of %d rounds side by side\n", rowCount, rounds);
    std::printf("bare sqlite3_step %.1f ms, folder on screen %.1f ms\n", shown.baseMs, shown.measuredMs);
    ratio("folder selected until the grid shows its rows / bare step", shown.ratio, 3.5);
    note("  of which the gate into a packet / bare step", gated.ratio, "x");
    note("  of which the packet into a dataset / bare step", read.ratio, "x");

    page.SearchField()->setCurrentIndex(page.SearchField()->findData(QStringLiteral("s1")));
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
    millis("search keystroke until the grid is updated (worst key)", worst, 20);
    std::printf("  each key, ms:%s\n", qPrintable(keys));
    return failures == 0 ? 0 : 1;
}
