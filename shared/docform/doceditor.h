#pragma once
// The logic every document editor shares, apart from its window: the datasets
// of a command, loading, saving and dropping through the document's procedures,
// the result packet of saved or dropped keys, the OK / "Применить" / "Отмена"
// buttons with the close question, and pickers.
//
// Two variants: RecordEditor (one document dataset, one "_save" call) and
// HeaderItemsEditor (a header and its items saved in one transaction).

#include "docdescription.h"
#include "sqllink.h"

#include "qv/clientdataset.h"

#include <QString>

class QWidget;

namespace qv {

// Questions and messages go through the program's one prompter (qvUiPrompter.h);
// parent is the window they belong to.
class UiPrompter;

inline const QString kUnsavedQuestion = QStringLiteral("Данные не сохранены. Закрыть документ без сохранения?");

// Copies a packet's rows into ds, rebuilt from the given persistent fields
// (columns matched by name; missing columns stay null); the change log is empty
// afterwards. False when the packet cannot be read.
bool loadIntoFields(ClientDataSet &ds, const QList<Field> &fields, const QByteArray &packet, QString *error = nullptr);

class DocumentEditor
{
public:
    DocumentEditor(QString keyField, FieldType resultKeyType);
    virtual ~DocumentEditor() = default;
    DocumentEditor(const DocumentEditor &) = delete;
    DocumentEditor &operator=(const DocumentEditor &) = delete;

    SqlLink &sql() { return m_sql; }
    const SqlLink &sql() const { return m_sql; }
    const QString &keyField() const { return m_keyField; }

    ClientDataSet &selected() { return m_selected; }
    ClientDataSet &resultKeys() { return m_resBuffer; }
    ClientDataSet &buffer() { return m_buffer; }
    // The dataset pickers write into (the document, or the header).
    virtual ClientDataSet &document() = 0;

    // ---- steps of a command
    // Closes the selection and the document dataset(s).
    virtual void closeDocuments();
    // An empty result packet with its one key field.
    void resetResults();
    // The document dataset(s) created empty.
    virtual void startNew() = 0;
    virtual bool loadDocument(bool copy) = 0;
    // Posts pending edits; false with the dataset's message when a post fails.
    virtual bool postEdits(QString *error) = 0;
    virtual bool saveDocument() = 0;
    // Drops the document of the first selected row.
    virtual bool dropDocument();
    // Unsaved data that the close question is about.
    virtual bool hasUnsavedData() = 0;
    // Yes to the close question: pending edits cancelled, the change log merged.
    virtual void discardEdits() = 0;
    // Whether the status offers Edit and Delete for a selection of 0 or several rows.
    virtual bool editsAnySelection() const { return true; }

    bool selectionOpen() const { return m_selected.isActive(); }
    int selectedCount() const { return m_selected.isActive() ? m_selected.recordCount() : -1; }
    // The key of the first selected row as a literal; "null" when there is none.
    QString selectedKeyLiteral();

    // ---- buttons
    enum class Close { Stay, Ok, Cancel };
    // Saves; closes with OK after a successful save and the close question.
    Close pressOk(UiPrompter &ui, QWidget *parent = nullptr);
    // Saves and stays open in either case; true when the save succeeded.
    bool pressApply(UiPrompter &ui, QWidget *parent = nullptr);
    // The close question; Cancel when the form may close.
    Close pressCancel(UiPrompter &ui, QWidget *parent = nullptr);
    bool closeQuery(UiPrompter &ui, QWidget *parent = nullptr);
    // Shows why a statement was not sent, when it was not.
    void reportRefused(UiPrompter &ui, QWidget *parent = nullptr);

    // ---- pickers
    // The pickers the form's description lists.
    virtual const QList<PickerSpec> &pickers() const;
    // The parameter record a picker passes to the host; opensOn and
    // conditionOf are read from target (by default the document).
    TRefExecuteParam pickerParam(const PickerSpec &picker);
    TRefExecuteParam pickerParam(const PickerSpec &picker, ClientDataSet &target);
    // SelectFromFolder through the held folder's navigator, then applyPick; the
    // result code (resCancelled when the list answered nothing).
    int pick(const PickerSpec &picker, IQvExtention *caller);
    int pick(const PickerSpec &picker, IQvExtention *caller, ClientDataSet &target);
    // Copies the listed columns of the reply's first row into the document
    // (or target), which is left in edit state.
    bool applyPick(const PickerSpec &picker, const QByteArray &reply);
    bool applyPick(const PickerSpec &picker, const QByteArray &reply, ClientDataSet &target);

    static constexpr int32_t kPickerCommands = 0x7FFFFFFD;

protected:
    // Appends the key to the result packet unless it is there already.
    bool recordKey(const QVariant &key);
    // The reply test of a save: at least two columns, exactly one row, first
    // column not 0 (with keyFirst: at least one column, the first the new key).
    bool saveReplyOk(const QByteArray &reply, bool keyFirst = false);
    virtual QString dropProcedure() const = 0;
    // The arguments of the document's "_drop" for a key literal; by default
    // " @" + key field + " =" + key.
    virtual QString dropArguments(const QString &key) const;
    // The test of the drop's reply (in m_buffer): by default at least one
    // column and one row, the first column 1.
    virtual bool dropReplyOk(ClientDataSet &reply);

    SqlLink m_sql;
    QString m_keyField;
    ClientDataSet m_selected;
    ClientDataSet m_resBuffer;
    ClientDataSet m_buffer;
};

// One document dataset, one "_save" call, no transaction.
class RecordEditor : public DocumentEditor
{
public:
    explicit RecordEditor(RecordSpec desc);

