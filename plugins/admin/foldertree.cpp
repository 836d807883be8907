/*
 * Turns the flat folder rows of one user or group into a tree of FolderNode objects and rearranges
 * that tree in memory. build walks the rows one level at a time by putting a filter callback on
 * the dataset, and reads each new node's own id through a second, cloned cursor so the filtered
 * cursor is left to the recursion. Each node keeps only a bookmark to its row, its text, an image
 * index and its parent. The four toolbar moves work on the owning vectors that siblingsOf returns,
 * taking a node out of one vector and inserting it into another.
 */
#include "foldertree.h"

#include "doceditor.h"

namespace admin {

using qv::ClientDataSet;
using qv::Field;
using qv::FieldType;

// Integer and sized string fields come from the two lambdas; the Memo and SmallInt fields are
// spelled out in full.
QList<Field> folderFields()
{
    auto i = [](const char *n) { return Field(QString::fromUtf8(n), FieldType::Integer); };
    auto s = [](const char *n, int size) { return Field(QString::fromUtf8(n), FieldType::String, size); };
    return {i("folder_id"),        i("folder_pid"),        i("entity_code"),      i("ec_code"),
            s("ecName", 255),      s("ecDescr", 255),      i("defaultFilter"),    s("owner", 30),
            s("entType", 4),       s("entName", 255),      s("entTitle", 30),     s("entDescr", 255),
            s("entDLL", 30),       s("entGUID", 38),       i("img_code"),
            Field(QStringLiteral("folderQuery"), FieldType::Memo),
            s("folderFilter", 255), s("folderText", 255),  s("folderTitle", 255), s("folderDescr", 255),
            Field(QStringLiteral("folderOrder"), FieldType::SmallInt), i("specialSign"), i("groupp_code"),
            Field(QStringLiteral("groupp_allow"), FieldType::SmallInt), s("groupp_filter", 255), i("user_code"),
            Field(QStringLiteral("user_allow"), FieldType::SmallInt), s("user_filter", 255)};
}

// For catalog X, key 12 and a group owner the text is "exec X..qvFolders_get @ugid =12, @isGroup =
// 1"; a user owner leaves off the second argument.
QString foldersText(const QString &catalog, int key, FolderOwner owner)
{
    QString sql = QStringLiteral("exec ") + catalog + QStringLiteral("..qvFolders_get @ugid =") + QString::number(key);
    if (owner == FolderOwner::Group)
        sql += QStringLiteral(", @isGroup = 1");
    return sql;
}

// The top level is every row whose folder_pid is null. Once the tree is built, the filter is
// removed and the cursor goes to the first row, so callers find the dataset unfiltered again.
void FolderTree::build(ClientDataSet &rows, const std::function<int(const QVariant &)> &imageOf)
{
    m_roots.clear();
    ClientDataSet clone;
    clone.cloneCursor(rows);
    addLevel(rows, clone, nullptr,
             [](const ClientDataSet &ds) { return ds.isNull(ds.fieldIndex(u"folder_pid")); }, imageOf, 0);
    rows.setFilterCallback(nullptr);
    rows.setFiltered(false);
    rows.first();
}

// Works in two passes: the first turns every row passing the filter into a node, and the second
// recurses once per new node. The recursion replaces the filter and moves the cursor of rows, so
// it cannot run inside the first loop.
void FolderTree::addLevel(ClientDataSet &rows, ClientDataSet &clone, FolderNode *parent,
                          const std::function<bool(const ClientDataSet &)> &filter,
                          const std::function<int(const QVariant &)> &imageOf, int depth)
{
    // Rows are only reachable down from a top folder, so a depth beyond the row
    // count means a loop in the data; stop there.
    if (depth > 256)
        return;
    rows.setFilterCallback(filter);
    rows.setFiltered(true);
    auto &level = parent ? parent->children : m_roots;
    // Only the nodes added by this call are recursed into.
    const size_t from = level.size();
    for (rows.first(); !rows.eof(); rows.next()) {
        auto node = std::make_unique<FolderNode>();
        node->row = rows.bookmark();
        node->text = rows.value(u"folderText").toString();
        node->image = imageOf(rows.value(u"img_code"));
        node->parent = parent;
        level.push_back(std::move(node));
    }
    for (size_t k = from; k < level.size(); ++k) {
        FolderNode *child = level[k].get();
        // A node whose row cannot be reached, or that has no folder_id, gets no children.
        if (!clone.gotoBookmark(child->row))
            continue;
        const QVariant id = clone.value(u"folder_id");
        if (qv::hasNoValue(id))
            continue;
        const int key = id.toInt();
        // The key is captured by value because the filter stays set on rows after this iteration
        // ends.
        addLevel(rows, clone, child,
                 [key](const ClientDataSet &ds) {
                     const QVariant pid = ds.value(u"folder_pid");
                     return !qv::hasNoValue(pid) && pid.toInt() == key;
                 },
                 imageOf, depth + 1);
    }
}

// For a top node the owning vector is m_roots; for any other node it is the parent's children.
std::vector<std::unique_ptr<FolderNode>> &FolderTree::siblingsOf(FolderNode *node)
{
    return node->parent ? node->parent->children : m_roots;
}

// Compares pointers; -1 when node is not in the vector that should own it.
int FolderTree::indexOf(FolderNode *node)
{
    auto &level = siblingsOf(node);
    for (size_t i = 0; i < level.size(); ++i)
        if (level[i].get() == node)
            return int(i);
    return -1;
}

// Gives ownership to the caller, who must set the node's parent pointer and put the node
// somewhere.
std::unique_ptr<FolderNode> FolderTree::take(FolderNode *node)
{
    auto &level = siblingsOf(node);
    const int at = indexOf(node);
    auto owned = std::move(level[size_t(at)]);
    level.erase(level.begin() + at);
    return owned;
}

// Places node right after its former parent among that parent's siblings. For example, a child of
// the second root becomes the third root. Top nodes return false.
bool FolderTree::promote(FolderNode *node)
{
    if (!node || !node->parent)
        return false;
    FolderNode *parent = node->parent;
    auto owned = take(node);
    auto &level = siblingsOf(parent);
    const int at = indexOf(parent);
    owned->parent = parent->parent;
    level.insert(level.begin() + at + 1, std::move(owned));
    return true;
}

// Makes node the last child of the sibling just before it. The first sibling (index 0) and a node
// that is not found (-1) return false.
bool FolderTree::demote(FolderNode *node)
{
    if (!node)
        return false;
    const int at = indexOf(node);
    if (at <= 0)
        return false;
    FolderNode *previous = siblingsOf(node)[size_t(at - 1)].get();
    auto owned = take(node);
    owned->parent = previous;
    previous->children.push_back(std::move(owned));
    return true;
}

// Swaps node with the sibling before it, so it stays under the same parent.
bool FolderTree::moveUp(FolderNode *node)
{
    if (!node)
        return false;
    const int at = indexOf(node);
    if (at <= 0)
        return false;
    auto &level = siblingsOf(node);
    std::swap(level[size_t(at)], level[size_t(at - 1)]);
    return true;
}

// Returns false for the last sibling and for a node that is not found.
bool FolderTree::moveDown(FolderNode *node)
{
    if (!node)
        return false;
    auto &level = siblingsOf(node);
    const int at = indexOf(node);
    if (at < 0 || at + 1 >= int(level.size()))
        return false;
    std::swap(level[size_t(at)], level[size_t(at + 1)]);
    return true;
}

} // namespace admin
