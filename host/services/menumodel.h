#pragma once
// The generated items of the report and service menus, one per entry in list
// order, each possibly followed by a separator.

#include <QList>
#include <QString>

class TQvExtentions;

namespace qv {

struct MenuEntry {
    QString caption; // qvExtName
    QString hint;    // qvExtHint
    int index = 0;   // the entry's position, the item's tag
    bool separatorAfter = false;
};

QList<MenuEntry> menuEntries(const TQvExtentions &entries);

} // namespace qv
