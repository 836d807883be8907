#include "qv/datagrid.h"

#include "datagrid_p.h"
#include "qv/datasetmodel.h"
#include "qv/focusstep.h"

#include <QCoreApplication>
#include <QKeyEvent>

// The grid's editing: lines added, posted and removed through the dataset,
// an open cell committed before a command, and the event filter that turns
// the views' keys into them (and passes the frozen overlay's wheel on).
namespace qv {

using namespace GridInternal;

bool DataGrid::insertRow()
{
    ClientDataSet *ds = m_model->dataSet();
    if (!isEditable() || !m_addsLines || !ds || !ds->isActive())
        return false;
    if (!(m_rowAdder ? m_rowAdder(false) : ds->insert())) {
        fail(ds->errorText());
        return false;
    }
    followRows();
    return true;
}

void DataGrid::setRowAdder(RowAdder adder)
{
    m_rowAdder = std::move(adder);
}

bool DataGrid::appendRow()
{
    ClientDataSet *ds = m_model->dataSet();
    if (!isEditable() || !m_addsLines || !ds || !ds->isActive())
        return false;
    if (!(m_rowAdder ? m_rowAdder(true) : ds->append())) {
        fail(ds->errorText());
        return false;
    }
    followRows();
    return true;
}

bool DataGrid::postRow()
{
    ClientDataSet *ds = m_model->dataSet();
    if (!ds || !ds->isActive() || ds->state() == DataSetState::Browse)
        return true;
    if (!ds->leaveRow()) {
        fail(ds->errorText());
        return false;
    }
    followRows();
    return true;
}

bool DataGrid::commitCellEdit()
{
    for (GridView *view : {m_view, m_frozen}) {
        if (!view->isEditing())
            continue;
        const QModelIndex at = view->currentIndex();
        QWidget *editor = view->indexWidget(at);
        auto *delegate = qobject_cast<CellDelegate *>(view->itemDelegateForIndex(at));
        if (!editor || !delegate)
            continue;
        m_error.clear();
        if (!delegate->finishEditing(editor)) {
            const QString caption = m_model->columns().value(at.column()).titleLevels().join(QStringLiteral(", "));
            fail(QStringLiteral("Значение в колонке «%1» введено не полностью.").arg(caption));
            editor->setFocus();
            return false;
        }
        if (!m_error.isEmpty()) {
            view->setFocus();
            return false;
        }
    }
    return true;
}

bool DataGrid::removeCurrentRow()
{
    ClientDataSet *ds = m_model->dataSet();
    if (!isEditable() || !ds || !ds->isActive() || (ds->isEmpty() && ds->state() != DataSetState::Insert))
        return false;
    if (ds->state() == DataSetState::Insert) {
        ds->cancel(); // a row never posted just goes away
    } else if (!ds->remove()) {
        fail(ds->errorText());
        return false;
    }
    followRows();
    return true;
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_view || watched == m_frozen)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        auto *view = static_cast<GridView *>(watched);
        // Tab on the last cell of the last line leaves the grid for the next
        // control of the window, as Ctrl+Tab does from any cell (and the same
        // backwards): a clerk without a mouse reaches the buttons and the header.
        bool forward = false, control = false;
        if (watched == m_view && !view->isEditing() && isTabKey(*ke, &forward, &control)
            && (control || view->atTabEnd(forward))) {
            focusNextControl(m_view, forward);
            return true;
        }
        // Down on the last line with a cell editor open (the editor passes the
        // key on) commits the cell first, then does what Down does without one.
        if (isEditable() && m_addsLines && view->isEditing() && ke->key() == Qt::Key_Down
            && ke->modifiers() == Qt::NoModifier && currentRow() == m_model->rowCount() - 1) {
            QWidget *editor = view->indexWidget(view->currentIndex());
            auto *delegate = qobject_cast<CellDelegate *>(view->itemDelegateForIndex(view->currentIndex()));
            if (editor && delegate && !delegate->finishEditing(editor))
                return true;
        }
        // The picker key of the editors' fields (F4, Alt+Down) presses a
        // picker cell's ellipsis button, for a clerk who works without a mouse.
        if (!view->isEditing() && isPickerKey(*ke)) {
            const QModelIndex cur = m_view->currentIndex();
            if (cur.isValid() && cur.data(DataSetModel::EditButtonRole).toBool()) {
                emit editButtonClicked(m_model->columns().value(cur.column()).fieldName);
                return true;
            }
        }
        if (isEditable() && !m_view->isEditing()) {
            if (ke->key() == Qt::Key_Insert && ke->modifiers() == Qt::NoModifier) {
                insertRow();
                return true;
            }
            if (ke->key() == Qt::Key_Delete && ke->modifiers() == Qt::ControlModifier) {
                removeCurrentRow();
                return true;
            }
            ClientDataSet *ds = m_model->dataSet();
            const bool inserting = ds && ds->state() == DataSetState::Insert;
            // Down on the last line adds a line under it; on a new line nobody
            // typed into there is nothing more to add.
            if (ke->key() == Qt::Key_Down && ke->modifiers() == Qt::NoModifier
                && currentRow() == m_model->rowCount() - 1) {
                if (!inserting)
                    appendRow();
                return true;
            }
            // Esc takes back a new line not typed into; the window never sees it.
            if (ke->key() == Qt::Key_Escape && ke->modifiers() == Qt::NoModifier && inserting) {
                removeCurrentRow();
                return true;
            }
        }
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && !m_view->isEditing()) {
            const QModelIndex cur = m_view->currentIndex();
            if (cur.isValid() && !(m_model->flags(cur) & Qt::ItemIsEditable)) {
                emit activated();
                return true;
            }
        }
    }
    if (event->type() == QEvent::Wheel && watched == m_frozen->viewport()) {
        // The overlay has no scroll bar of its own: the main view scrolls for it.
        QCoreApplication::sendEvent(m_view->viewport(), event);
        return true;
    }
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        applyFrozen();
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
