/*
 * Describes the receiving act for the generic header-and-items editor: the header and item records
 * with their stored procedures and save parameters, pickers that copy reference rows into act or
 * item fields, and RecActEditor, which adds the act's own steps. These are a customs commodity
 * check on each item save, contract services, the layout name, and filling the act from rows of
 * the shipped-cargo register. m_doc holds the header, m_itemData the items, and m_buffer the reply
 * of the last lookup or save, so its values are read right after the call that filled it. Free
 * functions build the kept-items question, the declaration check message and the item grid's
 * columns.
 */
#include "recact.h"

#include "itemnumbers.h"

#include "db_utils.h"
#include "docwords.h"
#include "qvText.h"
#include "uDocID.h"

using qv::ClientDataSet;
using qv::Field;
using qv::FieldType;

using namespace qv::words;

namespace {

bool isEditing(const ClientDataSet &ds)
{
    // Both Edit and Insert count, so a new unposted line is treated like one being changed.
    return ds.state() == qv::DataSetState::Edit || ds.state() == qv::DataSetState::Insert;
}

// True when there is nothing to post; otherwise the result of the post.
bool postIfEditing(ClientDataSet &ds) { return !isEditing(ds) || ds.post(); }

// Stops at the first field that cannot be set, and fields cleared before it stay cleared.
bool clearFields(ClientDataSet &ds, const QStringList &fields)
{
    for (const QString &f : fields)
        if (!ds.setValue(f, qv::nullVariant()))
            return false;
    return true;
}

// What the first item loses when an act is copied: its key, the header reference, quantities,
// weights, remarks and its own identifiers.
const QStringList kItemCopyClears = names({"raItem_id", "recAct_code", "raiComWghtGr", "raiComWghtNt", "raiComTtlLng",
                                           "raiComTtlVlm", "raiComPktCnt", "raiComPkgCnt", "tareWeight",
                                           "waybillWeight", "refuseWeight", "refusePercent", "remark", "remark2",
                                           "ID_STVDR", "ID_SHPR"});

} // namespace

