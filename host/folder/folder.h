#pragma once
// TFolder: the live instance of one node of the user's folder tree. It binds a
// node prototype to its entity (a view or a stored procedure), expands the
// node's texts, holds the rows, the selected rows and (for a data-driven
// child) its own record, builds its children, loads its rows and fetches rows
// by key through the navigator, and forwards document commands to the
// entity's plug-in, merging the rows the plug-in saved or deleted.
//
// Ownership: folders count references. TFolder::Create hands out the first
// reference in a qv::FolderRef; a parent's children list holds one reference
// on each child. The environment must outlive every folder made with it.

#include "commandparser.h"
#include "databuffer.h"
#include "metadata.h"
#include "qvIntrf.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class TFolder;
class TQvExtLibrarysManager;

namespace qv {

// What a folder needs of the host. Owned by the main window.
struct FolderEnvironment {
    INavigator *navigator = nullptr;
    const TEntitys *entities = nullptr;
    const TEntRelations *relations = nullptr;
    TQvExtLibrarysManager *libraries = nullptr; // none: no folder has an extension
    const TUserInfo *user = nullptr;            // the values of "UDATA." macros
    // Shows an error to the user (the page puts it in a message box).
    std::function<void(const QString &text)> showError;
};

// The page that shows a folder; set on the folder by the page.
class FolderPage
{
public:
    virtual bool IsCurrentFolder(const TFolder *folder) const = 0;
    // The folder's list changed: show it again.
    virtual void ShowFolder(TFolder *folder) = 0;
    // The folder's selection changed.
    virtual void UpdateDocActions() = 0;
    // After a merge: mark the rows of the folder's selection in the grid.
    virtual void RestoreSelection() = 0;
    // The folder is going: its tree node must forget it.
    virtual void FolderDestroyed(TFolder *folder) = 0;

protected:
    ~FolderPage() = default;
};

// One counted reference on a folder.
class FolderRef
{
public:
    FolderRef() = default;
    explicit FolderRef(TFolder *folder); // takes a new reference
    FolderRef(const FolderRef &other) : FolderRef(other.m_folder) {}
    FolderRef(FolderRef &&other) noexcept : m_folder(other.m_folder) { other.m_folder = nullptr; }
    FolderRef &operator=(FolderRef other) noexcept
    {
        std::swap(m_folder, other.m_folder);
        return *this;
    }
    ~FolderRef() { reset(); }

    void reset();
    TFolder *get() const { return m_folder; }
    TFolder *operator->() const { return m_folder; }
    TFolder &operator*() const { return *m_folder; }
    explicit operator bool() const { return m_folder != nullptr; }

private:
    TFolder *m_folder = nullptr;
};

} // namespace qv

// The ordered children of a folder; holds one reference on each.
class TFolders
{
public:
    int Count() const { return int(m_items.size()); }
    TFolder *Items(int i) const { return m_items.at(std::size_t(i)).get(); }
    void Add(TFolder *folder) { m_items.emplace_back(folder); }
    void Clear() { m_items.clear(); }

private:
    std::vector<qv::FolderRef> m_items;
};

class TFolder final : public IFolder, private TMacroResolver
{
public:
    // The five templates.
    enum Template { tCaption, tHeading, tDescription, tWhere, tQuery, TemplateCount };

    // A new folder. With a prototype the entity comes from its entity_code,
    // otherwise entityId names it (-1 or 0: none).
    static qv::FolderRef Create(const qv::FolderEnvironment &env, TFolder *parent, const TNodePrototype *prototype,
                                qint64 entityId);

    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;

    // ---- IQvUnknown
    int32_t QueryInterface(const TGUID &iid, void **obj) override;
    int32_t AddRef() override;
    int32_t Release() override;

    // ---- IFolder (texts belong to the folder; callers copy them at once)
    const char *GetEntityGUID() override;
    const char *GetCatalogName() override;
    const char *GetCaption() override;
    const char *GetHeading() override;
    const char *GetDescription() override;
    bool HasData() override { return m_data.HasData(); }
    void GetExtention(IQvExtention *&Ext) override;
    void GetNavigator(INavigator *&Nav) override { Nav = m_env->navigator; }
    int32_t GetDataCount() override { return m_data.Count(); }
    const char *GetData() override { return m_data.GetText(); }
    int32_t GetSelectedCount() override { return m_selected.Count(); }
    const char *GetSelected() override { return m_selected.GetText(); }
    const char *GetFields() override { return m_fields.GetText(); }
    void GetParent(IFolder *&Parent) override { Parent = m_parent; }
    int32_t GetChildCount() override { return m_children.Count(); }
    void GetChild(int32_t Index, IFolder *&Child) override;

    // ---- the folder model
    // Makes this folder a copy of source, for pickers: not the heading, the
    // parent, the page, the children, the key fields nor the extension.
    void Assign(TFolder &source);
    // Appends the children of the prototype: one per child prototype, or one
    // per row of a child prototype's query.
    void LoadChildren();

    const QStringList &KeyFields();
    QString KeyFieldsText();

    // Expanded templates; std::nullopt when the expansion failed.
    std::optional<QString> Caption() { return expand(tCaption); }
    std::optional<QString> Heading() { return expand(tHeading); }
    std::optional<QString> Description() { return expand(tDescription); }
    std::optional<QString> WhereText() { return expand(tWhere); }
    std::optional<QString> QueryText() { return expand(tQuery); }

