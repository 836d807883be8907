// The vessel loading documents' editors: their datasets, saves and pickers
// over the rules of shipping.cpp.
#include "shipping.h"
#include "qvUiPrompter.h"

#include "db_utils.h"
#include "qvText.h"
#include "docwords.h"
#include "uDocID.h"
#include "wizard.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <algorithm>

using qv::ClientDataSet;
using qv::Field;
using qv::FieldType;

using namespace qv::words;

namespace shipping {

namespace {

// False with the message when a row holds a quantity below zero.
bool refuseNegative(ClientDataSet &rows, const QString &prefix, QString *error)
{
    // negativeQuantityError gives an empty text when no row has a quantity below zero; the callers
    // pass the prefix of their quantity columns, such as "loi" for loiWghtGr.
    const QString message = negativeQuantityError(rows, prefix);
    if (message.isEmpty())
        return true;
    // error may be null; the caller then learns of the refusal only from the false result, and the
    // message is dropped.
    if (error)
        *error = message;
    return false;
}

} // namespace

LoadInstructionEditor::LoadInstructionEditor()
    : RecordEditor(loadInstructionSpec())
{
}

void LoadInstructionEditor::startNew()
{
    // The base starts the new record first, so the vessel call columns below are written into that
    // record.
    RecordEditor::startNew();
    // vesselCallOfParent fills m_buffer with the vessel call of the folder the document is made
    // in; without one, or when the record cannot be edited, the instruction starts without vessel
    // data.
    if (vesselCallOfParent(m_sql.folder(), m_buffer) && m_doc.edit())
        copyColumns(m_buffer, m_doc, names("arrival_id>arrival_code vehicle_ename arive_date flag_a2code driverName "
                                           "vehicleOwner_ename vehicleOwner_rname"));
}

LoadOrderEditor::LoadOrderEditor()
    : HeaderItemsEditor(loadOrderSpec(), loadOrderItemSpec())
{
}

bool LoadOrderEditor::postEdits(QString *error)
{
    // The negative check runs only after the base step succeeds, because && stops at the first
    // false; either failure leaves its own text in error.
    return HeaderItemsEditor::postEdits(error) && refuseNegative(m_itemData, s("loi"), error);
}

void LoadOrderEditor::closeDocuments()
{
    // The candidate cache closes with the documents, because loadCandidates returns early while it
    // is active and would otherwise offer the cargo fetched for another order.
    HeaderItemsEditor::closeDocuments();
    m_candidates.close();
}

bool LoadOrderEditor::initNewHeader()
{
    QByteArray reply;
    if (m_sql.open(m_sql.call(s("expLoadOrder_defVal"), QString()), &reply)) {
        m_buffer.close();
        // Server defaults come first; only fields the header also has are copied, so extra columns
        // in the reply are skipped.
        if (m_buffer.loadPacket(reply) && m_doc.edit())
            for (int f = 0; f < m_buffer.fieldCount(); ++f)
                if (m_doc.fieldIndex(m_buffer.field(f).name) >= 0)
                    m_doc.setValue(m_buffer.field(f).name, m_buffer.value(f));
    }
    // The parent's vessel call is applied after the defaults, so it wins on shared columns; a
    // failure of either source is silent.
    if (vesselCallOfParent(m_sql.folder(), m_buffer) && m_doc.edit()) {
        copyColumns(m_buffer, m_doc, names("arrival_id>arrival_code vehicle_rname vehicle_ename flag_rname flag_ename arive_date"));
        // The order date is today at midnight, stamped as UTC, so it carries no time of day.
        m_doc.setValue(u"loadOrder_date", QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
    }
    // Always true: a new order starts even when neither source answered.
    return true;
}

bool LoadOrderEditor::copyItems()
{
    // A copied order keeps its header and gets an empty item set with the spec's fields.
    return m_itemData.createDataSet(m_items.fields);
}

bool LoadOrderEditor::hasItems() { return m_itemData.isActive() && m_itemData.recordCount() > 0; }

bool LoadOrderEditor::loadCandidates(QString *message)
{
    // Candidates are fetched once and reused; takeChosen replaces them with what is left after
    // each pick, and closeDocuments drops them.
    if (m_candidates.isActive())
        return true;
    // message is written without a null check, so callers must pass one; without a shipper there
    // is no key to search by.
    if (qv::hasNoValue(m_doc.value(u"shipper_code"))) {
        *message = s("Отправитель не выбран. Подбор груза не возможен");
        return false;
    }
    QByteArray reply;
    // The order key goes through FieldValueToSQL, so a new order with no key still forms the call.
    if (!m_sql.open(m_sql.call(s("expLoadOrderItems_contendersFind"),
                               s(" @shipper_code =") + m_doc.value(u"shipper_code").toString() + s(", @loadOrder_code = ")
                                   + FieldValueToSQL(m_doc, s("loadOrder_id"))),
                    &reply)) {
        // A failed call clears the message, so addCargo shows nothing further.
        message->clear();
        return false;
    }
    // An unreadable or empty reply closes the cache again, so the next attempt asks the server
    // anew.
    if (!m_candidates.loadPacket(reply) || m_candidates.isEmpty()) {
        m_candidates.close();
        *message = s("Подходящий груз не найден");
        return false;
    }
    return true;
}

QStringList LoadOrderEditor::shipperDefaultFields() { return names("cstmShipper deliveryTerm_code deliveryPlace cstmDepatment"); }
QStringList LoadOrderEditor::forwardingDefaultFields() { return names("cstmConsignee bllShipper"); }

// Calls proc with the single parameter @key taken from the header and replaces buffer with the
// reply; for example shipper_code 17 sends " @shipper_code =17". On failure false is returned and
// rows is left as it was.
static bool fetchDefaults(qv::SqlLink &sql, ClientDataSet &doc, ClientDataSet &buffer, const char *proc, const char *key, int *rows)
{
    QByteArray reply;
    if (!sql.open(sql.call(s(proc), s(" @") + s(key) + s(" =") + doc.value(s(key)).toString()), &reply))
        return false;
    buffer.close();
    if (!buffer.loadPacket(reply))
        return false;
    *rows = buffer.recordCount();
    return true;
}

bool LoadOrderEditor::fetchShipperDefaults(int *rows)
{
    return fetchDefaults(m_sql, m_doc, m_buffer, "exp_vrefLoQuadSet", "shipper_code", rows);
}

bool LoadOrderEditor::fetchForwardingDefaults(int *rows)
{
    return fetchDefaults(m_sql, m_doc, m_buffer, "exp_vrefBllDoubleSet", "frwdAgr_code", rows);
}

bool LoadOrderEditor::applyDefaults(const QStringList &fields)
{
    if (!m_buffer.isActive() || !m_doc.edit())
        return false;
    // An empty defaults set clears every listed field to null, so values left by an earlier
    // shipper or agreement do not survive the change.
    const bool none = m_buffer.isEmpty();
    // Values come from the buffer's current row; the first refused setValue stops the loop, with
    // the fields before it already written.
    for (const QString &f : fields)
        if (!m_doc.setValue(f, none ? qv::nullVariant() : m_buffer.value(f)))
            return false;
    return true;
}

int LoadOrderEditor::pickShipper(qv::UiPrompter &ui, IQvExtention *caller)
{
    // The shipper may change only while the order holds no items.
    if (hasItems()) {
        ui.error(nullptr, s("Изменение отправителя возможно в \"пустом\" поручении. Удалите все позиции!"));
        return resCancelled;
    }
    // Defaults follow only a confirmed pick; a cancel or failure from the picker is returned as it
    // is.
    const int result = pick(pickerOf(m_header, s("dbeShipperRname")), caller);
    return result == resOk ? followDefaults(ui, caller, true) : result;
}

int LoadOrderEditor::pickForwarding(qv::UiPrompter &ui, IQvExtention *caller)
{
    const int result = pick(pickerOf(m_header, s("dbeFrwdAgrNumber")), caller);
    return result == resOk ? followDefaults(ui, caller, false) : result;
}

int LoadOrderEditor::followDefaults(qv::UiPrompter &, IQvExtention *caller, bool shipper)
{
    // The row count decides: none clears the default fields, one is applied as it stands, two or
    // more open a picker; for example three default sets of a shipper let the user choose one,
    // whose packet then replaces the buffer.
    int rows = 0;
    if (!(shipper ? fetchShipperDefaults(&rows) : fetchForwardingDefaults(&rows)))
        return resFailed;
    if (rows >= 2) {
        qv::PickerSpec sets;
        sets.entity = shipper ? TGUID(DocID_ShipperLoadOrderDefaults) : TGUID(DocID_AgreementBllDefaults);
        sets.conditionOf = shipper ? s("shipper_code") : s("frwdAgr_code");
        TRefExecuteParam param = pickerParam(sets);
        const char *data = nullptr;
        INavigator *nav = m_sql.navigator();
        const int result = nav ? nav->SelectFromFolder(sets.entity, &param, kPickerCommands, caller, data) : resFailed;
        // A confirmed pick that returns no data counts as a cancel; other results pass through.
        if (result != resOk || !data)
            return result == resOk ? resCancelled : result;
        m_buffer.close();
        if (!m_buffer.loadPacket(QByteArray(data)))
            return resFailed;
        m_buffer.first();
    }
    return applyDefaults(shipper ? shipperDefaultFields() : forwardingDefaultFields()) ? resOk : resFailed;
}

// The read of the load instruction in the picked row; a row without a key
// asks for "null", never for an empty value.
static QString instructionRead(qv::SqlLink &sql, const ClientDataSet &picked)
{
    return sql.call(s("expLoadInstruction_get"), s(" @loadInst_id =") + FieldValueToSQL(picked, u"loadInst_id"));
}

int LoadOrderEditor::pickInstruction(qv::UiPrompter &ui, IQvExtention *caller)
{
    const qv::PickerSpec picker = loadInstructionPicker();
    TRefExecuteParam param = pickerParam(picker);
    qvCopyText(param.Condition, loadInstructionCondition(m_doc).toUtf8().constData());
    qvCopyText(param.Description, "Шаблон/инструкция");
    INavigator *nav = m_sql.navigator();
    const char *data = nullptr;
    const int result = nav ? nav->SelectFromFolder(picker.entity, &param, kPickerCommands, caller, data) : resFailed;
    // A cancel, a failure or an answer without data returns the navigator's result unchanged.
    if (result != resOk || !data)
        return result;
    m_buffer.close();
    if (!m_buffer.loadPacket(QByteArray(data)) || m_buffer.isEmpty())
        return resCancelled;
    QByteArray reply;
    // The picked row gives only the key; the full instruction is read from the server.
    if (!m_sql.open(instructionRead(m_sql, m_buffer), &reply))
        return resFailed;
    ClientDataSet instr;
    // Exactly one instruction row is needed; none or several end as a cancel with the header
    // untouched.
    if (!instr.loadPacket(reply) || instr.recordCount() != 1)
        return resCancelled;
    // The answer goes to fillFromInstruction as its overwrite flag.
    const bool overwrite = ui.question(nullptr, s("Заменить имеющиеся данные?"));
    return fillFromInstruction(m_doc, instr, overwrite) ? resOk : resFailed;
}

// Whether a saved header's field holds another value than when it was read.
static bool savedHeaderChanged(const qv::ClientDataSet &doc, QStringView keyField, QStringView field)
{
    const int key = doc.fieldIndex(keyField);
    const int f = doc.fieldIndex(field);
    // No change is reported for a header never saved (null key), for a row not marked modified, or
    // when either field is missing.
    if (key < 0 || f < 0 || doc.isNull(key) || doc.updateStatus() != qv::UpdateStatus::Modified)
        return false;
    const QVariant was = doc.oldValue(f), now = doc.value(f);
    // A null on just one side counts as a change; null on both is none.
    if (qv::hasNoValue(was) || qv::hasNoValue(now))
        return qv::hasNoValue(was) != qv::hasNoValue(now);
    // Values compare as integers: shipper 12 changed to 15 gives true, null to 12 gives true, 12
    // to 12 gives false.
    return was.toLongLong() != now.toLongLong();
}

bool LoadOrderEditor::dropsBeforeHeader() const
{
    // The items deleted together with a change of the shipper go first, so
    // that the order the header save finds already holds none of them.
    return savedHeaderChanged(m_doc, u"loadOrder_id", u"shipper_code");
}

bool LoadOrderEditor::buildAttachedDocuments()
{
    return m_doc.edit() && m_doc.setValue(u"cstmRemark1", attachedDocumentsText(m_itemData));
}

bool LoadOrderEditor::buildCommodityCodes()
{
    return m_doc.edit() && m_doc.setValue(u"cargoTNVEDcodes", commodityCodesText(m_itemData));
}

bool LoadOrderEditor::takeChosen(ClientDataSet &chosen, const QByteArray &remaining)
{
    // What remains after the pick replaces the cache, so a later pick offers only cargo not yet
    // taken; if it fails to load, the cache stays closed and is fetched again.
    m_candidates.close();
    if (!m_candidates.loadPacket(remaining))
        return false;
    return mergeChosenItems(chosen, m_itemData);
}

bool LoadOrderEditor::addCargo(qv::UiPrompter &ui, const CargoPicker &run)
{
    QString message;
    if (!loadCandidates(&message)) {
        // An empty message means nothing is left to report.
        if (!message.isEmpty())
            ui.error(nullptr, message);
        return false;
    }
    // The picker works on a copy of the cache, so a cancelled pick leaves the cached candidates as
    // they were.
    ClientDataSet exst, chosen;
    // A pick that returns true but leaves chosen inactive takes nothing.
    if (!exst.loadPacket(m_candidates.packet()) || !run(exst, chosen) || !chosen.isActive())
        return false;
    return takeChosen(chosen, exst.packet());
}

BillEditor::BillEditor()
    : HeaderItemsEditor(billSpec(), billGoodsSpec())
    , m_linkSpec(billLinksSpec())
{
    // The links are a second item set, registered with the base next to the goods.
    addItemSet(m_links, m_linkSpec);
}

bool BillEditor::initNewHeader()
{
    QByteArray reply;
    if (m_sql.open(m_sql.call(s("expBillOfLading_defVal"), QString()), &reply)) {
        m_buffer.close();
        // Every default column is copied without checking that the header has it; a refused
        // setValue is ignored.
        if (m_buffer.loadPacket(reply) && m_doc.edit())
            for (int f = 0; f < m_buffer.fieldCount(); ++f)
                m_doc.setValue(m_buffer.field(f).name, m_buffer.value(f));
    }
    // The parent's vessel call is applied after the defaults and wins where they overlap.
    if (vesselCallOfParent(m_sql.folder(), m_buffer) && m_doc.edit())
        copyColumns(m_buffer, m_doc, names("arrival_id>arrival_code vehicle_ename arive_date sailing_date driverName "
                                           "manifest_date>bllDateOfIssue"));
    return true;
}

// A copy is a new bill with the old header texts, no goods and no links.
bool BillEditor::copyItems() { return m_itemData.createDataSet(m_items.fields); }

bool BillEditor::postEdits(QString *error)
{
    // Goods and links are each checked after the base step; the first failure stops the chain and
    // keeps its message.
    return HeaderItemsEditor::postEdits(error) && refuseNegative(m_itemData, s("blg"), error)
           && refuseNegative(m_links, s("bli"), error);
}

// The available load orders of a vessel call into buffer; a message when there are none.
static bool availableOrders(qv::SqlLink &sql, ClientDataSet &doc, ClientDataSet &buffer, QString *message)
{
    // The message starts empty, so a failed server call adds no text; only the two known cases set
    // one.
    message->clear();
    if (qv::hasNoValue(doc.value(u"arrival_code"))) {
        *message = kNoVesselCall;
        return false;
    }
    QByteArray reply;
    if (!sql.open(sql.call(s("expBillOfLading_lOrdersAvailable"), s(" @arrival_code =") + doc.value(u"arrival_code").toString()),
                  &reply))
        return false;
    buffer.close();
    if (!buffer.loadPacket(reply))
        return false;
    // No orders is its own message, which reportNoOrders shows as information rather than an
    // error.
    if (buffer.isEmpty()) {
        *message = kNoOrdersFound;
        return false;
    }
    return true;
}

void reportNoOrders(qv::UiPrompter &ui, const QString &message)
{
    // Decided by text: no orders is information, any other message such as a missing vessel call
    // an error, and an empty message shows nothing.
    if (message == kNoOrdersFound)
        ui.information(nullptr, message);
    else if (!message.isEmpty())
        ui.error(nullptr, message);
}

bool BillEditor::fetchAvailableOrders(QString *message)
{
    return availableOrders(m_sql, m_doc, m_buffer, message);
}

int BillEditor::openInstruction(qv::UiPrompter &ui, IQvExtention *caller)
{
    if (!m_doc.isActive() || qv::hasNoValue(m_doc.value(u"loadInst_code"))) {
        ui.error(nullptr, s("Инструкция не выбрана.\r\nИнформация не доступна"));
        return resCancelled;
    }
    INavigator *nav = m_sql.navigator();
    if (!nav)
        return resFailed;
    TRefExecuteParam param;
    param.KeyValue = m_doc.value(u"loadInst_code");
    const char *data = nullptr;
    // The instruction is opened by its key; this command's result is returned on every later path.
    const int32_t result = nav->ExecFolderCommand(DocID_LoadInstructions, 0, &param, kPickerCommands, caller, data);
    if (result != resOk || !data)
        return result;
    m_buffer.close();
    // Each later step that fails ends quietly with that result, leaving the header as it was.
    if (!m_buffer.loadPacket(QByteArray(data)) || m_buffer.isEmpty())
        return result;
    QByteArray reply;
    if (!m_sql.open(instructionRead(m_sql, m_buffer), &reply))
        return result;
    ClientDataSet instr;
    if (!instr.loadPacket(reply) || instr.isEmpty())
        return result;
    // Whatever the answer, only the reference is taken over.
    ui.question(nullptr, s("Заменить имеющиеся данные?"));
    // Only the instruction's key, number and date are copied, and only when the header can be
    // edited.
    if (m_doc.edit())
        copyColumns(instr, m_doc, names("loadInst_id>loadInst_code loadInst_number loadInst_date"));
    return result;
}

qv::PickerSpec billGoodsPicker(const QString &column)
{
    // Both packing columns pick from the packings folder and pair its packet_id and packet_ename
    // with their own fields.
    if (column == u"packet_ename")
        return {s("packet_ename"), DocID_Packings, {}, s("packet_code"),
                {{s("packet_id"), s("packet_code")}, {s("packet_ename"), s("packet_ename")}}};
    if (column == u"package_ename")
        return {s("package_ename"), DocID_Packings, {}, s("package_code"),
                {{s("packet_id"), s("package_code")}, {s("packet_ename"), s("package_ename")}}};
    if (column == u"unitOfQuantity")
        return {s("unitOfQuantity"), DocID_QuantityUnits, {}, s("unitOfQuantity"), {{s("unitOfQuantity"), s("unitOfQuantity")}}};
    // Any other column gets a spec with an empty name, which billGoodsColumns reads as having no
    // picker.
    return {};
}

bool BillEditor::addOrders(qv::UiPrompter &ui, const BillWizard &run)
{
    QString message;
    if (!fetchAvailableOrders(&message)) {
        reportNoOrders(ui, message);
        return false;
    }
    // The choice gets its own connection attached to the same folder and starts from the available
    // orders in m_buffer.
    ItemChoice choice(ItemChoice::Kind::Bill);
    choice.sql().attach(m_sql.folder());
    choice.orders().loadPacket(m_buffer.packet());
    choice.start();
    BillRuleChoice rules;
    // rules are used only when the wizard finished with a choice; otherwise nothing changes.
    if (!run(choice, rules) || !choice.finished())
        return false;
    m_buffer.close();
    QByteArray reply;
    // The header of the order current in the choice is read for the header rules; if that read
    // fails, the rules get a null order instead.
    const bool orderRead = m_sql.open(m_sql.call(s("expLoadOrder_get"), s(" @loadOrder_id = ") + choice.orders().value(u"loadOrder_code").toString()),
                                      &reply)
                           && m_buffer.loadPacket(reply) && !m_buffer.isEmpty();
    // Links and goods are created empty when not yet open, so a new bill can take orders before it
    // has rows.
    if (!m_links.isActive())
        m_links.createDataSet(m_linkSpec.fields);
    // Links merge first; a failed merge stops before goods or header change.
    if (!mergeChosenLinks(choice.chosen(), m_links))
        return false;
    if (!m_itemData.isActive())
        m_itemData.createDataSet(m_items.fields);
    return applyBillRules(m_doc, m_itemData, m_links, orderRead ? &m_buffer : nullptr, rules.header, rules.makeRefNo,
                          rules.cargo);
}

bool UnderloadEditor::addItems(qv::UiPrompter &ui, const std::function<bool(ItemChoice &)> &run)
{
    QString message;
    // Like the bill, the underload list chooses among the load orders of its vessel call.
    if (!availableOrders(m_sql, m_doc, m_buffer, &message)) {
        reportNoOrders(ui, message);
        return false;
    }
    ItemChoice choice(ItemChoice::Kind::Underload);
    choice.sql().attach(m_sql.folder());
    choice.orders().loadPacket(m_buffer.packet());
    choice.start();
    if (!run(choice) || !choice.finished())
        return false;
    if (!m_itemData.isActive())
        m_itemData.createDataSet(m_items.fields);
    // The chosen items merge into the list's items, created empty when not yet open.
    return mergeUnderloadItems(choice.chosen(), m_itemData);
}

UnderloadEditor::UnderloadEditor()
    : HeaderItemsEditor(underloadSpec(), underloadItemSpec())
{
}

bool UnderloadEditor::postEdits(QString *error)
{
    return HeaderItemsEditor::postEdits(error) && refuseNegative(m_itemData, s("uli"), error);
}

bool UnderloadEditor::initNewHeader()
{
    // A new list takes only the vessel call columns; there are no server defaults for it.
    if (vesselCallOfParent(m_sql.folder(), m_buffer) && m_doc.edit())
        copyColumns(m_buffer, m_doc, names("arrival_id>arrival_code vehicle_ename vehicle_rname arive_date"));
    return true;
}

bool UnderloadEditor::copyItems() { return m_itemData.createDataSet(m_items.fields); }

bool UnderloadEditor::dropsBeforeHeader() const
{
    // The items deleted together with a change of the vessel call go first,
    // so that the list the header save finds holds none of them any more.
    return savedHeaderChanged(m_doc, u"underloadList_id", u"arrival_code");
}

bool UnderloadEditor::loadDocument(bool copy)
{
    // A list whose header row is gone still opens, empty.
    const bool ok = HeaderItemsEditor::loadDocument(copy);
    // Success even when the base reports failure, as long as the header and the item set both
    // ended up open.
    return ok || (m_doc.isActive() && m_itemData.isActive());
}

} // namespace shipping
