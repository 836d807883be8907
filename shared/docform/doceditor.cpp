#include "doceditor.h"

#include "itemnumbers.h"

#include "db_utils.h"
#include "qvText.h"
#include "qvUiPrompter.h"

namespace qv {

namespace {

bool isEditing(const ClientDataSet &ds)
{
    return ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert;
}

QString joinParams(const ClientDataSet &ds, const QStringList &names)
{
    QStringList parts;
    for (const QString &name : names)
        parts << FieldToSQLParam(ds, name);
    return parts.join(QStringLiteral(", "));
}

// A drop reply: at least one column and one row, the first column as asked.
bool firstColumn(ClientDataSet &reply, qlonglong *value)
{
    if (!reply.isActive() || reply.fieldCount() < 1 || reply.recordCount() < 1)
        return false;
    reply.first();
    bool ok = false;
    *value = reply.value(0).toLongLong(&ok);
    return ok;
}

} // namespace

bool loadIntoFields(ClientDataSet &ds, const QList<Field> &fields, const QByteArray &packet, QString *error)
{
    ClientDataSet source;
    if (!source.loadPacket(packet)) {
        if (error)
            *error = source.errorText();
        ds.close();
        return false;
    }
    if (fields.isEmpty())
        return ds.loadPacket(packet);
    // The document's own handlers (defaults of a new record) must not run while
    // stored rows are copied in.
    const ClientDataSet::Events events = ds.events();
    ds.events() = {};
    bool ok = ds.createDataSet(fields);
    for (source.first(); ok && !source.eof(); source.next()) {
        ok = ds.append();
        for (int f = 0; ok && f < ds.fieldCount(); ++f) {
            const int from = source.fieldIndex(ds.field(f).name);
            if (from >= 0 && !ds.field(f).isCalculated())
                ok = ds.setValue(f, source.value(from));
        }
        ok = ok && ds.post();
    }
    if (ok) {
        ds.mergeChangeLog();
        ds.first();
    } else {
        if (error)
            *error = ds.errorText();
        ds.close();
    }
    ds.events() = events;
    return ok;
}

// ============================================================================ DocumentEditor

DocumentEditor::DocumentEditor(QString keyField, FieldType resultKeyType)
    : m_keyField(std::move(keyField))
{
    m_resBuffer.createDataSet({Field(m_keyField, resultKeyType)});
    m_resBuffer.close();
}

void DocumentEditor::closeDocuments()
{
    m_selected.close();
}

void DocumentEditor::resetResults()
{
    m_resBuffer.close();
    m_resBuffer.createDataSet();
}

QString DocumentEditor::selectedKeyLiteral()
{
    if (!m_selected.isActive() || m_selected.isEmpty())
        return QStringLiteral("null");
    m_selected.first();
    return FieldValueToSQL(m_selected, m_keyField);
}

bool DocumentEditor::recordKey(const QVariant &key)
{
    if (hasNoValue(key))
        return false;
    if (!m_resBuffer.isActive())
        resetResults();
    if (m_resBuffer.locate(m_keyField, {key}))
        return true;
    if (!m_resBuffer.append() || !m_resBuffer.setValue(0, key) || !m_resBuffer.post()) {
        m_resBuffer.cancel();
        return false;
    }
    return true;
}

bool DocumentEditor::saveReplyOk(const QByteArray &reply, bool keyFirst)
{
    m_buffer.close();
    if (!m_buffer.loadPacket(reply) || m_buffer.fieldCount() < (keyFirst ? 1 : 2) || m_buffer.recordCount() != 1)
        return false;
    m_buffer.first();
    bool ok = false;
    const qlonglong result = m_buffer.value(0).toLongLong(&ok);
    return ok && result != 0;
}

QString DocumentEditor::dropArguments(const QString &key) const
{
    return QStringLiteral(" @") + m_keyField + QStringLiteral(" =") + key;
}

bool DocumentEditor::dropReplyOk(ClientDataSet &reply)
{
    qlonglong result = 0;
    return firstColumn(reply, &result) && result == 1;
}

const QList<PickerSpec> &DocumentEditor::pickers() const
{
    static const QList<PickerSpec> none;
    return none;
}

bool DocumentEditor::dropDocument()
{
    const QString key = selectedKeyLiteral();
    if (key == QLatin1String("null"))
        return false;
    const QString sql = m_sql.call(dropProcedure(), dropArguments(key));
    QByteArray reply;
    if (!m_sql.open(sql, &reply))
        return false;
    m_buffer.close();
    if (!m_buffer.loadPacket(reply) || !dropReplyOk(m_buffer))
        return false;
    return recordKey(m_selected.value(m_keyField));
}

DocumentEditor::Close DocumentEditor::pressOk(UiPrompter &ui, QWidget *parent)
{
    QString error;
    if (!postEdits(&error)) {
        ui.error(parent, error);
        return Close::Stay;
    }
    if (!saveDocument()) {
        reportRefused(ui, parent);
        return Close::Stay;
    }
    return closeQuery(ui, parent) ? Close::Ok : Close::Stay;
}

bool DocumentEditor::pressApply(UiPrompter &ui, QWidget *parent)
{
    QString error;
    if (!postEdits(&error)) {
        ui.error(parent, error);
        return false;
    }
    if (saveDocument())
        return true;
    reportRefused(ui, parent);
    return false;
}

void DocumentEditor::reportRefused(UiPrompter &ui, QWidget *parent)
{
    // Failed calls were shown by the host; a statement never sent was not.
    if (m_sql.refused())
        ui.error(parent, m_sql.lastError());
}

DocumentEditor::Close DocumentEditor::pressCancel(UiPrompter &ui, QWidget *parent)
{
    return closeQuery(ui, parent) ? Close::Cancel : Close::Stay;
}

bool DocumentEditor::closeQuery(UiPrompter &ui, QWidget *parent)
{
    if (!hasUnsavedData())
        return true;
    if (!ui.question(parent, kUnsavedQuestion))
        return false;
    discardEdits();
    return true;
}

TRefExecuteParam DocumentEditor::pickerParam(const PickerSpec &picker)
{
    return pickerParam(picker, document());
}

TRefExecuteParam DocumentEditor::pickerParam(const PickerSpec &picker, ClientDataSet &doc)
{
    TRefExecuteParam param;
    qvCopyText(param.Filter, picker.filter.toUtf8().constData());
    qvCopyText(param.FilterCaption, picker.filterCaption.toUtf8().constData());
    if (doc.isActive() && !picker.opensOn.isEmpty()) {
        const QVariant v = doc.value(picker.opensOn);
        if (!hasNoValue(v))
            param.KeyValue = v;
    }
    if (doc.isActive() && !picker.conditionOf.isEmpty())
        qvCopyText(param.Condition, FieldToSQLParam(doc, picker.conditionOf).toUtf8().constData());
    return param;
}

int DocumentEditor::pick(const PickerSpec &picker, IQvExtention *caller)
{
    return pick(picker, caller, document());
}

int DocumentEditor::pick(const PickerSpec &picker, IQvExtention *caller, ClientDataSet &target)
{
    INavigator *nav = m_sql.navigator();
    if (!nav)
        return resFailed;
    const TRefExecuteParam param = pickerParam(picker, target);
    const char *data = nullptr;
    const int32_t result = nav->SelectFromFolder(picker.entity, &param, kPickerCommands, caller, data);
    if (result != resOk)
        return result;
    if (!data || !*data)
        return resCancelled;
    return applyPick(picker, QByteArray(data), target) ? resOk : resFailed;
}

bool DocumentEditor::applyPick(const PickerSpec &picker, const QByteArray &reply)
{
    return applyPick(picker, reply, document());
}

bool DocumentEditor::applyPick(const PickerSpec &picker, const QByteArray &reply, ClientDataSet &doc)
{
    m_buffer.close();
    if (!m_buffer.loadPacket(reply) || m_buffer.isEmpty())
        return false;
    m_buffer.first();
    if (!doc.isActive() || !doc.edit())
        return false;
    for (const auto &[from, to] : picker.copies) {
        const int col = m_buffer.fieldIndex(from);
        if (!doc.setValue(to, col >= 0 ? m_buffer.value(col) : nullVariant()))
            return false;
    }
    return true;
}

// ============================================================================ RecordEditor

RecordEditor::RecordEditor(RecordSpec desc)
    : DocumentEditor(desc.keyField, desc.resultKeyType)
    , m_spec(std::move(desc))
{
    // The field definitions are known before the first command.
    m_doc.createDataSet(m_spec.fields);
    m_doc.close();
    if (!m_spec.archiveField.isEmpty()) {
        const QString field = m_spec.archiveField;
        m_doc.events().afterInsert = [field](ClientDataSet &ds) { ds.setValue(field, QStringLiteral("N")); };
    }
}

void RecordEditor::closeDocuments()
{
    DocumentEditor::closeDocuments();
    m_doc.close();
}

void RecordEditor::startNew()
{
    m_doc.close();
    m_doc.createDataSet(m_spec.fields);
}

bool RecordEditor::clearForCopy()
{
    if (!m_doc.setValue(m_spec.keyField, nullVariant()))
        return false;
    for (const QString &name : m_spec.copyClears)
        if (!m_doc.setValue(name, nullVariant()))
            return false;
    return true;
}

bool RecordEditor::loadDocument(bool copy)
{
    const QString key = selectedKeyLiteral();
    const QString sql =
        m_sql.call(m_spec.getProc, QStringLiteral(" @") + m_spec.keyField + m_spec.getEquals + key);
    QByteArray reply;
    if (key == QLatin1String("null") || !m_sql.open(sql, &reply))
        return false;
    if (!loadIntoFields(m_doc, m_spec.fields, reply))
        return false;
    const bool ok = m_doc.isActive() && m_doc.recordCount() == 1;
    if (ok && copy) {
        // The copy looks like freshly loaded data without a key, and stays in
        // edit state so that OK saves it as a new document.
        if (!m_doc.edit() || !clearForCopy() || !m_doc.post())
            return false;
        m_doc.mergeChangeLog();
        m_doc.edit();
    }
    return ok;
}

bool RecordEditor::postEdits(QString *error)
{
    if (isEditing(m_doc) && !m_doc.post()) {
        if (error)
            *error = m_doc.errorText();
        return false;
    }
    return true;
}

QString RecordEditor::saveStatement()
{
    return m_sql.call(m_spec.saveProc, u' ' + joinParams(m_doc, m_spec.saveParams));
}

bool RecordEditor::saveDocument()
{
    if (!postEdits(nullptr))
        return false;
    if (!m_doc.isActive() || m_doc.isEmpty())
        return true;
    const bool isNew = m_doc.isNull(m_doc.fieldIndex(m_spec.keyField));
    if (m_doc.changeCount() == 0 && !isNew)
        return true;
    QByteArray reply;
    if (!m_sql.open(saveStatement(), &reply) || !saveReplyOk(reply, m_spec.saveAnswersKeyFirst))
        return false;
    if (isNew) {
        if (!m_doc.edit())
            return false;
        bool ok = m_doc.setValue(m_spec.keyField, m_spec.saveAnswersKeyFirst ? m_buffer.value(0)
                                                                             : m_buffer.value(m_spec.keyField));
        for (const QString &name : m_spec.writeBack)
            ok = ok && m_doc.setValue(name, m_buffer.value(name));
        if (!ok || !m_doc.post()) {
            m_doc.cancel();
            return false;
        }
    }
    m_doc.mergeChangeLog();
    return recordKey(m_doc.value(m_spec.keyField));
}

bool RecordEditor::hasUnsavedData()
{
    return m_doc.isActive() && (isEditing(m_doc) || m_doc.changeCount() > 0);
}

void RecordEditor::discardEdits()
{
    m_doc.cancel();
    if (m_doc.isActive())
        m_doc.mergeChangeLog();
}

// ============================================================================ HeaderItemsEditor

HeaderItemsEditor::HeaderItemsEditor(RecordSpec header, ItemSpec items)
    : DocumentEditor(header.keyField, header.resultKeyType)
    , m_header(std::move(header))
    , m_items(std::move(items))
{
    // The field definitions are known before the first command (the edits take their lengths).
    m_doc.createDataSet(m_header.fields);
    m_doc.close();
    m_itemData.createDataSet(m_items.fields);
    m_itemData.close();
    if (!m_header.archiveField.isEmpty()) {
        const QString field = m_header.archiveField;
        m_doc.events().afterInsert = [field](ClientDataSet &ds) { ds.setValue(field, QStringLiteral("N")); };
    }
    if (!m_items.numberField.isEmpty()) {
        // A new line's number is a default, so that a line nobody types into
        // is still dropped as untouched. A line not added by the line rules
        // (the first line of an empty list begun by an edit) goes under the last.
        m_itemData.events().afterInsert = [this](ClientDataSet &ds) {
            const int number = m_newNumber >= 0 ? m_newNumber : ItemNumbers(ds, m_items.numberField).forAppend();
            m_newNumber = -1;
            ds.setValue(m_items.numberField, number);
        };
        // The room an inserted line made is its own: kept once the line is
        // stored, given back when the line goes unstored (Esc, Ctrl+Del, or
        // left untouched).
        m_itemData.events().afterPost = [this](ClientDataSet &) { m_madeRoom.clear(); };
        m_itemData.events().afterCancel = [this](ClientDataSet &ds) {
            if (m_madeRoom.empty())
                return;
            const std::vector<Bookmark> moved = std::move(m_madeRoom);
            m_madeRoom.clear();
            ItemNumbers(ds, m_items.numberField).takeBack(moved);
        };
    }
}

void HeaderItemsEditor::addItemSet(ClientDataSet &data, const ItemSpec &desc)
{
    data.createDataSet(desc.fields);
    data.close();
    m_moreItems.append({&data, &desc});
}

QList<HeaderItemsEditor::ItemSet> HeaderItemsEditor::itemSets()
{
    return QList<ItemSet>{{&m_itemData, &m_items}} + m_moreItems;
}

void HeaderItemsEditor::closeDocuments()
{
    DocumentEditor::closeDocuments();
    forgetNewLine();
    m_doc.close();
    for (const ItemSet &set : itemSets())
        set.data->close();
}

bool HeaderItemsEditor::initNewHeader()
{
    return m_doc.append();
}

void HeaderItemsEditor::startNew()
{
    forgetNewLine();
    m_doc.close();
    m_doc.createDataSet(m_header.fields);
    for (const ItemSet &set : itemSets()) {
        set.data->close();
        set.data->createDataSet(set.desc->fields);
    }
    initNewHeader();
}

bool HeaderItemsEditor::copyItems()
{
    return renewItems(-1);
}

bool HeaderItemsEditor::renewItems(int keep)
{
    // The copy's lines are rows of a dataset made anew, never the loaded rows
    // edited: a loaded row keeps its stored key underneath any edit, and
    // deleting it would log a drop of the original's line.
    ClientDataSet rows;
    rows.cloneCursor(m_itemData);
    std::vector<std::vector<QVariant>> kept;
    for (rows.first(); !rows.eof() && (keep < 0 || int(kept.size()) < keep); rows.next()) {
        std::vector<QVariant> row;
        for (int f = 0; f < rows.fieldCount(); ++f)
            row.push_back(rows.value(f));
        kept.push_back(std::move(row));
    }
    if (!m_itemData.createDataSet(m_items.fields))
        return false;
    const int key = m_itemData.fieldIndex(m_items.keyField);
    const int ref = m_itemData.fieldIndex(m_items.headerRef);
    for (const auto &row : kept) {
        if (!m_itemData.append())
            return false;
        for (int f = 0; f < m_itemData.fieldCount(); ++f)
            if (f != key && f != ref && !m_itemData.setValue(f, row[f]))
                return false;
        if (!m_itemData.post())
            return false;
    }
    m_itemData.first();
    return true;
}

bool HeaderItemsEditor::clearHeaderForCopy()
{
    if (!m_doc.setValue(m_header.keyField, nullVariant()))
        return false;
    for (const QString &name : m_header.copyClears)
        if (!m_doc.setValue(name, nullVariant()))
            return false;
    return true;
}

bool HeaderItemsEditor::keepFirstItem()
{
    if (m_itemData.isEmpty())
        return true;
    // The kept item is a new line of the copy, left in edit state for the
    // form's own clearing; OK saves it as a new item.
    return renewItems(1) && m_itemData.edit();
}

void HeaderItemsEditor::forgetNewLine()
{
    m_newNumber = -1;
    m_madeRoom.clear();
}

bool HeaderItemsEditor::insertItem(bool copy) { return addItem(false, copy); }

bool HeaderItemsEditor::appendItem(bool copy) { return addItem(true, copy); }

bool HeaderItemsEditor::addItem(bool atEnd, bool copy)
{
    if (!m_itemData.isActive())
        return false;
    // A new line nobody typed into goes when it is left: the line added now
    // takes its place, where the key was pressed.
    const int left = m_itemData.state() == DataSetState::Insert ? m_itemData.insertRecNo() : 0;
    const int count = m_itemData.recordCount();
    if (isEditing(m_itemData) && !leaveItem())
        return false;
    if (left > 0 && !atEnd && m_itemData.recordCount() == count) {
        if (left > count)
            atEnd = true;
        else if (!m_itemData.setRecNo(left))
            return false;
    }
    std::vector<QVariant> source;
    if (copy) {
        if (m_itemData.isEmpty())
            return false; // nothing to copy
        for (int f = 0; f < m_itemData.fieldCount(); ++f)
            source.push_back(m_itemData.value(f));
    }
    const bool numbered = !m_items.numberField.isEmpty();
    const Bookmark current = m_itemData.isEmpty() || atEnd ? Bookmark{} : m_itemData.bookmark();
    std::vector<Bookmark> moved;
    if (numbered) {
        // The lines numbered from the current one's number on move up one to
        // make room; a line under the last takes the largest number + 1.
        ItemNumbers numbers(m_itemData, m_items.numberField);
        m_newNumber = atEnd ? numbers.forAppend() : numbers.forInsert();
        if (!atEnd && !numbers.makeRoom(m_newNumber, &moved)) {
            m_newNumber = -1;
            return false;
        }
    }
    if (current.isValid() && !m_itemData.gotoBookmark(current)) {
        m_newNumber = -1;
        ItemNumbers(m_itemData, m_items.numberField).takeBack(moved);
        return false;
    }
    const int number = m_newNumber;
    if (!(atEnd ? m_itemData.append() : m_itemData.insert())) {
        m_newNumber = -1;
        ItemNumbers(m_itemData, m_items.numberField).takeBack(moved);
        return false;
    }
    m_madeRoom = std::move(moved);
    if (!copy)
        return true; // posted once something is typed into it
    bool ok = true;
    for (int f = 0; ok && f < int(source.size()); ++f)
        ok = m_itemData.setValue(f, source[f]);
    for (const QString &name : QStringList{m_items.keyField} + m_items.lineCopyClears)
        ok = ok && m_itemData.setValue(name, nullVariant());
    if (numbered)
        ok = ok && m_itemData.setValue(m_items.numberField, number);
    if (!ok || !m_itemData.post()) {
        m_itemData.cancel();
        return false;
    }
    return true;
}

bool HeaderItemsEditor::leaveItem()
{
    return m_itemData.leaveRow();
}

int HeaderItemsEditor::pickItem(const PickerSpec &picker, IQvExtention *caller, const QString &condition)
{
    INavigator *nav = m_sql.navigator();
    if (!nav || !m_itemData.isActive())
        return resFailed;
    TRefExecuteParam param = pickerParam(picker, m_itemData);
    if (!condition.isEmpty())
        qvCopyText(param.Condition, condition.toUtf8().constData());
    const char *data = nullptr;
    const int32_t result = nav->SelectFromFolder(picker.entity, &param, kPickerCommands, caller, data);
    if (result != resOk)
        return result;
    if (!data || !*data)
        return resCancelled;
    return applyItemPick(picker, QByteArray(data)) ? resOk : resFailed;
}

bool HeaderItemsEditor::applyItemPick(const PickerSpec &picker, const QByteArray &reply)
{
    // The grid shows posted items only; an item the pick has just begun would
    // stay out of sight with what the user picked.
    return applyPick(picker, reply, m_itemData) && m_itemData.post();
}

bool HeaderItemsEditor::loadDocument(bool copy)
{
    forgetNewLine();
    const QString key = selectedKeyLiteral();
    if (key == QLatin1String("null"))
        return false;
    QByteArray header, items;
    if (!m_sql.open(m_sql.call(m_header.getProc, QStringLiteral(" @") + m_header.keyField + m_header.getEquals + key),
                    &header)
        || !loadIntoFields(m_doc, m_header.fields, header))
        return false;
    if (!m_sql.open(m_sql.call(m_items.listProc, QStringLiteral(" @") + m_items.headerRef + m_items.listEquals + key),
                    &items)
        || !loadIntoFields(m_itemData, m_items.fields, items))
        return false;
    for (const ItemSet &set : std::as_const(m_moreItems)) {
        QByteArray rows;
        if (!m_sql.open(m_sql.call(set.desc->listProc,
                                   QStringLiteral(" @") + set.desc->headerRef + set.desc->listEquals + key),
                        &rows)
            || !loadIntoFields(*set.data, set.desc->fields, rows))
            return false;
    }
    const bool ok = m_doc.recordCount() == 1 && m_itemData.isActive();
    if (ok && copy) {
        // The copy looks like a freshly loaded header without a key, left in
        // edit state so that OK saves it as a new document.
        if (!m_doc.edit() || !clearHeaderForCopy() || !m_doc.post())
            return false;
        m_doc.mergeChangeLog();
        m_doc.edit();
        if (!copyItems())
            return false;
        // What a further list ties the document to stays with the original.
        for (const ItemSet &set : std::as_const(m_moreItems))
            if (!set.data->createDataSet(set.desc->fields))
                return false;
    }
    return ok;
}

bool HeaderItemsEditor::postEdits(QString *error)
{
    // The header is saved even untouched (a new document may need nothing
    // typed); a new item line nobody filled in is dropped, not saved empty.
    bool ok = (!isEditing(m_doc) || m_doc.post()) && (!isEditing(m_itemData) || leaveItem());
    if (!ok && error)
        *error = isEditing(m_doc) ? m_doc.errorText() : m_itemData.errorText();
    for (const ItemSet &set : std::as_const(m_moreItems))
        if (ok && isEditing(*set.data) && !set.data->leaveRow()) {
            ok = false;
            if (error)
                *error = set.data->errorText();
        }
    // The numbers are the line rules' alone: a save never renumbers.
    return ok;
}

bool HeaderItemsEditor::saveHeader()
{
    const int key = m_doc.fieldIndex(m_header.keyField);
    if (m_doc.updateStatus() == UpdateStatus::Unmodified && !m_doc.isNull(key))
        return true;
    QByteArray reply;
    if (!m_sql.open(m_sql.call(m_header.saveProc, u' ' + joinParams(m_doc, m_header.saveParams)), &reply)
        || !saveReplyOk(reply))
        return false;
    if (m_doc.isNull(key)) {
        bool ok = m_doc.edit() && m_doc.setValue(key, m_buffer.value(m_header.keyField));
        for (const QString &name : m_header.writeBack)
            ok = ok && m_doc.setValue(name, m_buffer.value(name));
        if (!ok || !m_doc.post()) {
            m_doc.cancel();
            return false;
        }
    }
    return true;
}

bool HeaderItemsEditor::itemSaveArguments(ClientDataSet &, const ItemSpec &, QStringList &)
{
    return true;
}

bool HeaderItemsEditor::saveItems() { return saveItemSet(m_itemData, m_items); }

bool HeaderItemsEditor::saveItemSet(ClientDataSet &data, const ItemSpec &desc)
{
    return saveItemRows(data, desc) && dropItemRows(data, desc);
}

// A stored line is changed or dropped only through its own document: a line
// that came from another one (a copy's source) is refused, whatever path put
// it here.
bool HeaderItemsEditor::refuseForeignLine(ClientDataSet &data, const ItemSpec &desc)
{
    const int key = data.fieldIndex(desc.keyField);
    const int ref = data.fieldIndex(desc.headerRef);
    if (ref < 0 || data.isNull(key) || FieldValueToSQL(data, ref) == FieldValueToSQL(m_doc, m_header.keyField))
        return false;
    m_sql.refuse(QStringLiteral("Строка %1 относится к другому документу: этот документ не может её изменить "
                                "или удалить. Документ не сохранен.")
                     .arg(desc.numberField.isEmpty() ? QString() : data.text(data.fieldIndex(desc.numberField)))
                     .simplified());
    return true;
}

bool HeaderItemsEditor::saveItemRows(ClientDataSet &data, const ItemSpec &desc)
{
    const QString headerKey = FieldValueToSQL(m_doc, m_header.keyField);
    const int key = data.fieldIndex(desc.keyField);
    bool ok = true;
    std::vector<Bookmark> pending;
    // A row without a key has never been stored, changed or not (an item kept by a copy).
    for (data.first(); !data.eof(); data.next())
        if (data.updateStatus() == UpdateStatus::Inserted || data.updateStatus() == UpdateStatus::Modified
            || data.isNull(key))
            pending.push_back(data.bookmark());
    for (Bookmark bm : pending) {
        if (!data.gotoBookmark(bm) || refuseForeignLine(data, desc)) {
            ok = false;
            break;
        }
        QStringList params;
        for (const QString &name : desc.saveParams)
            params << FieldToSQLParam(data, name);
        const int at = desc.headerRefAt >= 0 && desc.headerRefAt < params.size() ? desc.headerRefAt
                                                                                      : int(params.size());
        params.insert(at, QStringLiteral("@") + desc.headerRef + QStringLiteral(" = ") + headerKey);
        if (!itemSaveArguments(data, desc, params)) {
            ok = false;
            break;
        }
        const QString sql = m_sql.call(desc.saveProc, u' ' + params.join(QStringLiteral(", ")));
        QByteArray reply;
        if (!m_sql.open(sql, &reply) || !saveReplyOk(reply)) {
            ok = false;
            break;
        }
        // The line is this header's from now on: a later save of the same
        // window ("Применить", then a change) must find it so, not take it for
        // another document's line.
        const int ref = data.fieldIndex(desc.headerRef);
        const bool newKey = data.isNull(key);
        const bool newRef = ref >= 0 && FieldValueToSQL(data, ref) != headerKey;
        if (newKey || newRef) {
            bool written = data.edit();
            if (written && newKey)
                written = data.setValue(key, m_buffer.value(desc.keyField));
            if (written && newRef)
                written = data.setValue(ref, m_doc.value(m_header.keyField));
            if (!written || !data.post()) {
                data.cancel();
                ok = false;
                break;
            }
        }
    }
    return ok;
}

bool HeaderItemsEditor::dropItemRows(ClientDataSet &data, const ItemSpec &desc)
{
    // The deleted lines are walked on a cursor of their own: the items' grid
    // shows the items' rows all along, also while a refused drop's message
    // is on screen, never the deleted lines in place of the kept ones.
    ClientDataSet deleted;
    deleted.cloneCursor(data);
    const int key = deleted.fieldIndex(desc.keyField);
    bool ok = true;
    deleted.setStatusFilter(ShowDeleted);
    for (deleted.first(); ok && !deleted.eof(); deleted.next()) {
        if (deleted.isNull(key))
            continue; // added and removed before any save
        if (refuseForeignLine(deleted, desc)) {
            ok = false;
            break;
        }
        // The drop answers like a save: its result and the key, in one row.
        QByteArray reply;
        ok = m_sql.open(m_sql.call(desc.dropProc, u' ' + FieldToSQLParam(deleted, key)), &reply) && saveReplyOk(reply);
    }
    return ok;
}

bool HeaderItemsEditor::saveDocument()
{
    if (!postEdits(nullptr))
        return false;
    if (!m_doc.isActive() || m_doc.isEmpty())
        return true;
    const bool headerNew = m_doc.isNull(m_doc.fieldIndex(m_header.keyField));
    bool itemsChanged = false;
    for (const ItemSet &set : itemSets())
        itemsChanged = itemsChanged || (set.data->isActive() && set.data->changeCount() > 0);
    if (m_doc.changeCount() == 0 && !headerNew && !itemsChanged)
        return true;
    // Without a transaction every statement would commit on its own, and the
    // user's next "Ок" would store the same rows again: nothing more is sent.
    if (!m_sql.beginTran())
        return false;
    const int headerPoint = m_doc.savePoint();
    QList<int> itemPoints;
    for (const ItemSet &set : itemSets())
        itemPoints << set.data->savePoint();
    // The key joins the result packet only once the server has committed it.
    const bool dropFirst = dropsBeforeHeader();
    const QList<ItemSet> sets = itemSets();
    bool ok = true;
    for (const ItemSet &set : sets)
        ok = ok && (!dropFirst || dropItemRows(*set.data, *set.desc));
    ok = ok && saveHeader();
    for (const ItemSet &set : sets)
        ok = ok && saveItemRows(*set.data, *set.desc) && (dropFirst || dropItemRows(*set.data, *set.desc));
    if (ok && m_sql.exec(QStringLiteral("commit"))) {
        m_doc.mergeChangeLog();
        for (const ItemSet &set : itemSets())
            set.data->mergeChangeLog();
        recordKey(m_doc.value(m_header.keyField));
        return true;
    }
    abandonSave(headerPoint, itemPoints);
    return false;
}

void HeaderItemsEditor::abandonSave(int headerPoint, const QList<int> &itemPoints)
{
    // A statement refused here keeps its message for the user past the rollback.
    const bool refused = m_sql.refused();
    const QString why = m_sql.lastError();
    m_sql.exec(QStringLiteral("rollback"), false);
    if (refused)
        m_sql.refuse(why);
    m_doc.cancel();
    m_doc.restoreSavePoint(headerPoint);
    const QList<ItemSet> sets = itemSets();
    for (int i = 0; i < sets.size(); ++i) {
        sets[i].data->cancel();
        sets[i].data->restoreSavePoint(itemPoints.value(i));
        sets[i].data->setStatusFilter(ShowCurrent);
    }
}

// Edits to the items count as much as edits to the header: closing without
// asking would lose them.
bool HeaderItemsEditor::hasUnsavedData()
{
    if (m_doc.isActive() && (isEditing(m_doc) || m_doc.changeCount() > 0))
        return true;
    for (const ItemSet &set : itemSets())
        if (set.data->isActive() && (isEditing(*set.data) || set.data->changeCount() > 0))
            return true;
    return false;
}

void HeaderItemsEditor::discardEdits()
{
    QList<ClientDataSet *> all{&m_doc};
    for (const ItemSet &set : itemSets())
        all << set.data;
    for (ClientDataSet *ds : all) {
        ds->cancel();
        if (ds->isActive())
            ds->mergeChangeLog();
    }
}

} // namespace qv
