#include "datagrid_p.h"

#include "qv/datasetmodel.h"
#include "qv/focusstep.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <optional>

namespace qv::GridInternal {

// ---- GridView

void GridView::commitData(QWidget *editor)
{
    if (holdRows)
        holdRows(true, false);
    QTableView::commitData(editor);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The focus gone to another widget is a click elsewhere under way: the
    // rows stay where the clerk saw them until the click has landed.
    const QWidget *focus = QApplication::focusWidget();
    const bool focusLeft = editor && focus && focus != editor && !editor->isAncestorOf(focus);
    const bool onCurrent = editor && indexWidget(currentIndex()) == editor && !focusLeft;
    const bool moves = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const QPersistentModelIndex at = currentIndex();
    QTableView::closeEditor(editor, moves ? QAbstractItemDelegate::NoHint : hint);
    if (holdRows)
        holdRows(false, onCurrent);
    // Tab goes on from the cell's row where it now stands; a row that left the
    // grid opens no editor on a line the clerk did not choose.
    if (moves && at.isValid())
        QTableView::closeEditor(nullptr, hint);
}

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    if (index.column() < frozenCount) {
        // A frozen cell is always in sight: scroll rows only.
        const int h = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(h);
        return;
    }
    QTableView::scrollTo(index, hint);
    const int x = visualRect(index).left();
    if (frozenWidth > 0 && x < frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth - x));
}

bool GridView::atTabEnd(bool forward) const
{
    const QModelIndex cur = currentIndex();
    if (!model() || !cur.isValid())
        return true;
    const int count = horizontalHeader()->count();
    int edge = -1;
    for (int i = 0; i < count; ++i) {
        const int logical = horizontalHeader()->logicalIndex(forward ? count - 1 - i : i);
        if (!isColumnHidden(logical)) {
            edge = logical;
            break;
        }
    }
    const int edgeRow = forward ? model()->rowCount() - 1 : 0;
    return cur.row() == edgeRow && cur.column() == edge;
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if ((action == MoveNext || action == MovePrevious) && atTabEnd(action == MoveNext))
        return QModelIndex();
    return QTableView::moveCursor(action, modifiers);
}

GridView *gridViewOf(QWidget *part)
{
    // The frozen overlay is a view inside the grid's main view: the main one
    // is the grid's place in the window's Tab order.
    GridView *found = nullptr;
    for (QWidget *w = part; w; w = w->parentWidget())
        if (auto *view = qobject_cast<GridView *>(w))
            found = view;
    return found;
}

bool isTabKey(const QKeyEvent &event, bool *forward, bool *control)
{
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    *control = (mods & Qt::ControlModifier) != 0;
    const auto rest = mods & ~Qt::ControlModifier;
    if (event.key() == Qt::Key_Tab && rest == Qt::NoModifier) {
        *forward = true;
        return true;
    }
    if ((event.key() == Qt::Key_Backtab || event.key() == Qt::Key_Tab) && rest == Qt::ShiftModifier) {
        *forward = false;
        return true;
    }
    return false;
}

int GridView::cellWidthNeed(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QAbstractItemDelegate *d = itemDelegateForIndex(index);
    return (d ? d->sizeHint(option, index).width() : 0) + (showGrid() ? 1 : 0);
}

// ---- GridScrollBar

GridScrollBar::Look GridScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QStyle *st = style();
    Look l;
    l.size = size();
    l.slider = st->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    l.state = int(option.state);
    l.atMinimum = option.sliderPosition == option.minimum;
    l.atMaximum = option.sliderPosition == option.maximum;
    l.palette = option.palette.cacheKey();
    // A bar that fades in and out paints by its own clock.
    l.transient = st->styleHint(QStyle::SH_ScrollBar_Transient, &option, this);
    return l;
}

void GridScrollBar::sliderChange(SliderChange change)
{
    // A new range or step that leaves the handle where it was (a search that
    // keeps thousands of rows of the hundred thousand) changes nothing seen.
    if (m_paintedValid && !m_painted.transient && look() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void GridScrollBar::paintEvent(QPaintEvent *event)
{
    // A part hovered or pressed is known to Qt's own paint alone.
    const bool plain = !underMouse() && !isSliderDown() && QApplication::mouseButtons() == Qt::NoButton;
    // What was painted over the whole bar stays on screen until it looks otherwise.
    m_paintedValid = plain && event->rect() == rect();
    if (m_paintedValid)
        m_painted = look();
    // A horizontal bar is painted by Qt: its lines cut in bands end a pixel
    // apart from Qt's, and a search does not repaint it.
    if (!plain || orientation() != Qt::Vertical) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    // The style clips as it likes, so a clip on the bar's painter keeps
    // nothing short: each band of rows is painted into an image of its own.
    // Qt fills on this thread while a fill has fewer than 96 spans; the
    // outline of the groove has two a row.
    constexpr int kBandRows = 32;
    const qreal dpr = devicePixelRatio();
    const int band = std::max(1, int(kBandRows / dpr));
    const QRect area = event->rect();
    QImage image(QSize(area.width(), band) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter out(this);
    for (int y = area.top(); y <= area.bottom(); y += band) {
        image.fill(Qt::transparent);
        {
            // What a painter on the bar itself starts with.
            QPainter p(&image);
            p.setPen(QPen(palette().brush(foregroundRole()), 1));
            p.setBackground(palette().brush(backgroundRole()));
            p.setFont(font());
            p.translate(-area.left(), -y);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, this);
        }
        const QSize piece(area.width(), std::min(band, area.bottom() + 1 - y));
        out.drawImage(QPoint(area.left(), y), image, QRect(QPoint(0, 0), piece * dpr));
    }
}

// ---- TitleHeader

TitleHeader::TitleHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QHeaderView::sectionClicked, this, &TitleHeader::onSectionClicked);
}

