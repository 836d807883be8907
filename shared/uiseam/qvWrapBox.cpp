/*
 * Lays its blocks out in one box layout, left to right at first; setWrapped turns that same layout
 * top to bottom, so the blocks keep their order and parent.
 */
#include "qvWrapBox.h"

#include <QBoxLayout>

namespace qv {

WrapBox::WrapBox(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void WrapBox::addBlock(QWidget *block, int stretch)
{
    block->setParent(this);
    // Side by side, the blocks keep to the top of the row.
    m_layout->addWidget(block, stretch, Qt::AlignTop);
}

void WrapBox::setWrapped(bool below)
{
    if (below == m_wrapped)
        return;
    m_wrapped = below;
    m_layout->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Top alignment only matters side by side; once stacked, each block is left unaligned so it
    // fills the width.
    for (int i = 0; i < m_layout->count(); ++i)
        m_layout->setAlignment(m_layout->itemAt(i)->widget(), below ? Qt::Alignment() : Qt::AlignTop);
    m_layout->invalidate();
    updateGeometry();
}

} // namespace qv
