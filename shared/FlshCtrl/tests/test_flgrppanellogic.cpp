/*
 * Unit checks of the window-free panel rules declared in flgrppanellogic.h: each test feeds plain
 * values to one free function or helper class and compares the result with fixed expectations. The
 * numbers pin down the caption side, the layout rectangles, the resize edges, the button picture
 * indices, the sizes kept across collapsing and the hover timer results.
 */
#include "flgrppanellogic.h"

#include <gtest/gtest.h>

using namespace qv;

// When not collapsed, Position wins unless it is cpAuto; when collapsed, CollapsePosition wins in
// the same way. cpAuto falls back to the alignment: left and right alignments give their own side,
// none and bottom give cpTop, client keeps prev, and custom with an auto prev also ends at cpTop.
TEST(FlGrpPanelLogic, EffectiveCaptionPosition)
{
    struct Case { bool collapsed; TCaptionPosition pos, cpos; TAlign align; TCaptionPosition prev, expected; };
    const Case cases[] = {
        {false, cpAuto, cpAuto, alNone, cpLeft, cpTop},
        {false, cpAuto, cpAuto, alBottom, cpLeft, cpTop},
        {false, cpAuto, cpAuto, alLeft, cpTop, cpLeft},
        {false, cpAuto, cpAuto, alRight, cpTop, cpRight},
        {false, cpAuto, cpAuto, alClient, cpLeft, cpLeft},   // client keeps the previous side
        {false, cpAuto, cpAuto, alCustom, cpAuto, cpTop},
        {false, cpRight, cpLeft, alTop, cpTop, cpRight},
        {true, cpRight, cpLeft, alTop, cpTop, cpLeft},       // collapsed: CollapsePosition
        {true, cpRight, cpAuto, alLeft, cpTop, cpLeft},
    };
    for (const auto &c : cases)
        EXPECT_EQ(effectiveCaptionPosition(c.collapsed, c.pos, c.cpos, c.align, c.prev), c.expected);
}

// The defaults are frame 2, a raised outer and a sunken inner bevel, and a caption 18 high. The
// caption sits 1 pixel inside the edge, so a width of 200 gives x 1 and width 198.
TEST(FlGrpPanelLogic, LayoutOfATopCaptionWithThreeButtons)
{
    PanelLayoutInput in;
    in.size = QSize(200, 113);
    in.buttons = cbClose | cbLock | cbCollapse;
    const PanelLayout l = computePanelLayout(in);
    EXPECT_EQ(l.caption, QRect(1, 1, 198, 18));
    // The client keeps 4 pixels from the left, right and bottom edges and starts 2 pixels below
    // the caption's end at 19: 113 - 21 - 4 = 88 high, 200 - 8 = 192 wide.
    EXPECT_EQ(l.client, QRect(4, 21, 192, 88));
    // Buttons are 16 wide and as tall as the caption, packed from the right in the order close,
    // lock, collapse with 2 pixels between them: 199 - 16 = 183, 183 - 18 = 165, 165 - 18 = 147.
    EXPECT_EQ(l.closeButton, QRect(183, 1, 16, 18));
    EXPECT_EQ(l.lockButton, QRect(165, 1, 16, 18));
    EXPECT_EQ(l.collapseButton, QRect(147, 1, 16, 18));
    // The text starts 2 pixels into the caption and stops 4 pixels before the leftmost button: 3 +
    // 140 = 143 = 147 - 4.
    EXPECT_EQ(l.text, QRect(3, 1, 140, 18));
    EXPECT_TRUE(l.icon.isNull());
    EXPECT_TRUE(l.dropdown.isNull());
}

