/*
 * Provides a non-modal find dialog tied to one column of a DataGrid. setColumn picks the field and
 * the window title. findNext looks up that column's display format, asks findNextRow to move the
 * dataset, and then moves the grid's current cell to match. open reuses a visible dialog over the
 * same grid under the parent, or otherwise makes a new one that deletes itself on close; install
 * binds the standard Find key sequence to open.
 */
#include "gridfind.h"

#include "qv/datagrid.h"
#include "qv/gridlayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace qv {

// m_grid is a QPointer, so it reads null once the grid is gone, and findNext and setColumn check
// it.
GridFindDialog::GridFindDialog(DataGrid *grid, int column, Tell notFound, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_notFound(std::move(notFound))
{
    setObjectName(QStringLiteral("GridFindDialog"));
    setColumn(column);
    auto *l = new QHBoxLayout(this);
    edText = new QLineEdit(this);
    btnNext = new QPushButton(QStringLiteral("Найти далее"), this);
    // As the default button, it is pressed by Enter typed in the edit.
    btnNext->setDefault(true);
    l->addWidget(new QLabel(QStringLiteral("Найти:"), this));
    l->addWidget(edText, 1);
    l->addWidget(btnNext);
    connect(btnNext, &QPushButton::clicked, this, [this] {
        // The callback is told only when findNext fails and one was given.
        if (!findNext() && m_notFound)
            m_notFound(this, QStringLiteral("Значение не найдено"));
    });
}

void GridFindDialog::setColumn(int column)
{
    // An out-of-range column keeps the previous field and title; the first call from the
    // constructor then leaves m_field empty.
    if (!m_grid || column < 0 || column >= m_grid->columns().size())
        return;
    const GridColumn &c = m_grid->columns().at(column);
    m_field = c.fieldName;
    // Title levels are joined with spaces: levels "вес" and "брутто" give "Поиск: вес брутто".
    setWindowTitle(QStringLiteral("Поиск: ") + c.titleLevels().join(u' '));
}

bool GridFindDialog::findNext()
{
    ClientDataSet *ds = m_grid ? m_grid->dataSet() : nullptr;
    if (!ds || !ds->isActive())
        return false;
    // Compared with what the grid draws: a date column shown "dd.mm.yy" is found by "02.12.26".
    QString format;
    // The first column whose field matches, letter case ignored, supplies the format; with no
    // match the format stays empty.
    for (const GridColumn &c : m_grid->columns())
        if (c.fieldName.compare(m_field, Qt::CaseInsensitive) == 0) {
            format = c.displayFormat;
            break;
        }
    if (!findNextRow(*ds, m_field, edText->text(), format))
        return false;
    // findNextRow has moved only the dataset; this brings the grid's current cell to the found
    // row.
    m_grid->syncCurrentFromDataSet();
    return true;
}

GridFindDialog *GridFindDialog::open(DataGrid *grid, const Tell &notFound, QWidget *parent)
{
    if (!grid || grid->columns().isEmpty())
        return nullptr;
    // With no current cell the column is -1, which falls back to 0.
    int column = grid->view()->currentIndex().column();
    if (column < 0 || column >= grid->columns().size())
        column = 0;
    // One dialog per grid: Ctrl+F again brings the open one forward on the current column.
    const QList<GridFindDialog *> open = parent ? parent->findChildren<GridFindDialog *>() : QList<GridFindDialog *>();
    // Without a parent the list is empty, so a new dialog is always made.
    for (GridFindDialog *existing : open) {
        if (existing->m_grid != grid || !existing->isVisible())
            continue;
        existing->setColumn(column);
        existing->raise();
        existing->activateWindow();
        existing->edText->setFocus();
        existing->edText->selectAll();
        return existing;
    }
    auto *dlg = new GridFindDialog(grid, column, notFound, parent);
    // Deleted on close, so repeated Ctrl+F presses after closing do not pile up hidden dialogs.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    return dlg;
}

void GridFindDialog::install(DataGrid *grid, const Tell &notFound, QWidget *parent)
{
    // The shortcut is a child of the grid and fires while focus is in the grid or any widget
    // inside it.
    auto *find = new QShortcut(QKeySequence::Find, grid, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(find, &QShortcut::activated, grid, [grid, notFound, parent] { open(grid, notFound, parent); });
}

} // namespace qv
