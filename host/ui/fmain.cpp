/*
 * Builds the program's main window: a tab widget of folder pages at the bottom edge, menus and a
 * tool bar, and a status bar of five panels. The window owns the navigator, which is built first
 * from the context's metadata and gate, and the SQL monitor, which shows the navigator's query
 * log. Pages come from the context's page factory; the first is made on the first show, and later
 * ones are copied from the active page. Each view action in the menu and on the tool bar forwards
 * to the action of the same name on the active page. syncViewActions copies the page's check marks
 * back when the page changes or reports a region change. On every resize the tool bar's actions
 * are packed again into as many bars as the width needs.
 */
#include "fmain.h"

#include "qvUiPrompter.h"
#include "fchangepsw.h"
#include "folderpage.h"
#include "fsqlmonitor.h"
#include "menumodel.h"
#include "metadatasequence.h"
#include "pagerules.h"
#include "qvWindowSize.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QStyle>
#include <QToolBar>

namespace {
// The mask of document commands a page of the main window offers.
constexpr int kPageCommands = 0x7FFFFFFF;

// A view action's object name and its caption, kept as UTF-8; the name is also how the matching
// action on a page is looked up.
struct ViewAction {
    const char *name;
    const char *caption;
};
// The actions of the folder page that the main window mirrors.
const ViewAction kViewActions[] = {
    {"acShowFoldersTree", "Дерево папок"},
    {"acShowPropertyRegion", "Область \"информация\""},
    {"acShowStatusRegion", "Область \"статус\""},
    {"acShowCommandsRegion", "Область \"команды\""},
    {"acShowQueryRegion", "Область \"запрос\""},
    {"acShowSearchPanel", "Панель инкрементального поиска"},
    {"acShowFilterPanel", "Панель фильтра"},
};
} // namespace

// Members are set up in their declaration order, so m_ctx is ready before the error window is
// chosen. m_ownErrors is made only when the context brings no error window, and it needs
// m_ctx.dialogs. m_errors then refers to whichever window exists.
TfMain::TfMain(qv::MainContext context, QWidget *parent)
    : QMainWindow(parent), m_ctx(std::move(context)),
      m_ownErrors(m_ctx.errors ? nullptr : std::make_unique<qv::ErrorWindow>(*m_ctx.dialogs)),
      m_errors(m_ctx.errors ? *m_ctx.errors : *m_ownErrors)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(m_ctx.title);
    resize(800, 600);

    // User info and variables are passed only when metadata was loaded; otherwise the navigator
    // gets them as null.
    qv::NavigatorContext nc;
    nc.gate = m_ctx.gate;
    if (m_ctx.metadata) {
        nc.userInfo = &m_ctx.metadata->UserInfo;
        nc.variables = &m_ctx.metadata->Variables;
    }
    nc.serviceDb = m_ctx.serviceDb;
    nc.ui = this;
    nc.folders = m_ctx.folders;
    m_nav = std::make_unique<TNavigator>(nc);

    // Parented to the window, so the pages inside it live as its children until the destructor
    // deletes the tab widget.
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setTabPosition(QTabWidget::South);
    setCentralWidget(pcMain);
    connect(pcMain, &QTabWidget::currentChanged, this, &TfMain::syncViewActions);

    buildMenus();

    // A width of 0 marks the last panel, which gets no minimum and a stretch factor of 1 and so
    // takes the rest of the bar. Panels 1 and 3 start empty and are filled in firstShow.
    const int widths[] = {54, 150, 76, 150, 0};
    const char *texts[] = {"Оператор", "", "Пользователь", "", ""};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(QString::fromUtf8(texts[i]), this);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        // The designed widths were made for a narrower font: a panel keeps
        // its width as a least and grows to what its text needs.
        if (widths[i])
            m_panels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(m_panels[i], widths[i] ? 0 : 1);
    }

    // Made after the navigator because it reads the navigator's query log. It is kept hidden until
    // the service menu runs it.
    m_monitor = new TfSqlMonitor(m_nav->QueryLog(), this);
}

