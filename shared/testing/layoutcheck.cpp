/*
 * Test helpers that inspect a shown window and report problems as readable strings, where an empty
 * list means none were found. layoutProblems walks the widget tree, checking that children stay
 * inside their parents, texts fit, grids have enough rows and untruncated titles, and siblings do
 * not overlap. It also checks that the window fits the screen's free area and that tool bar
 * actions stay visible. keyboardProblems compares the opening focus and the Tab path with
 * qv::tabOrder and qv::openingFocus. checkWindowAtOpeningSize shows the window, lets events
 * settle, saves a picture and joins both lists.
 */
#include "layoutcheck.h"

#include "qvReadingOrder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QWidget>

#ifndef QV_LAYOUT_PICTURES_DIR
// Default folder for pictures; the QV_LAYOUT_PICTURES environment variable overrides it at run
// time.
#define QV_LAYOUT_PICTURES_DIR "layout-pictures"
#endif

namespace qv::testing {
namespace {

// Pixels of slack before a difference counts: styles round hints differently.
constexpr int kSlack = 2;

// Gives the class name, then "#" and the object name when set, then up to 40 characters of shown
// text. For example: QPushButton#ok "Найти далее".
QString describe(const QWidget *w)
{
    QString text;
    if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *e = qobject_cast<const QLineEdit *>(w))
        text = e->text();
    else if (auto *c = qobject_cast<const QComboBox *>(w))
        text = c->currentText();
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QLatin1Char('#') + w->objectName();
    if (!text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(text.left(40));
    return out;
}

// Widgets whose children are their own parts (an edit's clear button, a
// view's scroll bars, a combo's line edit): their placement is the
// widget's business, not the window's layout.
bool ownsItsChildren(const QWidget *w)
{
    // Buttons are listed so that the inner pieces of a tool or push button are not checked against
    // the window's layout.
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QTabBar *>(w) || qobject_cast<const QMenuBar *>(w)
        || qobject_cast<const QToolBar *>(w) || qobject_cast<const QAbstractButton *>(w);
}

// The widget a scroll area scrolls may be larger than the area: that is
// what the area is for.
bool scrolledContents(const QWidget *w)
{
    // A scroll area's content widget is a child of the viewport, and the viewport is a child of
    // the area, hence the two parent steps.
    const QWidget *p = w->parentWidget();
    auto *area = p ? qobject_cast<const QAbstractScrollArea *>(p->parentWidget()) : nullptr;
    return area && area->viewport() == p;
}

void checkText(const QWidget *w, QStringList &out)
{
    QSize need;
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        // Empty labels and picture labels have no text to fit.
        if (l->text().isEmpty() || l->pixmap().isNull() == false)
            return;
        // A plain label draws its "&" as a character unless it marks a buddy's key.
        QString plain = l->text();
        // "&&" is an escaped literal ampersand, removed first so that only a lone "&" is reported.
        plain.remove(QStringLiteral("&&"));
        if (!l->buddy() && plain.contains(QLatin1Char('&')) && !Qt::mightBeRichText(l->text()))
            out << QStringLiteral("%1: shows its \"&\", which has no edit to mark").arg(describe(w));
        // Word-wrapped labels can grow downward, so only their height for the current width is
        // judged, never their width.
        if (l->wordWrap()) {
            const int h = l->heightForWidth(l->width());
            if (h > l->height() + kSlack)
                out << QStringLiteral("%1: %2 px high, its text needs %3").arg(describe(w)).arg(l->height()).arg(h);
            return;
        }
        need = l->minimumSizeHint();
    } else if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return;
        need = b->minimumSizeHint();
        // A button must fit the larger of its minimum and preferred widths.
        if (need.width() < b->sizeHint().width())
            need.setWidth(b->sizeHint().width());
    } else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        const QFontMetrics fm(e->font());
        const QMargins m = e->textMargins();
        // Frame and the style's inner margins, as the edit's own hint counts them.
        const int frame = e->minimumSizeHint().width() - fm.maxWidth();
        need = QSize(fm.horizontalAdvance(e->text()) + m.left() + m.right() + qMax(frame, 6),
                     e->minimumSizeHint().height());
        // An empty edit makes no width demand, only a height one.
        if (e->text().isEmpty())
            need.setWidth(0);
    } else if (auto *c = qobject_cast<const QComboBox *>(w)) {
        const QFontMetrics fm(c->font());
        // A combo needs its current text plus a fixed 24 px, and no width at all when empty.
        need = QSize(c->currentText().isEmpty() ? 0 : fm.horizontalAdvance(c->currentText()) + 24,
                     c->minimumSizeHint().height());
    } else if (auto *d = qobject_cast<const QDateTimeEdit *>(w)) {
        // This branch must stay before the QAbstractSpinBox one, since a date-time edit is also a
        // spin box.
        need = d->sizeHint();
    } else if (auto *s = qobject_cast<const QAbstractSpinBox *>(w)) {
        const QFontMetrics fm(s->font());
        need = QSize(fm.horizontalAdvance(s->text()) + 20, s->minimumSizeHint().height());
    } else {
        return;
    }
    // Both sides get kSlack: a 98 px widget needing 100 passes, while a 97 px one is reported.
    if (w->width() + kSlack < need.width() || w->height() + kSlack < need.height())
        out << QStringLiteral("%1: %2x%3, its text needs %4x%5")
                   .arg(describe(w)).arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
}