namespace warehouse {

qv::RecordSpec headerSpec()
{
    qv::RecordSpec desc;
    desc.keyField = s("recAct_id");
    desc.getProc = s("expRecAct_get");
    desc.saveProc = s("expRecAct_save");
    desc.dropProc = s("expRecAct_drop");
    // Every header field the get procedure returns, including display names that pickers fill
    // beside their codes; the numbers are the text field sizes.
    desc.fields = {num("recAct_id"),
                   str("recAct_number", 15),
                   when("recAct_date"),
                   num("recAct_status"),
                   num("mainCargo_code"),
                   num("storage_code"),
                   str("storage_name", 30),
                   str("storage_sname", 7),
                   num("agreement_code"),
                   str("agrNumber", 20),
                   when("agrStartDate"),
                   num("client_code"),
                   str("client_rname", 100),
                   str("client_ename", 100),
                   num("executor_code"),
                   str("executor_rname", 100),
                   str("executor_ename", 100),
                   str("waybillNumber", 30),
                   when("waybillDate"),
                   when("waybillDirectDate"),
                   fixed("carrierType", 1),
                   str("carrierNumber", 30),
                   num("gu12doc_code"),
                   str("gu12doc_number", 40),
                   when("gu12doc_regDate"),
                   num("shippingPlace_code"),
                   str("shippingPlace_type", 10),
                   str("shippingPlace_rname", 60),
                   str("shippingPlace_ename", 60),
                   str("shippingPlace_nativeCode", 10),
                   fixed("shippingCountry_a2code", 2),
                   str("shippingCountry_rname", 100),
                   num("shipper_code"),
                   str("shipper_rname", 100),
                   str("shipper_ename", 100),
                   num("trader_code"),
                   str("trader_rname", 100),
                   str("trader_ename", 100),
                   str("consignee_rname", 255),
                   fixed("destCountry_a2code", 2),
                   str("destCountry_rname", 100),
                   str("destCountry_ename", 100),
                   str("remark", 255),
                   str("remarkSpecial", 255),
                   str("colConfigName", 100),
                   str("EID_STVDR", 38)};
    // Only these fields go to the save procedure; display names such as storage_name or
    // client_rname are not sent.
    desc.saveParams = names({"recAct_id", "recAct_number", "recAct_date", "storage_code", "agreement_code",
                             "carrierType", "carrierNumber", "waybillNumber", "waybillDate", "waybillDirectDate",
                             "gu12doc_code", "shippingPlace_code", "shipper_code", "trader_code", "consignee_rname",
                             "destCountry_a2code", "remark", "remarkSpecial", "colConfigName", "EID_STVDR"});
    // Cleared in the header of a copied act, so the copy needs its own number, vehicle and
    // identifier.
    desc.copyClears = names({"recAct_number", "carrierNumber", "mainCargo_code", "EID_STVDR"});
    desc.getEquals = s(" = ");
    // The header's pickers, built by the same function that headerPicker looks names up in.
    desc.pickers = headerPickers();
    return desc;
}

qv::ItemSpec itemSpec()
{
    qv::ItemSpec desc;
    desc.keyField = s("raItem_id");
    desc.headerRef = s("recAct_code");
    desc.listProc = s("expRecActItems_list");
    desc.saveProc = s("expRecActItem_save");
    desc.dropProc = s("expRecActItem_drop");
    // Without the header reference and the declared cargo key: the save puts
    // them in (after the key, after the declaration).
    desc.saveParams = names(
        {"raItem_id",        "raItem_SN",        "cargo_code",       "cargoDescr",      "containerN",
         "containerT",       "containerS",       "containerF",       "contSeal",        "contWght",
         "splace_code",      "stack",            "raiComWghtGr",     "raiComWghtNt",    "raiComPktCnt",
         "raiComPkgCnt",     "raiComTtlLng",     "raiComTtlVlm",     "packet_code",     "package_code",
         "agrService_code",  "cstmDeclDoc_code", "cstmCargo_code",   "cstmRegDoc",      "contractNo",
         "contractAppendix", "specificationNo",  "orderNo",          "orderDate",       "orderRow",
         "certificateNo",    "certificateDate",  "certificateRow",   "deliveryNo",      "deliveryRow",
         "deliveryTerm_code", "deliveryPlace",   "deliveryLot",      "tareWeight",      "waybillWeight",
         "refuseWeight",     "refusePercent",    "markingFactory",   "markingClient",   "markingBarCode",
         "markingOnBoard",   "maikingPlace",     "maikingPart",      "cargoStandart",   "cargoQuality",
         "cargoMark",        "cargoSizeS",       "cargoSizeT1",      "cargoSizeT2",     "cargoSizeW1",
         "cargoSizeW2",      "cargoSizeL1",      "cargoSizeL2",      "remark",          "remark2",
         "damageDescr",      "ID_STVDR",         "ID_SHPR",          "shpdCargo_code"});
    // The header reference stands at position 1 of the sent parameters, right after the key;
    // itemSaveArguments relies on this to place the declared commodity.
    desc.headerRefAt = 1;
    desc.listEquals = s(" =");
    // Item numbering runs on raItem_SN; replaceItemsFromShipped also finds the first item by it.
    desc.numberField = s("raItem_SN");
    desc.lineCopyClears = itemQuantityFields();
    // Item fields include display names from reference lists (cargo_rname, storage_name,
    // packet_rname) that saveParams leave out.
    desc.fields = {num("raItem_id"),
                   num("recAct_code"),
                   num("raItem_SN"),
                   num("cargo_code"),
                   str("cargo_rshort", 32),
                   str("cargo_rname", 255),
                   str("cargoDescr", 255),
                   str("containerN", 30),
                   str("containerT", 5),
                   str("containerS", 2),
                   decimal("containerF", 4, 2),
                   str("contSeal", 40),
                   decimal("contWght", 6, 2),
                   num("splace_code"),
                   str("splace_name", 20),
                   num("storage_code"),
                   str("storage_name", 30),
                   str("stack", 10),
                   decimal("raiComWghtGr"),
                   decimal("raiComWghtNt"),
                   num("raiComPktCnt"),
                   num("raiComPkgCnt"),
                   decimal("raiComTtlLng"),
                   decimal("raiComTtlVlm"),
                   num("packet_code"),
                   str("packet_rshort", 32),
                   str("packet_rname", 255),
                   num("package_code"),
                   str("package_rshort", 32),
                   str("package_rname", 255),
                   num("agrService_code"),
                   num("agreement_code"),
                   str("comerCargo_nativeCode", 20),
                   str("comerCargo_name", 32),
                   num("cstmDeclDoc_code"),
                   str("cstmDocType_code", 3),
                   str("cstmDocNumber", 23),
                   num("cstmDeclCargo_code"),
                   num("cstmDeclCargo_SN"),
                   str("cstmCargo_code", 12),
                   str("cstmDeclCargo_descr", 255),
                   str("cstmRegDoc", 10),
                   str("contractNo", 60),
                   str("contractAppendix", 60),
                   str("specificationNo", 60),
                   str("orderNo", 60),
                   when("orderDate"),
                   str("orderRow", 60),
                   str("certificateNo", 60),
                   str("certificateDate", 60),
                   str("certificateRow", 60),
                   str("markingFactory", 60),
                   str("markingClient", 60),
                   str("markingBarCode", 60),
                   str("markingOnBoard", 60),
                   str("maikingPlace", 60),
                   str("maikingPart", 60),
                   str("deliveryNo", 60),
                   str("deliveryRow", 60),
                   str("deliveryPlace", 100),
                   fixed("deliveryTerm_code", 3),
                   str("deliveryLot", 60),
                   str("cargoStandart", 60),
                   str("cargoQuality", 60),
                   str("cargoMark", 60),
                   decimal("tareWeight"),
                   decimal("refuseWeight"),
                   decimal("refusePercent", 4, 2),
                   decimal("waybillWeight"),
                   str("cargoSizeT1", 60),
                   str("cargoSizeT2", 60),
                   str("cargoSizeW1", 60),
                   str("cargoSizeW2", 60),
                   str("cargoSizeL1", 60),
                   str("cargoSizeL2", 60),
                   str("cargoSizeS", 60),
                   str("remark", 255),
                   str("remark2", 255),
                   memo("damageDescr"),
                   str("ID_STVDR", 38),
                   str("ID_SHPR", 38),
                   num("shpdCargo_code"),
                   str("latestEntryUser", 30),
                   when("latestEntryDate"),
                   str("deleteRowUser", 30),
                   when("deleteRowDate")};
    return desc;
}

QList<Field> serviceFields()
{
    // The services of an agreement; selectContractService copies agrService_id into the item's
    // agrService_code.
    return {num("agrService_id"),  num("agreement_code"),       decimal("serviceAmount"),
            num("service_code"),   str("service_rname", 255),      num("comerCargo_code"),
            str("comerCargo_name", 32), str("comerCargo_nativeCode", 20), str("serviceGUID", 38)};
}

QList<Field> shippedFields()
{
    // The columns of a shipped-cargo register row; fields with the same name as act or item fields
    // are the ones copied across when the act is filled from the register.
    QList<Field> f = {num("shpdCargo_id"),      str("fileName", 60),          num("fileRowNN"),
                      num("shYear"),            num("shMonth"),            str("entryUser", 30),
                      when("entryDate"),           str("shipperName", 60),       str("ID_SHPR", 38),
                      num("posNo"),             str("trgtRegion", 30),        fixed("carrierType", 1),
                      str("carrierNumber", 30),    str("carrierOwn", 30),        str("containerN", 30),
                      str("containerT", 5),        str("waybillNumber", 30),     when("waybillDate"),
                      str("shippingPlace", 60),    str("gu12doc_number", 60),    when("ariveDate"),
                      str("cstmDocNumber", 23),    str("cstmDocType_code", 3),   str("trader_rname", 255),
                      str("consignee_rname", 255), str("destCountry_rname", 255), str("contractNo", 60),
                      str("contractAppendix", 60), str("specificationNo", 60),   str("orderNo", 60),
                      when("orderDate"),           str("orderRow", 60),          str("certificateNo", 60),
                      str("certificateDate", 60),  str("certificateRow", 60),    str("deliveryNo", 60),
                      str("deliveryRow", 60),      fixed("deliveryTerm_code", 3), str("deliveryPlace", 100),
                      str("deliveryLot", 60),      str("cargoDescr", 255),       str("ETSNG", 10),
                      str("packet_rname", 30),     str("package_rname", 30),     decimal("wghtGr"),
                      decimal("wghtNt"),            num("pktCnt"),             num("pkgCnt"),
                      decimal("ttlLng"),            decimal("ttlVlm"),             str("markingFactory", 60),
                      str("markingClient", 60),    str("markingBarCode", 60),    str("markingOnBoard", 60),
                      str("maikingPlace", 60),     str("maikingPart", 60),       str("cargoStandart", 60),
                      str("cargoQuality", 60),     str("cargoMark", 60),         decimal("tareWeight"),
                      decimal("refuseWeight"),      decimal("refusePercent", 4, 2), decimal("waybillWeight")};
    // The seven size fields are all text of 60 and are appended in this order.
    for (const char *size : {"cargoSizeT1", "cargoSizeT2", "cargoSizeW1", "cargoSizeW2", "cargoSizeL1", "cargoSizeL2",
                             "cargoSizeS"})
        f << str(size, 60);
    // A one-character field named linked ends the row.
    f << str("remark", 255) << str("remark2", 255) << memo("damageDescr") << str("linked", 1);
    return f;
}

QStringList itemShippedFields()
{
    // Item fields filled from a register row in Append mode, each only while the item's value is
    // still null.
    return names({"cargoDescr",     "containerN",     "containerT",        "packet_rname",     "package_rname",
                  "cstmDocType_code", "cstmDocNumber", "contractNo",       "contractAppendix", "specificationNo",
                  "orderNo",        "orderDate",      "orderRow",          "certificateNo",    "certificateDate",
                  "certificateRow", "markingFactory", "markingClient",     "markingBarCode",   "markingOnBoard",
                  "maikingPlace",   "maikingPart",    "deliveryNo",        "deliveryRow",      "deliveryPlace",
                  "deliveryTerm_code", "deliveryLot", "cargoStandart",     "cargoQuality",     "cargoMark",
                  "tareWeight",     "refuseWeight",   "refusePercent",     "waybillWeight",    "cargoSizeT1",
                  "cargoSizeT2",    "cargoSizeW1",    "cargoSizeW2",       "cargoSizeL1",      "cargoSizeL2",
                  "cargoSizeS",     "remark",         "remark2",           "damageDescr",      "ID_SHPR"});
}

namespace {

// In the order the lists were drawn up: the button or column, the picked
// entity, its filter and the filter's caption, the field it opens on and what
// it copies (reply column -> act or item field).
qv::PickerSpec picker(QString name, TGUID entity, QString filter, QString caption, QString opensOn,
                      QList<QPair<QString, QString>> copies)
{
    // The caption is not part of the brace initialiser, so it is set after it.
    qv::PickerSpec p{std::move(name), entity, std::move(filter), std::move(opensOn), std::move(copies)};
    p.filterCaption = std::move(caption);
    return p;
}

} // namespace

QStringList itemQuantityFields()
{
    // These six quantities are also the line copy clears of the item spec.
    return names({"raiComWghtGr", "raiComWghtNt", "raiComPktCnt", "raiComPkgCnt", "raiComTtlLng", "raiComTtlVlm"});
}

QList<qv::PickerSpec> headerPickers()
{
    // Each entry names the header control, the list it picks from, an optional filter with its
    // caption, the field it opens on and the reply-to-header copies. Example: a storage pick
    // copies storage_id into storage_code and the storage's names beside it.
    return {
        picker(s("dbeStorageName"), DocID_Storages, {}, {}, s("storage_code"),
               {{s("storage_id"), s("storage_code")}, {s("storage_name"), s("storage_name")},
                {s("storage_sname"), s("storage_sname")}}),
        picker(s("dbeShipperRname"), DocID_Partners, s("shipper_role = 1"), s("Отправители"), s("shipper_code"),
               {{s("partner_id"), s("shipper_code")}, {s("partner_rname"), s("shipper_rname")},
                {s("partner_ename"), s("shipper_ename")}}),
        picker(s("dbeTrader"), DocID_Partners, s("trader_role = 1"), s("Трейдер"), s("trader_code"),
               {{s("partner_id"), s("trader_code")}, {s("partner_rname"), s("trader_rname")},
                {s("partner_ename"), s("trader_ename")}}),
        picker(s("dbeConsigneeRname"), DocID_Consignees, {}, {}, s("consignee_rname"),
               {{s("consignee_rname"), s("consignee_rname")}}),
        picker(s("dbeDestCountry_rname"), DocID_Countries, {}, {}, s("destCountry_a2code"),
               {{s("country_a2id"), s("destCountry_a2code")}, {s("country_rname"), s("destCountry_rname")},
                {s("country_ename"), s("destCountry_ename")}}),
        picker(s("dbeShippingPlace"), DocID_DockPlaces, {}, {}, s("shippingPlace_code"),
               {{s("dockPlace_id"), s("shippingPlace_code")}, {s("dockPlace_type"), s("shippingPlace_type")},
                {s("dockPlace_rname"), s("shippingPlace_rname")}, {s("dockPlace_ename"), s("shippingPlace_ename")},
                {s("dockPlace_nativeCode"), s("shippingPlace_nativeCode")}, {s("country_a2code"), s("shippingCountry_a2code")},
                {s("country_rname"), s("shippingCountry_rname")}}),
        picker(s("dbeGU12doc_number"), DocID_GU12Applications, {}, {}, s("gu12doc_code"),
               {{s("gu12doc_id"), s("gu12doc_code")}, {s("gu12doc_number"), s("gu12doc_number")},
                {s("gu12doc_regDate"), s("gu12doc_regDate")}}),
        picker(s("dbeAgrNumber"), DocID_Agreements, {}, {}, s("agreement_code"),
               {{s("agreement_id"), s("agreement_code")}, {s("agrNumber"), s("agrNumber")},
                {s("agrStartDate"), s("agrStartDate")}, {s("client_code"), s("client_code")},
                {s("client_rname"), s("client_rname")}, {s("client_ename"), s("client_ename")},
                {s("executor_code"), s("executor_code")}, {s("executor_rname"), s("executor_rname")},
                {s("executor_ename"), s("executor_ename")}}),
    };
}

const qv::PickerSpec *headerPicker(const QString &name)
{
    // Built once on first use; the returned pointer stays valid for the rest of the program.
    // Unknown names give nullptr, and the callers here dereference the result, so they pass only
    // names listed in headerPickers.
    static const QList<qv::PickerSpec> pickers = headerPickers();
    for (const qv::PickerSpec &p : pickers)
        if (p.name == name)
            return &p;
    return nullptr;
}

QList<qv::PickerSpec> itemPickers()
{
    // Packing types serve two columns: the same reply columns fill packet_* for the pieces and
    // package_* for the packaging.
    return {
        picker(s("cargo_rshort"), DocID_Cargoes, {}, {}, s("cargo_code"),
               {{s("cargo_id"), s("cargo_code")}, {s("cargo_rshort"), s("cargo_rshort")}, {s("cargo_rname"), s("cargo_rname")}}),
        picker(s("splace_name"), DocID_StoragePlaces, {}, {}, s("splace_code"),
               {{s("splace_id"), s("splace_code")}, {s("splace_name"), s("splace_name")},
                {s("storage_code"), s("storage_code")}, {s("storage_name"), s("storage_name")}}),
        picker(s("packet_rshort"), DocID_Packings, {}, {}, s("packet_code"),
               {{s("packet_id"), s("packet_code")}, {s("packet_rshort"), s("packet_rshort")},
                {s("packet_rname"), s("packet_rname")}}),
        picker(s("package_rshort"), DocID_Packings, {}, {}, s("package_code"),
               {{s("packet_id"), s("package_code")}, {s("packet_rshort"), s("package_rshort")},
                {s("packet_rname"), s("package_rname")}}),
        picker(s("deliveryTerm_code"), DocID_DeliveryTerms, {}, {}, s("deliveryTerm_code"),
               {{s("deliveryTerm_id"), s("deliveryTerm_code")}}),
        picker(s("contractNo"), DocID_ShipperContracts, {}, {}, s("contractNo"), {{s("contractNo"), s("contractNo")}}),
        picker(s("cstmDocNumber"), DocID_CustomsDeclarations, {}, {}, s("cstmDeclDoc_code"),
               {{s("cstmDocType_code"), s("cstmDocType_code")}, {s("cstmDocNumber"), s("cstmDocNumber")},
                {s("cstmDeclDoc_id"), s("cstmDeclDoc_code")}}),
        picker(s("cstmCargo_code"), DocID_CustomsCargoCodes, {}, {}, s("cstmCargo_code"),
               {{s("cstmCargo_code"), s("cstmCargo_code")}}),
    };
}

const qv::PickerSpec *itemPicker(const QString &field)
{
    static const QList<qv::PickerSpec> pickers = itemPickers();
    // The full cargo name column opens the same picker as the short name.
    const QString key = field == QLatin1String("cargo_rname") ? s("cargo_rshort") : field;
    for (const qv::PickerSpec &p : pickers)
        if (p.name == key)
            return &p;
    return nullptr;
}

} // namespace warehouse

