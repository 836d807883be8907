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
// - a label, button, edit, combo box or spin box smaller than its text needs;
// - a label that shows a mnemonic "&" as a character (it has no buddy);
// - a grid (table view) with room for fewer than minGridRows rows, or with a
//   column title cut while the grid has room to spare.
QStringList layoutProblems(QWidget *window, int minGridRows = 5);

// Writes the window as it is drawn into <pictures folder>/<name>.png and
// returns the file's path (empty when it could not be written). The folder
// is $QV_LAYOUT_PICTURES, else layout-pictures under the build folder.
QString saveWindowPicture(QWidget *window, const QString &name);

// Shows the window at its own opening size (as a user would get it),
// lets the layouts settle, keeps its picture and answers its problems.
QStringList checkWindowAtOpeningSize(QWidget *window, const QString &name,
                                     int minGridRows = 5);

} // namespace qv::testing
