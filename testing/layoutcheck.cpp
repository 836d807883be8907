#include "layoutcheck.h"

#include "qvPathEdit.h"
#include "qvReadingOrder.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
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

#include <algorithm>

#ifndef QV_LAYOUT_PICTURES_DIR
#define QV_LAYOUT_PICTURES_DIR "layout-pictures"
#endif

namespace qv::testing {
namespace {

// Pixels of slack before a difference counts: styles round hints differently.
constexpr int kSlack = 2;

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
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QTabBar *>(w) || qobject_cast<const QMenuBar *>(w)
        || qobject_cast<const QToolBar *>(w) || qobject_cast<const QAbstractButton *>(w);
}

// The widget a scroll area scrolls may be larger than the area: that is
// what the area is for.
bool scrolledContents(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    auto *area = p ? qobject_cast<const QAbstractScrollArea *>(p->parentWidget()) : nullptr;
    return area && area->viewport() == p;
}

void checkText(const QWidget *w, QStringList &out)
{
    QSize need;
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->pixmap().isNull() == false)
            return;
        // A plain label draws its "&" as a character unless it marks a buddy's key.
        QString plain = l->text();
        plain.remove(QStringLiteral("&&"));
        if (!l->buddy() && plain.contains(QLatin1Char('&')) && !Qt::mightBeRichText(l->text()))
            out << QStringLiteral("%1: shows its \"&\", which has no edit to mark").arg(describe(w));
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
        if (need.width() < b->sizeHint().width())
            need.setWidth(b->sizeHint().width());
    } else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        const QFontMetrics fm(e->font());
        const QMargins m = e->textMargins();
        // Frame and the style's inner margins, as the edit's own hint counts them.
        const int frame = e->minimumSizeHint().width() - fm.maxWidth();
        // A read-only path field elides a long path's start: it needs room for the file name.
        QString shown = e->text();
        const int slash = shown.lastIndexOf(QLatin1Char('/'));
        if (e->isReadOnly() && e->property(qv::PathEdit::kPathField).toBool() && slash > 0)
            shown = QStringLiteral("…") + shown.mid(slash);
        need = QSize(fm.horizontalAdvance(shown) + m.left() + m.right() + qMax(frame, 6),
                     e->minimumSizeHint().height());
        if (e->text().isEmpty())
            need.setWidth(0);
    } else if (auto *c = qobject_cast<const QComboBox *>(w)) {
        const QFontMetrics fm(c->font());
        need = QSize(c->currentText().isEmpty() ? 0 : fm.horizontalAdvance(c->currentText()) + 24,
                     c->minimumSizeHint().height());
    } else if (auto *d = qobject_cast<const QDateTimeEdit *>(w)) {
        need = d->sizeHint();
    } else if (auto *s = qobject_cast<const QAbstractSpinBox *>(w)) {
        const QFontMetrics fm(s->font());
        need = QSize(fm.horizontalAdvance(s->text()) + 20, s->minimumSizeHint().height());
    } else {
        return;
    }
    if (w->width() + kSlack < need.width() || w->height() + kSlack < need.height())
        out << QStringLiteral("%1: %2x%3, its text needs %4x%5")
                   .arg(describe(w)).arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
}

// A text that is read whole or not at all: a date, a time, a number, a
// document or container number. Each of its words holds a digit; a cut one
// ("02.10.2026 06:…", "10702030/…") tells nothing.
bool readWholeOnly(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    for (const QString &w : words)
        if (!std::any_of(w.cbegin(), w.cend(), [](QChar ch) { return ch.isDigit(); }))
            return false;
    return true;
}