TfMain::~TfMain()
{
    // The pages may call the navigator while they close; they go before it.
    delete pcMain;
    // Members such as m_nav are destroyed before QWidget's destructor deletes the remaining
    // children, so the pages must go here. Setting the pointer to null makes ActiveTab return null
    // from then on.
    pcMain = nullptr;
}

// Every action made here is a direct child of the window, which is what Action() searches.
QAction *TfMain::makeAction(const char *name, const QString &text, bool checkable)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    return a;
}

// Menus are added to the bar in this order. The document and help menus stay empty here, and only
// the report and service menus get entries from the metadata.
void TfMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    auto menu = [bar](const char *name, const QString &title) {
        QMenu *m = bar->addMenu(title);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu *pmFile = menu("pmFile", QStringLiteral("Программа"));
    QAction *acFilePassword = makeAction("acFilePassword", QStringLiteral("Сменит пароль"));
    connect(acFilePassword, &QAction::triggered, this, &TfMain::acFilePasswordExecute);
    pmFile->addAction(acFilePassword);

    QMenu *pmView = menu("pmView", QStringLiteral("Вид"));
    // Not on the tool bar and not mirrored from any page; it only shows or hides the window's own
    // status bar.
    QAction *acShowStatusBar = makeAction("acShowStatusBar", QStringLiteral("Строка состояния"), true);
    acShowStatusBar->setChecked(true);
    connect(acShowStatusBar, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    pmView->addAction(acShowStatusBar);
    for (const ViewAction &v : kViewActions) {
        QAction *a = makeAction(v.name, QString::fromUtf8(v.caption), true);
        const QString name = QLatin1String(v.name);
        // A checkable action has already flipped its mark when triggered fires. If the page has
        // the same action, triggering it lets the page decide, and syncViewActions later copies
        // the page's state back. If there is no page or no such action, the mark is flipped back.
        connect(a, &QAction::triggered, this, [this, a, name] {
            QAction *own = nullptr;
            if (qv::TabPage *page = ActiveTab())
                own = page->PageAction(name);
            if (own)
                own->trigger();
            else
                a->setChecked(!a->isChecked()); // nothing to show or hide: the mark stays
        });
        m_viewActions.append(a);
        pmView->addAction(a);
    }

    QMenu *pmGur = menu("pmGur", QStringLiteral("Журнал"));
    QAction *acGurPrint = makeAction("acGurPrint", QStringLiteral("Печать журнала"));
    // The journal actions do nothing when no page is active. Only the print action is given the
    // navigator.
    connect(acGurPrint, &QAction::triggered, this, [this] {
        if (qv::TabPage *page = ActiveTab())
            page->GurPrint(*m_nav);
    });
    QAction *acGurExcel = makeAction("acGurExcel", QStringLiteral("Журнал в MS Excel"));
    connect(acGurExcel, &QAction::triggered, this, [this] {
        if (qv::TabPage *page = ActiveTab())
            page->GurExcel();
    });
    pmGur->addAction(acGurPrint);
    pmGur->addAction(acGurExcel);

    menu("pmDocument", QStringLiteral("Документ"));

    QMenu *pmService = menu("pmService", QStringLiteral("Сервис"));
    QAction *acSrvSqlMonitor = makeAction("acSrvSqlMonitor", QStringLiteral("Sql Monitor"));
    connect(acSrvSqlMonitor, &QAction::triggered, this, &TfMain::acSrvSqlMonitorExecute);
    pmService->addAction(acSrvSqlMonitor);
    // The commands taken from the metadata follow this hidden separator.
    pmService->addSeparator()->setVisible(false);

    QMenu *pmReport = menu("pmReport", QStringLiteral("Отчеты"));
    menu("pmHelp", QStringLiteral("Помощь"));

    if (m_ctx.metadata) {
        fillExtensionMenu(pmReport, &m_ctx.metadata->Reports);
        fillExtensionMenu(pmService, &m_ctx.metadata->Commands);
    }

    QAction *acTabNew = makeAction("acTabNew", QStringLiteral("Открыть в новом окне"));
    QAction *acTabClose = makeAction("acTabClose", QStringLiteral("Закрыть окно"));
    QAction *acTabCloseAll = makeAction("acTabCloseAll", QStringLiteral("Закрыть все окна"));
    connect(acTabNew, &QAction::triggered, this, &TfMain::acTabNewExecute);
    connect(acTabClose, &QAction::triggered, this, &TfMain::acTabCloseExecute);
    connect(acTabCloseAll, &QAction::triggered, this, &TfMain::acTabCloseAllExecute);

    // Tool bar order: the seven view actions, a null that marks a group boundary, then the three
    // tab actions. wrapToolBars packs this same list.
    m_barActions = m_viewActions;
    m_barActions << nullptr << acTabNew << acTabClose << acTabCloseAll;
    QToolBar *tools = addToolBar(QStringLiteral("tbMain"));
    tools->setObjectName(QStringLiteral("tbMain"));
    for (QAction *a : m_barActions) {
        if (a)
            tools->addAction(a);
        else
            tools->addSeparator();
    }
    m_bars << tools;
}

// The base handler runs first, so width() already holds the new size when the bars are packed.
void TfMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    wrapToolBars();
}

