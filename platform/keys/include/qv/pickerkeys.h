#pragma once
// The keys that open a picker, the same in every window.

class QAbstractButton;
class QKeyEvent;

namespace qv {

// The key that opens a picker from the keyboard: F4, or Alt+Down as in a
// drop-down list. On a grid's picker cell it presses the cell's ellipsis
// button; the editors give their picker fields the same key.
bool isPickerKey(const QKeyEvent &event);

// A picker's "…" button that holds the focus opens its picker with Enter,
// Space and the picker key, as a click does. Enter goes no further: in a
// dialog it would press the window's default button and save the document.
void openPickerWithKeys(QAbstractButton *button);

} // namespace qv
