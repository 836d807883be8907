/*
 * Widget tests of TFlGrpPanel inside a 400 by 400 host that the fixture shows before each test.
 * Events are delivered with QApplication::sendEvent, so every handler has run when the call
 * returns. processEvents is pumped only where a layout or the closing animation has to run.
 * Rectangles are read back through panelLayout(), so clicks and pixel checks follow whatever
 * layout the panel computes.
 */
#include "FlshCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class FlGrpPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(400, 400);
        // The host is shown so that body()->isVisible() can become true, since a widget is visible
        // only when its ancestors are.
        host.show();
    }

    QWidget host;
};

// Press and then release at the same point, with the release carrying no held buttons, as a real
// click delivers them.
void click(TCustomFlGrpPanel &panel, const QPoint &pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, panel.mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, panel.mapToGlobal(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    QApplication::sendEvent(&panel, &release);
}

} // namespace

TEST_F(FlGrpPanelTest, TopPanelCollapsesToAStripAndBack)
{
    auto *layout = new QVBoxLayout(&host);
    auto *panel = new TFlGrpPanel(&host);
    layout->addWidget(panel);
    layout->addStretch();
    panel->setAlign(alTop);
    panel->setHeight(113);
    // The layout applies sizes from the event loop, hence the processEvents before each height
    // check.
    QApplication::processEvents();
    EXPECT_EQ(panel->height(), 113);
    panel->SetCollapsed(true);
    QApplication::processEvents();
    EXPECT_EQ(panel->height(), 20);
    EXPECT_FALSE(panel->body()->isVisible());
    // FullHeight keeps 113 while the panel shows only its 20-pixel strip with the body hidden.
    EXPECT_EQ(panel->FullHeight(), 113);
    panel->SetCollapsed(false);
    QApplication::processEvents();
    EXPECT_EQ(panel->height(), 113);
    EXPECT_TRUE(panel->body()->isVisible());
}

TEST_F(FlGrpPanelTest, LeftPanelCollapsesToItsWidth)
{
    // The panel lives on the stack and is destroyed at the end of the test, before the fixture's
    // host; destroying it removes it from the host's children.
    TFlGrpPanel panel(&host);
    panel.setAlign(alLeft);
    panel.setWidth(150);
    panel.setHeight(300);
    panel.SetCollapsed(true);
    // Aligned left, collapsing narrows the width to 20 and leaves the height, and the caption side
    // follows the alignment.
    EXPECT_EQ(panel.width(), 20);
    EXPECT_EQ(panel.height(), 300);
    EXPECT_EQ(panel.effectivePosition(), cpLeft);
    panel.SetCollapsed(false);
    EXPECT_EQ(panel.width(), 150);
}

TEST_F(FlGrpPanelTest, AutoSizeIsSwitchedOffWhileCollapsed)
{
    TFlGrpPanel panel(&host);
    panel.setAlign(alTop);
    // The body's minimum of 100 by 70 gives AutoSize something to size to.
    panel.body()->setMinimumSize(100, 70);
    panel.setAutoSize(true);
    panel.SetCollapsed(true);
    EXPECT_FALSE(panel.AutoSize());
    EXPECT_EQ(panel.height(), 20);
    panel.SetCollapsed(false);
    EXPECT_TRUE(panel.AutoSize());
    // With AutoSize back on, the height is larger than the body's 70.
    EXPECT_GT(panel.height(), 70);
}

TEST_F(FlGrpPanelTest, CollapsePositionMovesTheCaption)
{
    TFlGrpPanel panel(&host);
    panel.setAlign(alTop);
    panel.setWidth(200);
    panel.setHeight(100);
    panel.Caption().setCollapsePosition(cpLeft);
    EXPECT_EQ(panel.effectivePosition(), cpTop);
    panel.SetCollapsed(true);
    // CollapsePosition applies only while collapsed; the collapsed caption then lies on the left,
    // 18 wide from x 1.
    EXPECT_EQ(panel.effectivePosition(), cpLeft);
    EXPECT_EQ(panel.panelLayout().caption.left(), 1);
    EXPECT_EQ(panel.panelLayout().caption.width(), 18);
    panel.SetCollapsed(false);
    EXPECT_EQ(panel.effectivePosition(), cpTop);
}

