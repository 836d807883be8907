#pragma once
// A titled region of the folder page: a group panel with a close button and,
// on request, collapse and lock buttons. Its close button does not close it
// itself but asks the page (closeClicked), whose view action then closes it.

#include "FlshCtrl.h"

class QVBoxLayout;

namespace qv {

class RegionPanel : public TFlGrpPanel
{
    Q_OBJECT
public:
    // buttons: TCaptionButton bits besides the close button.
    RegionPanel(const QString &objectName, const QString &caption, int buttons, QWidget *parent);

    void setContent(QWidget *content);
    void setCollapsed(bool on) { SetCollapsed(on); }
    bool isCollapsed() const { return Collapsed(); }
    bool isLocked() const { return Locked(); }

signals:
    void closeClicked();

private:
    QVBoxLayout *m_layout;
};

} // namespace qv
