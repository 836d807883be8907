#pragma once
// The rules of the collapsible group panel that need no window: where its caption
// sits, how its area is divided, which edge a point resizes, which picture a
// button shows, the sizes kept across collapsing, and the hover timer.

#include <QRect>
#include <QtGlobal>

enum TCaptionPosition { cpAuto, cpTop, cpLeft, cpRight, cpBottom };
enum TCaptionButton { cbCollapse = 1, cbLock = 2, cbClose = 4 };
using TCaptionButtonSet = int;  // TCaptionButton bits
enum TBtnImageSet { bsBlackWhiteCicle, bsBlackWhiteSquare };
enum TTextEllipsisStyle { esNone, esEndEllipsis, esWordEllipsis, esPathEllipsis };
enum TGradientFillStyle { gsNone, gsHorizontal, gsVertical, gsTriangle };
enum TResizeSide { rsLeft = 1, rsTop = 2, rsRight = 4, rsBottom = 8 };
using TResizeSides = int;       // TResizeSide bits
constexpr TResizeSides kAllSides = rsLeft | rsTop | rsRight | rsBottom;
enum TBevelEdgeType { etNone, etRaised, etSunken, etBump, etEtched };
// Where the panel sits in its parent; a top or bottom panel has a height of its
// own and the parent's width, a left or right one a width of its own.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

namespace qv {

constexpr int kCollapsedSize = 20;

// The caption side used now. previous is what client or custom alignment keep.
TCaptionPosition effectiveCaptionPosition(bool collapsed, TCaptionPosition position,
                                          TCaptionPosition collapsePosition, TAlign align,
                                          TCaptionPosition previous);

inline bool isHorizontalCaption(TCaptionPosition p) { return p == cpTop || p == cpBottom; }

// Pixels a bevel of this type takes on each of its edges.
int bevelWidth(TBevelEdgeType type);

struct PanelFrameSettings
{
    int frameWidth = 2;
    TResizeSides resizer = 0;
    bool resizerBeveled = false;
    TResizeSides innerBevelEdges = kAllSides;
    TBevelEdgeType innerBevel = etSunken;
    TResizeSides outerBevelEdges = kAllSides;
    TBevelEdgeType outerBevel = etRaised;
};

struct PanelLayoutInput
{
    QSize size;
    PanelFrameSettings frame;
    int captionHeight = 18;
    TCaptionPosition position = cpTop;  // effective, never cpAuto
    TCaptionButtonSet buttons = 0;
    bool hasIcon = false;
    bool hasDropdown = false;
};

// Rectangles in widget coordinates; an empty QRect where a part is not shown.
struct PanelLayout
{
    QRect caption;
    QRect client;       // where child controls go
    QRect closeButton;
    QRect lockButton;
    QRect collapseButton;
    QRect text;
    QRect icon;
    QRect dropdown;
};

PanelLayout computePanelLayout(const PanelLayoutInput &in);

// The resizing edge under a point; 0 for none (the panel's own area).
TResizeSide resizeEdgeAt(const QPoint &point, const QSize &size, TResizeSides resizer, bool collapsed);

// Index of a caption button's picture in the button image strip.
int captionButtonPicture(TCaptionButton button, TBtnImageSet set, TCaptionPosition position,
                         TAlign align, bool collapsed, bool locked);

// Sizes kept while a panel is collapsed.
class PanelSizeKeeper
{
public:
    struct Size
    {
        int width = 0;
        int height = 0;
        bool autoSize = false;
        bool operator==(const Size &) const = default;
    };

    // Remembers the full size and AutoSize; returns the collapsed size.
    Size collapse(TAlign align, Size current);
    // Returns the size to restore (AutoSize switched back on when it was).
    Size expand(TAlign align, Size current) const;

    int fullWidth = 0;
    int fullHeight = 0;
    bool savedAutoSize = false;
};

// The hover timer: entering asks to expand after ExpandDelay, leaving asks to
// collapse after ColapseDelay; a fired timer stops and gives the state to set.
class HoverCollapseTimer
{
public:
    // The delay to (re)start the timer with, or 0 when nothing is to start.
    int mouseEnter(int expandDelay);
    int mouseLeave(int colapseDelay);
    // The Collapsed value to apply; the timer is then stopped.
    bool fired();
    bool pendingCollapsed() const { return m_pendingCollapsed; }

private:
    bool m_pendingCollapsed = false;
};

} // namespace qv
