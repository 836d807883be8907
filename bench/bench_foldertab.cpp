// The folder page over a view of 100,000 rows by 20 columns on the embedded
// database: selecting the folder until its rows are in the grid, against a
// bare sqlite3_step loop over the same rows, and one keystroke of incremental
// search until the grid shows the rows found.

#include "widetable.h"

#include "qvUiPrompter.h"
#include "fldtab.h"
#include "navigator.h"
#include "qv/datagrid.h"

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

    const double bare = bareStep(file);
    QElapsedTimer timer;
    timer.start();
    page.Tree()->setCurrentItem(page.Tree()->topLevelItem(0));
    QApplication::processEvents();
    const double selected = timer.nsecsElapsed() / 1e6;
    if (page.Rows().recordCount() != rowCount) {
        std::fprintf(stderr, "the folder shows %d rows\n", page.Rows().recordCount());
        return 1;
    }
    std::printf("rows %d x 20 columns\nbare sqlite3_step: %.1f ms\nfolder selected until the grid shows its rows: %.1f ms\n"
                "folder / bare sqlite3_step: %.2fx (limit 6x)\n",
                rowCount, bare, selected, selected / bare);

    // Where the time goes: the gate making the packet, the dataset reading it.
    const char *data = nullptr;
    const char *err = nullptr;
    timer.restart();
    gate->Execute("select * from bench.dbo.vWide", data, err, gateModeOpen, true);
    const double gated = timer.nsecsElapsed() / 1e6;
    const QByteArray packet(data ? data : "");
    qv::ClientDataSet parsed;
    timer.restart();
    parsed.loadPacket(packet);
    const double read = timer.nsecsElapsed() / 1e6;
    std::printf("  of which: gate into a packet %.2fx, packet into a dataset %.2fx, the page %.2fx\n", gated / bare,
                read / bare, (selected - gated - read) / bare);

    page.SearchField()->setCurrentIndex(page.SearchField()->findData(QStringLiteral("s1")));
    QLineEdit *edit = page.SearchEdit();
    double worst = 0;
    int found = 0;
    const QString typed = QStringLiteral("груз 5000");
    for (int i = 1; i <= typed.size(); ++i) {
        timer.restart();
        edit->setText(typed.left(i));
        emit edit->textEdited(edit->text());
        QApplication::processEvents();
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        found = page.Rows().recordCount();
    }
    std::printf("search keystroke until the grid is updated: worst %.1f ms over %d keys, %d rows found "
                "(limit 50 ms)\n",
                worst, int(typed.size()), found);
    return 0;
}
