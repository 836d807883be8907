/*
 * Sets up a titled group panel whose body holds a zero-margin vertical layout. The lock button
 * toggles the panel's lock itself, while the close button, which every panel gets, only emits
 * closeClicked.
 */
#include "regionpanel.h"

#include <QVBoxLayout>

namespace qv {

RegionPanel::RegionPanel(const QString &objectName, const QString &caption, int buttons, QWidget *parent)
    : TFlGrpPanel(parent), m_layout(new QVBoxLayout(body()))
{
    setObjectName(objectName);
    Caption().setText(caption);
    Caption().setButtons(buttons | cbClose);
    m_layout->setContentsMargins(0, 0, 0, 0);
    OnCloseBtnClick = [this](TCustomFlGrpPanel *) { emit closeClicked(); };
    OnLockBtnClick = [](TCustomFlGrpPanel *panel) { panel->SetLocked(!panel->Locked()); };
}

void RegionPanel::setContent(QWidget *content)
{
    // Each call adds another widget below the earlier ones, and stretch 1 gives it the body's
    // spare height.
    m_layout->addWidget(content, 1);
}

} // namespace qv
