#include "qvWindowSize.h"

#include "qvWrapBox.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace qv {

namespace {
const char *const kDesignedSize = "qvDesignedSize";
// The frame the window manager adds is not known before showing; a little is
// kept for it so that the title bar stays on the screen.
const QSize kFrame(16, 40);

// The hints of a window not shown yet, after a change deep inside it: its
// layouts do not hear of their hidden children's changes by themselves.
void relayout(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>())
        w->updateGeometry();
    for (QLayout *l : window->findChildren<QLayout *>())
        l->invalidate();
    if (QLayout *layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
}
} // namespace

QRect screenRoom(const QWidget *window)
{
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect free = screen->availableGeometry();
    return QRect(free.topLeft() + QPoint(kFrame.width() / 2, kFrame.height() - kFrame.width() / 2),
                 free.size() - kFrame);
}

void fitWindowToScreen(QWidget *window, WindowPlace place)
{
    if (!window)
        return;
    // A window never resized has no designed size: its layout's hint is all.
    if (!window->property(kDesignedSize).isValid())
        window->setProperty(kDesignedSize, window->testAttribute(Qt::WA_Resized) ? window->size() : QSize(0, 0));
    const QRect room = screenRoom(window);
    // Blocks side by side while the window can hold them, else one below the other.
    const QList<WrapBox *> boxes = window->findChildren<WrapBox *>();
    for (WrapBox *box : boxes)
        box->setWrapped(false);
    relayout(window);
    for (WrapBox *box : boxes) {
        if (room.isEmpty() || window->minimumSizeHint().width() <= room.width())
            break;
        box->setWrapped(true);
        relayout(window);
    }
    QSize wanted = window->property(kDesignedSize).toSize().expandedTo(window->sizeHint()).expandedTo(window->minimumSizeHint());
    if (room.isEmpty()) {
        window->resize(wanted);
        return;
    }
    // Contents scrolled up and down need the scroll bar's width besides their own.
    if (wanted.height() > room.height())
        wanted.rwidth() += window->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    wanted = wanted.boundedTo(room.size());
    QLayout *layout = window->layout();
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize && wanted != window->sizeHint()) {
        // A fixed dialog larger than the screen: its contents scroll instead.
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        window->setFixedSize(wanted);
    }
    window->resize(wanted);
    QRect r(window->pos(), window->size());
    if (place == WindowPlace::Centre || !room.contains(r))
        r.moveCenter(room.center());
    window->move(r.topLeft());
}

} // namespace qv