// ============================================================================ RecActEditor

RecActEditor::RecActEditor()
    : HeaderItemsEditor(warehouse::headerSpec(), warehouse::itemSpec())
{
}

void RecActEditor::closeDocuments()
{
    HeaderItemsEditor::closeDocuments();
    // The cached services belong to the closed act, so the next service choice loads them again.
    m_services.close();
}

void RecActEditor::startNew()
{
    HeaderItemsEditor::startNew();
    // A new act starts with its header and one blank item, both in insert state.
    m_itemData.edit();
}

// False when the blank line cannot be started, the extra items cannot be dropped, or a field
// cannot be cleared.
bool RecActEditor::copyItems()
{
    // An act without items starts the copy with a blank one, as a new act does.
    if (m_itemData.isEmpty())
        return m_itemData.edit();
    // The first item remains, without its key, quantities and own identifiers;
    // the others leave no trace for the save to drop.
    return keepFirstItem() && clearFields(m_itemData, kItemCopyClears);
}

bool RecActEditor::saveReply(const QString &sql)
{
    QByteArray reply;
    // The caller reads what the save returned from m_buffer, as itemSaveArguments does with
    // cstmDeclCargo_id.
    return m_sql.open(sql, &reply) && saveReplyOk(reply);
}

bool RecActEditor::itemSaveArguments(ClientDataSet &data, const qv::ItemSpec &desc, QStringList &params)
{
    // With no position or commodity code, or with either blank, the item is saved with a null
    // declared commodity.
    QString declared = QStringLiteral("null");
    const QString sn = data.text(data.fieldIndex(u"cstmDeclCargo_SN"));
    const QString code = data.text(data.fieldIndex(u"cstmCargo_code"));
    if (!sn.isEmpty() && !code.isEmpty()) {
        // The declaration document, position and commodity code, each in SQL parameter form, go to
        // the check procedure.
        const QString check = m_sql.call(
            QStringLiteral("cstmDeclCargo_saveWitnCheck"),
            u' ' + QStringList{FieldToSQLParam(data, u"cstmDeclDoc_code"), FieldToSQLParam(data, u"cstmDeclCargo_SN"),
                               FieldToSQLParam(data, u"cstmCargo_code")}
                       .join(QStringLiteral(", ")));
        // A failed check fails the item's arguments.
        if (!saveReply(check))
            return false;
        declared = m_buffer.text(m_buffer.fieldIndex(u"cstmDeclCargo_id"));
        // An empty id in the reply is sent as null as well.
        if (declared.isEmpty())
            declared = QStringLiteral("null");
    }
    // Right after the declaration; the header reference stands before it.
    const int declaration = int(desc.saveParams.indexOf(QStringLiteral("cstmDeclDoc_code")));
    // params already holds the header reference at headerRefAt, so when that comes before the
    // declaration the insert moves one further. Example: cstmDeclDoc_code is at 21 of saveParams
    // and headerRefAt is 1, giving 21 + 1 + 1 = 23, right after the declaration, which now stands
    // at 22.
    const int at = declaration + 1 + (desc.headerRefAt >= 0 && desc.headerRefAt <= declaration ? 1 : 0);
    params.insert(at, QStringLiteral("@cstmDeclCargo_code = ") + declared);
    return true;
}

