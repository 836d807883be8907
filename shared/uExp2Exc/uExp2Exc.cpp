/*
 * Exports a sheet to a workbook through a dialog. The dialog shows the sheet's title tree as a
 * QTreeWidget, where each item keeps its sheet column (-1 for a group) and its title height in
 * item data roles. ExportGrid fills the tree, runs the dialog through the prompter, and then reads
 * the tree back with the user's ticks and order. It writes the workbook to a new temporary file
 * and hands the file to the prompter to open. The tree must be filled before the dialog runs, and
 * it is read only after the dialog is accepted.
 */
#include "uExp2Exc.h"

#include "datasetexport.h"
#include "qv/datagrid.h"
#include "qvUiPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kNodeRole = Qt::UserRole;        // the sheet column, -1 for a group
constexpr int kHeightRole = Qt::UserRole + 1;  // title rows of the cell

// Only column nodes get a tick box. Group nodes carry no tick and recurse into their children.
void addNodes(QTreeWidgetItem *parent, QTreeWidget *tree, const std::vector<qv::ExportTitleNode> &nodes)
{
    for (const auto &n : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.text);
        item->setData(0, kNodeRole, n.column);
        item->setData(0, kHeightRole, n.height);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (n.isColumn()) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, n.exported ? Qt::Checked : Qt::Unchecked);
        } else {
            addNodes(item, tree, n.children);
        }
    }
}

// Rebuilds a node from an item and its children. Group nodes always read back as not exported,
// because only column nodes hold a tick.
qv::ExportTitleNode readNode(const QTreeWidgetItem *item)
{
    qv::ExportTitleNode n;
    n.text = item->text(0);
    n.column = item->data(0, kNodeRole).toInt();
    n.height = item->data(0, kHeightRole).toInt();
    n.exported = n.isColumn() && item->checkState(0) == Qt::Checked;
    for (int i = 0; i < item->childCount(); ++i)
        n.children.push_back(readNode(item->child(i)));
    return n;
}

// Visits every column item at or below item, skipping groups, which hold -1 in kNodeRole.
void forEachColumnItem(QTreeWidgetItem *item, const std::function<void(QTreeWidgetItem *)> &fn)
{
    if (item->data(0, kNodeRole).toInt() >= 0)
        fn(item);
    for (int i = 0; i < item->childCount(); ++i)
        forEachColumnItem(item->child(i), fn);
}

} // namespace

