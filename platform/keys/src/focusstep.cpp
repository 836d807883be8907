/*
 * Steps along the focus chain from a control to the first widget of its own window that Tab would
 * stop at.
 */
#include "qv/focusstep.h"

#include <QWidget>

namespace qv {

void focusNextControl(QWidget *from, bool forward)
{
    if (!from)
        return;
    QWidget *w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from)
            return;
        // A widget with a focus proxy is passed over, so its proxy target is chosen when the chain
        // reaches it.
        if (w && w->window() == from->window() && !from->isAncestorOf(w) && !w->focusProxy() && w->isVisible()
            && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (w);
}

} // namespace qv