void TitleHeader::setTitles(const GridColumns *columns, const TitleLayout *layout)
{
    m_columns = columns;
    m_layout = layout;
    updateGeometry();
    viewport()->update();
}

int TitleHeader::lineHeight() const
{
    return fontMetrics().height() + 6;
}

// The lowest row grows to hold vertical titles; the rows above are one line each.
int TitleHeader::titleHeight() const
{
    const int line = lineHeight();
    if (!m_layout || m_layout->levels == 0)
        return line;
    int last = line;
    // While the model resets to fewer columns the layout still holds the old
    // cells: a cell past the column list is skipped, not read.
    for (const TitleCell &cell : m_layout->cells)
        if (cell.isColumn() && cell.column < m_columns->size() && (*m_columns)[cell.column].verticalTitle)
            last = std::max(last, fontMetrics().horizontalAdvance(cell.text) + 10 - (cell.levelSpan - 1) * line);
    return (m_layout->levels - 1) * line + last;
}

QSize TitleHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(titleHeight());
    return s;
}

int TitleHeader::cellTop(int level) const
{
    return level * lineHeight();
}

int TitleHeader::cellBottom(int level, int span) const
{
    if (!m_layout || level + span >= m_layout->levels)
        return titleHeight();
    return (level + span) * lineHeight();
}

QRect TitleHeader::cellRect(const TitleCell &cell) const
{
    int left = INT_MAX, right = INT_MIN;
    for (int c = cell.first; c <= cell.last && c < count(); ++c) {
        if (isSectionHidden(c))
            continue;
        const int x = sectionViewportPosition(c);
        left = std::min(left, x);
        right = std::max(right, x + sectionSize(c));
    }
    if (left >= right)
        return QRect();
    const int top = cellTop(cell.level);
    return QRect(left, top, right - left, cellBottom(cell.level, cell.levelSpan) - top);
}

void TitleHeader::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    if (!m_layout || !m_columns) {
        return;
    }
    for (const TitleCell &cell : m_layout->cells) {
        const QRect r = cellRect(cell);
        if (!r.isNull() && r.intersects(event->rect()))
            paintCell(p, cell, r);
    }
}

void TitleHeader::paintCell(QPainter &p, const TitleCell &cell, const QRect &r) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = r;
    opt.text.clear();
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);

    QRect textRect = r.adjusted(3, 1, -3, -1);
    if (leftInset > 0 && textRect.left() < leftInset + 3)
        textRect.setLeft(std::min(textRect.right(), leftInset + 3));
    Qt::Alignment align = Qt::AlignCenter;
    bool vertical = false;
    if (cell.isColumn() && cell.column < m_columns->size()) {
        const GridColumn &col = (*m_columns)[cell.column];
        align = (col.titleAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        if (!(align & Qt::AlignHorizontal_Mask))
            align |= Qt::AlignHCenter;
        vertical = col.verticalTitle;
        if (col.sortMarker != SortMarker::None) {
            // Marker: a small triangle pointing as its name says, the order under
            // it when several columns are marked.
            const int m = 7;
            const QPoint c(r.right() - m - 2, r.center().y());
            QPolygon tri;
            if (col.sortMarker == SortMarker::Down)
                tri << QPoint(c.x() - m / 2, c.y() - 2) << QPoint(c.x() + m / 2, c.y() - 2) << QPoint(c.x(), c.y() + 2);
            else
                tri << QPoint(c.x() - m / 2, c.y() + 2) << QPoint(c.x() + m / 2, c.y() + 2) << QPoint(c.x(), c.y() - 2);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(palette().color(QPalette::ButtonText));
            p.setPen(Qt::NoPen);
            p.drawPolygon(tri);
            p.restore();
            int marked = 0;
            for (const GridColumn &gc : *m_columns)
                marked += gc.sortMarker != SortMarker::None ? 1 : 0;
            if (marked > 1) {
                QFont f = p.font();
                f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.7));
                p.save();
                p.setFont(f);
                p.drawText(QRect(c.x() - 8, c.y() + 3, 16, r.bottom() - c.y() - 3), Qt::AlignHCenter | Qt::AlignTop,
                           QString::number(col.sortIndex));
                p.restore();
            }
            textRect.setRight(textRect.right() - m - 4);
        }
    }
    p.save();
    p.setPen(palette().color(QPalette::ButtonText));
    p.setClipRect(r.adjusted(1, 1, -1, -1));
    if (vertical) {
        p.translate(textRect.left(), textRect.bottom());
        p.rotate(-90);
        // In the turned frame, width and height swap; the column's horizontal
        // alignment becomes the vertical placement of the text.
        p.drawText(QRect(0, 0, textRect.height(), textRect.width()), Qt::AlignLeft | Qt::AlignVCenter, cell.text);
    } else {
        const QString shown = fontMetrics().elidedText(cell.text, Qt::ElideRight, textRect.width());
        p.drawText(textRect, int(align), shown);
    }
    p.restore();
}

