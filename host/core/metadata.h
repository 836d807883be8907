#pragma once
// The metadata the host reads once at start-up from the service database:
// entities with their parameters and relations, the user's folder tree with its
// columns, the variable types and the user's own record. Read-only after
// start-up. Every loader reads the rows of the procedure packet that the
// start-up has just fetched and fails, naming the column, when one is missing.

#include "rowsource.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv {
class ImageList;
}

// Bits of specialSign.
enum : int {
    specialKey = 0x1,       // key parameter
    specialMandatory = 0x2, // not read by the host
    specialVisible = 0x4,   // shown as a list column
    specialSortDown = 0x20,
    specialHideDuplicates = 0x40,
    specialFooterSum = 0x80,
    specialFrozen = 0x100,
};

// An owning, ordered list whose items stay where they are while it grows.
template <class T>
class TQvOwnedList
{
public:
    int Count() const { return int(m_items.size()); }
    T *Items(int i) const { return m_items.at(std::size_t(i)).get(); }
    T *Append(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    std::vector<std::unique_ptr<T>> m_items;
};

class TEntity;

class TEntParm
{
public:
    TEntity *Entity = nullptr; // the entity whose parameter this is
    int parm_id = 0;
    QString parmName; // the dataset field name
    QString parmDescr;
    QString parmType;
    int dataWidth = 0;
    int dataScale = 0;
    int specialSign = 0;
    QString displayFormat;
    int colWidth = 0;
    int colOrder = 0;
    // Null QChar: the column was null (or empty). Kept as written, not upper-cased.
    QChar titleAlign;
    QChar dataAlign;
    QChar titleOrientation;
    QString titleText;

    bool IsKey() const { return specialSign & specialKey; }
    bool IsVisible() const { return specialSign & specialVisible; }
};

class TEntParms : public TQvOwnedList<TEntParm>
{
public:
    TEntParm *FindById(int id) const;
};

class TEntity
{
public:
    int entity_id = 0;
    QString ecName; // catalog
    QString owner;
    QString entType; // "VIEW" or "PROC"
    QString entName;
    QString entDescr;
    QString entDLL;
    QString entGUID;
    QString dataDescr;
    int defaultFilter = 0;
    QString browseGUID;
    QString browseDLL;
    QString entTitle;
    TEntParms Parms;
};

class TEntitys : public TQvOwnedList<TEntity>
{
public:
    // "dmEntity_list": one entity per row.
    bool LoadEntities(const qv::RowSource &rows, QString &error);
    // "dmEntityParm_list": the rows of each entity, by entity_code, in row order.
    bool LoadParms(const qv::RowSource &rows, QString &error);

    TEntity *FindById(int id) const;
    // Exact, case-sensitive comparison of the whole text.
    TEntity *FindByGUID(const QString &guidText) const;
};

class TEntRelation
{
public:
    int masterEntity_code = 0;
    int detailEntity_code = 0;
    QString relationType;
    // Lines masterParm_code + "=" + detailParm_code, read as name=value pairs.
    QStringList Parms;
};

class TEntRelations : public TQvOwnedList<TEntRelation>
{
public:
    // "dmRelation_list"
    bool LoadRelations(const qv::RowSource &rows, QString &error);
    // "dmRelationParm_list"
    bool LoadRelationParms(const qv::RowSource &rows, QString &error);

    TEntRelation *Find(int master, int detail) const;
};

class TFolderColumn
{
public:
    qint64 folder_code = 0;
    qint64 parm_code = 0; // parm_id of the entity parameter shown
    int colWidth = 0;     // negative: the column fits its width automatically
    int specialSign = 0;
    int colOrder = 0; // from the column "colWrder"
    QString titleText;
    QString displayFormat;
    // Upper-cased; a null QChar when the column was null or empty.
    QChar titleAlign;
    QChar dataAlign;
    QChar titleOrientation;

    QString Title() const { return titleText; }
    void Assign(const TFolderColumn &other) { *this = other; }
};

class TFolderColumns : public TQvOwnedList<TFolderColumn>
{
public:
    TFolderColumn *Add() { return Append(std::make_unique<TFolderColumn>()); }
    // Direction 1: ascending column order, -1: descending. The exchange sort the
    // folder page relies on; items of equal order are never exchanged.
    void Sort(int direction);
};

class TNodePrototype;

class TNodePrototypes : public TQvOwnedList<TNodePrototype>
{
public:
    explicit TNodePrototypes(TNodePrototype *owner) : m_owner(owner) {}
    TNodePrototype *Owner() const { return m_owner; }
    TNodePrototype *Add();

private:
    TNodePrototype *m_owner;
};

class TNodePrototype
{
public:
    // The root stands for the tree's top: no parent, folder id 0.
    explicit TNodePrototype(TNodePrototype *parent = nullptr) : m_parent(parent), Children(this) {}
    TNodePrototype(const TNodePrototype &) = delete;
    TNodePrototype &operator=(const TNodePrototype &) = delete;

    TNodePrototype *Parent() const { return m_parent; }
    bool IsRoot() const { return m_parent == nullptr; }

    // "getUserFolders": the children of this prototype (folder_pid = its id, or
    // null for the root), then theirs, depth-first. Image indexes come from the
    // start-up's image list.
    bool LoadFolders(const qv::RowSource &rows, const qv::ImageList &images, QString &error);
    // "getUserFolderColumns": the columns of this prototype and of every
    // prototype below it (folder_code = its folder id).
    bool LoadFolderColumns(const qv::RowSource &rows, QString &error);

    qint64 folder_id = 0;
    qint64 folder_pid = 0; // 0 when null (a child of the root)
    qint64 entity_code = 0; // 0 when null
    qint64 ImageIndex = 0;  // 0: the designed image (unknown img_code)
    int specialSign = 0;
    QString folderQuery;
    QString folderFilter;
    QString folderGrouppFilter;
    QString folderUserFilter;
    QString folderText;  // tree node caption template
    QString folderTitle; // heading template
    QString folderDescr; // description template

private:
    bool loadFolders(const qv::RowSource &rows, const qv::ImageList &images, QList<qint64> &path,
                     QString &error);
    void loadFolderColumns(const qv::RowSource &rows, const std::vector<int> &cols);

    TNodePrototype *m_parent;

public:
    TNodePrototypes Children;
    TFolderColumns Columns;
};

class TqvVarType
{
public:
    int varType_id = 0;
    QString varType_name;
    int varOrigin_type = 0;
    QString varType_descr;
    QString varEditorDLL;
    QString varEditorGUID;
    QString varType_rem;

    void Assign(const TqvVarType &other) { *this = other; }
};

class TqvVarTypes : public TQvOwnedList<TqvVarType>
{
public:
    // "qvVarTypes_list"
    bool LoadVarTypes(const qv::RowSource &rows, QString &error);
};

struct TUserInfo {
    int uid = 0;
    int gid = 0;
    QString srvName; // the server login name
    QString engDescr;
    QString rusDescr;
    QString prnLabel;
    QString grpEngDescr;
    QString grpRusDescr;
    QString grpPrnLabel;

    // "getUserInfo": the first row; an empty packet leaves the record empty.
    bool Load(const qv::RowSource &rows, QString &error);
    // GetUserInfo's texts: 0 uid, 1 gid, 2..8 the texts in field order;
    // false for any other index.
    bool Text(int index, QString &text) const;
};
