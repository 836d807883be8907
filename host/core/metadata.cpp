/*
 * Builds the service metadata from the rowsets of the metadata procedures: entities with their
 * parameters, relations with their parameter pairs, the folder tree with its columns, variable
 * types and the user's record. Each loader first resolves its columns by name and returns false
 * with the error if one is missing. Detail rows are attached to owners already loaded by matching
 * codes, so owners must be loaded first. The folder tree is built recursively from the root, with
 * a guard against folders that repeat an ancestor's id.
 */
#include "metadata.h"

#include "imagelist.h"

using namespace qv;

namespace {

// The filters of the metadata packets compare a column with a number; a null
// column matches no number.
bool sameCode(const RowSource &rows, int row, int field, qint64 code)
{
    // Checking for null first keeps a null column from matching code 0 or any other number.
    return !rows.value(row, field).isNull() && rowInt(rows, row, field) == code;
}

} // namespace

// ------------------------------------------------------------------ entities

TEntParm *TEntParms::FindById(int id) const
{
    for (const auto &p : m_items)
        if (p->parm_id == id)
            return p.get();
    return nullptr;
}

// Entities are appended in row order. The index vector c follows the order of the names passed to
// resolve.
bool TEntitys::LoadEntities(const RowSource &rows, QString &error)
{
    RowColumns c;
    if (!c.resolve(rows,
                   {"entity_id", "ecName", "dataDescr", "defaultFilter", "owner", "entType", "entName", "entDescr",
                    "entTitle", "entDLL", "entGUID", "browseDLL", "browseGUID"},
                   error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        auto e = std::make_unique<TEntity>();
        e->entity_id = int(rowInt(rows, r, c[0]));
        e->ecName = rowShortText(rows, r, c[1]);
        e->dataDescr = rowShortText(rows, r, c[2]);
        e->defaultFilter = int(rowInt(rows, r, c[3]));
        e->owner = rowShortText(rows, r, c[4]);
        e->entType = rowShortText(rows, r, c[5]);
        e->entName = rowShortText(rows, r, c[6]);
        e->entDescr = rowShortText(rows, r, c[7]);
        e->entTitle = rowShortText(rows, r, c[8]);
        e->entDLL = rowShortText(rows, r, c[9]);
        e->entGUID = rowShortText(rows, r, c[10]);
        e->browseDLL = rowShortText(rows, r, c[11]);
        e->browseGUID = rowShortText(rows, r, c[12]);
        Append(std::move(e));
    }
    return true;
}

// Attaches each parameter row to every loaded entity whose entity_id equals its entity_code. It
// must run after LoadEntities, and rows naming no loaded entity are dropped. Every row is scanned
// once per entity.
bool TEntitys::LoadParms(const RowSource &rows, QString &error)
{
    RowColumns c;
    if (!c.resolve(rows,
                   {"entity_code", "parm_id", "parmName", "parmDescr", "parmType", "dataWidth", "dataScale",
                    "specialSign", "displayFormat", "colWidth", "colOrder", "titleAlign", "dataAlign",
                    "titleOrientation", "titleText"},
                   error))
        return false;
    for (const auto &e : m_items) {
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (!sameCode(rows, r, c[0], e->entity_id))
                continue;
            auto p = std::make_unique<TEntParm>();
            p->Entity = e.get();
            p->parm_id = int(rowInt(rows, r, c[1]));
            p->parmName = rowShortText(rows, r, c[2]);
            p->parmDescr = rowShortText(rows, r, c[3]);
            p->parmType = rowShortText(rows, r, c[4]);
            p->dataWidth = int(rowInt(rows, r, c[5]));
            p->dataScale = int(rowInt(rows, r, c[6]));
            p->specialSign = int(rowInt(rows, r, c[7]));
            p->displayFormat = rowShortText(rows, r, c[8]);
            p->colWidth = int(rowInt(rows, r, c[9]));
            p->colOrder = int(rowInt(rows, r, c[10]));
            p->titleAlign = rowChar(rows, r, c[11], false);
            p->dataAlign = rowChar(rows, r, c[12], false);
            p->titleOrientation = rowChar(rows, r, c[13], false);
            p->titleText = rowShortText(rows, r, c[14]);
            e->Parms.Append(std::move(p));
        }
    }
    return true;
}

// The first entity with the id wins; null when none has it.
TEntity *TEntitys::FindById(int id) const
{
    for (const auto &e : m_items)
        if (e->entity_id == id)
            return e.get();
    return nullptr;
}

// Unlike the gate registry, this compares the GUID text exactly, letter case included.
TEntity *TEntitys::FindByGUID(const QString &guidText) const
{
    for (const auto &e : m_items)
        if (e->entGUID == guidText)
            return e.get();
    return nullptr;
}

