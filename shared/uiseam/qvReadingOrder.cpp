/*
 * Derives a window's Tab order from where its widgets stand, and picks which widget gets the focus
 * when a window opens. collect walks the widget tree, gathering each parent's tab-taking children
 * as rectangles, and readBlocks orders them by recursive gap cuts; containers are then expanded in
 * place so their controls stay together. tabOrder lets controls ranked by keepTabOrder override
 * that order, and orderTabsByReading applies it with setTabOrder. The OpeningRules filter runs
 * this and the opening focus on every window shown, with widget properties carrying the shared
 * state.
 */
#include "qvReadingOrder.h"

#include "qv/focusstep.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QErrorMessage>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWizard>

#include <algorithm>

namespace qv {
namespace {

// Dynamic property set by setOpeningFocus on the widget that takes the focus when its window
// opens.
const char *const kOpeningFocus = "qvOpeningFocus";
// Dynamic property holding a control's index in the list last given to keepTabOrder.
const char *const kTabRank = "qvTabRank";

// Pixels two blocks may overlap and still be read one after the other:
// layouts and styles round their edges.
constexpr int kOverlap = 2;

// Controls whose children are their own parts: Tab stops at the control.
bool isControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTabBar *>(w)
        || qobject_cast<const QAbstractSlider *>(w);
}

// Follows the focus proxy chain to its end; null when w has no proxy.
QWidget *deepestProxy(QWidget *w)
{
    QWidget *proxy = w->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy;
}

bool takesTab(QWidget *w)
{
    QWidget *target = deepestProxy(w);
    if (!target)
        target = w;
    // The focus policy is read from the proxy, since that is what receives the focus;
    // Qt::StrongFocus includes the TabFocus bit.
    return w->isEnabled() && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

struct Block
{
    // Geometry in the common parent's coordinates: all blocks of one call are siblings.
    QRect rect;
    QWidget *widget;
};

// Recursive cuts: blocks separated by a horizontal gap are read top to
// bottom; failing that, blocks separated by a vertical gap left to right;
// what overlaps both ways is read by its top-left corner.
void readBlocks(QList<Block> blocks, QList<Block> &out)
{
    if (blocks.size() <= 1) {
        out += blocks;
        return;
    }
    auto split = [&](bool byRows) {
        std::stable_sort(blocks.begin(), blocks.end(), [byRows](const Block &a, const Block &b) {
            return byRows ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
        });
        QList<QList<Block>> groups;
        // end is the far edge of the group being built; a block starting beyond it less kOverlap
        // opens a new group. With a block spanning 0 to 20, one starting at 19 opens a new row and
        // one starting at 18 joins it.
        int end = 0;
        for (const Block &b : blocks) {
            const int start = byRows ? b.rect.top() : b.rect.left();
            const int stop = byRows ? b.rect.bottom() : b.rect.right();
            if (groups.isEmpty() || start > end - kOverlap)
                groups.append(QList<Block>());
            groups.last().append(b);
            end = groups.last().size() == 1 ? stop : std::max(end, stop);
        }
        return groups;
    };
    // Rows are tried first, and columns only when all blocks share one row band. Each group is
    // read again from the top, so rows and columns can alternate at depth.
    for (bool byRows : {true, false}) {
        const QList<QList<Block>> groups = split(byRows);
        if (groups.size() > 1) {
            for (const QList<Block> &g : groups)
                readBlocks(g, out);
            return;
        }
    }
    // No gap either way: sort by top, then by left, and stop recursing.
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block &a, const Block &b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    out += blocks;
}

void collect(QWidget *window, QWidget *parent, QList<QWidget *> &out)
{
    QList<Block> blocks;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(window))
            continue;
        // A control is a leaf: its children are never visited, and it is kept only if it takes
        // Tab.
        if (isControl(w)) {
            if (takesTab(w))
                blocks.append({w->geometry(), w});
            continue;
        }
        QList<QWidget *> inside;
        // This walk only decides whether the container holds anything; its parts are collected
        // again below, in reading order, where the container is read.
        collect(window, w, inside);
        if (!inside.isEmpty() || takesTab(w))
            blocks.append({w->geometry(), w});
    }
    QList<Block> read;
    readBlocks(blocks, read);
    for (const Block &b : read) {
        if (isControl(b.widget)) {
            out.append(b.widget);
            continue;
        }
        // A plain widget that takes the focus itself comes before its parts.
        if (takesTab(b.widget) && !deepestProxy(b.widget))
            out.append(b.widget);
        collect(window, b.widget, out);
    }
}

