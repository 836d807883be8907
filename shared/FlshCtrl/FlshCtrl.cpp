/*
 * Implements a caption-bar panel widget together with its caption object. Caption setters store a
 * value and then either repaint the panel or, when the value moves things, call the panel's
 * relayout. relayout turns frame, caption height, position, buttons, icon and drop-down into
 * rectangles through qv::computePanelLayout and places the body widget in the client one; painting
 * and click hit tests both read that stored layout. Collapsing, expanding and explicit sizes go
 * through m_sizes and applySize, while resizeEvent records expanded sizes except those applySize
 * makes itself. Closing may roll the panel away under a shrinking mask before hiding it, and hover
 * delays drive a single-shot timer that collapses or expands it.
 */
#include "FlshCtrl.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QVariantAnimation>

// ---- caption

TCustomFlGrpPnlCaption::TCustomFlGrpPnlCaption(TCustomFlGrpPanel *panel)
    : m_panel(panel),
      m_start(QApplication::palette().color(QPalette::Light)),
      m_end(QApplication::palette().color(QPalette::Button)),
      m_font(QApplication::font())
{
}

void TCustomFlGrpPnlCaption::setText(const QString &text)
{
    m_text = text;
    // The text doubles as the panel's window title.
    m_panel->setWindowTitle(text);
    m_panel->update();
}

void TCustomFlGrpPnlCaption::setTextAlignment(Qt::Alignment a) { m_textAlignment = a; m_panel->update(); }
void TCustomFlGrpPnlCaption::setTextEllipsis(TTextEllipsisStyle s) { m_ellipsis = s; m_panel->update(); }
// Height, buttons, icon and menu change the layout rectangles, so these setters relayout instead
// of only repainting.
void TCustomFlGrpPnlCaption::setHeight(int h) { m_height = h; m_panel->relayout(); }
void TCustomFlGrpPnlCaption::setGrdColorStart(const QColor &c) { m_start = c; m_panel->update(); }
void TCustomFlGrpPnlCaption::setGrdColorEnd(const QColor &c) { m_end = c; m_panel->update(); }
void TCustomFlGrpPnlCaption::setGradientStyle(TGradientFillStyle s) { m_gradient = s; m_panel->update(); }
void TCustomFlGrpPnlCaption::setFont(const QFont &f) { m_font = f; m_panel->update(); }
void TCustomFlGrpPnlCaption::setButtons(TCaptionButtonSet b) { m_buttons = b; m_panel->relayout(); }
void TCustomFlGrpPnlCaption::setButtonImgSet(TBtnImageSet s) { m_imgSet = s; m_panel->update(); }

void TFlGrpPnlCaption::setIcon(const QIcon &icon) { m_icon = icon; m_panel->relayout(); }
void TFlGrpPnlCaption::setDropdownMenu(QMenu *menu) { m_menu = menu; m_panel->relayout(); }

void TFlGrpPnlCaption::setPosition(TCaptionPosition p)
{
    m_position = p;
    m_panel->relayout();
}

void TFlGrpPnlCaption::setCollapsePosition(TCaptionPosition p)
{
    m_collapsePosition = p;
    m_panel->relayout();
}

// Runs during relayout and reports icon and menu to the layout; m_menu is a QPointer, so a deleted
// menu counts as no drop-down.
void TFlGrpPnlCaption::AdjustTextRect(qv::PanelLayoutInput &in) const
{
    in.hasIcon = !m_icon.isNull();
    in.hasDropdown = m_menu != nullptr;
}

// ---- panel

TCustomFlGrpPanel::TCustomFlGrpPanel(QWidget *parent)
    : QWidget(parent),
      m_caption(this),
      m_body(new QWidget(this)),
      m_hoverTimer(new QTimer(this)),
      m_color(QApplication::palette().color(QPalette::Base)),
      m_start(QApplication::palette().color(QPalette::Base)),
      m_end(QApplication::palette().color(QPalette::Button))
{
    m_hoverTimer->setObjectName(QStringLiteral("hoverTimer"));
    // Single-shot: each hover delay gives one collapse or expand decision.
    m_hoverTimer->setSingleShot(true);
    connect(m_hoverTimer, &QTimer::timeout, this, &TCustomFlGrpPanel::hoverTimerFired);
    // Needed so mouseMoveEvent arrives without a pressed button and can set the resize cursor.
    setMouseTracking(true);
    // Seeds the size to restore, so expanding works even before any resize has been recorded.
    m_sizes.fullWidth = width();
    m_sizes.fullHeight = height();
    relayout();
}