    // The value of one macro name: psStatic, psDynamic or psFailed.
    int ResolveMacro(const QString &name, QString &value);

    void SetFilter(const QString &text) { m_filter = text; }
    void SetFilterCaption(const QString &text) { m_filterCaption = text; }
    void SetDescription(const QString &text);
    // The next load uses this condition instead of the folder's where text.
    void SetCondition(const QString &text);
    // A list as large as kGivenBackListBytes or larger is not kept once its
    // folder is left: it is loaded again when the folder is shown next. The
    // selection stays, so the children still follow it and the grid marks it
    // again. True when the list was let go.
    bool GiveBackLargeList();
    static constexpr std::size_t kGivenBackListBytes = 16 << 20;
    QString Filter() const { return m_filter; }
    QString FilterCaption() const { return m_filterCaption; }

    qint64 ImageIndex() const { return m_prototype ? m_prototype->ImageIndex : 0; }

    void BufferChanged(TDataBuffer *buffer, TDataBuffer::Kind kind);

    // Runs a folder or document command. keyFields and keyValue are read by
    // cmdFolderFetch only, which also writes res (the fetched packet); host is
    // the caller's interface, not used otherwise.
    int32_t Execute(int32_t cmd, const QString &keyFields, const QVariant &keyValue, IQvUnknown *host,
                    QByteArray &res);

    // ---- parts the page and the main window use
    qint64 EntityId() const { return m_entityId; }
    const TEntity *Entity() const { return m_entity; }
    const TNodePrototype *Prototype() const { return m_prototype; }
    TFolder *Parent() const { return m_parent; }
    TFolders &Children() { return m_children; }
    TFolderColumns &Columns() { return m_columns; }
    TDataBuffer &Data() { return m_data; }
    TDataBuffer &Selected() { return m_selected; }
    TDataBuffer &Fields() { return m_fields; }
    const qv::FolderEnvironment &Environment() const { return *m_env; }
    // The parser state of a template (for tests and the page).
    int ParserState(Template t) const { return m_parsers[t].State(); }
    bool DependsOnParent(Template t) const { return m_dependsOnParent[t]; }
    std::optional<QString> TemplateText(Template t) const { return m_templates[t]; }

    qv::FolderPage *Page() const { return m_page; }
    void SetPage(qv::FolderPage *page) { m_page = page; }
    void *TreeNode() const { return m_treeNode; }
    void SetTreeNode(void *node) { m_treeNode = node; }

    // Kept for the page between visits; not copied by Assign.
    struct ColumnState {
        int width = 0;
        int sortMarker = 0;
        int sortIndex = 0;
        bool visible = true;
        int tag = -1;
    };
    struct ViewState {
        QByteArray conditions;
        std::vector<ColumnState> columns; // at most 256
        QString searchField;
        QString searchText;
    };
    ViewState &View() { return m_viewState; }

    // Passed as Param1 with print and preview; nothing sets it.
    intptr_t PrintParam = 0;

private:
    TFolder(const qv::FolderEnvironment &env, TFolder *parent, const TNodePrototype *prototype, qint64 entityId);
    ~TFolder();

    int ResolveMacro(const QString &name, TMacroValue &value, TMacroContext &context) override;
    std::optional<QString> expand(Template t);
    const char *textOut(Template t);

    int32_t loadList();
    int32_t fetchByKey(const QString &keyFields, const QVariant &keyValue, QByteArray &res);
    int32_t forward(int32_t cmd, QByteArray &answer);
    void mergeChanged(const QByteArray &res);
    void removeDeleted(const QByteArray &res);
    bool canMerge(const QByteArray &res);
    QStringList rowKeyNames();
    QVariantList keyValuesOf(const qv::ClientDataSet &row);
    void afterMerge(const QByteArray &selection);
    void showError(const QString &text) const;
    bool runQuery(const QString &sql, QByteArray &packet);

    const qv::FolderEnvironment *m_env;
    std::atomic<int32_t> m_refs{0};
    qint64 m_entityId = 0;
    const TEntity *m_entity = nullptr;
    const TNodePrototype *m_prototype = nullptr;
    TFolder *m_parent = nullptr;
    qv::FolderPage *m_page = nullptr;
    void *m_treeNode = nullptr;

    std::optional<QString> m_templates[TemplateCount];
    std::optional<QString> m_caches[TemplateCount];
    TCommandParser m_parsers[TemplateCount];
    bool m_dependsOnParent[TemplateCount] = {};
    QByteArray m_textOut[TemplateCount];

    QString m_filter;
    QString m_filterCaption;
    QByteArray m_guidText;
    QByteArray m_catalogName;

    TDataBuffer m_data;
    TDataBuffer m_selected;
    TDataBuffer m_fields;
    TFolders m_children;
    TFolderColumns m_columns;
    QStringList m_keyFields;
    bool m_keyFieldsFilled = false;
    IQvExtention *m_extension = nullptr;
    bool m_whereMissingRow = false; // the last where expansion lacked a row value
    QString m_whereError;           // why the last where expansion could not be written
    ViewState m_viewState;
};
