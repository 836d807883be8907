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

namespace qv {

// The seam around the modal run and the questions; a window implements it,
// tests script the user through it.
class EditorDialogs
{
public:
    virtual ~EditorDialogs() = default;
    // Shows the form modally; true when it closed with OK.
    virtual bool runModal() = 0;
    // A Yes/No confirmation; true for Yes.
    virtual bool confirm(const QString &question) = 0;
    // A message of the form's own (a post that failed, a bad catalog name).
    virtual void showError(const QString &text) = 0;
    // An information message (nothing went wrong, there is just nothing to do).
    virtual void showInfo(const QString &text) { showError(text); }
};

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
    Close pressOk(EditorDialogs &ui);
    // Saves and stays open in either case; true when the save succeeded.
    bool pressApply(EditorDialogs &ui);
    // The close question; Cancel when the form may close.
    Close pressCancel(EditorDialogs &ui);
    bool closeQuery(EditorDialogs &ui);
    // Shows why a statement was not sent, when it was not.
    void reportRefused(EditorDialogs &ui);

    // ---- pickers
    // The parameter record a picker passes to the host.
    TRefExecuteParam pickerParam(const PickerSpec &picker);
    // SelectFromFolder through the held folder's navigator, then applyPick; the result code.
    int pick(const PickerSpec &picker, IQvExtention *caller);
    // Copies the listed columns of the reply's first row into the document.
    bool applyPick(const PickerSpec &picker, const QByteArray &reply);

    static constexpr int32_t kPickerCommands = 0x7FFFFFFD;

protected:
    // Appends the key to the result packet unless it is there already.
    bool recordKey(const QVariant &key);
    // The reply test of a save: at least two columns, exactly one row, first column not 0.
    bool saveReplyOk(const QByteArray &reply);
    virtual QString dropProcedure() const = 0;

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
    // Saves changed rows of one item set under the header, then drops its
    // deleted rows that have keys (a form with a second item list saves that too).
    bool saveItemSet(ClientDataSet &data, const ItemSpec &desc);
    // A save that failed inside its transaction: "rollback" (its error unshown:
    // the gate has rolled back already and shown the real one), then both
    // datasets back to their save points with the user's edits pending again.
    void abandonSave(int headerPoint, int itemPoint);
    // Turns the loaded items into unsaved copies; by default every item is kept
    // as a new row without its key and its header reference.
    virtual bool copyItems();
    // A new header record; by default an empty one (with the archive sign).
    virtual bool initNewHeader();

    RecordSpec m_header;
    ItemSpec m_items;
    ClientDataSet m_doc;
    ClientDataSet m_itemData;
};

} // namespace qv
