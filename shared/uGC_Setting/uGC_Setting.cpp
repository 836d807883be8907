/*
 * Builds the column settings dialog: a preview grid above, and the title tree with its buttons
 * below, in a vertical splitter. prepare copies the grid's columns, gives the preview a second
 * cursor on the grid's rows, and loads the rules. Each check or move then updates the rules,
 * rebuilds the tree if nodes moved, and resets the preview from the rules. Widths dragged in the
 * preview are carried back to the first-order columns through m_shownOrder before each reset and
 * when columns() builds the result.
 */
#include "uGC_Setting.h"

#include "qv/datagrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace qv;

namespace {
// Item data role holding the node's index in the rules, read back on selection and on check
// changes.
constexpr int NodeRole = Qt::UserRole + 1;
}

TfGrdColSetting::TfGrdColSetting(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройка колонок"));
    resize(640, 480);

    auto *split = new QSplitter(Qt::Vertical, this);
    grd = new DataGrid(split);
    grd->setSortOnTitleClick(false); // the preview shares the grid's rows and indexes
    auto *bottom = new QWidget(split);
    auto *hl = new QHBoxLayout(bottom);
    hl->setContentsMargins(0, 0, 0, 0);
    tv = new QTreeWidget(bottom);
    tv->setHeaderHidden(true);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hl->addWidget(tv, 1);
    auto *buttons = new QVBoxLayout;
    btnUp = new QPushButton(QStringLiteral("Вверх"), bottom);
    btnDown = new QPushButton(QStringLiteral("Вниз"), bottom);
    btnOk = new QPushButton(QStringLiteral("Ok"), bottom);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), bottom);
    buttons->addWidget(btnUp);
    buttons->addWidget(btnDown);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    hl->addLayout(buttons);
    auto *vl = new QVBoxLayout(this);
    vl->addWidget(split);

    connect(btnUp, &QPushButton::clicked, this, &TfGrdColSetting::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TfGrdColSetting::btnDownClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tv, &QTreeWidget::itemChanged, this, &TfGrdColSetting::tvItemChanged);
}

TfGrdColSetting::~TfGrdColSetting()
{
    // Members such as cds are destroyed before the QDialog base deletes the preview grid, so the
    // preview is detached from it first.
    grd->setDataSet(nullptr);
}

void TfGrdColSetting::prepare(DataGrid &grid)
{
    m_current = grid.columns();
    ClientDataSet *src = grid.dataSet();
    std::function<bool(const QString &)> required;
    // Without an active dataset the predicate stays empty, so no column is locked and the preview
    // has no rows.
    if (src && src->isActive()) {
        required = [src](const QString &name) {
            const int f = src->fieldIndex(name);
            return f >= 0 && src->field(f).required;
        };
        cds.cloneCursor(*src, true);
        grd->setDataSet(&cds);
    } else {
        grd->setDataSet(nullptr);
    }
    m_rules.load(m_current, required);
    m_shownOrder.clear();
    // The preview starts with the columns as given, so position i shows column i.
    for (int i = 0; i < m_current.size(); ++i)
        m_shownOrder.append(i);
    grd->setColumns(m_current);
    grd->setFrozenColumns(grid.frozenColumns());
    fillTree(-1);
}

bool TfGrdColSetting::EditColumns(DataGrid &grid)
{
    prepare(grid);
    return exec() == QDialog::Accepted;
}

// Only hidden and visible columns get a user check box; a locked one shows checked but can't be
// changed, and a group has no check state.
void TfGrdColSetting::fillItem(QTreeWidgetItem *item, int node)
{
    const ColumnNode &n = m_rules.nodes()[node];
    item->setText(0, n.text);
    item->setData(0, NodeRole, node);
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (n.state == ColumnNodeState::Hidden || n.state == ColumnNodeState::Visible)
        fl |= Qt::ItemIsUserCheckable;
    item->setFlags(fl);
    if (n.state != ColumnNodeState::Group)
        item->setCheckState(0, n.state == ColumnNodeState::Hidden ? Qt::Unchecked : Qt::Checked);
    for (int ch : n.children)
        fillItem(new QTreeWidgetItem(item), ch);
}

void TfGrdColSetting::fillTree(int selectNode)
{
    // setCheckState below emits itemChanged; the flag makes tvItemChanged ignore the rebuild.
    m_filling = true;
    tv->clear();
    for (int r : m_rules.roots())
        fillItem(new QTreeWidgetItem(tv), r);
    tv->expandAll();
    // Clearing the tree drops the current item, so the moved node is found again by its stored
    // index.
    if (selectNode >= 0) {
        for (QTreeWidgetItemIterator it(tv); *it; ++it)
            if ((*it)->data(0, NodeRole).toInt() == selectNode)
                tv->setCurrentItem(*it);
    }
    m_filling = false;
}

int TfGrdColSetting::selectedNode() const
{
    const QTreeWidgetItem *item = tv->currentItem();
    return item ? item->data(0, NodeRole).toInt() : -1;
}

void TfGrdColSetting::captureWidths()
{
    const GridColumns shown = grd->columns();
    // Preview position i shows m_current[m_shownOrder[i]]: with order 2, 1, 3, 0, the width at
    // position 3 goes to column 0.
    for (int i = 0; i < shown.size() && i < m_shownOrder.size(); ++i)
        m_current[m_shownOrder[i]].width = shown[i].width;
}

void TfGrdColSetting::showPreview()
{
    // Widths must be captured under the old order before m_shownOrder is replaced.
    captureWidths();
    m_shownOrder = m_rules.columnOrder();
    grd->setColumns(m_rules.apply(m_current));
}

void TfGrdColSetting::btnUpClick()
{
    const int node = selectedNode();
    if (m_rules.moveUp(node)) {
        fillTree(node);
        showPreview();
    }
}

void TfGrdColSetting::btnDownClick()
{
    const int node = selectedNode();
    if (m_rules.moveDown(node)) {
        fillTree(node);
        showPreview();
    }
}

void TfGrdColSetting::tvItemChanged(QTreeWidgetItem *item)
{
    if (m_filling || !item)
        return;
    const int node = item->data(0, NodeRole).toInt();
    const ColumnNode &n = m_rules.nodes()[node];
    const bool checked = item->checkState(0) == Qt::Checked;
    const bool visible = n.state == ColumnNodeState::Visible || n.state == ColumnNodeState::Locked;
    // Toggle only when the box disagrees with the node, since itemChanged fires for any change to
    // the item.
    if (checked != visible)
        m_rules.toggle(node);
    showPreview();
}

GridColumns TfGrdColSetting::columns() const
{
    // Works on a copy because this method is const; widths are mapped as in captureWidths.
    GridColumns current = m_current;
    const GridColumns shown = grd->columns();
    for (int i = 0; i < shown.size() && i < m_shownOrder.size(); ++i)
        current[m_shownOrder[i]].width = shown[i].width;
    return m_rules.apply(current);
}

bool SetupGridColumns(DataGrid &grid)
{
    TfGrdColSetting dlg(QApplication::activeWindow());
    if (!dlg.EditColumns(grid))
        return false;
    // The grid changes only on OK; a cancelled dialog leaves it as it was.
    grid.setColumns(dlg.columns());
    return true;
}