// ------------------------------------------------------------------ relations

bool TEntRelations::LoadRelations(const RowSource &rows, QString &error)
{
    RowColumns c;
    if (!c.resolve(rows, {"masterEntity_code", "detailEntity_code", "relationType"}, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        auto rel = std::make_unique<TEntRelation>();
        rel->masterEntity_code = int(rowInt(rows, r, c[0]));
        rel->detailEntity_code = int(rowInt(rows, r, c[1]));
        rel->relationType = rowShortText(rows, r, c[2]);
        Append(std::move(rel));
    }
    return true;
}

// Needs the relations loaded first. Each row whose master and detail codes both match a relation
// adds the text of its master and detail parameter codes joined by '='.
bool TEntRelations::LoadRelationParms(const RowSource &rows, QString &error)
{
    RowColumns c;
    if (!c.resolve(rows, {"masterEntity_code", "detailEntity_code", "masterParm_code", "detailParm_code"}, error))
        return false;
    for (const auto &rel : m_items)
        for (int r = 0; r < rows.rowCount(); ++r)
            if (sameCode(rows, r, c[0], rel->masterEntity_code) && sameCode(rows, r, c[1], rel->detailEntity_code))
                rel->Parms.append(rowText(rows, r, c[2]) + QLatin1Char('=') + rowText(rows, r, c[3]));
    return true;
}

// The first relation with this master and detail pair; null when none.
TEntRelation *TEntRelations::Find(int master, int detail) const
{
    for (const auto &rel : m_items)
        if (rel->masterEntity_code == master && rel->detailEntity_code == detail)
            return rel.get();
    return nullptr;
}

// ------------------------------------------------------------------ folders

void TFolderColumns::Sort(int direction)
{
    // Compares every pair (i, j) with i before j and swaps when the comparison equals direction.
    // With direction 1 and orders 3, 1, 2, the list becomes 1, 3, 2 and then 1, 2, 3, so 1 sorts
    // ascending and -1 descending. Equal orders swap only when direction is 0, and the order is
    // not stable.
    const int n = Count();
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const int a = m_items[std::size_t(i)]->colOrder;
            const int b = m_items[std::size_t(j)]->colOrder;
            const int cmp = a > b ? 1 : (a < b ? -1 : 0);
            if (cmp == direction)
                std::swap(m_items[std::size_t(i)], m_items[std::size_t(j)]);
        }
}

TNodePrototype *TNodePrototypes::Add()
{
    // Each new node gets this list's owner.
    return Append(std::make_unique<TNodePrototype>(m_owner));
}

// The public entry point: starts from the receiving node with an empty ancestor path.
bool TNodePrototype::LoadFolders(const RowSource &rows, const ImageList &images, QString &error)
{
    QList<qint64> path;
    return loadFolders(rows, images, path, error);
}