bool RecActEditor::postEdits(QString *error)
{
    // The base posting runs first; if it fails, its error stands and the declaration check is not
    // made.
    if (!postPending(error))
        return false;
    const QString unlinked = warehouse::unlinkedDeclarationError(m_itemData);
    // error is written only when a pointer is given, but the result is false either way.
    if (!unlinked.isEmpty() && error)
        *error = unlinked;
    return unlinked.isEmpty();
}

bool RecActEditor::postPending(QString *error)
{
    // The base's posting without this class's declaration check, for steps that must post before
    // the check can apply.
    return HeaderItemsEditor::postEdits(error);
}

bool RecActEditor::leaveItem()
{
    // A new act always has its first item, filled in or not: that one is
    // posted as it stands; any later untouched line is dropped as elsewhere,
    // and so is an untouched line of a stored act that has no items.
    const bool newAct = m_doc.isActive() && m_doc.isNull(m_doc.fieldIndex(m_header.keyField));
    // Only while the new act's first line is still being inserted and nothing is posted yet; any
    // other case goes to the base rule.
    if (newAct && m_itemData.state() == qv::DataSetState::Insert && m_itemData.isEmpty())
        return m_itemData.post();
    return HeaderItemsEditor::leaveItem();
}

std::vector<QVariant> RecActEditor::currentItemValues() const
{
    std::vector<QVariant> row;
    // One value per field index of the current item; an empty vector when there is no item.
    if (m_itemData.isActive() && !m_itemData.isEmpty())
        for (int f = 0; f < m_itemData.fieldCount(); ++f)
            row.push_back(m_itemData.value(f));
    return row;
}

// ---------------------------------------------------------------------------- pickers

bool RecActEditor::contractChanged()
{
    // Services belong to the old agreement; closing the cache makes selectContractService load the
    // new one.
    m_services.close();
    if (!m_itemData.isActive())
        return true;
    const QStringList cleared = {QStringLiteral("agreement_code"), QStringLiteral("agrService_code"),
                                 QStringLiteral("comerCargo_nativeCode"), QStringLiteral("comerCargo_name")};
    // A pending line is posted first, so the loop below starts every edit from a posted record.
    if (!postIfEditing(m_itemData))
        return false;
    // Over the lines as they are now: a grid sorted by a cleared column moves
    // each line as it is posted.
    for (qv::Bookmark bm : m_itemData.visibleRows())
        if (!m_itemData.gotoBookmark(bm) || !m_itemData.edit() || !clearFields(m_itemData, cleared)
            || !m_itemData.post())
            return false;
    // The cursor is left on the first line.
    m_itemData.first();
    return true;
}

int RecActEditor::pickContract(IQvExtention *caller)
{
    // Agreement fields on the items are cleared only after a completed pick; the result of that
    // clearing is not returned.
    const int result = pick(*warehouse::headerPicker(QStringLiteral("dbeAgrNumber")), caller);
    if (result == resOk)
        contractChanged();
    return result;
}

QString RecActEditor::pickShipperContract(IQvExtention *caller)
{
    // Contracts are filtered by shipper, so none can be picked before a shipper is set; the
    // message is returned for the caller to show.
    if (!m_doc.isActive() || m_doc.isEmpty() || m_doc.isNull(m_doc.fieldIndex(u"shipper_code")))
        return QStringLiteral("Отправитель не указан");
    // The shipper's code goes to the contract picker as its condition.
    const QString condition = QStringLiteral("@shipper_code = ") + m_doc.text(m_doc.fieldIndex(u"shipper_code"));
    // After a completed pick the appendix and specification, which belonged to the previous
    // contract, are cleared. Empty text is returned whether the pick went through or not.
    if (pickItem(*warehouse::itemPicker(QStringLiteral("contractNo")), caller, condition) == resOk && m_itemData.edit()
        && clearFields(m_itemData, {QStringLiteral("contractAppendix"), QStringLiteral("specificationNo")}))
        m_itemData.post();
    return {};
}

int RecActEditor::pickCustomsDeclaration(IQvExtention *caller)
{
    // A cancelled or failed pick leaves the earlier commodity in place and opens nothing more.
    const int result = pickItem(*warehouse::itemPicker(QStringLiteral("cstmDocNumber")), caller);
    if (result != resOk)
        return result;
    // The declaration's earlier commodity goes with it.
    if (m_itemData.edit()
        && clearFields(m_itemData, {QStringLiteral("cstmDeclCargo_code"), QStringLiteral("cstmDeclCargo_SN"),
                                    QStringLiteral("cstmCargo_code"), QStringLiteral("cstmDeclCargo_descr")}))
        m_itemData.post();
    // The commodity code picker opens straight after; its result is not returned.
    pickCustomsCargoCode(caller);
    return result;
}

int RecActEditor::pickCustomsCargoCode(IQvExtention *caller)
{
    return pickItem(*warehouse::itemPicker(QStringLiteral("cstmCargo_code")), caller);
}

