/*
 * Keeps the settings as a flat list of nodes copied from the title layout, where parents, children
 * and roots are indexes into that list. Moves only reorder the root list or a parent's children
 * list, so a node's subtree travels with it and node indexes never change. treeOrder walks this
 * depth-first, and columnOrder and apply both read columns in that order. load must run first; it
 * rebuilds every node.
 */
#include "columnsettings.h"

#include "qv/gridlayout.h"

namespace qv {

// Nodes are appended in the layout's cell order, so the layout's parent and child indexes stay
// valid as indexes into m_nodes.
void ColumnSettings::load(const GridColumns &columns, const std::function<bool(const QString &)> &isRequired)
{
    const TitleLayout layout = buildTitleLayout(columns);
    m_nodes.clear();
    m_roots = layout.roots;
    for (const TitleCell &cell : layout.cells) {
        ColumnNode n;
        n.text = cell.text;
        n.column = cell.column;
        n.parent = cell.parent;
        n.children = cell.children;
        if (cell.isColumn()) {
            const GridColumn &c = columns[cell.column];
            // A hidden column stays Hidden even when its field is required, so it can still be
            // shown; an empty isRequired never locks a column.
            if (!c.visible)
                n.state = ColumnNodeState::Hidden;
            else if (isRequired && isRequired(c.fieldName))
                n.state = ColumnNodeState::Locked;
            else
                n.state = ColumnNodeState::Visible;
        }
        m_nodes.append(n);
    }
}

namespace {

// Pre-order: a node, then each child's subtree in the order of its children list.
void appendTree(const QList<ColumnNode> &nodes, int node, QList<int> &out)
{
    out.append(node);
    for (int ch : nodes[node].children)
        appendTree(nodes, ch, out);
}

} // namespace

QList<int> ColumnSettings::treeOrder() const
{
    QList<int> out;
    for (int r : m_roots)
        appendTree(m_nodes, r, out);
    return out;
}

int ColumnSettings::nodeOfColumn(int column) const
{
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].column == column && column >= 0)
            return i;
    return -1;
}

bool ColumnSettings::toggle(int node)
{
    if (node < 0 || node >= m_nodes.size())
        return false;
    ColumnNodeState &s = m_nodes[node].state;
    if (s == ColumnNodeState::Hidden)
        s = ColumnNodeState::Visible;
    else if (s == ColumnNodeState::Visible)
        s = ColumnNodeState::Hidden;
    else
        return false;
    return true;
}

// Returns the list that holds node, which is the roots when it has no parent. There is no range
// check, so callers test node first.
QList<int> &ColumnSettings::siblingsOf(int node)
{
    const int p = m_nodes[node].parent;
    return p < 0 ? m_roots : m_nodes[p].children;
}

bool ColumnSettings::moveUp(int node)
{
    if (node < 0 || node >= m_nodes.size())
        return false;
    QList<int> &sib = siblingsOf(node);
    const qsizetype i = sib.indexOf(node);
    // Covers both the first sibling (0) and a node missing from the list (-1).
    if (i <= 0)
        return false;
    sib.swapItemsAt(i, i - 1);
    return true;
}

bool ColumnSettings::moveDown(int node)
{
    if (node < 0 || node >= m_nodes.size())
        return false;
    QList<int> &sib = siblingsOf(node);
    const qsizetype i = sib.indexOf(node);
    if (i < 0 || i + 1 >= sib.size())
        return false;
    sib.swapItemsAt(i, i + 1);
    return true;
}

QList<int> ColumnSettings::columnOrder() const
{
    QList<int> out;
    for (int n : treeOrder())
        if (m_nodes[n].column >= 0)
            out.append(m_nodes[n].column);
    return out;
}

GridColumns ColumnSettings::apply(const GridColumns &current) const
{
    GridColumns out;
    for (int n : treeOrder()) {
        const ColumnNode &node = m_nodes[n];
        // Skips groups and any column index beyond current, so a shorter current drops those
        // columns.
        if (node.column < 0 || node.column >= current.size())
            continue;
        GridColumn c = current[node.column];
        c.visible = node.state == ColumnNodeState::Visible || node.state == ColumnNodeState::Locked;
        out.append(c);
    }
    return out;
}

} // namespace qv
