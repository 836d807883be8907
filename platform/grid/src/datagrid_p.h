#pragma once
// Widgets that make up a DataGrid; private to the grid library.

#include "qv/gridlayout.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace qv::GridInternal {

// A table view that knows how much of its left edge a frozen overlay covers,
// so that keyboard moves and scrollTo never leave the current cell under it.
class GridView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    void relayout() { updateGeometries(); }
    // The width a cell's text needs, as the delegate paints it, grid line included.
    int cellWidthNeed(const QModelIndex &index) const;
    bool isEditing() const { return state() == EditingState; }
    int frozenWidth = 0;
    int frozenCount = 0;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // The current cell is the last cell of the last line (forward), or the
    // first of the first line: Tab goes out of the grid from there.
    bool atTabEnd(bool forward) const;
    // Set by the grid: holds the rows still from an editor's commit to its
    // close (on), then lets them follow the dataset (off), at once when the
    // editor closed on the current cell, after the move when the current
    // cell moved on (Down, a click on another line) or the focus left.
    std::function<void(bool on, bool now)> holdRows;

protected:
    // A commit posts the row, which may then leave the filter or move under
    // the index. Told to the view in the middle of the commit, that would take
    // away the editor the view is about to close: Qt warns that it does not
    // belong, and the view stays editing with no editor, so that the next keys
    // go astray. The rows follow once the editor is closed instead.
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Tab never wraps round from the last cell to line 1 (nor Shift+Tab the
    // other way): the next typed values would overwrite another line.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

// The main view of the grid an editor or a part belongs to; null if none.
GridView *gridViewOf(QWidget *part);

// Tab and Shift+Tab (forward set as Tab), Ctrl+Tab and Shift+Ctrl+Tab
// (control set as well); false for any other key.
bool isTabKey(const QKeyEvent &event, bool *forward, bool *control);

// A scroll bar that paints what Qt's own does, in bands narrow enough for
// the raster engine to fill on the calling thread. Qt hands a fill of about a
// hundred spans or more (the groove of a grid's bar) to its thread pool and
// waits for it: on a loaded machine that wait cost more than the whole
// grid's repaint after a search key. A change of range that leaves the bar
// looking as it did is not painted again.
class GridScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the bar's paint depends on besides the range itself.
    struct Look
    {
        QSize size;
        QRect slider;
        int state = 0;
        bool atMinimum = false;
        bool atMaximum = false;
        qint64 palette = 0;
        bool transient = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const;
    Look m_painted;
    bool m_paintedValid = false;
};

// Horizontal header painting the multi-level title: group cells span their
// columns, a column's own cell reaches the lowest row, sort markers and their
// order sit at the right of a column's cell.
class TitleHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TitleHeader(QWidget *parent);
    // Both owned by the grid, which takes its header down before them.
    void setTitles(const GridColumns *columns, const TitleLayout *layout);
    int lineHeight() const;
    int titleHeight() const;
    QSize sizeHint() const override;
    QRect cellRect(const TitleCell &cell) const; // viewport coordinates; null when hidden
    int leftInset = 0; // viewport pixels covered by frozen columns: texts stay right of them

signals:
    void titleClicked(int column, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int cellTop(int level) const;
    int cellBottom(int level, int span) const;
    void paintCell(QPainter &p, const TitleCell &cell, const QRect &r) const;
    void onSectionClicked(int section);

    const GridColumns *m_columns = nullptr;
    const TitleLayout *m_layout = nullptr;
    QPoint m_pressPos;
};

// The footer row under the grid; the grid paints it, as only the grid knows
// where its columns are after scrolling and freezing.
class FooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit FooterBar(QWidget *parent);
    std::function<void(QPainter &)> paint;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Cell painting and editing, plus the ellipsis button of picker columns.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QRect buttonRect(const QRect &cell);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Commits the cell being typed and closes its editor; false (the editor
    // left open) while its text is not yet acceptable input.
    bool finishEditing(QWidget *editor);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

signals:
    void buttonClicked(const QModelIndex &index);

private:
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace qv::GridInternal
