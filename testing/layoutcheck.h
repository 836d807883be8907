#pragma once
// A window is usable at its opening size when nothing it shows is cut,
// hidden under a neighbour or squeezed below what its text needs. The
// check below finds what breaks that, so a window test can assert an empty
// list; it also keeps a picture of the window for a person to look at.
#include <QString>
#include <QStringList>

class QWidget;

namespace qv::testing {

// Problems of a shown window, one readable line each; empty when usable:
// - a visible widget reaching outside its parent (scrolled contents aside);
// - two visible siblings overlapping;
// - a label, button, edit, combo box or spin box smaller than its text needs
//   (a read-only path field, qv::PathEdit, needs room for its file name);
// - a label that shows a mnemonic "&" as a character (it has no buddy);
// - a grid (table view) with room for fewer than minGridRows rows;
// - a grid's column title (or a title over several columns) cut: a grid too
//   narrow for its titles scrolls instead;
// - a date, number or document number cut in a grid's rows in sight, or any
//   other text there cut while the grid has the room to show it;
// - the window reaching outside its screen's free area;
// - an action of a main window's tool bar hidden behind the bar's overflow button.
QStringList layoutProblems(QWidget *window, int minGridRows = 5);

// Problems of the keyboard in a shown window, one readable line each:
// - the focus is on a button (or nowhere) while the window has fields; with
//   firstField (cards and documents), the focus is not in the field the window
//   opens with: the one it marked, else its first editable field in Tab order;
// - Tab does not go through the controls in reading order, or in the order the
//   form keeps for some of them (qv::tabOrder);
// - with required (object names), Tab does not walk those controls one after
//   the other in that order (the order a window's users were promised, which
//   the form's own keepTabOrder list might not keep).
QStringList keyboardProblems(QWidget *window, bool firstField = false, const QStringList &required = {});

// Writes the window as it is drawn into <pictures folder>/<screen>/<name>.png
// (<screen> the size of the window's screen, "1024x768") and returns the
// file's path (empty when it could not be written). The folder is
// $QV_LAYOUT_PICTURES, else layout-pictures under the build folder.
QString saveWindowPicture(QWidget *window, const QString &name);

// Shows the window at its own opening size (as a user would get it),
// lets the layouts settle, keeps its picture and answers its layout and
// keyboard problems.
QStringList checkWindowAtOpeningSize(QWidget *window, const QString &name,
                                     int minGridRows = 5, bool firstField = false,
                                     const QStringList &tabOrder = {});

} // namespace qv::testing