TEST_F(FlGrpPanelTest, VetoesOfClosingAndLocking)
{
    TFlGrpPanel panel(&host);
    panel.show();
    int closed = 0, locked = 0;
    // OnClosing sets allow to false, so the panel stays shown and OnClosed is not raised.
    panel.OnClosing = [](TCustomFlGrpPanel *, bool &allow) { allow = false; };
    panel.OnClosed = [&](TCustomFlGrpPanel *) { ++closed; };
    panel.SetClosed(true);
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(closed, 0);

    // A vetoed lock still raises OnLocked while Locked stays false. Without OnLocking the lock
    // takes effect, and a repeated SetLocked(true) raises nothing.
    panel.OnLocking = [](TCustomFlGrpPanel *, bool &allow) { allow = false; };
    panel.OnLocked = [&](TCustomFlGrpPanel *) { ++locked; };
    panel.SetLocked(true);
    EXPECT_FALSE(panel.Locked());
    EXPECT_EQ(locked, 1);                 // fires even when vetoed
    panel.OnLocking = nullptr;
    panel.SetLocked(true);
    EXPECT_TRUE(panel.Locked());
    EXPECT_EQ(locked, 2);
    panel.SetLocked(true);                // unchanged: nothing
    EXPECT_EQ(locked, 2);
}

TEST_F(FlGrpPanelTest, CaptionButtons)
{
    TFlGrpPanel panel(&host);
    panel.setAlign(alTop);
    panel.setWidth(200);
    panel.setHeight(100);
    panel.show();
    // With AnimateTime at 0, closing hides the panel at once, so isHidden can be checked right
    // after the click.
    panel.AnimateEffects().AnimateTime = 0;
    panel.Caption().setButtons(cbClose | cbLock | cbCollapse);
    int closeClicks = 0, clicks = 0;
    panel.OnClick = [&](TCustomFlGrpPanel *) { ++clicks; };

    click(panel, panel.panelLayout().collapseButton.center());
    EXPECT_TRUE(panel.Collapsed());
    click(panel, panel.panelLayout().collapseButton.center());
    EXPECT_FALSE(panel.Collapsed());

    click(panel, panel.panelLayout().lockButton.center());   // no handler: nothing
    EXPECT_FALSE(panel.Locked());

    // With OnCloseBtnClick set, the close button only calls it; with none set, the button closes
    // the panel.
    panel.OnCloseBtnClick = [&](TCustomFlGrpPanel *) { ++closeClicks; };
    click(panel, panel.panelLayout().closeButton.center());
    EXPECT_EQ(closeClicks, 1);
    EXPECT_FALSE(panel.isHidden());       // the handler decides

    panel.OnCloseBtnClick = nullptr;
    click(panel, panel.panelLayout().closeButton.center());
    EXPECT_TRUE(panel.isHidden());        // AnimateTime 0: at once
    // Five clicks were sent (collapse twice, lock once, close twice), and each raised OnClick.
    EXPECT_EQ(clicks, 5);                 // the plain click runs first every time
    panel.SetClosed(false);
    EXPECT_FALSE(panel.isHidden());
}

