#pragma once
// TfTab: a page of the main window, or a modal picker, showing a folder tree
// and the rows of the selected folder, with the heading, the information and
// other regions, the filter and incremental search panels and the document
// actions that the folder's plug-in allows.
//
// Ownership: the page holds one reference on its root folder; the folders
// under it point back at the page until it goes. Everything in TabContext
// must outlive the page.

#include "folder.h"
#include "folderpage.h"
#include "filterconditions.h"
#include "tablogic.h"
#include "qv/clientdataset.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class DataGrid;
class UiPrompter;
class RegionPanel;

// What every folder page and picker works with.
struct TabContext {
    const FolderEnvironment *env = nullptr; // required
    const TNodePrototype *root = nullptr;   // the user's root folder; may be null
    UiPrompter *dialogs = nullptr;             // required
    QList<QIcon> images;                    // tree images; index 0 the designed one
};

} // namespace qv

class TfTab final : public qv::TabPage, public qv::FolderPage
{
    Q_OBJECT
public:
    enum Mode { Page, Picker };
    TfTab(const qv::TabContext &context, int32_t allowedCommands, Mode mode, QWidget *parent = nullptr);
    ~TfTab() override;

    // Attaches the page to a copy of source (none: the user's root folder)
    // and fills the tree.
    void Init(TFolder *source, bool showSourceAsRoot);

    // ---- qv::TabPage
    void InitRoot(const TNodePrototype *root) override;
    void InitFrom(qv::TabPage &source, bool showAsRoot) override;
    QString Caption() const override;
    bool GridHasFocus() const override;
    QAction *PageAction(const QString &name) const override;
    void GurPrint(INavigator &nav) override;
    void GurExcel() override;

    // ---- qv::FolderPage
    bool IsCurrentFolder(const TFolder *folder) const override { return folder && folder == m_current; }
    void ShowFolder(TFolder *folder) override;
    void UpdateDocActions() override;
    void RestoreSelection() override;
    void FolderDestroyed(TFolder *folder) override;

    void StoreViewState();
    void ApplySort();
    void SyncSelection();
    void ExpandFolderNode(QTreeWidgetItem *node);

    TFolder *RootFolder() const { return m_root.get(); }
    TFolder *CurrentFolder() const { return m_current; }
    Mode PageMode() const { return m_mode; }
    int32_t AllowedCommands() const { return m_mask; }

    // Parts tests and the main window reach.
    QTreeWidget *Tree() const { return tvFolders; }
    qv::DataGrid *Grid() const { return dbgBrw; }
    qv::ClientDataSet &Rows() { return cdsBrw; }
    QLabel *Heading() const { return lblDescr; }
    QTextBrowser *Info() const { return wbInfo; }
    QLineEdit *SearchEdit() const { return edSearchValue; }
    QComboBox *SearchField() const { return cbSearchField; }
    QStatusBar *Counts() const { return sbarGridRecords; }
    QString CountText(int panel) const;
    const std::vector<qv::FilterCondition> &Conditions() const { return m_conditions; }
    QTableWidget *ConditionsGrid() const { return dbgFilter; }
    // Replaces the user's conditions (as the filter dialog's OK does).
    void SetConditions(std::vector<qv::FilterCondition> conditions);
    QString GridFilter() const;

signals:
    // A picker closes: true for OK.
    void pickerDone(bool accepted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildActions();
    void buildLayout();
    QAction *makeAction(const char *name, const QString &caption, const QKeySequence &key = {});
    QTreeWidgetItem *addFolderNode(QTreeWidgetItem *parent, TFolder *folder);
    void addChildNodes(QTreeWidgetItem *parent, TFolder &folder);
    // The user moves to another node: the folder opens, or the tree stays on previous.
    void treeCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void treeExpanding(QTreeWidgetItem *item);
    void forgetNodes(QTreeWidgetItem *item);
    void detachFolders(TFolder *folder);
    void internalError();

    void clearGrid();
    void applyGridFilter();
    void fillConditionsGrid();
    void conditionUsedChanged(int row, bool used);
    void updateFilterPanelCollapse();
    void searchFieldChanged();
    void searchEdited();
    void pnSearchResize();
    void updateMemoRow();
    void setCount(int panel, int count);

    void runDocCommand(int32_t cmd);
    void docEdit();
    void placeValue();
    void filterEdit(bool add);
    void filterDelete();
    void regionToggled(const QString &name, bool on);
    void updateLeftRegion();

    qv::TabContext m_ctx;
    int32_t m_mask;
    Mode m_mode;
    qv::FolderRef m_root;
    TFolder *m_current = nullptr;
    TFolder *m_rowsOf = nullptr; // the folder whose rows the grid holds, also while it is not current
    bool m_treeChanging = false;
    QTreeWidgetItem *m_shownNode = nullptr; // the node of the folder last opened from the tree

    qv::ClientDataSet cdsBrw;
    std::vector<qv::FilterCondition> m_conditions;
    bool m_conditionsOpen = false;
    QList<QPair<QString, QString>> m_colList; // fldName, colTitle
    QString m_searchField;
    int m_searchFieldIndex = -1;
    qv::SearchMatcher m_search;
    // The searched column (its index) whose every plain text lacks a
    // character of the search: no row of it is read, none passes.
    int m_searchFindsNoneIn = -1;
    QString m_searchScratch; // the searched column's text of one row at a time
    // The search the rows shown were found by: a text that only grows on it
    // looks among them alone.
    bool m_searchApplied = false;
    QString m_appliedSearch;
    int m_appliedSearchField = -1;
    QString m_appliedFilter;

    QHash<QString, QAction *> m_actions;
    QHash<QString, qv::RegionPanel *> m_regions; // by view action name

    QToolBar *tbarView = nullptr;
    QWidget *pnLeft = nullptr;
    QSplitter *splMain = nullptr;
    QTreeWidget *tvFolders = nullptr;
    QTreeWidget *tvStatus = nullptr;
    QTextBrowser *wbInfo = nullptr;
    QLabel *lblDescr = nullptr;
    qv::RegionPanel *pnFilter = nullptr;
    QTableWidget *dbgFilter = nullptr;
    qv::RegionPanel *pnSearch = nullptr;
    QComboBox *cbSearchField = nullptr;
    QLineEdit *edSearchValue = nullptr;
    qv::DataGrid *dbgBrw = nullptr;
    QSplitter *splRow = nullptr;
    QWidget *pnRow = nullptr;
    QPlainTextEdit *dbeRow = nullptr;
    QStatusBar *sbarGridRecords = nullptr;
    QLabel *m_countPanels[5] = {};
};
