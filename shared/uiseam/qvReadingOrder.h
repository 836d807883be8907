#pragma once
// How a window is walked with the keyboard: Tab goes through its controls in
// the order a reader meets them (blocks of controls left to right, rows top to
// bottom inside each), and the window opens with the focus in its first field,
// never on a button, so that what the user types first lands there.

#include <QList>

class QApplication;
class QWidget;

namespace qv {

// The controls Tab stops at, in reading order. A control made of parts (a
// spin box, a combo box, a grid) is one stop.
QList<QWidget *> readingOrder(QWidget *window);

// The control the window opens with the focus in: the one marked with
// setOpeningFocus, else the first editable field in tabOrder(), else its
// first control that is no button; null when there is none.
QWidget *openingFocus(QWidget *window);

// The window opens with the focus in this control rather than its first field.
void setOpeningFocus(QWidget *widget);

// A form that names the Tab order of some of its controls keeps it: they are
// walked in the order given, from the place the first of them holds in
// reading order; every other control keeps its reading place, so the buttons
// at the foot stay last. A later call for the same window replaces the order.
void keepTabOrder(const QList<QWidget *> &controls);

// The controls Tab stops at, in the order Tab walks them: reading order with
// an order a form keeps (above).
QList<QWidget *> tabOrder(QWidget *window);

// Chains Tab through the window's controls in tabOrder().
void orderTabsByReading(QWidget *window);

// An edit that takes Tab and Enter itself (a memo) is left with Ctrl+Tab for
// the next control and Shift+Ctrl+Tab for the one before, as Tab and
// Shift+Tab leave any other control (qv::focusNextControl, platform/keys).
void leaveWithControlTab(QWidget *edit);

// Makes every window of the program keep the rules above each time it is
// shown: Tab in reading order and, unless the window chose its focus itself,
// the focus in its first field. Qt's own dialogs (message boxes, file
// dialogs) keep theirs. Call once, after the application object is made.
void installOpeningRules(QApplication &app);

} // namespace qv