void TitleHeader::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
}

// Only a click on a column's own cell counts; a click on a group cell above it does not.
void TitleHeader::onSectionClicked(int section)
{
    if (!m_layout || section < 0 || section >= m_layout->columnCell.size())
        return;
    const int idx = m_layout->columnCell[section];
    if (idx < 0 || m_pressPos.y() < cellTop(m_layout->cells[idx].level))
        return;
    emit titleClicked(section, QApplication::keyboardModifiers());
}

// ---- FooterBar

FooterBar::FooterBar(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
}

QSize FooterBar::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 6);
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (paint)
        paint(p);
}

// ---- CellDelegate

QRect CellDelegate::buttonRect(const QRect &cell)
{
    const int w = std::min(cell.height(), 18);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

static bool hasButton(const QModelIndex &index)
{
    return index.data(DataSetModel::EditButtonRole).toBool();
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (hasButton(index))
    {
        // The button is as wide as the row is high, up to its own width.
        auto *view = qobject_cast<const QTableView *>(option.widget);
        const int rowHeight = view ? view->verticalHeader()->defaultSectionSize() : option.rect.height();
        size.rwidth() += buttonRect(QRect(0, 0, 1, rowHeight > 0 ? rowHeight : size.height())).width();
    }
    return size;
}

namespace {

// One line of a cell's text laid out as the style lays it out, its glyphs
// kept for drawing; false when the text takes more than one line.
bool layOneLine(QTextLayout &layout, const QTextOption &option, int width)
{
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(width);
    const bool one = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    return one;
}

} // namespace

// A cell of one line of text: the style paints the cell without its text and
// the text is shaped once (twice when it is elided), where the style shapes
// it four times (to measure the cell, to elide, to lay out and to draw),
// which made most of a grid's repaint after a search key. Anything else (a
// wrapped text, a check box or an icon, the focused cell, a cell being
// edited) is the style's own paint.
void CellDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const bool plain = !(opt.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator
                                         | QStyleOptionViewItem::HasDecoration))
                       && !(opt.state & (QStyle::State_Editing | QStyle::State_HasFocus)) && !opt.text.isEmpty();
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(textMargin, 0, -textMargin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    if (!plain || !layOneLine(layout, textOption, textRect.width())) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The text's line is placed by its height before any eliding.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment & Qt::AlignVertical_Mask,
                                             layout.boundingRect().size().toSize(), textRect);
    std::optional<QTextLayout> elided;
    if (layout.lineAt(0).naturalTextWidth() > textRect.width()) {
        elided.emplace(QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, textRect.width()), opt.font);
        if (!layOneLine(*elided, textOption, textRect.width())) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
    }
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The colour the style draws a cell's text in.
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
    (elided ? *elided : layout).draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!hasButton(index)) {
        paintCell(painter, option, index);
        return;
    }
    const QRect btn = buttonRect(option.rect);
    QStyleOptionViewItem o(option);
    o.rect.setRight(btn.left() - 1);
    paintCell(painter, o, index);
    QStyleOptionButton b;
    b.rect = btn;
    b.text = QStringLiteral("…");
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    QWidget *w = const_cast<QWidget *>(option.widget);
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &b, painter, w);
}

void CellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (hasButton(index)) {
        QRect r = editor->geometry();
        r.setRight(buttonRect(option.rect).left() - 1);
        editor->setGeometry(r);
    }
}

bool CellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && hasButton(index)) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && buttonRect(option.rect).contains(me->position().toPoint())) {
            emit buttonClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Qt's own handling lets the editor ignore the key, which then
            // reaches the window and presses its default button: Enter in a
            // cell commits the cell and the key goes no further.
            finishEditing(editor);
            return true;
        }
        // Ctrl+Tab leaves the grid from an open cell too, and so does Tab
        // from the last cell of the last line: the cell is committed first.
        bool forward = false, control = false;
        GridView *view = gridViewOf(editor->parentWidget());
        if (view && isTabKey(*ke, &forward, &control) && (control || view->atTabEnd(forward))) {
            if (finishEditing(editor))
                focusNextControl(view, forward);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool CellDelegate::finishEditing(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && !line->hasAcceptableInput())
        return false;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

} // namespace qv::GridInternal