TCustomFlGrpPanel::~TCustomFlGrpPanel() = default;

void TCustomFlGrpPanel::relayout()
{
    // The current position goes in as "previous", so alClient and alCustom panels with cpAuto keep
    // whatever they last had.
    m_position = qv::effectiveCaptionPosition(m_collapsed, m_caption.Position(), m_caption.CollapsePosition(),
                                              m_align, m_position);
    qv::PanelLayoutInput in;
    in.size = size();
    in.frame = m_frame;
    in.captionHeight = m_caption.Height();
    in.position = m_position;
    in.buttons = m_caption.Buttons();
    // AdjustTextRect is protected in the derived caption; going through the base, whose friend
    // this panel is, still reaches the override by virtual dispatch.
    static_cast<const TCustomFlGrpPnlCaption &>(m_caption).AdjustTextRect(in);
    m_layout = qv::computePanelLayout(in);
    m_body->setGeometry(m_layout.client);
    m_body->setVisible(!m_collapsed);
    // Lets a parent layout ask again for the size hints, which depend on collapsed state and
    // position.
    updateGeometry();
    update();
}

void TCustomFlGrpPanel::setFrame(const TFlPanelFrame &frame)
{
    m_frame = frame;
    relayout();
}

void TCustomFlGrpPanel::setAlign(TAlign align)
{
    m_align = align;
    // Reapplies the current size so the fixed dimension follows the new alignment.
    applySize({width(), height(), m_autoSize});
    relayout();
}

void TCustomFlGrpPanel::setAutoSize(bool on)
{
    m_autoSize = on;
    applySize({width(), height(), on});
}

void TCustomFlGrpPanel::setHeight(int h)
{
    // While collapsed the restore size stays as it was; only the live size changes.
    if (!m_collapsed)
        m_sizes.fullHeight = h;
    applySize({width(), h, m_autoSize});
}

void TCustomFlGrpPanel::setWidth(int w)
{
    if (!m_collapsed)
        m_sizes.fullWidth = w;
    applySize({w, height(), m_autoSize});
}

void TCustomFlGrpPanel::applySize(const qv::PanelSizeKeeper::Size &s)
{
    // Tells resizeEvent that the resizes below are not new expanded sizes chosen by the user or a
    // layout.
    m_applyingSize = true;
    m_autoSize = s.autoSize;
    const bool vertical = m_align == alTop || m_align == alBottom;
    const bool horizontal = m_align == alLeft || m_align == alRight;
    // In a layout the parent decides the other dimension; the panel's own one is held fixed.
    setMinimumSize(0, 0);
    // setFixedHeight/setFixedWidth set both bounds, so earlier fixes are cleared before a new one
    // is applied.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // With alNone or alClient nothing is fixed; only the resize below applies.
    if (!m_autoSize) {
        if (vertical)
            setFixedHeight(s.height);
        else if (horizontal)
            setFixedWidth(s.width);
    }
    // Auto-sized and expanded: a left or right panel takes its hinted width, a top, bottom or
    // unaligned one its hinted height, and the other dimension comes from s. For alClient both
    // come from s.
    if (m_autoSize && !m_collapsed)
        resize(m_align == alLeft || m_align == alRight ? sizeHint().width() : s.width,
               vertical || m_align == alNone ? sizeHint().height() : s.height);
    else
        resize(s.width, s.height);
    // Cleared before updateGeometry, so resizes a layout makes in response count as user sizes
    // again.
    m_applyingSize = false;
    updateGeometry();
}

QSize TCustomFlGrpPanel::chromeSize() const
{
    // The caption, frame and bevels measured on an expanded panel of any roomy size.
    qv::PanelLayoutInput in;
    in.size = QSize(1000, 1000);
    in.frame = m_frame;
    in.captionHeight = m_caption.Height();
    // Always measured as if expanded, since the collapsed case is handled by the size hints
    // themselves.
    in.position = qv::effectiveCaptionPosition(false, m_caption.Position(), m_caption.CollapsePosition(), m_align, m_position);
    // Example: caption height 18 on top and no frame insets: client is 1000x981 from y 19, so the
    // chrome is 0x19.
    return in.size - qv::computePanelLayout(in).client.size();
}

