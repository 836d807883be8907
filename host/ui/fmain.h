#pragma once
// The main window: folder pages, the report and service menus from the
// metadata, the view and journal actions, the status bar. It owns the
// navigator that plug-ins and folders reach the database through.

#include "ferrormessage.h"
#include "navigator.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class TfSqlMonitor;
class TQvExtLibrarysManager;
class TQvExtentions;

namespace qv {
class UiPrompter;
class TabPage;
class TabPageFactory;
struct ServiceMetadata;

// What the main window works with; every pointer may be null (no metadata,
// no gate) and must outlive the window.
struct MainContext {
    QString title;
    ServiceMetadata *metadata = nullptr;
    IDbGate *gate = nullptr;
    QString serviceDb;
    TQvExtLibrarysManager *libraries = nullptr;
    UiPrompter *dialogs = nullptr;          // required
    TabPageFactory *pages = nullptr;  // required
    FolderCalls *folders = nullptr;   // pickers and folder commands
    // The error window the log-in showed its errors in: the program keeps one
    // and reuses it. Null: the main window makes its own.
    ErrorWindow *errors = nullptr;
};

} // namespace qv

class QToolBar;

class TfMain : public QMainWindow, public qv::NavigatorUi
{
    Q_OBJECT
public:
    explicit TfMain(qv::MainContext context, QWidget *parent = nullptr);
    ~TfMain() override;

    TNavigator &Navigator() { return *m_nav; }
    QTabWidget *Pages() const { return pcMain; }
    // The folder page of the active page, if any.
    qv::TabPage *ActiveTab() const;
    QMenu *Menu(const QString &objectName) const;
    QAction *Action(const QString &objectName) const;
    TfSqlMonitor *SqlMonitor() const { return m_monitor; }

    // NavigatorUi
    QvHandle AppHandle() override;
    QvHandle MainWindow() override;
    void ShowErrorMessage(const QString &html, const QString &sql) override;
    void ShowError(const QString &text) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *makeAction(const char *name, const QString &text, bool checkable = false);
    void buildMenus();
    void fillExtensionMenu(QMenu *menu, TQvExtentions *entries);
    void extensionClick(TQvExtentions *entries, int index);
    void addPage(qv::TabPage *page, const QString &caption);
    void firstShow();
    void syncViewActions();
    // The tool bar's actions, in their order, over as many rows as the
    // window's width needs: none hides behind an overflow button.
    void wrapToolBars();

    void acTabNewExecute();
    void acTabCloseExecute();
    void acTabCloseAllExecute();
    void acSrvSqlMonitorExecute();
    void acFilePasswordExecute();

    qv::MainContext m_ctx;
    std::unique_ptr<TNavigator> m_nav;
    std::unique_ptr<qv::ErrorWindow> m_ownErrors; // only when the context gives none
    qv::ErrorWindow &m_errors;
    QTabWidget *pcMain = nullptr;
    TfSqlMonitor *m_monitor = nullptr;
    QList<QAction *> m_viewActions;
    QList<QAction *> m_barActions; // null: a separator between groups
    QList<QToolBar *> m_bars;
    QLabel *m_panels[5] = {};
    bool m_shown = false;
    bool m_saved = false;
};