void checkGrid(const QWidget *w, int minRows, QStringList &out)
{
    auto *t = qobject_cast<const QTableView *>(w);
    // Only table views are checked, and only when at least one row is wanted.
    if (!t || minRows <= 0)
        return;
    // An empty model has no row to measure, so the header's default section size stands in.
    int rowHeight = t->verticalHeader()->defaultSectionSize();
    if (t->model() && t->model()->rowCount() > 0)
        rowHeight = qMax(1, t->rowHeight(0));
    // Integer division counts only whole rows: a 100 px viewport with 22 px rows has room for 4.
    const int rows = t->viewport()->height() / qMax(1, rowHeight);
    if (rows < minRows)
        out << QStringLiteral("%1: room for %2 rows, at least %3 wanted").arg(describe(w)).arg(rows).arg(minRows);

    // A column title cut while the grid has room to the right of its last
    // column: the column could have been as wide as its title.
    const QHeaderView *h = t->horizontalHeader();
    if (!t->model() || h->isHidden())
        return;
    int used = 0;
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            used += h->sectionSize(c);
    // Room goes negative when the columns overflow the viewport, and then no title is reported,
    // because need minus size is always above kSlack here.
    const int room = t->viewport()->width() - used;
    const QFontMetrics fm(h->font());
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        // Titles of several lines ("груз|вес") show their last line in the column's own cell.
        const QString title = t->model()->headerData(c, Qt::Horizontal).toString().section(QLatin1Char('|'), -1);
        // A title is reported when its column is short of it and the spare room could absorb the
        // shortfall. For example, a 50 px column whose title needs 70 is reported with 30 px to
        // spare, but not with 10.
        const int need = fm.horizontalAdvance(title) + 8;
        if (!title.isEmpty() && h->sectionSize(c) + kSlack < need && room >= need - h->sectionSize(c))
            out << QStringLiteral("%1: column \"%2\" is %3 px, its title needs %4 and the grid has %5 px to spare")
                       .arg(describe(w), title).arg(h->sectionSize(c)).arg(need).arg(room);
    }
}