QSize TCustomFlGrpPanel::sizeHint() const
{
    // expandedTo(0,0) turns an invalid (-1) hint into zero before adding chrome.
    const QSize inner = m_body->sizeHint().expandedTo(m_body->minimumSize()).expandedTo(QSize(0, 0));
    QSize hint = inner + chromeSize();
    // A collapsed panel keeps its length and shrinks to kCollapsedSize across the caption: height
    // for horizontal captions and for top, bottom or unaligned panels, otherwise width.
    if (m_collapsed)
        hint = qv::isHorizontalCaption(m_position) || m_align == alTop || m_align == alBottom || m_align == alNone
            ? QSize(hint.width(), qv::kCollapsedSize)
            : QSize(qv::kCollapsedSize, hint.height());
    return hint;
}

QSize TCustomFlGrpPanel::minimumSizeHint() const
{
    if (m_collapsed)
        return QSize(qv::kCollapsedSize, qv::kCollapsedSize);
    // Expanded, the panel needs what its controls need: a layout must never
    // squeeze them below that; a panel that must give up room is collapsed.
    return (m_body->minimumSizeHint().expandedTo(m_body->minimumSize()).expandedTo(QSize(0, 0)) + chromeSize())
        .expandedTo(QSize(qv::kCollapsedSize, qv::kCollapsedSize));
}

void TCustomFlGrpPanel::SetCollapsed(bool value)
{
    if (value == m_collapsed)
        return;
    const qv::PanelSizeKeeper::Size current{width(), height(), m_autoSize};
    if (value) {
        // The size to restore is saved while the panel is still expanded.
        const auto s = m_sizes.collapse(m_align, current);
        m_collapsed = true;
        applySize(s);
    } else {
        // Cleared before applySize so an auto-size expansion takes the expanded sizeHint rather
        // than the collapsed one.
        m_collapsed = false;
        applySize(m_sizes.expand(m_align, current));
    }
    // Relayout switches to the collapse position and hides or shows the body.
    relayout();
}

void TCustomFlGrpPanel::SetLocked(bool value)
{
    if (value == m_locked)
        return;
    bool allow = true;
    // A handler may clear allow to keep the current lock state.
    if (OnLocking)
        OnLocking(this, allow);
    if (allow) {
        m_locked = value;
        update();
    }
    if (OnLocked)
        OnLocked(this);
}

bool TCustomFlGrpPanel::isClosing() const { return m_closing != nullptr; }

void TCustomFlGrpPanel::SetClosed(bool value)
{
    // A panel rolling away counts as closed already: opening it again stops
    // the animation and shows it, closing it again changes nothing.
    const bool closed = isHidden() || m_closing;
    if (value == closed)
        return;
    bool allow = true;
    if (OnClosing)
        OnClosing(this, allow);
    if (!allow)
        return;
    if (!value) {
        // Reopening mid-animation drops the animation and its mask so the whole panel shows at
        // once.
        if (m_closing) {
            m_closing->stop();
            m_closing->deleteLater();
            m_closing = nullptr;
            clearMask();
        }
        show();
        if (OnClosed)
            OnClosed(this);
        return;
    }
    // Without a duration, or while not visible, there is nothing to animate and the panel hides at
    // once.
    if (m_effects.AnimateTime <= 0 || !isVisible()) {
        hide();
        if (OnClosed)
            OnClosed(this);
        return;
    }
    // The panel rolls away towards the side it is aligned to, then hides.
    m_closing = new QVariantAnimation(this);
    m_closing->setStartValue(0.0);
    m_closing->setEndValue(1.0);
    m_closing->setDuration(m_effects.AnimateTime);
    connect(m_closing, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // left is the fraction still shown. Example: alTop, height 100, value 0.25: keep is the
        // top 75 rows.
        const double left = 1.0 - v.toDouble();
        const int w = width(), h = height();
        QRect keep;
        switch (m_align) {
        case alTop: keep = QRect(0, 0, w, int(h * left)); break;
        case alBottom: keep = QRect(0, h - int(h * left), w, int(h * left)); break;
        case alLeft: keep = QRect(0, 0, int(w * left), h); break;
        case alRight: keep = QRect(w - int(w * left), 0, int(w * left), h); break;
        default: {
            const int kw = int(w * left), kh = int(h * left);
            keep = QRect((w - kw) / 2, (h - kh) / 2, kw, kh);
            break;
        }
        }
        // An empty keep rectangle is replaced by a one-pixel region for the last frames.
        setMask(keep.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(keep));
    });
    connect(m_closing, &QVariantAnimation::finished, this, [this] {
        m_closing->deleteLater();
        // Cleared before hide so isClosing reports false by the time OnClosed runs.
        m_closing = nullptr;
        clearMask();
        hide();
        if (OnClosed)
            OnClosed(this);
    });
    m_closing->start();
}