bool isButton(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

bool isEditable(const QWidget *w)
{
    // Read-only edits and spin boxes don't count; combo boxes, check boxes and radio buttons
    // always do.
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QCheckBox *>(w)
        || qobject_cast<const QRadioButton *>(w);
}

// Qt's own dialogs arrange their keys themselves.
bool keepsItsOwnOrder(const QWidget *w)
{
    return qobject_cast<const QMessageBox *>(w) || qobject_cast<const QFileDialog *>(w)
        || qobject_cast<const QInputDialog *>(w) || qobject_cast<const QProgressDialog *>(w)
        || qobject_cast<const QErrorMessage *>(w) || qobject_cast<const QColorDialog *>(w)
        || qobject_cast<const QFontDialog *>(w) || qobject_cast<const QWizard *>(w);
}

QWidget *markedIn(QWidget *window)
{
    // Returns the first marked child, in findChildren order, that is visible in the window and
    // enabled.
    for (QWidget *c : window->findChildren<QWidget *>())
        if (c->property(kOpeningFocus).toBool() && c->isVisibleTo(window) && c->isEnabled())
            return c;
    return nullptr;
}

void applyOpeningRules(QWidget *w)
{
    // Tab order is set each time; a marked widget then wins even over focus the window set itself.
    orderTabsByReading(w);
    if (QWidget *marked = markedIn(w)) {
        marked->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A window that put the focus into a field itself keeps it.
    QWidget *current = w->focusWidget();
    // Buttons and tab bars don't count as a field, so focus left on them is replaced.
    if (current && current != w && current->isVisibleTo(w) && current->isEnabled() && !isButton(current)
        && !qobject_cast<QTabBar *>(current))
        return;
    if (QWidget *first = openingFocus(w))
        first->setFocus(Qt::OtherFocusReason);
}

class OpeningRules : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees every widget's Show; it handles only
        // top-level windows other than popups, tooltips and Qt's own dialogs.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || keepsItsOwnOrder(w))
            return false;
        applyOpeningRules(w);
        // Once more when the showing is done: some windows fill themselves
        // as they are shown (the main window makes its first page then).
        QPointer<QWidget> shown(w);
        // The QPointer turns null if the window is deleted before the queued call, and a window
        // hidden again is skipped.
        QMetaObject::invokeMethod(
            this,
            [shown] {
                if (shown && shown->isVisible())
                    applyOpeningRules(shown);
            },
            Qt::QueuedConnection);
        return false;
    }
};

// Ctrl+Tab and Shift+Ctrl+Tab in an edit that keeps Tab for itself.
class ControlTabLeaves : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // KeypadModifier is ignored in the comparison; Shift+Ctrl+Tab may arrive as Key_Backtab or
        // as Key_Tab, and both are taken.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool forward = key->key() == Qt::Key_Tab && mods == Qt::ControlModifier;
        const bool back = (key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab)
                          && mods == (Qt::ControlModifier | Qt::ShiftModifier);
        if (!forward && !back)
            return false;
        focusNextControl(static_cast<QWidget *>(watched), forward);
        // Consumed, so the edit never sees the keystroke.
        return true;
    }
};

} // namespace

void leaveWithControlTab(QWidget *edit)
{
    // The filter is a child of the edit and goes with it.
    if (edit)
        edit->installEventFilter(new ControlTabLeaves(edit));
}

QList<QWidget *> readingOrder(QWidget *window)
{
    QList<QWidget *> out;
    if (window)
        collect(window, window, out);
    return out;
}

QWidget *openingFocus(QWidget *window)
{
    if (!window)
        return nullptr;
    if (QWidget *marked = markedIn(window))
        return marked;
    // Takes the first editable control in Tab order, then the first that is neither a button nor a
    // tab bar; null if only those remain.
    const QList<QWidget *> order = tabOrder(window);
    for (QWidget *w : order)
        if (isEditable(w))
            return w;
    for (QWidget *w : order)
        if (!isButton(w) && !qobject_cast<QTabBar *>(w))
            return w;
    return nullptr;
}

void setOpeningFocus(QWidget *widget)
{
    if (!widget)
        return;
    // Marks on other widgets of the same window are removed first; setting an invalid QVariant
    // deletes a dynamic property.
    if (QWidget *window = widget->window())
        for (QWidget *c : window->findChildren<QWidget *>())
            if (c != widget && c->property(kOpeningFocus).isValid())
                c->setProperty(kOpeningFocus, QVariant());
    widget->setProperty(kOpeningFocus, true);
}

void keepTabOrder(const QList<QWidget *> &controls)
{
    if (controls.isEmpty() || !controls.first())
        return;
    // Ranks from an earlier call in the same window are cleared, so only the latest list counts
    // there.
    if (QWidget *window = controls.first()->window())
        for (QWidget *c : window->findChildren<QWidget *>())
            if (c->property(kTabRank).isValid())
                c->setProperty(kTabRank, QVariant());
    // A null entry is skipped but keeps its place, so ranks match list positions.
    for (int i = 0; i < controls.size(); ++i)
        if (controls[i])
            controls[i]->setProperty(kTabRank, i);
}

QList<QWidget *> tabOrder(QWidget *window)
{
    const QList<QWidget *> reading = readingOrder(window);
    QList<QWidget *> kept;
    // Only ranked controls present in the reading order are kept, so hidden or disabled ones drop
    // out.
    for (QWidget *w : reading)
        if (w->property(kTabRank).isValid())
            kept << w;
    if (kept.isEmpty())
        return reading;
    std::stable_sort(kept.begin(), kept.end(), [](QWidget *a, QWidget *b) {
        return a->property(kTabRank).toInt() < b->property(kTabRank).toInt();
    });
    // The kept controls all stand where the first of them is read.
    QList<QWidget *> out;
    // Example: reading a, Y, b, X with keepTabOrder({X, Y}) gives a, X, Y, b.
    bool placed = false;
    for (QWidget *w : reading) {
        if (!w->property(kTabRank).isValid()) {
            out << w;
        } else if (!placed) {
            out += kept;
            placed = true;
        }
    }
    return out;
}

void orderTabsByReading(QWidget *window)
{
    QList<QWidget *> order;
    for (QWidget *w : tabOrder(window)) {
        // A widget that hands its focus to a part of it (a tab widget to its
        // tabs) stands in the chain just before that part, or Tab would reach
        // the part a second time through it.
        QList<QWidget *> owners;
        // Walking up and prepending puts the outermost owner first.
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (deepestProxy(p) == w)
                owners.prepend(p);
        order += owners;
        order.append(w);
    }
    // Pairwise links from first to last set the order; a list of one widget sets nothing.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void installOpeningRules(QApplication &app)
{
    // The filter is a child of the application and lives as long as it does.
    app.installEventFilter(new OpeningRules(&app));
}

} // namespace qv