// Button widths are taken from whichever bar shows each action now. An action with no button
// counts as zero width.
void TfMain::wrapToolBars()
{
    if (m_bars.isEmpty())
        return;
    QHash<QAction *, int> widths;
    for (QToolBar *bar : m_bars)
        for (QAction *a : bar->actions())
            if (QWidget *button = bar->widgetForAction(a))
                widths.insert(a, button->sizeHint().width());
    QToolBar *first = m_bars.first();
    const int spacing = first->layout() ? first->layout()->spacing() : 4;
    // A separator costs its style extent plus one spacing, and only when it falls inside a row.
    const int separator = first->style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, first) + spacing;
    // The bar's handle, frame and margins besides its buttons.
    const int frame = first->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, first)
                    + 2 * first->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, first)
                    + 2 * first->style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, first)
                    + 2 * (first->layout() ? first->layout()->contentsMargins().left() : 0) + 4;
    // Greedy packing: each action needs its width plus one spacing, and a separator if a group
    // ends before it. A row that is not empty starts a new row when the action would overflow it,
    // and a group break at the start of a row is dropped. For example, with room 300, frame 30,
    // spacing 4 and 80-wide buttons, a row holds three actions (30 + 3 × 84 = 282); the fourth
    // would reach 366, so it starts the second row.
    const int room = width() - contentsMargins().left() - contentsMargins().right();

    QList<QList<QAction *>> rows{{}};
    int used = frame;
    bool groupEnds = false;
    for (QAction *a : m_barActions) {
        if (!a) {
            groupEnds = true;
            continue;
        }
        const int need = widths.value(a, 0) + spacing + (groupEnds && !rows.last().isEmpty() ? separator : 0);
        // An empty row always takes the action, so a button wider than the window still gets a row
        // of its own rather than looping.
        if (!rows.last().isEmpty() && used + need > room) {
            rows.append(QList<QAction *>());
            used = frame;
        } else if (groupEnds && !rows.last().isEmpty()) {
            rows.last().append(nullptr);
        }
        groupEnds = false;
        rows.last().append(a);
        used += need;
    }
    // The bars' present contents, with separators as null, in the same form as rows. If the two
    // match, nothing is cleared or re-added, so a resize that keeps the layout leaves the bars
    // untouched.
    QList<QList<QAction *>> now;
    for (QToolBar *bar : m_bars) {
        QList<QAction *> row;
        for (QAction *a : bar->actions())
            row.append(a->isSeparator() ? nullptr : a);
        now.append(row);
    }
    if (now == rows)
        return;
    for (int i = 0; i < rows.size(); ++i) {
        // A missing bar is created and preceded by a tool bar break, so it starts its own line
        // below the one before it.
        if (i == m_bars.size()) {
            QToolBar *bar = addToolBar(QStringLiteral("tbMain%1").arg(i + 1));
            bar->setObjectName(QStringLiteral("tbMain%1").arg(i + 1));
            insertToolBarBreak(bar);
            m_bars.append(bar);
        }
        QToolBar *bar = m_bars[i];
        bar->clear();
        for (QAction *a : rows[i]) {
            if (a)
                bar->addAction(a);
            else
                bar->addSeparator();
        }
    }
    // Bars beyond the rows needed lose their break and are removed. deleteLater defers their
    // deletion until control is back in the event loop.
    while (m_bars.size() > rows.size()) {
        QToolBar *bar = m_bars.takeLast();
        removeToolBarBreak(bar);
        removeToolBar(bar);
        bar->deleteLater();
    }
}