void TCustomFlGrpPanel::setColor(const QColor &c) { m_color = c; update(); }
void TCustomFlGrpPanel::setGradientStyle(TGradientFillStyle s) { m_gradient = s; update(); }

void TCustomFlGrpPanel::setGrdColorStart(const QColor &c)
{
    m_start = c;
    // The body gradient colours only show when a gradient style is set, so no repaint otherwise.
    if (m_gradient != gsNone)
        update();
}

void TCustomFlGrpPanel::setGrdColorEnd(const QColor &c)
{
    m_end = c;
    if (m_gradient != gsNone)
        update();
}

void TCustomFlGrpPanel::Click(const QPoint &pos)
{
    // OnClick fires for every caption click; the button tests that follow use the rectangles of
    // the last relayout.
    if (OnClick)
        OnClick(this);
    const TCaptionButtonSet shown = m_caption.Buttons();
    // A button only responds when it is in the shown set; a handler replaces the default close and
    // collapse actions, and the lock button has no default action.
    if ((shown & cbClose) && m_layout.closeButton.contains(pos)) {
        if (OnCloseBtnClick)
            OnCloseBtnClick(this);
        else
            SetClosed(true);
    } else if ((shown & cbLock) && m_layout.lockButton.contains(pos)) {
        if (OnLockBtnClick)
            OnLockBtnClick(this);
    } else if ((shown & cbCollapse) && m_layout.collapseButton.contains(pos)) {
        if (OnCollapseBtnClick)
            OnCollapseBtnClick(this);
        else
            SetCollapsed(!m_collapsed);
    }
}

void TCustomFlGrpPanel::hoverTimerFired()
{
    m_hoverTimer->stop();
    // fired() reports the pending decision: true after the mouse left (collapse), false after it
    // entered (expand).
    SetCollapsed(m_hover.fired());
}

void TCustomFlGrpPanel::enterEvent(QEnterEvent *e)
{
    // A zero return means no delay is set; starting the single-shot timer again replaces a pending
    // decision.
    if (const int ms = m_hover.mouseEnter(m_effects.ExpandDelay))
        m_hoverTimer->start(ms);
    QWidget::enterEvent(e);
}

void TCustomFlGrpPanel::leaveEvent(QEvent *e)
{
    if (const int ms = m_hover.mouseLeave(m_effects.ColapseDelay))
        m_hoverTimer->start(ms);
    // During an edge drag the resize cursor stays although the mouse is outside.
    if (!m_dragEdge)
        unsetCursor();
    QWidget::leaveEvent(e);
}

void TCustomFlGrpPanel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // The edge is chosen at press time; a press on an edge starts a resize and never counts as
        // a click.
        m_dragEdge = qv::resizeEdgeAt(e->position().toPoint(), size(), m_frame.resizer, m_collapsed);
        // Global coordinates stay stable while the panel's own size changes during the drag.
        m_dragStart = e->globalPosition().toPoint();
        m_dragSize = size();
        m_pressed = !m_dragEdge;
    }
    QWidget::mousePressEvent(e);
}

void TCustomFlGrpPanel::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragEdge) {
        const QPoint d = e->globalPosition().toPoint() - m_dragStart;
        switch (m_dragEdge) {
        // Sizes never go below kCollapsedSize. Example: top edge, start height 100, mouse moved up
        // 20 (d.y -20): new height 120.
        case rsBottom: setHeight(std::max(qv::kCollapsedSize, m_dragSize.height() + d.y())); break;
        case rsTop: setHeight(std::max(qv::kCollapsedSize, m_dragSize.height() - d.y())); break;
        case rsRight: setWidth(std::max(qv::kCollapsedSize, m_dragSize.width() + d.x())); break;
        case rsLeft: setWidth(std::max(qv::kCollapsedSize, m_dragSize.width() - d.x())); break;
        }
        return;
    }
    // No drag: the cursor shows which edge would resize here.
    switch (qv::resizeEdgeAt(e->position().toPoint(), size(), m_frame.resizer, m_collapsed)) {
    case rsBottom:
    case rsTop: setCursor(Qt::SizeVerCursor); break;
    case rsLeft:
    case rsRight: setCursor(Qt::SizeHorCursor); break;
    default: unsetCursor(); break;
    }
    QWidget::mouseMoveEvent(e);
}

