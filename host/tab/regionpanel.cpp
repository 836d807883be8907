#include "regionpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

RegionPanel::RegionPanel(const QString &objectName, const QString &caption, int buttons, QWidget *parent)
    : QFrame(parent), m_caption(new QLabel(caption, this)), m_layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 0, 0, 0);
    m_caption->setStyleSheet(QStringLiteral("font-weight: bold"));
    bar->addWidget(m_caption, 1);
    auto button = [this, bar](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    if (buttons & (1 << CollapseButton)) {
        m_collapse = button("btnCollapse", QStringLiteral("▾"), QStringLiteral("Свернуть"));
        connect(m_collapse, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    }
    if (buttons & (1 << LockButton)) {
        m_lock = button("btnLock", QStringLiteral("•"), QStringLiteral("Закрепить"));
        m_lock->setCheckable(true);
    }
    QToolButton *close = button("btnClose", QStringLiteral("×"), QStringLiteral("Закрыть"));
    connect(close, &QToolButton::clicked, this, &RegionPanel::closeClicked);
    m_layout->addLayout(bar);
}

void RegionPanel::setContent(QWidget *content)
{
    m_content = content;
    m_layout->addWidget(content, 1);
    content->setVisible(!m_collapsed);
}

void RegionPanel::setCollapsed(bool on)
{
    m_collapsed = on;
    if (m_content)
        m_content->setVisible(!on);
    if (m_collapse)
        m_collapse->setText(on ? QStringLiteral("▸") : QStringLiteral("▾"));
}

bool RegionPanel::isLocked() const
{
    return m_lock && m_lock->isChecked();
}

} // namespace qv