void walk(QWidget *window, QWidget *parent, int minRows, QStringList &out)
{
    QList<QWidget *> shown;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Only direct children that are not windows, are visible within the window and have a real
        // size are checked.
        if (!w || w->isWindow() || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        shown << w;
    }
    // Children of a widget that owns its parts skip the containment, text and overlap checks, but
    // grids among them are still checked.
    const bool ownParts = ownsItsChildren(parent);
    for (QWidget *w : shown) {
        if (!ownParts && !scrolledContents(w)) {
            const QRect r = w->geometry();
            // Geometry is in parent coordinates and is compared with the parent's rect widened by
            // kSlack on every side.
            const QRect room = parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
            if (!room.contains(r))
                out << QStringLiteral("%1: %2,%3 %4x%5 reaches outside %6 (%7x%8)")
                           .arg(describe(w)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                           .arg(describe(parent)).arg(parent->width()).arg(parent->height());
        }
        if (!ownParts)
            checkText(w, out);
        checkGrid(w, minRows, out);
        // Descends into plain containers, and into scroll areas through their viewport, to reach
        // the scrolled content; edits, buttons and the like are not entered.
        if (!ownsItsChildren(w) || qobject_cast<QAbstractScrollArea *>(w))
            walk(window, qobject_cast<QAbstractScrollArea *>(w)
                             ? qobject_cast<QAbstractScrollArea *>(w)->viewport() : w,
                 minRows, out);
    }
    // Pages of a stacked widget share one rectangle, so their overlap is expected.
    if (ownParts || qobject_cast<QStackedWidget *>(parent))
        return;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            // A splitter's handle and a window's size grip sit on their neighbours by design.
            if (qobject_cast<QSplitterHandle *>(shown[i]) || qobject_cast<QSplitterHandle *>(shown[j])
                || qobject_cast<QSizeGrip *>(shown[i]) || qobject_cast<QSizeGrip *>(shown[j]))
                continue;
            const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
            // Both sides must exceed kSlack: a 3x3 overlap is reported, while a 2x100 one is not.
            if (both.width() > kSlack && both.height() > kSlack)
                out << QStringLiteral("%1 and %2 overlap by %3x%4")
                           .arg(describe(shown[i]), describe(shown[j])).arg(both.width()).arg(both.height());
        }
}

void checkScreen(QWidget *window, QStringList &out)
{
    const QScreen *screen = window->screen();
    // Hidden windows or windows without a screen are not placed, so there is nothing to compare.
    if (!screen || !window->isVisible())
        return;
    // availableGeometry leaves out task bars, and frameGeometry includes the title bar and
    // borders.
    const QRect free = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!free.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(frame))
        out << QStringLiteral("%1: %2,%3 %4x%5 reaches outside the screen's free area %6,%7 %8x%9")
                   .arg(describe(window)).arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                   .arg(free.x()).arg(free.y()).arg(free.width()).arg(free.height());
}

// The tool bars of a main window: each of their actions on a button in sight.
void checkToolBars(QWidget *window, QStringList &out)
{
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        // Only visible bars docked directly in a main window are judged.
        if (!bar->isVisibleTo(window) || !qobject_cast<QMainWindow *>(bar->parentWidget()))
            continue;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QWidget *button = bar->widgetForAction(a);
            // An action with no button, or with one hidden, has been pushed into the bar's
            // overflow.
            if (!button || !button->isVisibleTo(window))
                out << QStringLiteral("%1: \"%2\" is hidden behind the overflow button")
                           .arg(describe(bar), a->text());
        }
    }
}

QWidget *deepestOrSelf(QWidget *w)
{
    // Follows the whole chain of focus proxies to its last member.
    QWidget *proxy = w->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy ? proxy : w;
}

QString names(const QList<QWidget *> &list)
{
    QStringList out;
    for (const QWidget *w : list)
        out << describe(w);
    return out.join(QStringLiteral(" → "));
}

// What Tab reaches from a control, as Qt's own Tab key finds it.
QWidget *nextByTab(QWidget *window, QWidget *from)
{
    // Walks the circular focus chain once and stops on returning to the starting control.
    for (QWidget *test = from->nextInFocusChain(); test && test != from; test = test->nextInFocusChain()) {
        if (test->window() != window)
            continue;
        QWidget *proxy = test->focusProxy();
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        QWidget *target = proxy ? proxy : test;
        // The proxy, if any, is what receives focus, so it must be enabled and accept Tab.
        const bool canTake = target->isEnabled() && (target->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        // A compound control is entered at its proxy, not at its parts.
        const bool part = proxy && proxy->isAncestorOf(test);
        // Requiring target != from keeps a compound control from finding itself through one of its
        // own parts.
        if (canTake && !part && test->isVisibleTo(window) && test->isEnabled() && target != from)
            return target;
    }
    return nullptr;
}

// The control of the reading order a widget belongs to (an edit inside a spin box: the box).
QWidget *stopOf(QWidget *w, const QList<QWidget *> &stops)
{
    // Climbs parents until one is a stop; a widget under no stop is returned as itself and so
    // shows up as an extra entry in the Tab path.
    for (QWidget *p = w; p; p = p->parentWidget())
        if (stops.contains(p))
            return p;
    return w;
}

} // namespace

