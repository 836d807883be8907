/*
 * Turns each extension, in list order, into a menu item tagged with its index and separator flag.
 */
#include "menumodel.h"

#include "qvextension.h"

namespace qv {

QList<MenuEntry> menuEntries(const TQvExtentions &entries)
{
    QList<MenuEntry> out;
    for (int i = 0; i < entries.Count(); ++i) {
        const TQvExtention *e = entries.Items(i);
        out.append({e->qvExtName, e->qvExtHint, i, e->Separator()});
    }
    return out;
}

} // namespace qv