TEST_F(FlGrpPanelTest, ClosingAnimationHidesAtTheEnd)
{
    TFlGrpPanel panel(&host);
    panel.setAlign(alTop);
    panel.setWidth(200);
    panel.setHeight(100);
    panel.show();
    int closed = 0;
    panel.OnClosed = [&](TCustomFlGrpPanel *) { ++closed; };
    // With 30 ms of animation, the panel is still shown right after SetClosed and isClosing is
    // true.
    panel.AnimateEffects().AnimateTime = 30;
    panel.SetClosed(true);
    EXPECT_FALSE(panel.isHidden());
    EXPECT_TRUE(panel.isClosing());
    QElapsedTimer t;
    t.start();
    // Events are pumped until the animation ends, with a 5-second limit so that a stuck animation
    // fails the test instead of hanging it.
    while (panel.isClosing() && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(closed, 1);
    // The finished animation leaves no mask behind and has raised OnClosed once.
    EXPECT_TRUE(panel.mask().isEmpty());
}

// Opened again while it rolls away, the panel stops rolling and stays shown;
// closed again meanwhile, it just goes on closing.
TEST_F(FlGrpPanelTest, OpeningDuringTheClosingAnimationShowsThePanel)
{
    struct Case
    {
        const char *what;
        bool secondCall;    // the value of the call made during the animation
        bool hiddenAfter;   // once the animation would have ended
        int closedEvents;
    };
    const Case cases[] = {
        {"opened again", false, false, 1},
        {"closed again", true, true, 1},
    };
    // Each case gets a fresh panel with a 60 ms animation.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TFlGrpPanel panel(&host);
        panel.setAlign(alTop);
        panel.setWidth(200);
        panel.setHeight(100);
        panel.show();
        int closed = 0;
        panel.OnClosed = [&](TCustomFlGrpPanel *) { ++closed; };
        panel.AnimateEffects().AnimateTime = 60;
        panel.SetClosed(true);
        // One pass of the event loop, then the ASSERT stops the case if the animation is not
        // running.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(panel.isClosing());
        // Opening again stops the animation at once; closing again keeps it running.
        panel.SetClosed(c.secondCall);
        EXPECT_EQ(panel.isClosing(), c.secondCall);
        QElapsedTimer t;
        t.start();
        // 200 ms is well past the 60 ms animation, so both cases have settled.
        while (t.elapsed() < 200)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(panel.isClosing());
        EXPECT_EQ(panel.isHidden(), c.hiddenAfter);
        EXPECT_TRUE(panel.mask().isEmpty());
        // In both cases OnClosed is counted once.
        EXPECT_EQ(closed, c.closedEvents);
    }
}

TEST_F(FlGrpPanelTest, HoverTimerDrivenByTheTest)
{
    TFlGrpPanel panel(&host);
    panel.setAlign(alTop);
    panel.setHeight(100);
    panel.SetCollapsed(true);
    // The test calls hoverTimerFired itself instead of waiting, and reads the timer's interval to
    // see which delay was used.
    panel.AnimateEffects().ExpandDelay = 200;
    panel.AnimateEffects().ColapseDelay = 300;

    // The local, scene and global positions are all (5, 5), inside the panel.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(panel.hoverTimer()->isActive());
    EXPECT_EQ(panel.hoverTimer()->interval(), 200);
    // Firing stops the timer and applies the pending state, so the entered panel expands.
    panel.hoverTimerFired();
    EXPECT_FALSE(panel.hoverTimer()->isActive());
    EXPECT_FALSE(panel.Collapsed());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&panel, &leave);
    // Leaving restarts the timer with ColapseDelay, and firing then collapses the panel to the
    // 20-pixel strip.
    EXPECT_EQ(panel.hoverTimer()->interval(), 300);
    panel.hoverTimerFired();
    EXPECT_TRUE(panel.Collapsed());
    EXPECT_EQ(panel.height(), 20);

    // With ExpandDelay at 0, an enter starts no timer.
    panel.AnimateEffects().ExpandDelay = 0;
    QApplication::sendEvent(&panel, &enter);
    EXPECT_FALSE(panel.hoverTimer()->isActive());
}

TEST_F(FlGrpPanelTest, ResizerEdgeShowsTheResizeCursor)
{
    TFlGrpPanel panel(&host);
    panel.setGeometry(0, 0, 200, 100);
    // Frame() is copied into a local, changed, and put back with setFrame.
    TFlPanelFrame frame = panel.Frame();
    frame.resizer = rsBottom;
    panel.setFrame(frame);
    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, panel.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &e);
    };
    // y 98 lies in the bottom band of the 100-high panel, so the vertical resize cursor is set. At
    // the centre the cursor is unset again and WA_SetCursor is off.
    move(QPoint(50, 98));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(panel.cursor().shape(), Qt::SizeVerCursor);
    move(QPoint(50, 50));
    EXPECT_FALSE(panel.testAttribute(Qt::WA_SetCursor));

    // dragging the edge sets the size to come back to
    auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, panel.mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&panel, &e);
    };
    // Pressed on the band and moved 30 pixels down, the panel grows from 100 to 130.
    mouse(QEvent::MouseButtonPress, QPoint(50, 98), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(50, 128), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(50, 128), Qt::NoButton);
    EXPECT_EQ(panel.height(), 130);
    EXPECT_EQ(panel.FullHeight(), 130);
}