QStringList layoutProblems(QWidget *window, int minGridRows)
{
    QStringList out;
    // Messages come in this order: widget tree first, then screen, then tool bars.
    walk(window, window, minGridRows, out);
    checkScreen(window, out);
    checkToolBars(window, out);
    return out;
}

QStringList keyboardProblems(QWidget *window, bool firstField)
{
    QStringList out;
    const QList<QWidget *> stops = qv::tabOrder(window);
    // A window with no reading order has nothing to check.
    if (stops.isEmpty())
        return out;
    // Uses the application's focus widget when it lies in this window, otherwise the widget the
    // window last focused.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        focus = window->focusWidget();
    QWidget *at = focus ? stopOf(deepestOrSelf(focus), stops) : nullptr;
    QWidget *expected = qv::openingFocus(window);
    // Push buttons, tool buttons and tab bars are not fields, so focus there at opening is
    // reported.
    const bool onButton = at && (qobject_cast<QPushButton *>(at) || qobject_cast<QToolButton *>(at));
    // With firstField the focus must be exactly on openingFocus; otherwise any field will do.
    if (firstField && expected && at != expected)
        out << QStringLiteral("the window opens with the focus on %1, not in %2")
                   .arg(at ? describe(at) : QStringLiteral("nothing"), describe(expected));
    else if (expected && (!at || onButton || qobject_cast<QTabBar *>(at)))
        out << QStringLiteral("the window opens with the focus on %1, not in a field")
                   .arg(at ? describe(at) : QStringLiteral("nothing"));

    // Tab from the first control round the window, back to where it began.
    QList<QWidget *> reached{stops.first()};
    QWidget *from = deepestOrSelf(stops.first());
    // The cap of twice the stops plus four ends a walk that never comes back to the first stop.
    for (int i = 0; i < stops.size() * 2 + 4; ++i) {
        QWidget *next = nextByTab(window, from);
        if (!next)
            break;
        QWidget *stop = stopOf(next, stops);
        if (stop == stops.first())
            break;
        reached << stop;
        from = next;
    }
    // QList equality compares order and length: stops A, B, C reached as A, C, B are reported.
    if (reached != stops)
        out << QStringLiteral("Tab goes %1;\nthe order is %2").arg(names(reached), names(stops));
    return out;
}

QString saveWindowPicture(QWidget *window, const QString &name)
{
    QString dir = qEnvironmentVariable("QV_LAYOUT_PICTURES");
    if (dir.isEmpty())
        dir = QStringLiteral(QV_LAYOUT_PICTURES_DIR);
    // One folder per screen size, for example "1920x1080", keeps pictures from different screens
    // apart.
    if (const QScreen *screen = window->screen())
        dir = QDir(dir).filePath(QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height()));
    // When the folder cannot be made, an empty path is returned and nothing is saved.
    if (!QDir().mkpath(dir))
        return {};
    QString file = name;
    // Letters of any script stay (a window named after a Russian folder keeps its name).
    file.replace(QRegularExpression(QStringLiteral("[^\\w.-]"), QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral("_"));
    const QString path = QDir(dir).filePath(file + QStringLiteral(".png"));
    return window->grab().save(path) ? path : QString();
}

QStringList checkWindowAtOpeningSize(QWidget *window, const QString &name, int minGridRows, bool firstField)
{
    window->show();
    // Several passes let posted layout and resize events run before anything is measured.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    saveWindowPicture(window, name);
    // The picture is saved whatever the checks find; layout messages come before keyboard ones.
    return layoutProblems(window, minGridRows) + keyboardProblems(window, firstField);
}

} // namespace qv::testing