bool TNodePrototype::loadFolders(const RowSource &rows, const ImageList &images, QList<qint64> &path,
                                 QString &error)
{
    RowColumns c;
    if (!c.resolve(rows,
                   {"folder_id", "folder_pid", "entity_code", "img_code", "specialSign", "folderQuery",
                    "folderFilter", "folderGrouppFilter", "folderUserFilter", "folderText", "folderTitle",
                    "folderDescr"},
                   error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const bool pidNull = rows.value(r, c[1]).isNull();
        // The root takes the rows with a null parent; any other node takes the rows whose parent
        // equals its own folder_id.
        if (IsRoot() ? !pidNull : !sameCode(rows, r, c[1], folder_id))
            continue;
        const qint64 id = rowInt(rows, r, c[0]);
        // A folder repeating the id of one above it would read the same rows
        // again and again; it cannot stand in the tree.
        if (path.contains(id))
            continue;
        TNodePrototype *p = Children.Add();
        p->folder_id = id;
        p->folder_pid = rowInt(rows, r, c[1]);
        p->entity_code = rowInt(rows, r, c[2]);
        // The image id becomes a tree image index, 0 when the image list does not know it.
        p->ImageIndex = images.ImageIndex(rowInt(rows, r, c[3]));
        p->specialSign = int(rowInt(rows, r, c[4]));
        p->folderQuery = rowShortText(rows, r, c[5]);
        p->folderFilter = rowShortText(rows, r, c[6]);
        p->folderGrouppFilter = rowShortText(rows, r, c[7]);
        p->folderUserFilter = rowShortText(rows, r, c[8]);
        p->folderText = rowShortText(rows, r, c[9]);
        p->folderTitle = rowShortText(rows, r, c[10]);
        p->folderDescr = rowShortText(rows, r, c[11]);
    }
    // All children of this node are added before any is descended into. Each child's id is pushed
    // onto path for its own descent and popped after, and the first error stops the rest of the
    // walk.
    for (const auto &child : Children) {
        path.append(child->folder_id);
        const bool ok = child->loadFolders(rows, images, path, error);
        path.removeLast();
        if (!ok)
            return false;
    }
    return true;
}

bool TNodePrototype::LoadFolderColumns(const RowSource &rows, QString &error)
{
    RowColumns c;
    if (!c.resolve(rows,
                   {"folder_code", "parm_code", "colWidth", "specialSign", "colWrder", "titleText", "displayFormat",
                    "titleAlign", "dataAlign", "titleOrientation"},
                   error))
        return false;
    // Columns are resolved once here, and the index vector is passed down the whole recursion.
    loadFolderColumns(rows, c.indexes());
    return true;
}

void TNodePrototype::loadFolderColumns(const RowSource &rows, const std::vector<int> &c)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Every node scans all rows and keeps those whose folder_code equals its folder_id; a null
        // folder_code matches no node.
        if (!sameCode(rows, r, c[0], folder_id))
            continue;
        TFolderColumn *col = Columns.Add();
        col->folder_code = rowInt(rows, r, c[0]);
        col->parm_code = rowInt(rows, r, c[1]);
        col->colWidth = int(rowInt(rows, r, c[2]));
        col->specialSign = int(rowInt(rows, r, c[3]));
        // The "colWrder" column fills colOrder, the key that Sort orders by.
        col->colOrder = int(rowInt(rows, r, c[4]));
        col->titleText = rowShortText(rows, r, c[5]);
        col->displayFormat = rowShortText(rows, r, c[6]);
        col->titleAlign = rowChar(rows, r, c[7], true);
        col->dataAlign = rowChar(rows, r, c[8], true);
        col->titleOrientation = rowChar(rows, r, c[9], true);
    }
    // Depth first, so each node's columns are added before those of its children.
    for (const auto &child : Children)
        child->loadFolderColumns(rows, c);
}

// ------------------------------------------------------------------ variable types

bool TqvVarTypes::LoadVarTypes(const RowSource &rows, QString &error)
{
    RowColumns c;
    if (!c.resolve(rows,
                   {"varType_id", "varType_name", "varOrigin_type", "varType_descr", "varEditorDLL", "varEditorGUID",
                    "varType_rem"},
                   error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        auto t = std::make_unique<TqvVarType>();
        t->varType_id = int(rowInt(rows, r, c[0]));
        t->varType_name = rowShortText(rows, r, c[1]);
        t->varOrigin_type = int(rowInt(rows, r, c[2]));
        t->varType_descr = rowShortText(rows, r, c[3]);
        t->varEditorDLL = rowShortText(rows, r, c[4]);
        t->varEditorGUID = rowShortText(rows, r, c[5]);
        t->varType_rem = rowShortText(rows, r, c[6]);
        Append(std::move(t));
    }
    return true;
}

// ------------------------------------------------------------------ user

bool TUserInfo::Load(const RowSource &rows, QString &error)
{
    RowColumns c;
    if (!c.resolve(rows,
                   {"uid", "gid", "srvName", "engDescr", "rusDescr", "prnLabel", "grpEngDescr", "grpRusDescr",
                    "grpPrnLabel"},
                   error))
        return false;
    *this = TUserInfo();
    if (rows.rowCount() == 0)
        return true;
    uid = int(rowInt(rows, 0, c[0]));
    gid = int(rowInt(rows, 0, c[1]));
    // These seven fields match the resolved columns from c[2] on, so texts[i] reads column c[i +
    // 2].
    QString *texts[] = {&srvName, &engDescr, &rusDescr, &prnLabel, &grpEngDescr, &grpRusDescr, &grpPrnLabel};
    for (std::size_t i = 0; i < std::size(texts); ++i)
        *texts[i] = rowText(rows, 0, c[i + 2]);
    return true;
}

// Indexes 0 to 8 follow the column order Load resolves. Any other index returns false and leaves
// text as it was.
bool TUserInfo::Text(int index, QString &text) const
{
    switch (index) {
    case 0: text = QString::number(uid); return true;
    case 1: text = QString::number(gid); return true;
    case 2: text = srvName; return true;
    case 3: text = engDescr; return true;
    case 4: text = rusDescr; return true;
    case 5: text = prnLabel; return true;
    case 6: text = grpEngDescr; return true;
    case 7: text = grpRusDescr; return true;
    case 8: text = grpPrnLabel; return true;
    default: return false;
    }
}
