/*
 * Widget-free geometry and state rules for the caption panel, working only on plain values. Layout
 * computation strips frame insets, carves the caption bar off one side, insets the client, then
 * places icon, drop-down glyph, buttons and text inside the bar. The other helpers resolve cpAuto
 * positions, hit-test resize bands, number button pictures, and remember the size to restore
 * around a collapse. HoverCollapseTimer only records whether the next timer expiry means collapse
 * or expand; the widget owns the actual timer.
 */
#include "flgrppanellogic.h"

namespace qv {

namespace {

// Edges as the panel measures them: right and bottom are exclusive.
struct Box
{
    int l = 0, t = 0, r = 0, b = 0;
    // Returns a null QRect when the box is empty or inverted, so callers can test isValid.
    QRect rect() const { return r > l && b > t ? QRect(l, t, r - l, b - t) : QRect(); }
};

void inset(Box &box, TResizeSides sides, int by)
{
    if (sides & rsLeft)
        box.l += by;
    if (sides & rsTop)
        box.t += by;
    if (sides & rsRight)
        box.r -= by;
    if (sides & rsBottom)
        box.b -= by;
}

TResizeSides captionSide(TCaptionPosition p)
{
    switch (p) {
    case cpLeft: return rsLeft;
    case cpRight: return rsRight;
    case cpBottom: return rsBottom;
    default: return rsTop;
    }
}

} // namespace

TCaptionPosition effectiveCaptionPosition(bool collapsed, TCaptionPosition position, TCaptionPosition collapsePosition,
                                          TAlign align, TCaptionPosition previous)
{
    // An explicit position for the current state wins; only cpAuto is derived from the alignment.
    const TCaptionPosition wanted = collapsed ? collapsePosition : position;
    if (wanted != cpAuto)
        return wanted;
    switch (align) {
    case alNone:
    case alTop:
    case alBottom: return cpTop;
    case alLeft: return cpLeft;
    case alRight: return cpRight;
    case alClient:
    case alCustom: break;
    }
    // Example: alClient with previous cpLeft stays cpLeft; with previous cpAuto it becomes cpTop.
    return previous == cpAuto ? cpTop : previous;
}

int bevelWidth(TBevelEdgeType type)
{
    switch (type) {
    case etRaised:
    case etSunken: return 1;
    case etBump:
    case etEtched: return 2;
    case etNone: break;
    }
    return 0;
}

PanelLayout computePanelLayout(const PanelLayoutInput &in)
{
    PanelLayout out;
    Box r{0, 0, in.size.width(), in.size.height()};
    if (in.frame.resizerBeveled)
        inset(r, in.frame.resizer, 3);
    inset(r, in.frame.outerBevelEdges, bevelWidth(in.frame.outerBevel));

    const int h = in.captionHeight;
    Box bar = r;
    Box body = r;
    switch (in.position) {
    case cpLeft:
        bar.r = r.l + h;
        // The body starts one pixel past the bar. Example: top caption, h 18, r.t 0: bar rows 0 to
        // 17, body from row 19.
        body.l = bar.r + 1;
        break;
    case cpRight:
        bar.l = r.r - h;
        body.r = bar.l - 1;
        break;
    case cpBottom:
        bar.t = r.b - h;
        body.b = bar.t - 1;
        break;
    default:
        bar.b = r.t + h;
        body.t = bar.b + 1;
        break;
    }
    // The frame width applies on every side except the caption's.
    inset(body, kAllSides & ~captionSide(in.position), in.frame.frameWidth);
    inset(body, in.frame.innerBevelEdges, bevelWidth(in.frame.innerBevel));
    out.caption = bar.rect();
    out.client = body.rect();

    // Icon and drop-down glyph at the caption's start, buttons from its far end.
    const bool horizontal = isHorizontalCaption(in.position);
    Box rem = bar;
    // start refers into rem, so advancing it narrows what is left for buttons and text.
    int &start = horizontal ? rem.l : rem.t;
    const int barStart = horizontal ? bar.l : bar.t;
    const int across0 = horizontal ? bar.t : bar.l;
    const int across = horizontal ? bar.b - bar.t : bar.r - bar.l;
    auto square = [&](int from, int length, int thickness) {
        // Centres the thickness across the bar; integer halving rounds towards the start.
        const int off = across0 + (across - thickness) / 2;
        return horizontal ? QRect(from, off, length, thickness) : QRect(off, from, thickness, length);
    };
    if (in.hasIcon) {
        out.icon = square(barStart + 4, 16, 16);
        // Example: horizontal bar from x 0: icon spans x 4 to 19 and start becomes 19; a drop-down
        // then sits at x 23, 14 wide, and start becomes 37.
        start += 19;
    }
    if (in.hasDropdown) {
        out.dropdown = square(start + 4, 14, 13);
        start += 18;
    }
    const TCaptionButton order[] = {cbClose, cbLock, cbCollapse};
    for (TCaptionButton button : order) {
        if (!(in.buttons & button))
            continue;
        QRect rect;
        if (horizontal) {
            // Horizontal buttons are 16 pixels long, taken from the right end every 18 pixels,
            // full bar thickness; vertical ones stack downward from the current start.
            rect = Box{rem.r - 16, rem.t, rem.r, rem.b}.rect();
            rem.r -= 18;
        } else {
            rect = Box{rem.l, rem.t, rem.r, rem.t + 16}.rect();
            rem.t += 18;
        }
        (button == cbClose ? out.closeButton : button == cbLock ? out.lockButton : out.collapseButton) = rect;
    }
    // The text gets what remains, less 2 pixels on the left and right.
    rem.l += 2;
    rem.r -= 2;
    out.text = rem.rect();
    return out;
}

TResizeSide resizeEdgeAt(const QPoint &p, const QSize &size, TResizeSides resizer, bool collapsed)
{
    if (collapsed)
        return TResizeSide(0);
    // Bands are 3 pixels deep; bottom and top are tested before left and right, so corners resize
    // vertically.
    if ((resizer & rsBottom) && p.y() >= size.height() - 3 && p.y() < size.height())
        return rsBottom;
    if ((resizer & rsTop) && p.y() >= 0 && p.y() < 3)
        return rsTop;
    if ((resizer & rsLeft) && p.x() >= 0 && p.x() < 3)
        return rsLeft;
    if ((resizer & rsRight) && p.x() >= size.width() - 3 && p.x() < size.width())
        return rsRight;
    return TResizeSide(0);
}

int captionButtonPicture(TCaptionButton button, TBtnImageSet set, TCaptionPosition position, TAlign align,
                         bool collapsed, bool locked)
{
    int k = 0;
    switch (button) {
    case cbClose: k = 0; break;
    case cbLock: k = locked ? 6 : 5; break;
    case cbCollapse:
        // k 1 to 4 are up, down, left, right. Top captions point up when expanded and down when
        // collapsed, reversed for alBottom.
        switch (position) {
        case cpBottom: k = collapsed ? 1 : 2; break;
        case cpLeft: k = collapsed ? 3 : 4; break;
        case cpRight: k = collapsed ? 4 : 3; break;
        default:
            k = collapsed ? 2 : 1;
            if (align == alBottom)
                k = collapsed ? 1 : 2;
            break;
        }
        break;
    }
    // Example: close in set 0 gives 2; locked in a set with value 1 gives 15.
    return int(set) * 7 + 2 + k;
}

PanelSizeKeeper::Size PanelSizeKeeper::collapse(TAlign align, Size current)
{
    fullWidth = current.width;
    fullHeight = current.height;
    savedAutoSize = current.autoSize;
    Size s = current;
    // A collapsed panel is never auto-sized; alClient and alCustom keep their size.
    s.autoSize = false;
    switch (align) {
    case alNone:
    case alTop:
    case alBottom: s.height = kCollapsedSize; break;
    case alLeft:
    case alRight: s.width = kCollapsedSize; break;
    case alClient:
    case alCustom: break;
    }
    return s;
}

PanelSizeKeeper::Size PanelSizeKeeper::expand(TAlign align, Size current) const
{
    Size s = current;
    if (savedAutoSize) {
        // Auto-size is restored and the size is left to the widget's size hint.
        s.autoSize = true;
        return s;
    }
    switch (align) {
    case alNone:
    case alTop:
    case alBottom: s.height = fullHeight; break;
    case alLeft:
    case alRight: s.width = fullWidth; break;
    case alClient:
    case alCustom: break;
    }
    return s;
}

int HoverCollapseTimer::mouseEnter(int expandDelay)
{
    // Zero or negative delays return 0 and leave the pending decision unchanged.
    if (expandDelay <= 0)
        return 0;
    m_pendingCollapsed = false;
    return expandDelay;
}

int HoverCollapseTimer::mouseLeave(int colapseDelay)
{
    if (colapseDelay <= 0)
        return 0;
    m_pendingCollapsed = true;
    return colapseDelay;
}

bool HoverCollapseTimer::fired() { return m_pendingCollapsed; }

} // namespace qv
