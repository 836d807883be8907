/*
 * A panel that shows a filter conditions dataset in its own grid, with a context menu to add,
 * change and delete conditions and a click on the first column to tick one on or off. Each change
 * goes through applyFilter, which writes the conditions as the filter text of the target dataset
 * set by setTarget. Adding and changing go through the editCondition callback. By default it opens
 * TfFilterDlg over the target grid and does nothing until setTarget has given one.
 */
#include "conditionspanel.h"

#include "filterpacket.h"
#include "qv/datagrid.h"
#include "qvUiPrompter.h"
#include "uFilterDlg.h"

#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

GridColumn col(const char *field, const char *title, int width)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    return c;
}

} // namespace

ConditionsPanel::ConditionsPanel(ClientDataSet &conditions, UiPrompter *prompter, QWidget *parent)
    : QWidget(parent), m_conditions(conditions), m_prompter(prompter ? prompter : &UiPrompter::standard())
{
    // The packet is passed by reference, so the dialog returns its changed conditions through it.
    editCondition = [this](QString &packet, int recNo) {
        if (!m_dataGrid)
            return false;
        TfFilterDlg dlg(this, m_prompter);
        return dlg.EditFilterCondition(m_dataGrid, packet, recNo, true, true, QString(), QString());
    };

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgFilter"));
    m_grid->setMultiSelect(false);
    m_grid->setSortOnTitleClick(false);
    // The operator and value columns read the calculated words of loadConditionsForGrid.
    m_grid->setColumns({col("used", "U", 24), col("colTitle", "колонка", 120), col("operWord", "оператор", 110),
                        col("valueText", "значение", 150)});
    lay->addWidget(m_grid);

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Добавить условие фильтра"), this, &ConditionsPanel::addCondition);
    m_menu->addAction(QStringLiteral("Изменить условие"), this, &ConditionsPanel::changeCondition);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Удалить условие"), this, &ConditionsPanel::deleteCondition);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_grid->mapToGlobal(p)); });
    // A click in column 0, the "used" column, flips that condition's tick.
    connect(m_grid->view(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            toggleUsed();
    });
}

void ConditionsPanel::setTarget(ClientDataSet *data, DataGrid *grid)
{
    m_data = data;
    m_dataGrid = grid;
}

// With no target dataset, nothing is filtered and no filterApplied signal is sent.
void ConditionsPanel::applyFilter()
{
    if (!m_data)
        return;
    m_data->setFilterText(conditionsFilterExpr(m_conditions));
    m_data->setFiltered(true);
    if (m_dataGrid)
        m_dataGrid->refresh();
    emit filterApplied();
}

// An inactive conditions dataset starts the edit from an empty packet. A false answer from the
// callback leaves the conditions and the filter unchanged. After loading, the grid shows the
// conditions only when the load left them active.
void ConditionsPanel::editConditionAt(int recNo)
{
    QString packet = m_conditions.isActive() ? QString::fromUtf8(m_conditions.packet()) : QString();
    if (!editCondition || !editCondition(packet, recNo))
        return;
    loadConditionsForGrid(packet, m_conditions);
    m_grid->setDataSet(m_conditions.isActive() ? &m_conditions : nullptr);
    m_grid->refresh();
    applyFilter();
}

void ConditionsPanel::addCondition() { editConditionAt(-1); }

// Changes the record the conditions grid has current.
void ConditionsPanel::changeCondition()
{
    if (!m_conditions.isActive() || m_conditions.recordCount() == 0)
        return;
    editConditionAt(m_conditions.recNo());
}

void ConditionsPanel::deleteCondition()
{
    if (!m_conditions.isActive() || m_conditions.recordCount() == 0)
        return;
    m_conditions.remove();
    m_grid->refresh();
    applyFilter();
}

void ConditionsPanel::toggleUsed()
{
    if (!m_conditions.isActive() || m_conditions.recordCount() == 0)
        return;
    // Flips "used" on the current record inside an edit and post pair, then refilters the target
    // right away.
    m_conditions.edit();
    m_conditions.setValue(u"used", !m_conditions.value(u"used").toBool());
    m_conditions.post();
    m_grid->refresh();
    applyFilter();
}

} // namespace qv
