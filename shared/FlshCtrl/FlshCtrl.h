#pragma once
// TFlGrpPanel: a container with a caption bar that can collapse to a strip, be
// locked, close with an animation and be resized from chosen edges.
//
// Child controls go into body(); the panel places it in its client area and
// hides it while collapsed. How the panel sits in its parent's layout follows
// Align: a top or bottom panel keeps its own height (fixed in a layout), a left
// or right one its own width; AutoSize lets the contents decide instead.

#include "flgrppanellogic.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <functional>

#include <QMenu>
class QTimer;
class QVariantAnimation;
class TCustomFlGrpPanel;

using TFlPanelFrame = qv::PanelFrameSettings;

struct TAnimateEffects
{
    int ExpandDelay = 0;   // ms of hovering before a collapsed panel expands; 0: never
    int ColapseDelay = 0;  // ms after leaving before the panel collapses; 0: never
    int AnimateTime = 500; // ms of the closing animation; 0: hide at once
};

// Clearing AllowAction vetoes the action.
using TCaptionBtnEvent = std::function<void(TCustomFlGrpPanel *Sender, bool &AllowAction)>;
using TNotifyEvent = std::function<void(TCustomFlGrpPanel *Sender)>;

class TCustomFlGrpPnlCaption
{
public:
    explicit TCustomFlGrpPnlCaption(TCustomFlGrpPanel *panel);
    virtual ~TCustomFlGrpPnlCaption() = default;

    QString Text() const { return m_text; }
    void setText(const QString &text);
    Qt::Alignment TextAlignment() const { return m_textAlignment; }
    void setTextAlignment(Qt::Alignment a);
    TTextEllipsisStyle TextEllipsis() const { return m_ellipsis; }
    void setTextEllipsis(TTextEllipsisStyle s);
    int Height() const { return m_height; }
    void setHeight(int h);
    QColor GrdColorStart() const { return m_start; }
    void setGrdColorStart(const QColor &c);
    QColor GrdColorMiddle() const { return m_middle; } // kept, not painted
    void setGrdColorMiddle(const QColor &c) { m_middle = c; }
    QColor GrdColorEnd() const { return m_end; }
    void setGrdColorEnd(const QColor &c);
    TGradientFillStyle GradientStyle() const { return m_gradient; }
    void setGradientStyle(TGradientFillStyle s);
    QFont Font() const { return m_font; }
    void setFont(const QFont &f);
    TCaptionButtonSet Buttons() const { return m_buttons; }
    void setButtons(TCaptionButtonSet b);
    TBtnImageSet ButtonImgSet() const { return m_imgSet; }
    void setButtonImgSet(TBtnImageSet s);

protected:
    friend class TCustomFlGrpPanel;
    // Takes the icon and drop-down glyph out of the caption bar; nothing here.
    virtual void AdjustTextRect(qv::PanelLayoutInput &) const {}

    TCustomFlGrpPanel *m_panel;
    QString m_text;
    Qt::Alignment m_textAlignment = Qt::AlignLeft;
    TTextEllipsisStyle m_ellipsis = esNone;
    int m_height = 18;
    QColor m_start, m_middle, m_end;
    TGradientFillStyle m_gradient = gsVertical;
    QFont m_font;
    TCaptionButtonSet m_buttons = 0;
    TBtnImageSet m_imgSet = bsBlackWhiteSquare;
};

class TFlGrpPnlCaption : public TCustomFlGrpPnlCaption
{
public:
    using TCustomFlGrpPnlCaption::TCustomFlGrpPnlCaption;

    QIcon Icon() const { return m_icon; }
    void setIcon(const QIcon &icon);
    TCaptionPosition Position() const { return m_position; }
    void setPosition(TCaptionPosition p);
    TCaptionPosition CollapsePosition() const { return m_collapsePosition; }
    void setCollapsePosition(TCaptionPosition p);
    QMenu *DropdownMenu() const { return m_menu; }
    void setDropdownMenu(QMenu *menu); // not owned

protected:
    void AdjustTextRect(qv::PanelLayoutInput &in) const override;

private:
    QIcon m_icon;
    TCaptionPosition m_position = cpAuto;
    TCaptionPosition m_collapsePosition = cpAuto;
    QPointer<QMenu> m_menu;
};

class TCustomFlGrpPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TCustomFlGrpPanel(QWidget *parent = nullptr);
    ~TCustomFlGrpPanel() override;

    QWidget *body() const { return m_body; }
    TFlGrpPnlCaption &Caption() { return m_caption; }
    const TFlGrpPnlCaption &Caption() const { return m_caption; }

    const TFlPanelFrame &Frame() const { return m_frame; }
    void setFrame(const TFlPanelFrame &frame);
    TAnimateEffects &AnimateEffects() { return m_effects; }

    bool Collapsed() const { return m_collapsed; }
    virtual void SetCollapsed(bool value);
    bool Locked() const { return m_locked; }
    virtual void SetLocked(bool value);
    // True hides the panel (after the animation), false shows it again.
    virtual void SetClosed(bool value);
    bool isClosing() const;

    TAlign Align() const { return m_align; }
    void setAlign(TAlign align);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    int Height() const { return height(); }
    void setHeight(int h);
    int Width() const { return width(); }
    void setWidth(int w);
    // The size to restore on expanding; kept with a stored form.
    int FullHeight() const { return m_sizes.fullHeight; }
    void setFullHeight(int h) { m_sizes.fullHeight = h; }
    int FullWidth() const { return m_sizes.fullWidth; }
    void setFullWidth(int w) { m_sizes.fullWidth = w; }

    QColor Color() const { return m_color; }
    void setColor(const QColor &c);
    TGradientFillStyle GradientStyle() const { return m_gradient; }
    void setGradientStyle(TGradientFillStyle s);
    QColor GrdColorStart() const { return m_start; }
    void setGrdColorStart(const QColor &c);
    QColor GrdColorMiddle() const { return m_middle; }
    void setGrdColorMiddle(const QColor &c) { m_middle = c; }
    QColor GrdColorEnd() const { return m_end; }
    void setGrdColorEnd(const QColor &c);

    TCaptionPosition effectivePosition() const { return m_position; }
    const qv::PanelLayout &panelLayout() const { return m_layout; }

    // The caption click at a point in the panel's coordinates.
    virtual void Click(const QPoint &pos);
    // The hover timer's expiry; public so that a test can stand in for the clock.
    void hoverTimerFired();
    QTimer *hoverTimer() const { return m_hoverTimer; }

    TCaptionBtnEvent OnCollapsing, OnExpanding, OnClosing, OnLocking;
    TNotifyEvent OnCollapsed, OnExpanded, OnClosed, OnLocked;
    TNotifyEvent OnCloseBtnClick, OnCollapseBtnClick, OnLockBtnClick;
    TNotifyEvent OnClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    friend class TCustomFlGrpPnlCaption;
    friend class TFlGrpPnlCaption;

protected:
    virtual void PaintPanel(QPainter &p, TCaptionPosition position);
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;

    void relayout();             // caption position, rectangles and the body's place
    void applySize(const qv::PanelSizeKeeper::Size &s);
    void drawButtonPicture(QPainter &p, const QRect &r, int picture) const;
    QSize chromeSize() const;    // what the caption, frame and bevels take around the body

    TFlGrpPnlCaption m_caption;
    TFlPanelFrame m_frame;
    TAnimateEffects m_effects;
    qv::PanelSizeKeeper m_sizes;
    qv::HoverCollapseTimer m_hover;
    qv::PanelLayout m_layout;
    QWidget *m_body;
    QTimer *m_hoverTimer;
    QVariantAnimation *m_closing = nullptr;
    bool m_collapsed = false;
    bool m_locked = false;
    bool m_autoSize = false;
    bool m_applyingSize = false;
    TAlign m_align = alNone;
    TCaptionPosition m_position = cpTop;
    QColor m_color, m_start, m_middle, m_end;
    TGradientFillStyle m_gradient = gsNone;
    TResizeSide m_dragEdge = TResizeSide(0);
    QPoint m_dragStart;
    QSize m_dragSize;
    bool m_pressed = false;
};

class TFlGrpPanel : public TCustomFlGrpPanel
{
    Q_OBJECT
public:
    explicit TFlGrpPanel(QWidget *parent = nullptr);

    void Click(const QPoint &pos) override;
    // Replaces popping up the menu (tests); called with the menu and the global point.
    std::function<void(QMenu *, const QPoint &)> popupMenu;

protected:
    void PaintPanel(QPainter &p, TCaptionPosition position) override;
};
