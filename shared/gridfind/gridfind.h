#pragma once
// The grid's find dialog, one for every grid that offers a column search:
// "Поиск: " and the column's title, a text, and "Найти далее", which moves the
// grid to the next row (wrapping round) whose shown value of that column holds
// the text as the grid draws it (its display format), letter case ignored. Ctrl+F on a grid opens it on the current column.

#include <QDialog>
#include <QPointer>
#include <functional>

class QLineEdit;
class QPushButton;

namespace qv {

class DataGrid;

class GridFindDialog : public QDialog
{
public:
    // How a search that found nothing is told to the user ("Значение не найдено").
    using Tell = std::function<void(QWidget *parent, const QString &text)>;

    // grid outlives the dialog (the dialog is its child's sibling under parent).
    GridFindDialog(DataGrid *grid, int column, Tell notFound, QWidget *parent);

    // "Найти далее": false, with the grid where it was, when no row holds the text.
    bool findNext();
    QString fieldName() const { return m_field; }
    // Searches the grid's column at this position from now on.
    void setColumn(int column);

    QLineEdit *edText = nullptr;
    QPushButton *btnNext = nullptr;

    // A dialog over the grid's current column (the first when none is current),
    // shown without blocking; nullptr when the grid has no columns. It closes
    // itself and is deleted on close. While one is open over the grid, that one
    // is brought forward, on the current column, instead of another.
    static GridFindDialog *open(DataGrid *grid, const Tell &notFound, QWidget *parent);
    // Ctrl+F on the grid (or a widget inside it) opens the dialog.
    static void install(DataGrid *grid, const Tell &notFound, QWidget *parent);

private:
    QPointer<DataGrid> m_grid;
    QString m_field;
    Tell m_notFound;
};

} // namespace qv