TEST(FlGrpPanelLogic, LayoutWithIconDropdownAndOneButton)
{
    PanelLayoutInput in;
    in.size = QSize(200, 60);
    in.buttons = cbCollapse;
    in.hasIcon = true;
    in.hasDropdown = true;
    const PanelLayout l = computePanelLayout(in);
    // The icon is 16 by 16 at x 5 and the dropdown glyph follows at 24. The text starts 2 pixels
    // after the glyph: 24 + 14 + 2 = 40.
    EXPECT_EQ(l.icon, QRect(5, 2, 16, 16));
    EXPECT_EQ(l.dropdown, QRect(24, 3, 14, 13));
    EXPECT_EQ(l.collapseButton, QRect(183, 1, 16, 18));
    EXPECT_EQ(l.text.left(), 40);
    // As above, the text ends 4 pixels before the only button, at 183.
    EXPECT_EQ(l.text.right() + 1, 181 - 2);
}

TEST(FlGrpPanelLogic, LayoutOfSideCaptionsAndFrames)
{
    PanelLayoutInput in;
    in.size = QSize(100, 200);
    in.position = cpLeft;
    in.buttons = cbCollapse | cbClose;
    PanelLayout l = computePanelLayout(in);
    // A left caption is 18 wide and as tall as the inner area. The client begins 2 pixels after it
    // (1 + 18 + 2 = 21) and keeps the 4-pixel margin elsewhere: 100 - 21 - 4 = 75.
    EXPECT_EQ(l.caption, QRect(1, 1, 18, 198));
    EXPECT_EQ(l.client, QRect(21, 4, 75, 192));
    EXPECT_EQ(l.closeButton, QRect(1, 1, 18, 16));      // vertical: from the top down
    // Side captions stack their buttons 16 high with the same 2-pixel gap: 1 + 16 + 2 = 19.
    EXPECT_EQ(l.collapseButton, QRect(1, 19, 18, 16));

    in.position = cpRight;
    l = computePanelLayout(in);
    // On the right, the caption ends at the inner edge (100 - 1 - 18 = 81) and the client stops 2
    // pixels before it (4 + 75 = 79).
    EXPECT_EQ(l.caption, QRect(81, 1, 18, 198));
    EXPECT_EQ(l.client, QRect(4, 4, 75, 192));

    // With no frame width, no inner bevel and a bump outer bevel, the caption starts at 2. The
    // client starts 1 pixel below the caption (2 + 18 + 1 = 21) and, with the beveled bottom
    // resizer, ends 5 pixels above the bottom.
    in.position = cpTop;
    in.buttons = 0;
    in.frame.resizer = rsBottom;
    in.frame.resizerBeveled = true;
    in.frame.outerBevel = etBump;
    in.frame.innerBevel = etNone;
    in.frame.frameWidth = 0;
    l = computePanelLayout(in);
    EXPECT_EQ(l.caption, QRect(2, 2, 96, 18));
    EXPECT_EQ(l.client, QRect(2, 21, 96, 200 - 3 - 2 - 21));
}

