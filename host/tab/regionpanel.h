#pragma once
// A titled region of the folder page with its own buttons: close (always),
// collapse and lock on request. It stands in for the collapsible group panel
// until that one is shared.

#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace qv {

class RegionPanel : public QFrame
{
    Q_OBJECT
public:
    enum Button { CloseButton = 0, CollapseButton = 1, LockButton = 2 };
    RegionPanel(const QString &objectName, const QString &caption, int buttons, QWidget *parent);

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void setCollapsed(bool on);
    bool isCollapsed() const { return m_collapsed; }
    bool isLocked() const;

signals:
    void closeClicked();

private:
    QLabel *m_caption;
    QToolButton *m_collapse = nullptr;
    QToolButton *m_lock = nullptr;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    bool m_collapsed = false;
};

} // namespace qv
