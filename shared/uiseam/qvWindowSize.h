#pragma once
// The size a window opens with. The designed sizes were made for a narrower
// font than this platform's, so a window takes its designed size grown to
// what its layout needs, and never more than the free area of its screen.

class QWidget;

namespace qv {

// Resizes the (not yet shown) top-level window: its current size as the
// designed one, grown to its layout's hint, capped at the screen's free area,
// and placed so that it lies wholly on that area.
void fitWindowToScreen(QWidget *window);

} // namespace qv