// Titles and cells of a grid: a column title never cut (a grid too narrow for
// its titles scrolls), a date or number never cut, and no other text cut
// while the grid has the room to show it.
void checkGridTexts(const QTableView *t, QStringList &out)
{
    const QHeaderView *h = t->horizontalHeader();
    const QAbstractItemModel *model = t->model();
    if (!model || h->isHidden())
        return;
    int used = 0;
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            used += h->sectionSize(c);
    const int room = t->viewport()->width() - used;
    const QFontMetrics fm(h->font());
    // The title's levels ("вес (кг)|брутто"): the lowest one is the column's
    // own, an upper one spans the neighbours that share it.
    QList<QStringList> levels;
    for (int c = 0; c < h->count(); ++c)
        levels << model->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('|'));
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QStringList &title = levels[c];
        for (int level = 0; level < title.size(); ++level) {
            const bool own = level == title.size() - 1;
            // An upper level is looked at once, from the first column it spans.
            auto shares = [&](int other) {
                return other >= 0 && other < levels.size() && levels[other].size() > level + 1 && !own
                       && levels[other].mid(0, level + 1) == title.mid(0, level + 1);
            };
            if (!own && shares(c - 1))
                continue;
            int width = h->sectionSize(c);
            for (int next = c + 1; !own && shares(next); ++next)
                width += h->isSectionHidden(next) ? 0 : h->sectionSize(next);
            const QString text = title[level];
            const int need = fm.horizontalAdvance(text) + 8;
            if (!text.isEmpty() && width + kSlack < need)
                out << QStringLiteral("%1: column title \"%2\" is %3 px, it needs %4")
                           .arg(describe(t), text).arg(width).arg(need);
        }
    }

    // The rows in sight, each column's first cut cell.
    const int first = qMax(0, t->rowAt(0));
    int last = t->rowAt(t->viewport()->height() - 1);
    if (last < 0)
        last = model->rowCount() - 1;
    QStyleOptionViewItem option;
    option.initFrom(t->viewport());
    option.font = t->font();
    option.fontMetrics = QFontMetrics(t->font());
    option.widget = t;
    const int line = t->showGrid() ? 1 : 0;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const int width = h->sectionSize(c) - line;
        for (int r = first; r <= last && r < first + 60; ++r) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || t->isRowHidden(r))
                continue;
            QAbstractItemDelegate *d = t->itemDelegateForIndex(index);
            option.rect = t->visualRect(index);
            const int need = d ? d->sizeHint(option, index).width() : fm.horizontalAdvance(text) + 6;
            if (width + kSlack >= need)
                continue;
            const QString title = levels[c].last();
            if (readWholeOnly(text)) {
                out << QStringLiteral("%1: column \"%2\" is %3 px, its value \"%4\" needs %5")
                           .arg(describe(t), title).arg(width).arg(text).arg(need);
                break;
            }
            if (room >= need - width) {
                out << QStringLiteral("%1: column \"%2\" is %3 px, its text \"%4\" needs %5 and the grid has %6 px to spare")
                           .arg(describe(t), title).arg(width).arg(text.left(40)).arg(need).arg(room);
                break;
            }
        }
    }
}

void checkGrid(const QWidget *w, int minRows, QStringList &out)
{
    auto *t = qobject_cast<const QTableView *>(w);
    if (!t)
        return;
    checkGridTexts(t, out);
    if (minRows <= 0)
        return;
    int rowHeight = t->verticalHeader()->defaultSectionSize();
    if (t->model() && t->model()->rowCount() > 0)
        rowHeight = qMax(1, t->rowHeight(0));
    const int rows = t->viewport()->height() / qMax(1, rowHeight);
    if (rows < minRows)
        out << QStringLiteral("%1: room for %2 rows, at least %3 wanted").arg(describe(w)).arg(rows).arg(minRows);
}

void walk(QWidget *window, QWidget *parent, int minRows, QStringList &out)
{
    QList<QWidget *> shown;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        shown << w;
    }
    const bool ownParts = ownsItsChildren(parent);
    for (QWidget *w : shown) {
        if (!ownParts && !scrolledContents(w)) {
            const QRect r = w->geometry();
            const QRect room = parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
            if (!room.contains(r))
                out << QStringLiteral("%1: %2,%3 %4x%5 reaches outside %6 (%7x%8)")
                           .arg(describe(w)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                           .arg(describe(parent)).arg(parent->width()).arg(parent->height());
        }
        if (!ownParts)
            checkText(w, out);
        checkGrid(w, minRows, out);
        if (!ownsItsChildren(w) || qobject_cast<QAbstractScrollArea *>(w))
            walk(window, qobject_cast<QAbstractScrollArea *>(w)
                             ? qobject_cast<QAbstractScrollArea *>(w)->viewport() : w,
                 minRows, out);
    }
    if (ownParts || qobject_cast<QStackedWidget *>(parent))
        return;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            // A splitter's handle and a window's size grip sit on their neighbours by design.
            if (qobject_cast<QSplitterHandle *>(shown[i]) || qobject_cast<QSplitterHandle *>(shown[j])
                || qobject_cast<QSizeGrip *>(shown[i]) || qobject_cast<QSizeGrip *>(shown[j]))
                continue;
            const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
            if (both.width() > kSlack && both.height() > kSlack)
                out << QStringLiteral("%1 and %2 overlap by %3x%4")
                           .arg(describe(shown[i]), describe(shown[j])).arg(both.width()).arg(both.height());
        }
}

