#pragma once
// Rules of the grid column settings dialog, apart from its window: the title
// tree with a state per node, moving nodes among their siblings, showing and
// hiding columns, and the columns that result.

#include "qv/gridcolumn.h"

#include <QList>
#include <QString>
#include <functional>

namespace qv {

enum class ColumnNodeState : int {
    Group = 0,   // a title group: no column of its own
    Hidden = 1,
    Visible = 2,
    Locked = 3,  // visible, its field required: stays visible
};

struct ColumnNode
{
    QString text;
    int column = -1; // index into the columns given to load(); -1 for a group
    ColumnNodeState state = ColumnNodeState::Group;
    int parent = -1;
    QList<int> children;
};

class ColumnSettings
{
public:
    // isRequired tells whether a field must stay shown (none when not given).
    void load(const GridColumns &columns, const std::function<bool(const QString &field)> &isRequired = {});

    const QList<ColumnNode> &nodes() const { return m_nodes; }
    const QList<int> &roots() const { return m_roots; }
    QList<int> treeOrder() const;                // nodes, a group before its children
    int nodeOfColumn(int column) const;          // -1 if none

    // A click on a node's state image: hidden and visible columns swap; groups
    // and locked columns do not change (false).
    bool toggle(int node);
    // Moves the node (with its children) before its previous sibling or after
    // its next one; false when there is none.
    bool moveUp(int node);
    bool moveDown(int node);

    // Column indexes in tree order: the new order of the grid's columns.
    QList<int> columnOrder() const;
    // `current` reordered by the tree, each column visible exactly when its node
    // is visible or locked. current has the columns given to load(), possibly
    // with other widths (the preview grid's).
    GridColumns apply(const GridColumns &current) const;

private:
    QList<int> &siblingsOf(int node);

    QList<ColumnNode> m_nodes;
    QList<int> m_roots;
};

} // namespace qv