QString RecActEditor::selectContractService(const std::function<bool()> &chooseAmongMany)
{
    // Services come from the header's agreement, so without one there is nothing to list.
    if (!m_doc.isActive() || m_doc.isEmpty() || m_doc.isNull(m_doc.fieldIndex(u"agreement_code")))
        return QStringLiteral("Договор не указан");
    // Services are loaded once and cached until contractChanged or closeDocuments close them; the
    // rows are filtered by kCargoHandlingFilter and the counts below decide what follows.
    if (!m_services.isActive()) {
        QByteArray reply;
        const QString sql = m_sql.call(QStringLiteral("cmrAgrService_list"),
                                       QStringLiteral(" @agreement_code = ")
                                           + m_doc.text(m_doc.fieldIndex(u"agreement_code")));
        // A failed query or an unreadable reply returns empty text, with no message and the item
        // unchanged.
        if (!m_sql.open(sql, &reply))
            return {};
        if (!qv::loadIntoFields(m_services, warehouse::serviceFields(), reply) || !m_services.isActive())
            return {};
        m_services.setFilterText(warehouse::kCargoHandlingFilter);
        m_services.setFiltered(true);
        m_services.first();
    }
    if (m_services.recordCount() == 0)
        return QStringLiteral("Выбранный договор не содержит услуги ПРР");
    if (m_services.recordCount() > 1) {
        // With several services the chooser must pick one and leave it current; no chooser or a
        // refusal changes nothing.
        if (!chooseAmongMany || !chooseAmongMany())
            return {};
    } else {
        m_services.first();
    }
    // The item is put into edit and left there; it is not posted here.
    if (!m_itemData.isActive() || !m_itemData.edit())
        return {};
    m_itemData.setValue(u"agreement_code", m_services.value(u"agreement_code"));
    // The service's own id becomes the item's service code; the other three copy by name.
    m_itemData.setValue(u"agrService_code", m_services.value(u"agrService_id"));
    m_itemData.setValue(u"comerCargo_nativeCode", m_services.value(u"comerCargo_nativeCode"));
    m_itemData.setValue(u"comerCargo_name", m_services.value(u"comerCargo_name"));
    return {};
}

// ---------------------------------------------------------------------------- layouts

QString RecActEditor::layoutName()
{
    // Empty when no header is open; a null stored value also gives empty text.
    if (!m_doc.isActive() || m_doc.isEmpty())
        return {};
    return m_doc.value(u"colConfigName").toString();
}

bool RecActEditor::setLayoutName(const QString &name)
{
    // An empty name is stored as null; the header is left in edit.
    if (!m_doc.isActive() || !m_doc.edit())
        return false;
    return m_doc.setValue(u"colConfigName", name.isEmpty() ? qv::nullVariant() : QVariant(name));
}

// ---------------------------------------------------------------------------- shipped cargo

bool RecActEditor::applyShipped(ClientDataSet &registerRows, const std::vector<qv::Bookmark> &chosen, ApplyMode mode,
                                const PickPacket &pickPacket, const Confirm &confirm)
{
    // Ids of items that load orders ship from; only Replace fills it, and replaceItemsFromShipped
    // leaves those items in place.
    QSet<int> kept;
    if (mode == ApplyMode::Replace) {
        // Items a load order ships from stay on the act (the order would lose
        // its cargo), so the act ends up with more than the chosen rows: the
        // clerk hears which and why before anything changes.
        postIfEditing(m_itemData);
        QMap<int, QString> used;
        // A failed load order query stops the whole apply before anything changes.
        if (!itemsUsedByLoadOrders(&used))
            return false;
        QList<warehouse::KeptItem> told;
        bool othersLeave = false;
        const int key = m_itemData.fieldIndex(u"raItem_id");
        const int number = m_itemData.fieldIndex(u"raItem_SN");
        for (m_itemData.first(); !m_itemData.eof(); m_itemData.next()) {
            // An item without a key has not been saved, so no order can use it and it leaves.
            const int id = m_itemData.isNull(key) ? 0 : m_itemData.value(key).toInt();
            if (id == 0 || !used.contains(id)) {
                othersLeave = true;
                continue;
            }
            kept.insert(id);
            // Each kept item is named by its raItem_SN, or by its record number when that is null.
            told.append({m_itemData.isNull(number) ? m_itemData.recNo() : m_itemData.value(number).toInt(), used[id]});
        }
        m_itemData.first();
        // The question is asked only when some item stays; with no confirm callback the apply goes
        // on, and a refusal returns false with nothing changed.
        if (!told.isEmpty() && confirm && !confirm(warehouse::keptItemsQuestion(told, othersLeave)))
            return false;
    }
    // The header is filled first from the register row, then the items by mode.
    applyShippedHeader(registerRows, mode, pickPacket);
    if (mode == ApplyMode::Replace)
        replaceItemsFromShipped(registerRows, chosen, kept);
    else
        linkShippedCargo(registerRows, mode);
    // One document type is shared by every item below, so the clerk picks it at most once per
    // apply. Example: three items with new declaration numbers need one type pick, as long as the
    // first pick succeeds.
    QString docType;
    postIfEditing(m_itemData);
    // Lines without a declaration are gathered first and visited after, so posting an edited line
    // cannot shift the walk.
    std::vector<qv::Bookmark> unlinked;
    for (m_itemData.first(); !m_itemData.eof(); m_itemData.next())
        if (m_itemData.isNull(m_itemData.fieldIndex(u"cstmDeclDoc_code")))
            unlinked.push_back(m_itemData.bookmark());
    for (qv::Bookmark bm : unlinked)
        if (m_itemData.gotoBookmark(bm)) {
            ensureCustomsDeclaration(docType, pickPacket);
            postIfEditing(m_itemData);
        }
    // The cursor ends on the first line and the result is true whatever the declaration steps did.
    m_itemData.first();
    return true;
}

void RecActEditor::applyShippedHeader(const ClientDataSet &row, ApplyMode mode, const PickPacket &pickPacket)
{
    // Without an open header, or if it cannot be edited, nothing is copied.
    if (!m_doc.isActive() || !m_doc.edit())
        return;
    for (int f = 0; f < m_doc.fieldCount(); ++f) {
        const QString name = m_doc.field(f).name;
        // The consignee and trader names are never copied by name; the trader is looked up below.
        if (name == QLatin1String("consignee_rname") || name == QLatin1String("trader_rname"))
            continue;
        const int from = row.fieldIndex(name);
        if (from < 0)
            continue;
        // Replace overwrites every field the register row also has; other modes fill only the
        // header fields that are null.
        if (mode == ApplyMode::Replace || m_doc.isNull(f))
            m_doc.setValue(f, row.value(from));
    }
    // An act without a number takes the register row's ID_SHPR.
    if (m_doc.text(m_doc.fieldIndex(u"recAct_number")).isEmpty())
        m_doc.setValue(u"recAct_number", row.value(u"ID_SHPR"));
    // A register arrival date always becomes the direct waybill date, whatever the mode.
    if (!row.isNull(row.fieldIndex(u"ariveDate")))
        m_doc.setValue(u"waybillDirectDate", row.value(u"ariveDate"));
    const QString trader = row.text(row.fieldIndex(u"trader_rname"));
    // With no trader name in the row, the trader fields stay as they are.
    if (trader.isEmpty())
        return;
    QString quoted = trader;
    // Single quotes are doubled so the name stays one SQL text literal.
    quoted.replace(u'\'', QStringLiteral("''"));
    QByteArray reply;
    if (!m_sql.open(m_sql.call(QStringLiteral("refPartners_list"), QStringLiteral(" @partner_esname = '") + quoted + u'\''),
                    &reply))
        return;
    m_buffer.close();
    if (!m_buffer.loadPacket(reply))
        return;
    // Two or more matches are resolved by the clerk through pickPacket; with no callback, a cancel
    // or an unreadable pick, the trader fields stay as they were.
    if (m_buffer.recordCount() >= 2) {
        const QByteArray picked = pickPacket ? pickPacket(DocID_Partners) : QByteArray();
        m_buffer.close();
        if (picked.isEmpty() || !m_buffer.loadPacket(picked))
            return;
    }
    m_buffer.first();
    // One match is used as it is; no match clears the trader code and both names.
    const bool any = m_buffer.isActive() && !m_buffer.isEmpty();
    // The header is put into edit again before the trader fields are set.
    if (!m_doc.edit())
        return;
    m_doc.setValue(u"trader_code", any ? m_buffer.value(u"partner_id") : qv::nullVariant());
    m_doc.setValue(u"trader_rname", any ? m_buffer.value(u"partner_rname") : qv::nullVariant());
    m_doc.setValue(u"trader_ename", any ? m_buffer.value(u"partner_ename") : qv::nullVariant());
}