    const RecordSpec &desc() const { return m_spec; }
    ClientDataSet &document() override { return m_doc; }
    const QList<PickerSpec> &pickers() const override { return m_spec.pickers; }

    void closeDocuments() override;
    void startNew() override;
    bool loadDocument(bool copy) override;
    bool postEdits(QString *error) override;
    bool saveDocument() override;
    bool hasUnsavedData() override;
    void discardEdits() override;

    // The save statement of the current record.
    QString saveStatement();

protected:
    QString dropProcedure() const override { return m_spec.dropProc; }
    // Clears what a copy does not keep; the record is in edit state.
    virtual bool clearForCopy();

    RecordSpec m_spec;
    ClientDataSet m_doc;
};

// A header and its items, saved in one transaction.
class HeaderItemsEditor : public DocumentEditor
{
public:
    HeaderItemsEditor(RecordSpec header, ItemSpec items);

    const RecordSpec &headerSpec() const { return m_header; }
    const ItemSpec &itemSpec() const { return m_items; }
    ClientDataSet &document() override { return m_doc; }
    ClientDataSet &items() { return m_itemData; }
    const QList<PickerSpec> &pickers() const override { return m_header.pickers; }

    // A picker of the current item (a new item when there is none); the item
    // is posted so that the grid shows what was picked. condition, when given,
    // is the list's condition. The result code (resCancelled when the list
    // answered nothing).
    int pickItem(const PickerSpec &picker, IQvExtention *caller, const QString &condition = QString());
    bool applyItemPick(const PickerSpec &picker, const QByteArray &reply);

    // A new item line before the current one (insert) or under the last one
    // (append). The line left is posted first, or dropped when it is a new one
    // nobody typed into. A plain new line waits in insert state until something
    // is typed into it; a copy takes the current line's values without its key
    // and the description's lineCopyClears, and is posted. Numbered items are
    // numbered by ItemNumbers: an inserted line takes the current one's number
    // and the lines numbered as much or more move up one (back again when the
    // new line goes unstored); an appended one takes the largest number + 1.
    bool insertItem(bool copy = false);
    bool appendItem(bool copy = false);

    void closeDocuments() override;
    void startNew() override;
    bool loadDocument(bool copy) override;
    bool postEdits(QString *error) override;
    bool saveDocument() override;
    bool hasUnsavedData() override;
    void discardEdits() override;
    bool editsAnySelection() const override { return false; }

    bool saveHeader();
    bool saveItems();

protected:
    QString dropProcedure() const override { return m_header.dropProc; }
    // Keeps only the first loaded item, as an unsaved copy without its key and
    // header reference, left in edit state (a copy that starts from one item).
    bool keepFirstItem();
    bool addItem(bool atEnd, bool copy);
    // Leaves the item line being edited: a new one nobody typed into is
    // dropped, anything else posted.
    virtual bool leaveItem();
    // Saves changed rows of one item set under the header, then drops its
    // deleted rows that have keys.
    bool saveItemSet(ClientDataSet &data, const ItemSpec &desc);
    bool saveItemRows(ClientDataSet &data, const ItemSpec &desc);
    bool dropItemRows(ClientDataSet &data, const ItemSpec &desc);
    bool refuseForeignLine(ClientDataSet &data, const ItemSpec &desc);
    // Whether this save drops the deleted items before it saves the header, not
    // after the items: for a header change that the database allows only once
    // those items are gone. By default the drops come last.
    virtual bool dropsBeforeHeader() const { return false; }
    // A further list of the document's items (a bill's links to load orders):
    // read after the items, empty in a copy and in a new document, saved after
    // the items in the same transaction and rolled back with them. data and
    // desc belong to the form's editor and live as long as it.
    void addItemSet(ClientDataSet &data, const ItemSpec &desc);
    // Clears what a copy of the header does not keep; the header is in edit
    // state. By default its key and the description's copyClears.
    virtual bool clearHeaderForCopy();
    // Turns the loaded items into unsaved copies; by default every item is kept
    // as a new row without its key and its header reference.
    virtual bool copyItems();
    // Rebuilds the items from the first keep loaded rows (-1: all) as new rows
    // without their keys and header references.
    bool renewItems(int keep);
    // A new header record; by default an empty one (with the archive sign).
    virtual bool initNewHeader();
    // The arguments of one item's save, built from the description (the header
    // reference in its place); a form adds what its save needs besides. False
    // stops the save (a statement of its own failed).
    virtual bool itemSaveArguments(ClientDataSet &data, const ItemSpec &desc, QStringList &params);

    RecordSpec m_header;
    ItemSpec m_items;
    ClientDataSet m_doc;
    ClientDataSet m_itemData;

private:
    struct ItemSet
    {
        ClientDataSet *data;
        const ItemSpec *desc;
    };
    // The items first, then the further lists in the order they were added.
    QList<ItemSet> itemSets();
    // A save that failed inside its transaction: "rollback" (its error unshown:
    // the gate has rolled back already and shown the real one), then every
    // dataset back to its save point with the user's edits pending again.
    void abandonSave(int headerPoint, const QList<int> &itemPoints);

    // Another document's lines come: nothing of a line being added stays.
    void forgetNewLine();

    QList<ItemSet> m_moreItems;
    // The number the line being added takes (-1: none chosen, the line goes
    // under the last), and the lines that moved up to make room for it.
    int m_newNumber = -1;
    std::vector<Bookmark> m_madeRoom;
};

} // namespace qv