TfGrd2Excel::TfGrd2Excel(QWidget *parent, qv::UiPrompter *prompter)
    : QDialog(parent), m_prompter(prompter ? prompter : &qv::UiPrompter::standard())
{
    setWindowTitle(QStringLiteral("Параметры экспорта"));
    tv = new QTreeWidget(this);
    tv->setHeaderHidden(true);
    tv->setRootIsDecorated(false);
    tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnUp = new QPushButton(QStringLiteral("Вверх"), this);
    btnDown = new QPushButton(QStringLiteral("Вниз"), this);
    btnCheck = new QPushButton(QStringLiteral("снять"), this);
    btnUncheck = new QPushButton(QStringLiteral("выбрать"), this);
    cbFilterApplyed = new QCheckBox(QStringLiteral("с учетом фильтра"), this);
    cbFilterApplyed->setChecked(false);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOk->setDefault(true);

    auto *side = new QVBoxLayout;
    side->addWidget(btnUp);
    side->addWidget(btnDown);
    side->addSpacing(12);
    side->addWidget(btnCheck);
    side->addWidget(btnUncheck);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(tv, 1);
    top->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cbFilterApplyed);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    resize(360, 420);

    connect(btnUp, &QPushButton::clicked, this, &TfGrd2Excel::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TfGrd2Excel::btnDownClick);
    connect(btnCheck, &QPushButton::clicked, this, [this] { setAllColumns(Qt::Unchecked); });
    connect(btnUncheck, &QPushButton::clicked, this, [this] { setAllColumns(Qt::Checked); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfGrd2Excel::fillTree(const std::vector<qv::ExportTitleNode> &tree)
{
    tv->clear();
    addNodes(nullptr, tv, tree);
    tv->expandAll();
}

std::vector<qv::ExportTitleNode> TfGrd2Excel::titleTree() const
{
    std::vector<qv::ExportTitleNode> tree;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        tree.push_back(readNode(tv->topLevelItem(i)));
    return tree;
}

bool TfGrd2Excel::filterApplied() const { return cbFilterApplyed->isChecked(); }

void TfGrd2Excel::setAllColumns(Qt::CheckState state)
{
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        forEachColumnItem(tv->topLevelItem(i), [state](QTreeWidgetItem *item) { item->setCheckState(0, state); });
}

void TfGrd2Excel::btnUpClick() { moveSelected(-1); }
void TfGrd2Excel::btnDownClick() { moveSelected(+1); }

// An item moves only among its siblings, so a column never leaves its group. A move past either
// end is ignored.
void TfGrd2Excel::moveSelected(int delta)
{
    QTreeWidgetItem *item = tv->currentItem();
    if (!item)
        return;
    QTreeWidgetItem *parent = item->parent();
    const int count = parent ? parent->childCount() : tv->topLevelItemCount();
    const int index = parent ? parent->indexOfChild(item) : tv->indexOfTopLevelItem(item);
    const int to = index + delta;
    if (to < 0 || to >= count)
        return;
    // Taking an item out keeps its children and its tick.
    if (parent) {
        parent->takeChild(index);
        parent->insertChild(to, item);
    } else {
        tv->takeTopLevelItem(index);
        tv->insertTopLevelItem(to, item);
    }
    // The moved item and its direct children are expanded again, so a moved group still shows its
    // columns.
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setExpanded(true);
    // Keeps the moved item current so that repeated clicks keep moving it.
    tv->setCurrentItem(item);
}

// m_lastFile is cleared first, so after a cancel or a failure exportedFile() is empty.
void TfGrd2Excel::ExportGrid(const qv::ExportSheet &sheet)
{
    m_lastFile.clear();
    if (!sheet.rows)
        return;
    fillTree(qv::buildExportTitleTree(sheet.columns));
    if (m_prompter->exec(*this) != QDialog::Accepted)
        return;

    // A file of its own in the temporary folder, created exclusively, kept for the
    // spreadsheet program after the export is done.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("qv_export_XXXXXX.xlsx")));
    file.setAutoRemove(false);
    if (!file.open()) {
        m_prompter->error(this, QStringLiteral("Не удалось создать файл во временной папке: %1").arg(file.errorString()));
        return;
    }
    const QString path = file.fileName();
    file.close();

    QString error, notice;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = qv::writeExportWorkbook(path, sheet, titleTree(), filterApplied(), &error, &notice);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // A failed export removes its partly written file.
        QFile::remove(path);
        m_prompter->error(this, error);
        return;
    }
    m_lastFile = path;
    if (!notice.isEmpty())
        m_prompter->warning(this, notice);
    // The opener may end later without having shown the workbook (no program
    // for .xlsx): the clerk is told then, over the window that asked.
    const QString notOpened = QStringLiteral("Не найдена программа для открытия книги Excel.\nКнига сохранена в файле:\n%1").arg(path);
    qv::UiPrompter *prompter = m_prompter;
    // The callback may run after this dialog is gone, since the dialog lives on the stack in
    // ExportGridToExcel. So it captures the prompter and a guarded parent, never this.
    const QPointer<QWidget> owner = parentWidget();
    // When openFile returns false, the message is shown at once over the dialog instead of through
    // the later callback.
    if (!m_prompter->openFile(path, [prompter, owner, notOpened] { prompter->information(owner, notOpened); }))
        m_prompter->information(this, notOpened);
}

void ExportGridToExcel(const qv::ExportSheet &sheet, QWidget *parent, qv::UiPrompter *prompter)
{
    TfGrd2Excel dialog(parent ? parent : QApplication::activeWindow(), prompter);
    dialog.ExportGrid(sheet);
}

// rows lives on this stack frame while the modal dialog writes. That stays valid because
// sheet.rows is used only inside the call below.
void ExportGridToExcel(qv::DataGrid *Grid, QWidget *parent, qv::UiPrompter *prompter)
{
    if (!Grid || !Grid->dataSet() || !Grid->dataSet()->isActive())
        return;
    qv::ExportSheet sheet;
    sheet.columns = qv::exportColumnsOf(Grid->layoutInfo(), Grid->dataSet());
    qv::DataSetRowSource rows(*Grid->dataSet(), sheet.columns);
    sheet.rows = &rows;
    ExportGridToExcel(sheet, parent ? parent : Grid->window(), prompter);
}
