#include "qvWindowSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qv {

void fitWindowToScreen(QWidget *window)
{
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // A window never resized has no designed size: its layout's hint is all.
    const QSize designed = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize(0, 0);
    const QSize wanted = designed.expandedTo(window->sizeHint()).expandedTo(window->minimumSizeHint());
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QRect free = screen->availableGeometry();
    // The frame the window manager adds is not known before showing; a
    // little is kept for it so that the title bar stays on the screen.
    const QSize room = free.size() - QSize(16, 40);
    window->resize(wanted.boundedTo(room));
    QRect r(window->pos(), window->size());
    if (!free.contains(r))
        r.moveCenter(free.center());
    window->move(r.topLeft());
}

} // namespace qv
