#pragma once
// Blocks of a window laid side by side while the screen has room for them,
// one below the other when it has not: a header whose parts are too wide for
// a small screen wraps instead of pushing its labels and buttons off it.
// fitWindowToScreen decides, as the window opens.

#include <QWidget>

class QBoxLayout;

namespace qv {

class WrapBox : public QWidget
{
    Q_OBJECT
public:
    explicit WrapBox(QWidget *parent = nullptr);

    // A block after the others; stretch as in QBoxLayout, for side by side.
    void addBlock(QWidget *block, int stretch = 0);
    bool wrapped() const { return m_wrapped; }
    void setWrapped(bool below);

private:
    QBoxLayout *m_layout;
    bool m_wrapped = false;
};

} // namespace qv