// The lambda keeps the entries pointer and the entry's index, so the extension list must stay
// alive as long as the menu. The index is also stored as the action's data.
void TfMain::fillExtensionMenu(QMenu *menu, TQvExtentions *entries)
{
    for (const qv::MenuEntry &e : qv::menuEntries(*entries)) {
        QAction *a = menu->addAction(e.caption);
        a->setStatusTip(e.hint);
        a->setToolTip(e.hint);
        a->setData(e.index);
        const int index = e.index;
        connect(a, &QAction::triggered, this, [this, entries, index] { extensionClick(entries, index); });
        if (e.separatorAfter)
            menu->addSeparator();
    }
}

// Without a library manager a click does nothing. Otherwise the entry reports failure through the
// error string, which goes to the plain error dialog.
void TfMain::extensionClick(TQvExtentions *entries, int index)
{
    if (!m_ctx.libraries)
        return;
    QString error;
    entries->Click(index, *m_ctx.libraries, static_cast<INavigator *>(m_nav.get()), &error);
    if (!error.isEmpty())
        ShowError(error);
}

// Searches all descendants, since the menus are children of the menu bar and not of the window.
QMenu *TfMain::Menu(const QString &objectName) const
{
    return findChild<QMenu *>(objectName);
}

// Direct children only, so this finds the actions made by makeAction. Entries added to a menu by
// fillExtensionMenu are children of that menu and are not found.
QAction *TfMain::Action(const QString &objectName) const
{
    return findChild<QAction *>(objectName, Qt::FindDirectChildrenOnly);
}

// Null when there is no tab widget, no tab, or the current widget is not a TabPage.
qv::TabPage *TfMain::ActiveTab() const
{
    if (!pcMain || pcMain->count() == 0)
        return nullptr;
    return qobject_cast<qv::TabPage *>(pcMain->currentWidget());
}

void TfMain::addPage(qv::TabPage *page, const QString &caption)
{
    // A page that shows or hides a region sends regionsChanged, which updates the window's check
    // marks.
    connect(page, &qv::TabPage::regionsChanged, this, &TfMain::syncViewActions);
    pcMain->setCurrentIndex(pcMain->addTab(page, caption));
    // The first page makes no change of the current page: mirror it here.
    syncViewActions();
}

// firstShow runs once, before the base handler, so the first page and the fitted size are in place
// when the window first appears.
void TfMain::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
    QMainWindow::showEvent(event);
}