// For a 100 by 50 panel the bottom band is 3 pixels deep: y 47 to 49 hit, 46 misses. Only enabled
// sides count, so y 1 finds nothing with the bottom alone, and at the bottom-right corner bottom
// wins over right.
TEST(FlGrpPanelLogic, ResizeEdges)
{
    const QSize size(100, 50);
    struct Case { QPoint p; TResizeSides resizer; bool collapsed; int expected; };
    const Case cases[] = {
        {{10, 49}, rsBottom, false, rsBottom},
        {{10, 47}, rsBottom, false, rsBottom},
        {{10, 46}, rsBottom, false, 0},
        {{10, 49}, rsBottom, true, 0},        // not while collapsed
        {{10, 1}, rsBottom, false, 0},
        {{0, 0}, kAllSides, false, rsTop},    // top is asked before left
        {{0, 10}, kAllSides, false, rsLeft},
        {{99, 10}, kAllSides, false, rsRight},
        {{99, 49}, kAllSides, false, rsBottom},
        {{50, 25}, kAllSides, false, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(resizeEdgeAt(c.p, size, c.resizer, c.collapsed)), c.expected) << c.p.x() << "," << c.p.y();
}

// The square set gives other indices than the circle set (close is 9 against 2), and a locked lock
// shows the next index (15 against 14). For collapse, 3 and 4 swap with the collapsed state and
// swap again when the panel is aligned to the bottom or its caption is at the bottom. Side
// captions use 5 and 6, in opposite order for left and right.
TEST(FlGrpPanelLogic, ButtonPictures)
{
    struct Case { TCaptionButton b; TBtnImageSet set; TCaptionPosition pos; TAlign align; bool collapsed, locked; int expected; };
    const Case cases[] = {
        {cbClose, bsBlackWhiteCicle, cpTop, alTop, false, false, 2},
        {cbClose, bsBlackWhiteSquare, cpTop, alTop, false, false, 9},
        {cbLock, bsBlackWhiteSquare, cpTop, alTop, false, false, 14},
        {cbLock, bsBlackWhiteSquare, cpTop, alTop, false, true, 15},
        {cbCollapse, bsBlackWhiteCicle, cpTop, alTop, false, false, 3},
        {cbCollapse, bsBlackWhiteCicle, cpTop, alTop, true, false, 4},
        {cbCollapse, bsBlackWhiteCicle, cpTop, alBottom, false, false, 4},  // reversed at the bottom
        {cbCollapse, bsBlackWhiteCicle, cpTop, alBottom, true, false, 3},
        {cbCollapse, bsBlackWhiteCicle, cpBottom, alNone, true, false, 3},
        {cbCollapse, bsBlackWhiteCicle, cpBottom, alNone, false, false, 4},
        {cbCollapse, bsBlackWhiteCicle, cpLeft, alLeft, false, false, 6},
        {cbCollapse, bsBlackWhiteCicle, cpLeft, alLeft, true, false, 5},
        {cbCollapse, bsBlackWhiteCicle, cpRight, alRight, false, false, 5},
        {cbCollapse, bsBlackWhiteCicle, cpRight, alRight, true, false, 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(captionButtonPicture(c.b, c.set, c.pos, c.align, c.collapsed, c.locked), c.expected);
}

// Collapsing sets the dimension across the caption to 20 (the height for top and none, the width
// for left and right) and leaves client-aligned panels as they are. AutoSize is off while
// collapsed. Given the collapsed size, expand returns the kept full size, or for an AutoSize panel
// keeps 20 and sets autoSize again.
TEST(FlGrpPanelLogic, SizesAcrossCollapsing)
{
    using S = PanelSizeKeeper::Size;
    struct Case { TAlign align; S current, collapsed, expanded; };
    const Case cases[] = {
        {alTop, {300, 113, false}, {300, 20, false}, {300, 113, false}},
        {alNone, {300, 113, false}, {300, 20, false}, {300, 113, false}},
        {alLeft, {150, 400, false}, {20, 400, false}, {150, 400, false}},
        {alRight, {150, 400, false}, {20, 400, false}, {150, 400, false}},
        {alClient, {150, 400, false}, {150, 400, false}, {150, 400, false}},
        {alTop, {300, 113, true}, {300, 20, false}, {300, 20, true}},  // AutoSize comes back on
    };
    for (const auto &c : cases) {
        // Each case gets a fresh keeper, because collapse stores the full size and AutoSize that
        // expand then reads.
        PanelSizeKeeper keeper;
        const S collapsed = keeper.collapse(c.align, c.current);
        EXPECT_EQ(collapsed, c.collapsed);
        EXPECT_EQ(keeper.expand(c.align, collapsed), c.expanded);
    }
}

TEST(FlGrpPanelLogic, HoverTimer)
{
    // The calls run in order on one object. A leave with 300 arms a collapse, which fired()
    // reports as true; an enter with 150 arms an expand, which it reports as false.
    HoverCollapseTimer t;
    EXPECT_EQ(t.mouseEnter(0), 0);          // no delay: nothing starts
    EXPECT_EQ(t.mouseLeave(300), 300);
    EXPECT_TRUE(t.fired());
    EXPECT_EQ(t.mouseEnter(150), 150);
    EXPECT_FALSE(t.fired());
    EXPECT_EQ(t.mouseLeave(0), 0);
    EXPECT_FALSE(t.pendingCollapsed());     // leaving without a delay keeps the expand pending
}