void RecActEditor::linkShippedCargo(const ClientDataSet &row, ApplyMode mode)
{
    // The register fields that can fill empty item fields in Append mode.
    const QStringList carried = warehouse::itemShippedFields();
    // A pending line is posted before the walk starts editing lines one by one.
    postIfEditing(m_itemData);
    // Over the lines as they are now: a grid sorted by a carried column moves
    // each line as it is posted.
    for (qv::Bookmark bm : m_itemData.visibleRows()) {
        if (!m_itemData.gotoBookmark(bm) || !m_itemData.edit())
            continue;
        // Every visible item is linked to the register row, whatever the mode.
        m_itemData.setValue(u"shpdCargo_code", row.value(u"shpdCargo_id"));
        if (mode == ApplyMode::Append) {
            // Fills what the item does not hold yet, as the header step does.
            for (const QString &name : carried) {
                const int from = row.fieldIndex(name);
                const int to = m_itemData.fieldIndex(name);
                if (from >= 0 && to >= 0 && !row.isNull(from) && m_itemData.isNull(to))
                    m_itemData.setValue(to, row.value(from));
            }
        }
        // Lines that cannot be reached or edited are skipped; the rest are posted one by one.
        m_itemData.post();
    }
    m_itemData.first();
    // The header is left in edit after the items have changed.
    m_doc.edit();
}

void RecActEditor::replaceItemsFromShipped(ClientDataSet &registerRows, const std::vector<qv::Bookmark> &chosen,
                                           const QSet<int> &kept)
{
    // A pending line is posted so the template and the walk see stored values.
    postIfEditing(m_itemData);
    // The first item is the template of the new ones. Every item leaves the
    // list, so that the save drops the saved ones: replaced cargo must not stay
    // in stock beside the cargo that replaces it. An item a load order ships
    // from stays: the order would lose its cargo. The first item is the
    // first by number, whatever the grid's sort shows on top.
    const qv::Bookmark first = qv::ItemNumbers(m_itemData, m_items.numberField).firstLine();
    if (first.isValid())
        m_itemData.gotoBookmark(first);
    // Values of the first item by number, or of the current line when there is none; empty when
    // the act has no items.
    const std::vector<QVariant> source = currentItemValues();
    std::vector<qv::Bookmark> leaving;
    // New items are numbered after the highest kept one. Example: kept items 2 and 5 make the
    // chosen rows 6, 7 and so on; with none kept they start at 1.
    int counter = 1;
    for (m_itemData.first(); !m_itemData.eof(); m_itemData.next()) {
        const int id = m_itemData.isNull(m_itemData.fieldIndex(u"raItem_id")) ? 0 : m_itemData.value(u"raItem_id").toInt();
        if (id != 0 && kept.contains(id))
            counter = std::max(counter, m_itemData.value(u"raItem_SN").toInt() + 1);
        else
            leaving.push_back(m_itemData.bookmark());
    }
    // Removal runs from the last gathered line back to the first; a line that cannot be reached or
    // removed ends the replacement, and lines removed so far stay removed.
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it)
        if (!m_itemData.gotoBookmark(*it) || !m_itemData.remove())
            return;
    // Beyond the copy clears, the template also loses its customs declaration, so each new item is
    // linked afresh by applyShipped's declaration step.
    static const QStringList templateClears = {
        QStringLiteral("raItem_id"),     QStringLiteral("recAct_code"),   QStringLiteral("raiComWghtGr"),
        QStringLiteral("raiComWghtNt"),  QStringLiteral("raiComTtlLng"),  QStringLiteral("raiComTtlVlm"),
        QStringLiteral("raiComPktCnt"),  QStringLiteral("raiComPkgCnt"),  QStringLiteral("tareWeight"),
        QStringLiteral("waybillWeight"), QStringLiteral("refuseWeight"),  QStringLiteral("refusePercent"),
        QStringLiteral("remark"),        QStringLiteral("remark2"),       QStringLiteral("cstmDeclDoc_code"),
        QStringLiteral("cstmDocType_code"), QStringLiteral("cstmDocNumber"), QStringLiteral("cstmDeclCargo_code"),
        QStringLiteral("ID_STVDR"),      QStringLiteral("ID_SHPR")};
    // The template is appended as a new line, filled from the saved values, cleared and posted; it
    // is itself the first new item.
    if (!m_itemData.append())
        return;
    for (int f = 0; f < int(source.size()); ++f)
        m_itemData.setValue(f, source[f]);
    if (!clearFields(m_itemData, templateClears) || !m_itemData.post())
        return;
    // Values of the cleared template, which each later chosen row starts from.
    const std::vector<QVariant> templ = currentItemValues();
    // The template line is put back into edit, so the first chosen row fills it instead of a new
    // line.
    m_itemData.edit();
    const QList<QPair<QString, QString>> quantities = {
        {QStringLiteral("raiComWghtGr"), QStringLiteral("wghtGr")}, {QStringLiteral("raiComWghtNt"), QStringLiteral("wghtNt")},
        {QStringLiteral("raiComTtlLng"), QStringLiteral("ttlLng")}, {QStringLiteral("raiComTtlVlm"), QStringLiteral("ttlVlm")},
        {QStringLiteral("raiComPktCnt"), QStringLiteral("pktCnt")}, {QStringLiteral("raiComPkgCnt"), QStringLiteral("pkgCnt")}};
    // Bookmarks that no longer reach a register row are skipped without using a number.
    for (qv::Bookmark bm : chosen) {
        if (!registerRows.gotoBookmark(bm))
            continue;
        // Once a line is posted, each further chosen row appends a copy of the template; a failed
        // append stops the loop.
        if (!isEditing(m_itemData)) {
            if (!m_itemData.append())
                break;
            for (int f = 0; f < int(templ.size()); ++f)
                m_itemData.setValue(f, templ[f]);
        }
        // Every register value with an item field of the same name is copied unless it is null, in
        // which case the template's value stays.
        for (int f = 0; f < m_itemData.fieldCount(); ++f) {
            const int from = registerRows.fieldIndex(m_itemData.field(f).name);
            if (from >= 0 && !registerRows.isNull(from))
                m_itemData.setValue(f, registerRows.value(from));
        }
        m_itemData.setValue(u"shpdCargo_code", registerRows.value(u"shpdCargo_id"));
        // Quantities come from register columns of other names, and a null register value clears
        // the quantity instead of keeping the template's.
        for (const auto &[to, from] : quantities)
            m_itemData.setValue(to, registerRows.isNull(registerRows.fieldIndex(from)) ? qv::nullVariant()
                                                                                       : registerRows.value(from));
        m_itemData.setValue(u"raItem_SN", counter++);
        m_itemData.post();
    }
    // With no chosen row read, the template line is still in edit here and is posted as an item.
    postIfEditing(m_itemData);
    m_itemData.first();
}