void TCustomFlGrpPanel::mouseReleaseEvent(QMouseEvent *e)
{
    // Only a left press that did not start on an edge and ends inside the panel counts as a click.
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_dragEdge = TResizeSide(0);
    m_pressed = false;
    QWidget::mouseReleaseEvent(e);
    if (click)
        Click(e->position().toPoint());
}

void TCustomFlGrpPanel::changeEvent(QEvent *e)
{
    // Caption text is drawn differently when disabled, so the panel repaints.
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

void TCustomFlGrpPanel::resizeEvent(QResizeEvent *e)
{
    // A size given while expanded (by a layout or by hand) is the one to come back to.
    if (!m_collapsed && !m_closing && !m_applyingSize) {
        m_sizes.fullWidth = width();
        m_sizes.fullHeight = height();
    }
    // Every resize recomputes the layout rectangles and the body's place.
    relayout();
    QWidget::resizeEvent(e);
}

void TCustomFlGrpPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintPanel(p, m_position);
}

namespace {

// Draws w lines inward on each chosen edge and shrinks r by w on those edges. Example: etEtched, w
// 2: first left/top lines dark and right/bottom light, second lines the other way round.
void drawBevel(QPainter &p, QRect &r, TResizeSides edges, TBevelEdgeType type)
{
    const int w = qv::bevelWidth(type);
    if (!w)
        return;
    const QPalette pal = QApplication::palette();
    const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
    const bool raised = type == etRaised || type == etBump;
    const QColor tl = raised ? light : dark, br = raised ? dark : light;
    for (int i = 0; i < w; ++i) {
        // Bump and etched draw a second line in the other colours.
        const QColor a = i == 0 ? tl : br, b = i == 0 ? br : tl;
        p.setPen(a);
        if (edges & rsLeft)
            p.drawLine(r.left() + i, r.top(), r.left() + i, r.bottom());
        if (edges & rsTop)
            p.drawLine(r.left(), r.top() + i, r.right(), r.top() + i);
        p.setPen(b);
        if (edges & rsRight)
            p.drawLine(r.right() - i, r.top(), r.right() - i, r.bottom());
        if (edges & rsBottom)
            p.drawLine(r.left(), r.bottom() - i, r.right(), r.bottom() - i);
    }
    r.adjust(edges & rsLeft ? w : 0, edges & rsTop ? w : 0, edges & rsRight ? -w : 0, edges & rsBottom ? -w : 0);
}

void fillGradient(QPainter &p, const QRect &r, const QColor &start, const QColor &end, bool horizontal)
{
    // horizontal runs the gradient left to right, otherwise top to bottom.
    QLinearGradient g(r.topLeft(), horizontal ? r.topRight() : r.bottomLeft());
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    p.fillRect(r, g);
}

Qt::TextElideMode elideFor(TTextEllipsisStyle s)
{
    switch (s) {
    case esEndEllipsis:
    // QFontMetrics::elidedText has no word mode, so word ellipsis elides at the right end like end
    // ellipsis.
    case esWordEllipsis: return Qt::ElideRight;
    case esPathEllipsis: return Qt::ElideMiddle;
    case esNone: break;
    }
    return Qt::ElideNone;
}

} // namespace