void TfMain::firstShow()
{
    // The pages factory in the context is required here; the mask offers every command the page
    // accepts.
    qv::TabPage *page = m_ctx.pages->CreatePage(kPageCommands, pcMain);
    page->InitRoot(m_ctx.metadata ? m_ctx.metadata->Root.get() : nullptr);
    addPage(page, qv::PageRules::MainPageCaption());
    // With its first page in, the window knows what its tool bar and page
    // need: it opens that large (never beyond the screen) so nothing hides
    // behind the tool bar's overflow button.
    qv::fitWindowToScreen(this);
    if (m_ctx.metadata) {
        // The leading space sets the text off from the panel's frame.
        m_panels[1]->setText(QLatin1Char(' ') + m_ctx.metadata->UserInfo.srvName);
        m_panels[3]->setText(QLatin1Char(' ') + m_ctx.metadata->UserInfo.rusDescr);
    }
}

void TfMain::syncViewActions()
{
    qv::TabPage *page = ActiveTab();
    if (!page)
        return;
    // setChecked emits toggled but not triggered, so mirroring does not call back into the
    // forwarding lambda. Actions the page lacks keep their present mark.
    for (QAction *a : m_viewActions)
        if (QAction *own = page->PageAction(a->objectName()))
            a->setChecked(own->isChecked());
}

void TfMain::acTabNewExecute()
{
    qv::TabPage *source = ActiveTab();
    if (!source)
        return;
    // The new page shows the source's current folder as a root node unless the source's list has
    // focus. The base GridHasFocus always returns false, so a page that does not override it
    // always yields a rooted copy. A copy made while the list has focus starts with an empty
    // caption.
    const bool asRoot = !source->GridHasFocus();
    qv::TabPage *page = m_ctx.pages->CreatePage(kPageCommands, pcMain);
    page->InitFrom(*source, asRoot);
    addPage(page, asRoot ? page->Caption() : QString());
}

void TfMain::acTabCloseExecute()
{
    const int index = pcMain->currentIndex();
    if (index < 0)
        return;
    // The page rules can refuse to close a tab by index; their message is shown and the tab stays.
    const QString error = qv::PageRules::CloseError(index);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    QWidget *page = pcMain->widget(index);
    // removeTab does not delete the widget, so the page is deleted later, once control is back in
    // the event loop.
    pcMain->removeTab(index);
    page->deleteLater();
}

void TfMain::acTabCloseAllExecute()
{
    // Each removal shifts the indices of the tabs after it, so the indices are used exactly in the
    // order CloseAllOrder returns them for the current count.
    for (int index : qv::PageRules::CloseAllOrder(pcMain->count())) {
        QWidget *page = pcMain->widget(index);
        pcMain->removeTab(index);
        page->deleteLater();
    }
}

void TfMain::acSrvSqlMonitorExecute()
{
    // Runs modally through the prompter; the monitor fills itself again each time it is shown.
    m_ctx.dialogs->exec(*m_monitor);
}

void TfMain::acFilePasswordExecute()
{
    // Lives on the stack only for the modal run.
    TfChangePsw dialog(*m_nav, *m_ctx.dialogs, this);
    m_ctx.dialogs->exec(dialog);
}

void TfMain::closeEvent(QCloseEvent *event)
{
    // The user variables are saved on the first close only, even if close events arrive again.
    if (!m_saved) {
        m_saved = true;
        m_nav->SaveUserVariables();
    }
    QMainWindow::closeEvent(event);
}

QvHandle TfMain::AppHandle()
{
    return reinterpret_cast<QvHandle>(qApp);
}

QvHandle TfMain::MainWindow()
{
    // Cast to QWidget first, so the handle is the address of the widget part of this class and not
    // of its NavigatorUi base.
    return reinterpret_cast<QvHandle>(static_cast<QWidget *>(this));
}

// HTML errors with their SQL go to the shared error window; plain text goes through the prompter.
void TfMain::ShowErrorMessage(const QString &html, const QString &sql)
{
    m_errors.Show(html, sql);
}

void TfMain::ShowError(const QString &text)
{
    m_ctx.dialogs->error(this, text);
}