bool RecActEditor::itemsUsedByLoadOrders(QMap<int, QString> *used)
{
    // The map is emptied first, so it holds only this act's items.
    used->clear();
    const QVariant key = m_doc.isActive() && !m_doc.isEmpty() ? m_doc.value(u"recAct_id") : QVariant();
    // A new act: true with an empty map, and no query is sent.
    if (qv::hasNoValue(key))
        return true; // a new act: no order can use its items yet
    QByteArray reply;
    if (!m_sql.open(m_sql.call(QStringLiteral("expRecActItems_loadOrders"), QStringLiteral(" @recAct_code = ") + key.toString()),
                    &reply))
        return false;
    ClientDataSet rows;
    if (!rows.loadPacket(reply))
        return false;
    for (rows.first(); !rows.eof(); rows.next())
        used->insert(rows.value(u"raItem_id").toInt(), rows.value(u"loadOrder_number").toString());
    return true;
}

void RecActEditor::ensureCustomsDeclaration(QString &docType, const PickPacket &pickPacket)
{
    // An item that cannot be edited is left unlinked.
    if (!m_itemData.edit())
        return;
    QByteArray reply;
    // The declaration number goes to the check procedure in SQL parameter form.
    if (!m_sql.open(m_sql.call(QStringLiteral("cstmDeclDoc_check"), u' ' + FieldToSQLParam(m_itemData, u"cstmDocNumber")),
                    &reply))
        return;
    m_buffer.close();
    // Only exactly one match links the item to it; no match or several lead on to making a new
    // declaration.
    if (m_buffer.loadPacket(reply) && m_buffer.fieldCount() >= 1 && m_buffer.recordCount() == 1) {
        m_buffer.first();
        m_itemData.setValue(u"cstmDeclDoc_code", m_buffer.value(u"cstmDeclDoc_id"));
        m_itemData.setValue(u"cstmDocType_code", m_buffer.value(u"cstmDocType_code"));
        return;
    }
    // A declaration is known by its number: none is made without one (it would
    // stay behind, committed, whatever becomes of the act).
    if (m_itemData.text(m_itemData.fieldIndex(u"cstmDocNumber")).trimmed().isEmpty())
        return;
    if (docType.isEmpty()) {
        const QByteArray picked = pickPacket ? pickPacket(DocID_CustomsDocTypes) : QByteArray();
        ClientDataSet types;
        // No callback, a cancel or an empty pick leaves the item unlinked and docType empty, so
        // the next item asks again.
        if (picked.isEmpty() || !types.loadPacket(picked) || types.isEmpty())
            return;
        types.first();
        docType = types.value(u"cstmDocType_id").toString();
        // A picked type with an empty id is treated like no pick.
        if (docType.isEmpty())
            return;
    }
    QString quotedType = docType;
    quotedType.replace(u'\'', QStringLiteral("''"));
    // The new declaration has the picked type, status 0, the item's number, null dates and zero
    // totals.
    const QString sql = m_sql.call(
        QStringLiteral("cstmDeclDoc_save"),
        QStringLiteral(" @cstmDeclDoc_id = null, @cstmDocType_code = '") + quotedType
            + QStringLiteral("', @cstmDocStatus = 0, @cstmDocNumber = ") + FieldValueToSQL(m_itemData, u"cstmDocNumber")
            + QStringLiteral(", @dateBegin = null, @dateReturn = null, @totalWeightGross = 0, @totalWeightNett = 0, "
                             "@totalPlaceCount = 0, @totalCargoAmount = 0"));
    // A failed save leaves the item in edit and unlinked.
    if (!saveReply(sql))
        return;
    // The new declaration's id is read from the save reply in m_buffer.
    m_itemData.setValue(u"cstmDeclDoc_code", m_buffer.value(u"cstmDeclDoc_id"));
    m_itemData.setValue(u"cstmDocType_code", docType);
}

// ---------------------------------------------------------------------------- the item grid