TEST_F(FlGrpPanelTest, DisabledPanelDrawsItsCaptionEmbossed)
{
    TFlGrpPanel panel(&host);
    panel.setGeometry(0, 0, 200, 60);
    panel.Caption().setGradientStyle(gsNone);
    // A flat fill of a fixed colour and an unantialiased 14-pixel font keep the text pixels exact,
    // so counting pixels equal to the palette's Light colour tells the enabled drawing from the
    // disabled one.
    panel.Caption().setGrdColorStart(QColor(0x33, 0x66, 0x99));
    QFont f = panel.Caption().Font();
    f.setStyleStrategy(QFont::NoAntialias);
    f.setPixelSize(14);
    panel.Caption().setFont(f);
    panel.Caption().setText(QStringLiteral("ЖЖЖЖЖЖ"));
    const QColor light = panel.palette().color(QPalette::Light);
    auto countLight = [&] {
        const QImage img = panel.grab().toImage();
        int n = 0;
        // The text rectangle is widened by one pixel to the right and down, so pixels just past it
        // are counted too.
        const QRect r = panel.panelLayout().text.adjusted(0, 0, 1, 1);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += QColor(img.pixel(x, y)) == light;
        return n;
    };
    EXPECT_EQ(countLight(), 0);
    panel.setEnabled(false);
    EXPECT_GT(countLight(), 0);
}

TEST_F(FlGrpPanelTest, DropdownGlyphPopsTheMenu)
{
    TFlGrpPanel panel(&host);
    panel.setGeometry(0, 0, 200, 60);
    QMenu menu;
    menu.addAction(QStringLiteral("пункт"));
    panel.Caption().setDropdownMenu(&menu);
    QMenu *popped = nullptr;
    QPoint at;
    // popupMenu takes the place of showing the menu and records which menu was asked for and
    // where.
    panel.popupMenu = [&](QMenu *m, const QPoint &p) { popped = m; at = p; };
    click(panel, panel.panelLayout().client.center()); // the body: nothing
    EXPECT_EQ(popped, nullptr);
    click(panel, panel.panelLayout().dropdown.center());
    EXPECT_EQ(popped, &menu);
    // The menu is placed at the glyph's bottom-left corner, in global coordinates.
    EXPECT_EQ(at, panel.mapToGlobal(panel.panelLayout().dropdown.bottomLeft()));
}

TEST_F(FlGrpPanelTest, ALayoutNeverSqueezesTheControlsOfAnOpenPanel)
{
    // A window narrower than the panel's controls: the layout gives the panel
    // at least what they need, and only a collapsed panel gives up its room.
    auto *layout = new QVBoxLayout(&host);
    auto *panel = new TFlGrpPanel(&host);
    panel->setAlign(alTop);
    panel->setAutoSize(true);
    auto *inner = new QHBoxLayout(panel->body());
    auto *label = new QLabel(QStringLiteral("Наименование отправителя полностью"));
    inner->addWidget(label);
    layout->addWidget(panel);
    layout->addStretch();
    // Each case collapses or opens the panel, then squeezes the host to 60 wide.
    struct Case {
        const char *what;
        bool collapsed;
        bool labelWhole;
    };
    const Case cases[] = {{"open", false, true}, {"collapsed", true, false}, {"open again", false, true}};
    for (const Case &c : cases) {
        panel->SetCollapsed(c.collapsed);
        // The host's layout keeps the window at its minimum size, so an open panel leaves the
        // width above 60.
        host.resize(60, 400);
        QApplication::processEvents();
        if (c.labelWhole) {
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << c.what;
            EXPECT_GE(host.width(), label->minimumSizeHint().width()) << c.what;
        } else {
            // Collapsed, the panel asks for no more height than the 20-pixel strip.
            EXPECT_LE(panel->minimumSizeHint().height(), 20) << c.what;
        }
    }
}