void checkScreen(QWidget *window, QStringList &out)
{
    const QScreen *screen = window->screen();
    if (!screen || !window->isVisible())
        return;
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
        if (!bar->isVisibleTo(window) || !qobject_cast<QMainWindow *>(bar->parentWidget()))
            continue;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QWidget *button = bar->widgetForAction(a);
            if (!button || !button->isVisibleTo(window))
                out << QStringLiteral("%1: \"%2\" is hidden behind the overflow button")
                           .arg(describe(bar), a->text());
        }
    }
}

QWidget *deepestOrSelf(QWidget *w)
{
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
    for (QWidget *test = from->nextInFocusChain(); test && test != from; test = test->nextInFocusChain()) {
        if (test->window() != window)
            continue;
        QWidget *proxy = test->focusProxy();
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        QWidget *target = proxy ? proxy : test;
        const bool canTake = target->isEnabled() && (target->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        // A compound control is entered at its proxy, not at its parts.
        const bool part = proxy && proxy->isAncestorOf(test);
        if (canTake && !part && test->isVisibleTo(window) && test->isEnabled() && target != from)
            return target;
    }
    return nullptr;
}

// The control of the reading order a widget belongs to (an edit inside a spin box: the box).
QWidget *stopOf(QWidget *w, const QList<QWidget *> &stops)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (stops.contains(p))
            return p;
    return w;
}

} // namespace

QStringList layoutProblems(QWidget *window, int minGridRows)
{
    QStringList out;
    walk(window, window, minGridRows, out);
    checkScreen(window, out);
    checkToolBars(window, out);
    return out;
}

QStringList keyboardProblems(QWidget *window, bool firstField, const QStringList &required)
{
    QStringList out;
    const QList<QWidget *> stops = qv::tabOrder(window);
    if (stops.isEmpty())
        return out;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        focus = window->focusWidget();
    QWidget *at = focus ? stopOf(deepestOrSelf(focus), stops) : nullptr;
    QWidget *expected = qv::openingFocus(window);
    const bool onButton = at && (qobject_cast<QPushButton *>(at) || qobject_cast<QToolButton *>(at));
    if (firstField && expected && at != expected)
        out << QStringLiteral("the window opens with the focus on %1, not in %2")
                   .arg(at ? describe(at) : QStringLiteral("nothing"), describe(expected));
    else if (expected && (!at || onButton || qobject_cast<QTabBar *>(at)))
        out << QStringLiteral("the window opens with the focus on %1, not in a field")
                   .arg(at ? describe(at) : QStringLiteral("nothing"));

    // Tab from the first control round the window, back to where it began.
    QList<QWidget *> reached{stops.first()};
    QWidget *from = deepestOrSelf(stops.first());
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
    if (reached != stops)
        out << QStringLiteral("Tab goes %1;\nthe order is %2").arg(names(reached), names(stops));
    // The order the window's users are promised, run by run of Tab stops.
    if (!required.isEmpty()) {
        QStringList walked;
        for (const QWidget *w : reached)
            walked << w->objectName();
        const qsizetype at = walked.indexOf(required.first());
        if (at < 0 || walked.mid(at, required.size()) != required)
            out << QStringLiteral("Tab goes %1;\nthe window's order is %2")
                       .arg(walked.join(QStringLiteral(" → ")), required.join(QStringLiteral(" → ")));
    }
    return out;
}

QString saveWindowPicture(QWidget *window, const QString &name)
{
    QString dir = qEnvironmentVariable("QV_LAYOUT_PICTURES");
    if (dir.isEmpty())
        dir = QStringLiteral(QV_LAYOUT_PICTURES_DIR);
    if (const QScreen *screen = window->screen())
        dir = QDir(dir).filePath(QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height()));
    if (!QDir().mkpath(dir))
        return {};
    QString file = name;
    // Letters of any script stay (a window named after a Russian folder keeps its name).
    file.replace(QRegularExpression(QStringLiteral("[^\\w.-]"), QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral("_"));
    const QString path = QDir(dir).filePath(file + QStringLiteral(".png"));
    return window->grab().save(path) ? path : QString();
}

QStringList checkWindowAtOpeningSize(QWidget *window, const QString &name, int minGridRows, bool firstField,
                                     const QStringList &tabOrder)
{
    window->show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    saveWindowPicture(window, name);
    return layoutProblems(window, minGridRows) + keyboardProblems(window, firstField, tabOrder);
}

} // namespace qv::testing