void TCustomFlGrpPanel::PaintPanel(QPainter &p, TCaptionPosition position)
{
    QRect r = rect();
    // The base colour under everything; later fills cover the caption and body.
    p.fillRect(r, m_color);
    // Resizer strips are 2 pixels wide and the rectangle then shrinks by 3, the same inset
    // computePanelLayout uses.
    if (m_frame.resizerBeveled) {
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        auto strip = [&](TResizeSide side, QRect s) {
            if (!(m_frame.resizer & side))
                return;
            p.fillRect(s, palette().color(QPalette::Button));
            p.setPen(light);
            p.drawLine(s.topLeft(), side == rsLeft || side == rsRight ? s.bottomLeft() : s.topRight());
            p.setPen(dark);
            p.drawLine(side == rsLeft || side == rsRight ? s.topRight() : s.bottomLeft(), s.bottomRight());
        };
        strip(rsLeft, QRect(r.left(), r.top(), 2, r.height()));
        strip(rsTop, QRect(r.left(), r.top(), r.width(), 2));
        strip(rsRight, QRect(r.right() - 1, r.top(), 2, r.height()));
        strip(rsBottom, QRect(r.left(), r.bottom() - 1, r.width(), 2));
        r.adjust(m_frame.resizer & rsLeft ? 3 : 0, m_frame.resizer & rsTop ? 3 : 0,
                 m_frame.resizer & rsRight ? -3 : 0, m_frame.resizer & rsBottom ? -3 : 0);
    }
    drawBevel(p, r, m_frame.outerBevelEdges, m_frame.outerBevel);

    const QRect bar = m_layout.caption;
    const QColor cs = m_caption.GrdColorStart(), ce = m_caption.GrdColorEnd();
    switch (m_caption.GradientStyle()) {
    case gsNone:
        // gsNone fills the whole inner rectangle with the start colour; the body fill below covers
        // the client area again.
        p.fillRect(r, cs);
        break;
    case gsHorizontal:
        // With a side caption the gradient spans only the bar and the rest takes the colour of the
        // bar's far edge, so the join has no step.
        if (position == cpLeft) {
            fillGradient(p, bar, cs, ce, true);
            p.fillRect(QRect(QPoint(bar.right() + 1, r.top()), r.bottomRight()), ce);
        } else if (position == cpRight) {
            fillGradient(p, bar, cs, ce, true);
            p.fillRect(QRect(r.topLeft(), QPoint(bar.left() - 1, r.bottom())), cs);
        } else {
            fillGradient(p, r, cs, ce, true);
        }
        break;
    case gsVertical:
        if (position == cpTop) {
            fillGradient(p, bar, cs, ce, false);
            p.fillRect(QRect(QPoint(r.left(), bar.bottom() + 1), r.bottomRight()), ce);
        } else {
            fillGradient(p, r, cs, ce, false);
        }
        break;
    case gsTriangle:
        break;
    }

    // The body is painted when expanded, and when collapsed only if the layout still leaves a
    // client area.
    if (!m_collapsed || m_layout.client.isValid()) {
        // The inner bevel and the body around the client area.
        QRect body = m_layout.client;
        const int iw = qv::bevelWidth(m_frame.innerBevel);
        const auto &ie = m_frame.innerBevelEdges;
        // Grows the client area back out by the inner bevel width, undoing the layout's inset;
        // drawBevel then shrinks it back to the client.
        QRect bevelRect = body.adjusted(ie & rsLeft ? -iw : 0, ie & rsTop ? -iw : 0, ie & rsRight ? iw : 0,
                                        ie & rsBottom ? iw : 0);
        if (bevelRect.isValid()) {
            drawBevel(p, bevelRect, ie, m_frame.innerBevel);
            if (m_gradient == gsHorizontal || m_gradient == gsVertical)
                fillGradient(p, body, m_start, m_end, m_gradient == gsHorizontal);
            else
                p.fillRect(body, m_color);
        }
    }

    // Text is drawn only on top or bottom captions.
    if (qv::isHorizontalCaption(position) && m_layout.text.isValid()) {
        p.setFont(m_caption.Font());
        const QRect tr = m_layout.text;
        const QString text = p.fontMetrics().elidedText(m_caption.Text(), elideFor(m_caption.TextEllipsis()), tr.width());
        // Only the horizontal part of the alignment is used; text is always centred vertically on
        // one line.
        const int flags = int(m_caption.TextAlignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
        if (isEnabled()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(tr, flags, text);
        } else {
            // Disabled text: a light copy one pixel down and right under dark text.
            p.setPen(palette().color(QPalette::Light));
            p.drawText(tr.translated(1, 1), flags, text);
            p.setPen(palette().color(QPalette::Dark));
            p.drawText(tr, flags, text);
        }
    }

    const TCaptionButton buttons[] = {cbClose, cbLock, cbCollapse};
    for (TCaptionButton b : buttons) {
        if (!(m_caption.Buttons() & b))
            continue;
        const QRect br = b == cbClose ? m_layout.closeButton : b == cbLock ? m_layout.lockButton : m_layout.collapseButton;
        // Picture numbers come from qv::captionButtonPicture; drawButtonPicture decodes them.
        drawButtonPicture(p, br, qv::captionButtonPicture(b, m_caption.ButtonImgSet(), position, m_align, m_collapsed, m_locked));
    }
}

void TCustomFlGrpPanel::drawButtonPicture(QPainter &p, const QRect &r, int picture) const
{
    if (!r.isValid())
        return;
    // The 14-pixel pictures are drawn here rather than cut from a bitmap strip.
    const QRect box(r.center().x() - 6, r.center().y() - 6, 13, 13);
    // Numbers 2 to 8 are the first set, 9 and up the second; k then recovers the glyph. Example:
    // 11 gives set 1, k 2, a downward triangle.
    const int set = picture >= 9 ? 1 : 0;
    const int k = picture - set * 7 - 2;
    p.save();
    // The first set draws an antialiased circle, the second a square outline; numbers 0 and 1 get
    // no outline.
    p.setRenderHint(QPainter::Antialiasing, set == 0);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    if (picture >= 2) {
        if (set == 0)
            p.drawEllipse(box);
        else
            p.drawRect(box.adjusted(0, 0, -1, -1));
    }
    const QPoint c = box.center();
    QPolygon tri;
    // Numbers 0 and 1 map to cases -1 and -2, both the same small downward triangle.
    switch (picture < 2 ? -1 - picture : k) {
    case -1: // drop-down glyph, horizontal caption
    case -2:
        tri << QPoint(c.x() - 3, c.y() - 1) << QPoint(c.x() + 3, c.y() - 1) << QPoint(c.x(), c.y() + 2);
        break;
    case 0: // close
        p.drawLine(c + QPoint(-3, -3), c + QPoint(3, 3));
        p.drawLine(c + QPoint(-3, 3), c + QPoint(3, -3));
        break;
    case 1: tri << c + QPoint(-3, 1) << c + QPoint(3, 1) << c + QPoint(0, -2); break;  // up
    case 2: tri << c + QPoint(-3, -1) << c + QPoint(3, -1) << c + QPoint(0, 2); break; // down
    case 3: tri << c + QPoint(1, -3) << c + QPoint(1, 3) << c + QPoint(-2, 0); break;  // left
    case 4: tri << c + QPoint(-1, -3) << c + QPoint(-1, 3) << c + QPoint(2, 0); break; // right
    case 5: // unlocked
    case 6: // locked
        p.drawRect(QRect(c.x() - 3, c.y() - 1, 6, 4));
        // Arc angles are in sixteenths of a degree: 180 degrees when locked, 120 when unlocked.
        p.drawArc(QRect(c.x() - 2, c.y() - 5, 4, 8), 0, (k == 6 ? 180 : 120) * 16);
        break;
    }
    if (!tri.isEmpty()) {
        p.setBrush(palette().color(QPalette::WindowText));
        p.drawPolygon(tri);
    }
    p.restore();
}

TFlGrpPanel::TFlGrpPanel(QWidget *parent) : TCustomFlGrpPanel(parent) {}

void TFlGrpPanel::Click(const QPoint &pos)
{
    // The base runs first, so OnClick and the caption buttons are handled before the menu check.
    TCustomFlGrpPanel::Click(pos);
    QMenu *menu = m_caption.DropdownMenu();
    const QRect glyph = m_layout.dropdown;
    if (!menu || !glyph.isValid())
        return;
    // The menu opens for a click anywhere from the glyph's top-left to the text area's
    // bottom-right.
    const QRect zone(glyph.topLeft(), m_layout.text.bottomRight());
    if (!zone.contains(pos))
        return;
    // The menu pops up under the glyph's bottom-left corner.
    const QPoint at = mapToGlobal(glyph.bottomLeft());
    if (popupMenu)
        popupMenu(menu, at);
    else
        menu->popup(at);
}

void TFlGrpPanel::PaintPanel(QPainter &p, TCaptionPosition position)
{
    TCustomFlGrpPanel::PaintPanel(p, position);
    // Icon and glyph go on top of the base painting.
    if (m_layout.icon.isValid() && !m_caption.Icon().isNull())
        m_caption.Icon().paint(&p, m_layout.icon);
    if (m_layout.dropdown.isValid())
        drawButtonPicture(p, m_layout.dropdown, qv::isHorizontalCaption(position) ? 0 : 1);
}
