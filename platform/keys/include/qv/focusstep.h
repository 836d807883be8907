#pragma once
// The step Tab takes from a control that keeps Tab for itself (a grid that
// walks its cells with it, a memo): Ctrl+Tab leaves such a control for the
// next control of its window as Tab would, whatever the control is made of.

class QWidget;

namespace qv {

// Moves the focus from a control to the next (or previous) control of its
// window's Tab chain, past the control's own parts; nothing happens when the
// window has no other control that takes Tab.
void focusNextControl(QWidget *from, bool forward);

} // namespace qv