namespace warehouse {

// Groups the kept item numbers by load order in the order the orders first appear and sorts the
// numbers within each. The first clause carries the verb and later ones a dash; singular or plural
// follows that order's count, the closing verb the total kept count. Example: (3, A), (1, A), (2,
// B) gives "Позиции 1, 3 используются в поручении A, позиция 2 — в поручении B", then the closing
// words and the question.
QString keptItemsQuestion(const QList<KeptItem> &kept, bool othersLeave)
{
    // One clause per load order, in the order the items come.
    QStringList orders;
    QMap<QString, QList<int>> numbers;
    for (const KeptItem &k : kept) {
        if (!numbers.contains(k.loadOrder))
            orders << k.loadOrder;
        numbers[k.loadOrder] << k.number;
    }
    QStringList clauses;
    for (const QString &order : std::as_const(orders)) {
        QList<int> list = numbers.value(order);
        std::sort(list.begin(), list.end());
        QStringList shown;
        for (int n : list)
            shown << QString::number(n);
        const bool one = list.size() == 1;
        QString clause = QString(one ? s("позиция ") : s("позиции ")) + shown.join(QStringLiteral(", "));
        if (clauses.isEmpty())
            clause += one ? s(" используется в поручении ") : s(" используются в поручении ");
        else
            clause += s(" — в поручении ");
        clauses << clause + order;
    }
    QString text = clauses.join(QStringLiteral(", "));
    // Only the first letter of the joined text is raised to upper case.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    text += kept.size() == 1 ? s(": она останется в акте") : s(": они останутся в акте");
    text += s(", а выбранный груз будет добавлен новыми позициями");
    // The sentence about the remaining items being removed is added only when othersLeave is set.
    if (othersLeave)
        text += s("; остальные позиции акта будут удалены");
    return text + s(". Продолжить?");
}

QString unlinkedDeclarationError(const ClientDataSet &items)
{
    // No open items give no message.
    if (!items.isActive())
        return {};
    ClientDataSet rows;
    // A cloned cursor walks the items, so the caller's current line does not move.
    rows.cloneCursor(items, true);
    const int doc = rows.fieldIndex(u"cstmDeclDoc_code");
    const int sn = rows.fieldIndex(u"cstmDeclCargo_SN");
    const int code = rows.fieldIndex(u"cstmCargo_code");
    const int number = rows.fieldIndex(u"raItem_SN");
    const int key = rows.fieldIndex(u"raItem_id");
    for (rows.first(); !rows.eof(); rows.next()) {
        // Only what the save sends: an item stored so earlier is not this save's concern.
        const auto status = rows.updateStatus();
        // Rows neither inserted nor modified are skipped only when they have a key; unsaved rows
        // are always checked.
        if (status != qv::UpdateStatus::Inserted && status != qv::UpdateStatus::Modified && !rows.isNull(key))
            continue;
        // An item with a declaration document, or without both a position and a commodity code, is
        // in order.
        if (!rows.isNull(doc) || rows.text(sn).isEmpty() || rows.text(code).isEmpty())
            continue;
        // The first offending item is named by raItem_SN, or by its record number when that is
        // null.
        const QString item = s("Позиция ") + (rows.isNull(number) ? QString::number(rows.recNo()) : rows.text(number));
        const QString declared = rows.text(rows.fieldIndex(u"cstmDocNumber")).trimmed();
        const QString columns = s("«таможенная декларация, поз.» и «таможенная декларация, код товара»");
        // The message depends on whether a declaration number was typed: with none, the clerk is
        // told to choose a declaration; with one, that it was not chosen from the list.
        if (declared.isEmpty())
            return item + s(": не выбрана таможенная декларация, а ") + columns
                   + s(" заполнены. Выберите декларацию кнопкой в колонке «таможенная декларация, номер» или "
                       "очистите эти колонки.");
        return item + s(": декларация ") + declared
               + s(" не выбрана из списка таможенных деклараций. Выберите её кнопкой в колонке "
                   "«таможенная декларация, номер» или очистите ")
               + columns + u'.';
    }
    return {};
}

qv::GridColumns itemColumns()
{
    // Flags combine. Example: RO | BTN makes a read-only column with an edit button, and HIDDEN
    // starts it unseen.
    enum : unsigned { RO = 1, BTN = 2, HIDDEN = 4, SUM = 8 };
    struct Def
    {
        const char *field;
        const char *title;
        unsigned flags;
        int width;
        const char *format;
    };
    // The order here is the grid's default order; restoreLayout keeps it for columns a saved
    // layout does not name.
    static const Def defs[] = {
        {"raItem_SN", "п.п.", 0, 40, nullptr},
        {"ID_SHPR", "ID отправителя", 0, 110, nullptr},
        {"cstmRegDoc", "номер ДУ", 0, 80, nullptr},
        {"cstmDocType_code", "таможенная декларация|тип", RO, 40, nullptr},
        {"cstmDocNumber", "таможенная декларация|номер", RO | BTN, 170, nullptr},
        {"cstmDeclCargo_SN", "таможенная декларация|поз.", 0, 40, nullptr},
        {"cstmCargo_code", "таможенная декларация|код товара", BTN, 100, nullptr},
        {"raiComWghtGr", "вес|брутто", SUM, 80, nullptr},
        {"raiComWghtNt", "вес|нетто", SUM, 80, nullptr},
        {"raiComPkgCnt", "упаковка|кол-во", SUM, 60, nullptr},
        {"package_rshort", "упаковка|тип", RO | BTN, 80, nullptr},
        {"raiComPktCnt", "штуки|кол-во", SUM, 60, nullptr},
        {"packet_rshort", "штуки|тип", RO | BTN, 80, nullptr},
        {"contractNo", "контракт|номер", BTN, 100, nullptr},
        {"containerN", "контейнер|номер", 0, 100, nullptr},
        {"containerT", "контейнер|тип", 0, 50, nullptr},
        {"containerS", "контейнер|размер", 0, 50, nullptr},
        {"containerF", "контейнер|темп С", 0, 50, nullptr},
        {"contSeal", "контейнер|пломба", 0, 80, nullptr},
        {"contWght", "контейнер|вес", 0, 60, nullptr},
        {"markingFactory", "маркировка|заводская", 0, 100, nullptr},
        {"deliveryLot", "поставка|лот", 0, 80, nullptr},
        {"cargoMark", "марка", 0, 80, nullptr},
        {"cargoSizeS", "размеры|все прописью", 0, 120, nullptr},
        {"storage_name", "расположение|склад", RO, 80, nullptr},
        {"splace_name", "расположение|площадка", RO | BTN, 80, nullptr},
        {"stack", "расположение|бунт", 0, 60, nullptr},
        {"damageDescr", "дефекты, повреждения", BTN, 150, nullptr},
        {"cargo_rshort", "наименование груза|по складу", RO | BTN, 120, nullptr},
        {"cargo_rname", "наименование груза|по складу полное", RO | BTN | HIDDEN, 200, nullptr},
        {"comerCargo_name", "наименование груза|по договору", RO | BTN, 120, nullptr},
        {"cargoDescr", "описание груза по транспортным документам", 0, 200, nullptr},
        {"cstmDeclCargo_descr", "таможенная декларация|описание товара", RO | HIDDEN, 200, nullptr},
        {"contractAppendix", "контракт|дополнение", 0, 80, nullptr},
        {"specificationNo", "контракт|спецификация", 0, 80, nullptr},
        {"raiComTtlLng", "полная длина", SUM, 70, nullptr},
        {"raiComTtlVlm", "полный обьем", SUM, 70, nullptr},
        {"orderNo", "заказ-наряд|номер", 0, 80, nullptr},
        {"orderDate", "заказ-наряд|дата", 0, 80, "dd.mm.yyyy"},
        {"orderRow", "заказ-наряд|строка", 0, 60, nullptr},
        {"certificateNo", "сертификат|номер", 0, 80, nullptr},
        {"certificateDate", "сертификат|дата", 0, 80, "dd.mm.yyyy"},
        {"certificateRow", "сертификат|строка", 0, 60, nullptr},
        {"markingClient", "маркровка|клиента", 0, 80, nullptr},
        {"markingBarCode", "маркровка|штрих-код", 0, 80, nullptr},
        {"markingOnBoard", "маркровка|на судне", 0, 80, nullptr},
        {"maikingPlace", "место выработки", 0, 80, nullptr},
        {"maikingPart", "номер партии, плавки ...", 0, 80, nullptr},
        {"deliveryNo", "поставка|номер", 0, 80, nullptr},
        {"deliveryRow", "поставка|строка", 0, 60, nullptr},
        {"deliveryTerm_code", "поставка|условия", BTN, 60, nullptr},
        {"deliveryPlace", "поставка|место", 0, 100, nullptr},
        {"cargoStandart", "ГОСТ, ОСТ, DIN ...", 0, 80, nullptr},
        {"cargoQuality", "сорт", 0, 60, nullptr},
        {"tareWeight", "вес тары", SUM, 70, nullptr},
        {"refuseWeight", "мусор, вес", SUM, 70, nullptr},
        {"refusePercent", "мусор, %", 0, 60, nullptr},
        {"waybillWeight", "вес по накладной", SUM, 80, nullptr},
        {"cargoSizeT1", "размеры|толщ.min", 0, 60, nullptr},
        {"cargoSizeT2", "размеры|толщ.max", 0, 60, nullptr},
        {"cargoSizeW1", "размеры|шир.max", 0, 60, nullptr},
        {"cargoSizeW2", "размеры|шир. min", 0, 60, nullptr},
        {"cargoSizeL1", "размеры|длин.min", 0, 60, nullptr},
        {"cargoSizeL2", "размеры|длин.max", 0, 60, nullptr},
        {"remark", "примечания", BTN, 150, nullptr},
        {"remark2", "примечания*", BTN, 150, nullptr},
    };
    qv::GridColumns columns;
    for (const Def &d : defs) {
        qv::GridColumn c;
        c.fieldName = s(d.field);
        c.title = s(d.title);
        c.width = d.width;
        c.readOnly = d.flags & RO;
        c.editButton = d.flags & BTN;
        c.visible = !(d.flags & HIDDEN);
        // Only columns flagged SUM get a footer with their sum.
        if (d.flags & SUM)
            c.footer = qv::FooterKind::Sum;
        // Only the two date columns set a display format; all others keep the grid's default.
        if (d.format)
            c.displayFormat = s(d.format);
        columns << c;
    }
    return columns;
}

} // namespace warehouse
