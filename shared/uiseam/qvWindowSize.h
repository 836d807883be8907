#pragma once
// The size a window opens with, one rule for every window. The designed sizes
// were made for a narrower font than this platform's, so a window takes its
// designed size grown to what its layout needs, and never more than the free
// area of its screen: what does not fit there scrolls or wraps inside it.

#include <QRect>

class QWidget;

namespace qv {

// Where the window goes once sized.
enum class WindowPlace {
    KeepIfOnScreen, // where it is when it lies wholly on the free area, else centred
    Centre,         // centred on the free area
};

// The part of the window's screen a window may take: the free area less what
// the window manager's frame around it needs.
QRect screenRoom(const QWidget *window);

// Resizes the (not yet shown) top-level window: its designed size (the size
// it had the first time this was called, if it had been given one), grown to
// its layout's hint, capped at screenRoom; then placed on the screen. A fixed
// dialog larger than the room gets that size and its contents scroll. Called
// again before each opening, it starts from the designed size again.
void fitWindowToScreen(QWidget *window, WindowPlace place = WindowPlace::KeepIfOnScreen);

} // namespace qv
