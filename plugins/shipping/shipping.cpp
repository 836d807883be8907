/*
 * Describes four shipping documents (load instructions, load orders, bills of lading with their
 * goods and their links to load-order items, and underload lists with their items) as record, item
 * and picker specs that name stored procedures, field layouts and the columns sent on save.
 * Layouts are written as compact "name:type" strings that fieldsOf turns into Field lists, and
 * quantity columns are built from the six suffixes in kQuantities joined to a prefix such as loi,
 * exst, avl, bli, blg or uli. Text helpers turn item rows into captions, grouped totals and error
 * messages. Merge helpers fold rows a user chose into an order's items, a bill's links or an
 * underload list, and fill a header from an instruction, an order or a vessel call. Helpers that
 * scan every row for a text or a check walk a cloned cursor so the caller's current row stays put,
 * while the merge helpers move the target dataset's own cursor.
 */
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
#include <cmath>

using qv::ClientDataSet;
using qv::Field;
using qv::FieldType;

using namespace qv::words;

namespace {

// "name:type" words: i integer, sN text of N, cN fixed text of N, d date-time,
// m memo, q decimal (12, 3), Q decimal (18, 3: the widest the dataset keeps), w decimal (6, 2), t decimal (4, 2).
QList<Field> fieldsOf(const char *desc)
{
    // Fields come out in the order the words appear, so the string also fixes the column order of
    // the dataset built from it.
    QList<Field> out;
    for (const QString &word : s(desc).split(u' ', Qt::SkipEmptyParts)) {
        const QString name = word.section(u':', 0, 0);
        const QString type = word.section(u':', 1);
        // The size is the digits after the type letter, and toInt gives 0 when there are none:
        // "s15" gives 15, while "i" or "d" give 0, which only the sized cases use.
        const int size = type.mid(1).toInt();
        // A word whose letter matches no case adds no field. For the decimal cases the Field
        // arguments are scale first, then precision, so 'q' passes 3 then 12.
        switch (type.at(0).toLatin1()) {
        case 'i': out << Field(name, FieldType::Integer); break;
        case 's': out << Field(name, FieldType::String, size); break;
        case 'c': out << Field(name, FieldType::FixedChar, size); break;
        case 'd': out << Field(name, FieldType::DateTime); break;
        case 'm': out << Field(name, FieldType::Memo); break;
        case 'q': out << Field(name, FieldType::BCD, 3, 12); break;
        case 'Q': out << Field(name, FieldType::BCD, 3, 18); break;
        case 'w': out << Field(name, FieldType::BCD, 2, 6); break;
        case 't': out << Field(name, FieldType::BCD, 2, 4); break;
        }
    }
    return out;
}

// These are the six quantity suffixes every quantity column here is built from. Their order
// matters wherever two prefixed lists are paired index by index, as in sumLinksIntoGoods.
const char *const kQuantities = "WghtGr WghtNt PktCnt PkgCnt TtlLng TtlVlm";

// prefixed("loi") gives loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm, always
// in kQuantities order.
QStringList prefixed(const char *prefix)
{
    QStringList out;
    for (const QString &q : names(kQuantities))
        out << s(prefix) + q;
    return out;
}

// Of the six quantities only PktCnt and PkgCnt end in "Cnt", so only they count as whole numbers.
bool isCount(const QString &name) { return name.endsWith(u"Cnt"); }

// A cell qv::hasNoValue judges empty reads as 0, so sums and comparisons treat a blank quantity
// like zero instead of failing.
double number(const ClientDataSet &ds, const QString &name)
{
    const QVariant v = ds.value(name);
    return qv::hasNoValue(v) ? 0.0 : v.toDouble();
}

// A count is rounded to the nearest whole number and stored as qlonglong (2.6 becomes 3); every
// other quantity stays a double.
QVariant quantity(const QString &name, double v) { return isCount(name) ? QVariant(qlonglong(qRound64(v))) : QVariant(v); }

// Appends a row to dest from the current row of src, every column of the same name.
bool appendByName(const ClientDataSet &src, ClientDataSet &dest)
{
    // The append comes first, so a failure later in this method leaves an appended row unposted,
    // and false is returned at the first failed step.
    if (!dest.append())
        return false;
    // Columns are matched by name: a dest column missing from src, or null there, is left unset on
    // the new row.
    for (int f = 0; f < dest.fieldCount(); ++f) {
        const int at = src.fieldIndex(dest.field(f).name);
        if (at >= 0 && !src.isNull(at) && !dest.setValue(f, src.value(at)))
            return false;
    }
    return dest.post();
}

// Sorted distinct texts of one column, case ignored in the order.
QStringList distinctTexts(ClientDataSet &rows, const QString &field)
{
    // The key is the lowercased text, so texts differing only in case collapse into one entry and
    // the spelling of the later row wins; "abc" then "ABC" yields just "ABC". The map's key order
    // gives the sort.
    QMap<QString, QString> byKey;
    // A cloned cursor keeps the caller's dataset on its current row.
    ClientDataSet c;
    c.cloneCursor(rows);
    for (c.first(); !c.eof(); c.next()) {
        const QString t = c.value(field).toString();
        byKey.insert(t.toLower(), t);
    }
    return byKey.values();
}

// The load-order item layout, used both by loadOrderItemSpec and by mergeChosenItems when it has
// to create the items dataset. The exst quantities use 'Q', the widest decimal, while loi and nsh
// use 'q'.
const char *const kLoadOrderItemFields =
    "loItem_id:i loadOrder_code:i loItem_status:i loItem_SN:i recAct_code:i recAct_number:s15 recAct_date:d "
    "waybillNumber:s30 waybillDate:d carrierNumber:s30 raItem_code:i raItem_SN:i containerN:s30 containerT:s5 "
    "contWght:w contSeal:s40 containerF:t containerS:s2 cargo_code:i cargo_rshort:s32 cargo_rname:s255 "
    "cargoDescr:s255 splace_code:i splace_name:s30 storage_code:i storage_name:s30 stack:s10 raiComWghtGr:q "
    "raiComWghtNt:q raiComTtlLng:q raiComTtlVlm:q raiComPktCnt:i raiComPkgCnt:i packet_code:i packet_rshort:s32 "
    "packet_rname:s255 package_code:i package_rshort:s32 package_rname:s255 agrService_code:i comerCargo_code:i "
    "comerCargo_nativeCode:s20 comerCargo_name:s32 agreement_code:i agrNumber:s20 agrStartDate:d cstmDeclDoc_code:i "
    "cstmDocType_code:s3 cstmDocNumber:s23 cstmRegDoc:s10 cstmDeclCargo_code:i cstmDeclCargo_SN:i cstmCargo_code:s12 "
    "cstmDeclCargo_descr:s255 contractNo:s60 contractAppendix:s60 specificationNo:s60 orderNo:s60 orderDate:d "
    "orderRow:s60 certificateNo:s60 certificateDate:s60 certificateRow:s60 markingFactory:s60 markingClient:s60 "
    "markingBarCode:s60 markingOnBoard:s60 maikingPlace:s60 maikingPart:s60 deliveryNo:s60 deliveryRow:s60 "
    "deliveryTerm_code:c3 deliveryPlace:s100 deliveryLot:s60 cargoStandart:s60 cargoQuality:s60 cargoMark:s60 "
    "tareWeight:q refuseWeight:q waybillWeight:q refusePercent:t cargoSizeT1:s60 cargoSizeT2:s60 cargoSizeW1:s60 "
    "cargoSizeW2:s60 cargoSizeL1:s60 cargoSizeL2:s60 cargoSizeS:s60 remark:s255 remark2:s255 damageDescr:m "
    "ID_SHPR:s38 ID_STVDR:s38 loiWghtGr:q loiWghtNt:q loiPktCnt:i loiPkgCnt:i loiTtlLng:q loiTtlVlm:q "
    "nshWghtGr:q nshWghtNt:q nshPktCnt:i nshPkgCnt:i nshTtlLng:q nshTtlVlm:q "
    "exstWghtGr:Q exstWghtNt:Q exstPktCnt:i exstPkgCnt:i exstTtlLng:Q exstTtlVlm:Q";

// These columns are appended after the own columns of both the bill-link and the underload-item
// layouts. mergeChosenLinks reads the avl quantities from them.
const char *const kLinkFields =
    "loadOrder_code:i loadOrder_number:s10 loadOrder_date:d recAct_code:i raItem_code:i recAct_number:s15 "
    "recAct_date:d cstmDeclDoc_code:i cstmDocNumber:s23 cstmDocType_code:s3 contractNo:s60 packet_code:i "
    "package_code:i waybillNumber:s30 waybillDate:d carrierNumber:s30 containerN:s30 "
    "loiWghtGr:q loiWghtNt:q loiPktCnt:i loiPkgCnt:i loiTtlLng:q loiTtlVlm:q "
    "avlWghtGr:q avlWghtNt:q avlPktCnt:i avlPkgCnt:i avlTtlLng:q avlTtlVlm:q";

} // namespace

namespace shipping {

// Each pair is a caption and the status value written as text; the values 1, 2, 4, 8 and 16 are
// distinct powers of two.
QList<QPair<QString, QString>> loadOrderStatusChoices()
{
    return {{s("ЧЕРНОВИК"), s("1")}, {s("В ТАМОЖНЕ"), s("2")}, {s("В РАБОТЕ"), s("4")},
            {s("ПОГРУЖЕННО"), s("8")}, {s("АРХИВ"), s("16")}};
}

// Each pair is a caption and a one-letter code, which fits the three-character bll_type column.
QList<QPair<QString, QString>> billTypeChoices()
{
    return {{s("BILL OF LADING"), s("B")}, {s("MATE'S RECEIPT"), s("M")}};
}

// saveParams lists the codes and free texts the save procedure receives. Display columns filled in
// by pickers, such as vehicle_ename or shipper_rname, are in the layout but are not sent.
qv::RecordSpec loadInstructionSpec()
{
    qv::RecordSpec desc;
    desc.keyField = s("loadInst_id");
    desc.getProc = s("expLoadInstruction_get");
    desc.saveProc = s("expLoadInstruction_save");
    desc.dropProc = s("expLoadInstruction_drop");
    desc.fields = fieldsOf(
        "loadInst_id:i loadInst_number:s10 loadInst_date:d arrival_code:i flag_a2code:c2 flag_rname:s100 "
        "flag_ename:s100 vehicle_ename:s30 vehicle_rname:s30 arive_date:d sailing_date:d driverName:s100 "
        "vehicleOwner_ename:s100 vehicleOwner_rname:s100 stvdAgr_code:i stvdAgrNumber:s20 stvdAgrDate:d "
        "stvdAgrExecutor_code:i stvdAgrExecutor_rname:s100 frwdAgr_code:i frwdAgrNumber:s20 frwdAgrDate:d "
        "frwdAgrClient_code:i frwdAgrClient_rname:s100 shipper_code:i shipper_rname:s100 shipper_ename:s100 "
        "unitOfQuantity:s10 cargoCounts:s255 cstmShipper:m cstmConsignee:m cstmCargoDescr:m bllPlaceOfIssue:s255 "
        "bllShipper:m bllConsignee:m bllGoodsDescr:m bllNotifyAddress:m bllMarked:s255 freightPay_code:i "
        "freightPay_type:s255 freightChapterParty_date:d deliveryTerm_code:c3 deliveryPlace:s100 contractNumber:s60 "
        "dischargePort_code:i dischargePort_ename:s60 dischargePort_descr:s255 dischargeCountry_a2code:c2 "
        "dischargeCountry_ename:s100 loadPort_descr:s255 countryOfOrigin_a2code:c2 countryOfOrigin_ename:s100 "
        "countryOfDestin_a2code:c2 countryOfDestin_ename:s100");
    desc.saveParams = names(
        "loadInst_id arrival_code loadInst_number loadInst_date stvdAgr_code frwdAgr_code shipper_code cargoCounts "
        "unitOfQuantity cstmShipper cstmConsignee cstmCargoDescr bllPlaceOfIssue bllShipper bllConsignee "
        "bllNotifyAddress bllGoodsDescr bllMarked freightPay_code freightChapterParty_date deliveryTerm_code "
        "deliveryPlace contractNumber dischargePort_code dischargePort_descr loadPort_descr countryOfOrigin_a2code "
        "countryOfDestin_a2code");
    desc.copyClears = names("loadInst_number loadInst_date");
    // Each picker names a control, the list document it opens, an optional filter, the record
    // field it fills, and pairs mapping list columns onto record columns, the first pair carrying
    // the list's key. Only the shipper picker has a filter (shipper_role = 1) and an extra
    // caption.
    desc.pickers = {
        {s("dbeVessel"), DocID_VesselArrivals, {}, s("arrival_code"),
         {{s("arrival_id"), s("arrival_code")}, {s("vehicle_ename"), s("vehicle_ename")}, {s("vehicle_rname"), s("vehicle_rname")},
          {s("flag_a2code"), s("flag_a2code")}, {s("flag_rname"), s("flag_rname")}, {s("flag_ename"), s("flag_ename")},
          {s("arive_date"), s("arive_date")}, {s("driverName"), s("driverName")}, {s("vehicleOwner_ename"), s("vehicleOwner_ename")},
          {s("vehicleOwner_rname"), s("vehicleOwner_rname")}}},
        {s("dbeDischPort"), DocID_DockPlaces, {}, s("dischargePort_code"),
         {{s("dockPlace_id"), s("dischargePort_code")}, {s("dockPlace_ename"), s("dischargePort_ename")},
          {s("country_a2code"), s("dischargeCountry_a2code")}, {s("country_ename"), s("dischargeCountry_ename")}}},
        {s("dbeFreightPay_type"), DocID_FreightPayTypes, {}, s("freightPay_code"),
         {{s("freightPay_id"), s("freightPay_code")}, {s("freightPay_type"), s("freightPay_type")}}},
        {s("dbeOriginCountry"), DocID_Countries, {}, s("countryOfOrigin_a2code"),
         {{s("country_a2id"), s("countryOfOrigin_a2code")}, {s("country_ename"), s("countryOfOrigin_ename")}}},
        {s("dbeDistinationCountry_ename"), DocID_Countries, {}, s("countryOfDestin_a2code"),
         {{s("country_a2id"), s("countryOfDestin_a2code")}, {s("country_ename"), s("countryOfDestin_ename")}}},
        {s("dbeFrwdAgrNumber"), DocID_Agreements, {}, s("frwdAgr_code"),
         {{s("agreement_id"), s("frwdAgr_code")}, {s("agrNumber"), s("frwdAgrNumber")}, {s("agrStartDate"), s("frwdAgrDate")},
          {s("client_code"), s("frwdAgrClient_code")}, {s("client_rname"), s("frwdAgrClient_rname")}}},
        {s("dbeStvdAgrNumber"), DocID_Agreements, {}, s("stvdAgr_code"),
         {{s("agreement_id"), s("stvdAgr_code")}, {s("agrNumber"), s("stvdAgrNumber")}, {s("agrStartDate"), s("stvdAgrDate")},
          {s("executor_code"), s("stvdAgrExecutor_code")}, {s("executor_rname"), s("stvdAgrExecutor_rname")}}},
        {s("dbeDeliveryTerms"), DocID_DeliveryTerms, {}, s("deliveryTerm_code"), {{s("deliveryTerm_id"), s("deliveryTerm_code")}}},
        {s("dbeShipperRname"), DocID_Partners, s("shipper_role = 1"), s("shipper_code"),
         {{s("partner_id"), s("shipper_code")}, {s("partner_rname"), s("shipper_rname")}, {s("partner_ename"), s("shipper_ename")}},
         s("Отправители")},
    };
    // Each free-text field gets a picker named "pick_" plus the field, which opens the given list
    // and copies that list's column of the same name into the field; "loadPort_descr", for
    // example, becomes "pick_loadPort_descr" over DocID_LoadPortDescriptions.
    const QPair<const char *, TDocId> texts[] = {
        {"loadPort_descr", DocID_LoadPortDescriptions}, {"dischargePort_descr", DocID_DischargePortDescriptions},
        {"bllPlaceOfIssue", DocID_BllPlacesOfIssue},    {"deliveryPlace", DocID_DeliveryPlaces},
        {"cstmShipper", DocID_CustomsShippers},         {"cstmConsignee", DocID_CustomsConsignees},
        {"cstmCargoDescr", DocID_CustomsCargoDescriptions}, {"bllShipper", DocID_BllShippers},
        {"bllConsignee", DocID_BllConsignees},          {"bllGoodsDescr", DocID_BllGoodsDescriptions},
    };
    for (const auto &[field, list] : texts)
        desc.pickers.append({s("pick_") + s(field), list, {}, s(field), {{s(field), s(field)}}});
    return desc;
}

qv::RecordSpec loadOrderSpec()
{
    qv::RecordSpec desc;
    desc.keyField = s("loadOrder_id");
    desc.getProc = s("expLoadOrder_get");
    desc.saveProc = s("expLoadOrder_save");
    desc.dropProc = s("expLoadOrder_drop");
    desc.fields = fieldsOf(
        "loadOrder_id:i loadOrder_number:s10 loadOrder_date:d loadOrder_status:i loadInst_code:i loadInst_number:s10 "
        "loadInst_date:d arrival_code:i flag_a2code:c2 flag_rname:s100 flag_ename:s100 vehicle_ename:s30 "
        "vehicle_rname:s30 arive_date:d sailing_date:d driverName:s100 vehicleOwner_ename:s100 vehicleOwner_rname:s100 "
        "stvdAgr_code:i stvdAgrNumber:s20 stvdAgrDate:d stvdAgrExecutor_code:i stvdAgrExecutor_rname:s100 "
        "frwdAgr_code:i frwdAgrNumber:s20 frwdAgrDate:d frwdAgrClient_code:i frwdAgrClient_rname:s100 shipper_code:i "
        "shipper_rname:s100 shipper_ename:s100 inCstmNumber:s30 cstmShipper:m cstmConsignee:m cstmCargoDescr:m "
        "cargoTNVEDcodes:s255 cstmDepatment:s255 bllShipper:m bllConsignee:m bllGoodsDescr:m bllNotifyAddress:m "
        "vesselLot:s100 deliveryTerm_code:c3 deliveryPlace:s100 loadPort_descr:s255 dischargePort_code:i "
        "dischargePort_ename:s60 dischargePort_descr:s255 dischargeCountry_a2code:c2 dischargeCountry_ename:s100 "
        "intermedPort_code:i intermedPort_ename:s60 intermedCountry_ename:s100 cstmRemark1:m cstmRemark2:m "
        "stvdRemark1:m stvdRemark2:m loConfigName:s60");
    // As with instructions, only codes and typed texts are sent; loadInst_code is sent but
    // loadInst_number and loadInst_date are not.
    desc.saveParams = names(
        "loadOrder_id arrival_code loadInst_code frwdAgr_code stvdAgr_code shipper_code loadOrder_number "
        "loadOrder_date loadOrder_status inCstmNumber cstmShipper cstmConsignee cstmCargoDescr cargoTNVEDcodes "
        "cstmDepatment bllShipper bllConsignee bllGoodsDescr bllNotifyAddress vesselLot deliveryTerm_code "
        "deliveryPlace loadPort_descr dischargePort_code dischargePort_descr intermedPort_code cstmRemark1 "
        "cstmRemark2 stvdRemark1 stvdRemark2 loConfigName");
    desc.copyClears = names("loadOrder_number cstmRemark1");
    // The shipper filter is kept in one place so the same condition is used here as in
    // loadInstructionSpec.
    const QString shipperFilter = s("shipper_role = 1");
    // Unlike the instruction's port picker, both the discharge and the intermediate port pickers
    // here carry a dockPlace_type filter, and the intermediate port maps no country code, only the
    // name.
    desc.pickers = {
        {s("dbeShipperRname"), DocID_Partners, shipperFilter, s("shipper_code"),
         {{s("partner_id"), s("shipper_code")}, {s("partner_rname"), s("shipper_rname")}, {s("partner_ename"), s("shipper_ename")}},
         s("Отправители")},
        {s("dbeVesselName"), DocID_VesselArrivals, {}, s("arrival_code"),
         {{s("arrival_id"), s("arrival_code")}, {s("vehicle_rname"), s("vehicle_rname")}, {s("vehicle_ename"), s("vehicle_ename")},
          {s("flag_rname"), s("flag_rname")}, {s("flag_ename"), s("flag_ename")}, {s("arive_date"), s("arive_date")}}},
        {s("dbeStvdAgrNumber"), DocID_Agreements, {}, s("stvdAgr_code"),
         {{s("agreement_id"), s("stvdAgr_code")}, {s("agrNumber"), s("stvdAgrNumber")}, {s("agrStartDate"), s("stvdAgrDate")},
          {s("executor_code"), s("stvdAgrExecutor_code")}, {s("executor_rname"), s("stvdAgrExecutor_rname")}}},
        {s("dbeFrwdAgrNumber"), DocID_Agreements, {}, s("frwdAgr_code"),
         {{s("agreement_id"), s("frwdAgr_code")}, {s("agrNumber"), s("frwdAgrNumber")}, {s("agrStartDate"), s("frwdAgrDate")},
          {s("client_code"), s("frwdAgrClient_code")}, {s("client_rname"), s("frwdAgrClient_rname")}}},
        {s("dbeDischPort"), DocID_DockPlaces, s("dockPlace_type = 'М/П'"), s("dischargePort_code"),
         {{s("dockPlace_id"), s("dischargePort_code")}, {s("dockPlace_ename"), s("dischargePort_ename")},
          {s("country_a2code"), s("dischargeCountry_a2code")}, {s("country_ename"), s("dischargeCountry_ename")}}},
        {s("dbeIntermedPort"), DocID_DockPlaces, s("dockPlace_type = 'М/П'"), s("intermedPort_code"),
         {{s("dockPlace_id"), s("intermedPort_code")}, {s("dockPlace_ename"), s("intermedPort_ename")},
          {s("country_ename"), s("intermedCountry_ename")}}},
        {s("dbeDeliveryTerms"), DocID_DeliveryTerms, {}, s("deliveryTerm_code"), {{s("deliveryTerm_id"), s("deliveryTerm_code")}}},
        {s("dbeLoadPortDescr"), DocID_LoadPortDescriptions, {}, s("loadPort_descr"), {{s("loadPort_descr"), s("loadPort_descr")}}},
        {s("dbeDischargePortDescr"), DocID_DischargePortDescriptions, {}, s("dischargePort_descr"),
         {{s("dischargePort_descr"), s("dischargePort_descr")}}},
        {s("dbeCstmRemark2"), DocID_LoadOrderSubmitters, {}, s("cstmRemark2"), {{s("loSubmitter"), s("cstmRemark2")}}},
    };
    // Each text picker also names a header field, shipper_code or frwdAgr_code, passed as the
    // seventh member of the spec, with the sixth left empty.
    const QPair<const char *, QPair<TDocId, const char *>> texts[] = {
        {"cstmShipper", {DocID_CustomsShippers, "shipper_code"}},       {"cstmConsignee", {DocID_CustomsConsignees, "frwdAgr_code"}},
        {"cstmCargoDescr", {DocID_CustomsCargoDescriptions, "shipper_code"}}, {"cstmDepatment", {DocID_CustomsDepartments, "shipper_code"}},
        {"bllShipper", {DocID_BllShippers, "frwdAgr_code"}},            {"bllConsignee", {DocID_BllConsignees, "shipper_code"}},
        {"bllGoodsDescr", {DocID_BllGoodsDescriptions, "shipper_code"}}, {"deliveryPlace", {DocID_DeliveryPlaces, "shipper_code"}},
    };
    for (const auto &[field, list] : texts)
        desc.pickers.append({s("pick_") + s(field), list.first, {}, s(field), {{s(field), s(field)}}, {}, s(list.second)});
    return desc;
}

qv::PickerSpec loadInstructionPicker()
{
    // The instructions of the order's vessel call; the list's condition is set when picking.
    return {s("dbeLoadInstruction"), DocID_LoadInstructions, {}, s("loadInst_code"), {{s("loadInst_id"), s("loadInst_code")}}};
}

QString loadInstructionCondition(const ClientDataSet &order)
{
    // Without a vessel call the list answers every instruction.
    return s("@arrival_code = ") + FieldValueToSQL(order, u"arrival_code");
}

// This is a linear search by control name. A miss returns one static default-constructed
// PickerSpec shared by every miss, so the returned reference stays valid after the call.
const qv::PickerSpec &pickerOf(const qv::RecordSpec &desc, const QString &name)
{
    for (const qv::PickerSpec &p : desc.pickers)
        if (p.name == name)
            return p;
    static const qv::PickerSpec none;
    return none;
}

// Only the item id, the receipt-act item code, the serial number and the six loi quantities are
// saved; every other column of the wide layout is not sent.
qv::ItemSpec loadOrderItemSpec()
{
    qv::ItemSpec desc;
    desc.keyField = s("loItem_id");
    desc.headerRef = s("loadOrder_code");
    desc.listProc = s("expLoadOrderItems_list");
    desc.listEquals = s(" =");
    desc.saveProc = s("expLoadOrderItem_save");
    desc.dropProc = s("expLoadOrderItem_drop");
    desc.saveParams = names("loItem_id raItem_code loItem_SN loiWghtGr loiWghtNt loiPktCnt loiPkgCnt loiTtlLng loiTtlVlm");
    desc.headerRefAt = 1;
    desc.fields = fieldsOf(kLoadOrderItemFields);
    return desc;
}

qv::RecordSpec billSpec()
{
    qv::RecordSpec desc;
    desc.keyField = s("bll_id");
    desc.getProc = s("expBillOfLading_get");
    desc.saveProc = s("expBillOfLading_save");
    desc.dropProc = s("expBillOfLading_drop");
    desc.fields = fieldsOf(
        "bll_id:i bll_type:s3 bllNumber:s30 bllRefNo:s20 bllPlaceOfIssue:s255 bllDateOfIssue:d loadInst_code:i "
        "loadInst_number:s10 loadInst_date:d arrival_code:i flag_a2code:c2 flag_rname:s100 flag_ename:s100 "
        "vehicle_ename:s30 vehicle_rname:s30 arive_date:d sailing_date:d driverName:s100 vehicleOwner_ename:s100 "
        "vehicleOwner_rname:s100 bllShipper:m bllConsignee:m bllGoodsDescr:m bllNotifyAddress:m bllMarked:s255 "
        "unitOfQuantity:s10 cargoCounts:s255 freightPay_code:i freightPay_type:s255 freightChapterParty_date:d "
        "loadPort_descr:s255 dischargePort_descr:s255 dischargePort_code:i dischargePort_ename:s60 "
        "dischargeCountry_a2code:c2 dischargeCountry_ename:s100 countryOfOrigin_a2code:c2 countryOfOrigin_ename:s100 "
        "countryOfDestin_a2code:c2 countryOfDestin_ename:s100 masterRemarks:m numberOfOriginal:s60");
    desc.saveParams = names(
        "bll_id arrival_code loadInst_code bll_type bllNumber bllRefNo bllMarked bllPlaceOfIssue bllDateOfIssue "
        "bllShipper bllConsignee bllGoodsDescr bllNotifyAddress freightPay_code freightChapterParty_date "
        "dischargePort_descr dischargePort_code loadPort_descr countryOfOrigin_a2code countryOfDestin_a2code "
        "masterRemarks numberOfOriginal");
    // A bill clears only its number under copyClears, while the instruction and the order each
    // name two fields there.
    desc.copyClears = names("bllNumber");
    desc.pickers = {
        {s("dbeVesselName"), DocID_VesselArrivals, {}, s("arrival_code"),
         {{s("arrival_id"), s("arrival_code")}, {s("vehicle_ename"), s("vehicle_ename")}, {s("vehicle_rname"), s("vehicle_rname")},
          {s("arive_date"), s("arive_date")}, {s("driverName"), s("driverName")}}},
        {s("dbeFreightPayType"), DocID_FreightPayTypes, {}, s("freightPay_code"),
         {{s("freightPay_id"), s("freightPay_code")}, {s("freightPay_type"), s("freightPay_type")}}},
        {s("dbeOriginCountry"), DocID_Countries, {}, s("countryOfOrigin_a2code"),
         {{s("country_a2id"), s("countryOfOrigin_a2code")}, {s("country_ename"), s("countryOfOrigin_ename")}}},
        {s("dbeDistinationCountry"), DocID_Countries, {}, s("countryOfDestin_a2code"),
         {{s("country_a2id"), s("countryOfDestin_a2code")}, {s("country_ename"), s("countryOfDestin_ename")}}},
    };
    return desc;
}

qv::ItemSpec billGoodsSpec()
{
    qv::ItemSpec desc;
    desc.keyField = s("bllGood_id");
    desc.headerRef = s("bll_code");
    desc.listProc = s("expBllGoods_list");
    desc.listEquals = s(" =");
    desc.saveProc = s("expBllGood_save");
    desc.dropProc = s("expBllGood_drop");
    desc.saveParams = names("bllGood_id bllGoodsDescr colorMark blgWghtGr blgWghtNt blgPktCnt blgPkgCnt blgTtlLng "
                            "blgTtlVlm packet_code package_code origin brand cargoSizeS cargoMark man_goodsDescr unitOfQuantity");
    desc.headerRefAt = 1;
    // The six blg quantities are listed here, in kQuantities order.
    desc.lineCopyClears = prefixed("blg");
    desc.fields = fieldsOf("bllGood_id:i bll_code:i bllGoodsDescr:m man_goodsDescr:m cargoMark:s60 cargoSizeS:s60 "
                           "blgWghtGr:q blgWghtNt:q blgTtlLng:q blgTtlVlm:q blgPktCnt:i blgPkgCnt:i packet_code:i "
                           "packet_ename:s255 package_code:i package_ename:s255 colorMark:s255 origin:s255 brand:s255 "
                           "unitOfQuantity:s10");
    return desc;
}

// The layout is the link's own columns followed by kLinkFields. No name appears in both parts.
qv::ItemSpec billLinksSpec()
{
    qv::ItemSpec desc;
    desc.keyField = s("exp_bll_items_id");
    desc.headerRef = s("bll_code");
    desc.listProc = s("expBll2loItems_list");
    desc.listEquals = s(" =");
    desc.saveProc = s("expBll2loItem_save");
    desc.dropProc = s("expBll2loItem_drop");
    desc.saveParams = names("exp_bll_items_id loItem_code bliWghtGr bliWghtNt bliPktCnt bliPkgCnt bliTtlLng bliTtlVlm");
    desc.headerRefAt = 1;
    desc.fields = fieldsOf("exp_bll_items_id:i bll_code:i loItem_code:i bliWghtGr:q bliWghtNt:q bliTtlLng:q "
                           "bliTtlVlm:q bliPktCnt:i bliPkgCnt:i containerT:s5 containerS:s2 containerF:t contSeal:s40 "
                           "contWght:w")
                  + fieldsOf(kLinkFields);
    return desc;
}

// This spec alone sets getEquals, with a trailing space (" = "). The item specs use listEquals "
// =" instead.
qv::RecordSpec underloadSpec()
{
    qv::RecordSpec desc;
    desc.keyField = s("underloadList_id");
    desc.getProc = s("expUnderloadList_get");
    desc.getEquals = s(" = ");
    desc.saveProc = s("expUnderloadList_save");
    desc.dropProc = s("expUnderloadList_drop");
    desc.fields = fieldsOf("underloadList_id:i underloadList_number:s30 underloadList_date:d arrival_code:i "
                           "vehicle_ename:s30 vehicle_rname:s30 arive_date:d");
    desc.saveParams = names("underloadList_id underloadList_number underloadList_date arrival_code");
    desc.copyClears = names("underloadList_number underloadList_date");
    desc.pickers = {{s("dbeVesselName"), DocID_VesselArrivals, {}, s("arrival_code"),
                     {{s("arrival_id"), s("arrival_code")}, {s("vehicle_ename"), s("vehicle_ename")},
                      {s("vehicle_rname"), s("vehicle_rname")}, {s("arive_date"), s("arive_date")}}}};
    return desc;
}

// Unlike the other three item specs, this one sets no listEquals.
qv::ItemSpec underloadItemSpec()
{
    qv::ItemSpec desc;
    desc.keyField = s("ulItem_id");
    desc.headerRef = s("underloadList_code");
    desc.listProc = s("expUnderloadListItems_list");
    desc.saveProc = s("expUnderloadListItem_save");
    desc.dropProc = s("expUnderloadListItem_drop");
    desc.saveParams = names("ulItem_id loItem_code uliWghtGr uliWghtNt uliTtlLng uliTtlVlm uliPktCnt uliPkgCnt");
    desc.headerRefAt = 1;
    desc.fields = fieldsOf("ulItem_id:i underloadList_code:i loItem_code:i uliWghtGr:q uliWghtNt:q uliTtlLng:q "
                           "uliTtlVlm:q uliPktCnt:i uliPkgCnt:i")
                  + fieldsOf(kLinkFields);
    return desc;
}

// ============================================================================ texts

QString attachedDocumentsText(ClientDataSet &items)
{
    // type (case ignored) -> shown type text and its distinct declarations
    QMap<QString, QPair<QString, QSet<QString>>> groups;
    // A cloned cursor walks every item without moving the caller's row.
    ClientDataSet c;
    c.cloneCursor(items);
    for (c.first(); !c.eof(); c.next()) {
        const QString type = c.value(u"cstmDocType_code").toString();
        // Groups are keyed by the lowercased type, so "ДТ" and "дт" share one group. The set is
        // still empty only on a group's first row, so that row's spelling is the one shown.
        auto &g = groups[type.toLower()];
        if (g.second.isEmpty())
            g.first = type;
        // Declarations are counted as distinct codes: rows (ДТ, 1), (дт, 1), (ДТ, 2) give "ДТ - 2
        // шт.".
        g.second.insert(c.value(u"cstmDeclDoc_code").toString());
    }
    QStringList entries;
    // Entries follow the map's lowercased key order, not the order the rows came in.
    for (const auto &g : groups)
        entries << g.first + s(" - ") + QString::number(g.second.size()) + s(" шт.");
    return s("Оригиналы ") + entries.join(s(", "))
           + s(" Погруз. инструкции предъявлены в таможенный орган согласно поручению. Товар учтен по ЗТК ПАО \"ЗМТП\".");
}

QString commodityCodesText(ClientDataSet &items)
{
    // Codes are collected case-insensitively through distinctTexts, sorted, and joined with ", ".
    return distinctTexts(items, s("cstmCargo_code")).join(s(", ")).trimmed();
}

QString referenceNumbersText(ClientDataSet &links)
{
    QStringList numbers;
    ClientDataSet c;
    c.cloneCursor(links);
    // A link row without a number adds an empty entry, just like any other row.
    for (c.first(); !c.eof(); c.next())
        numbers << c.value(u"loadOrder_number").toString();
    // The sort is a plain string sort, so "12", "9", "12" become "12, 9": removeDuplicates drops
    // only exact repeats, and "9" sorts after "12".
    numbers.sort();
    numbers.removeDuplicates();
    return numbers.join(s(", ")).trimmed();
}

QString itemFilterText(const QString &recActNumber, const QString &waybillNumber, const QString &carrierNumber)
{
    QStringList parts;
    const QPair<const char *, QString> conditions[] = {
        {"recAct_number", recActNumber}, {"waybillNumber", waybillNumber}, {"carrierNumber", carrierNumber}};
    // Each typed value is trimmed, and a blank one adds no condition, so all three blank gives an
    // empty filter. ("A1", "", "B7") gives "recAct_number like 'A1%' and carrierNumber like
    // 'B7%'".
    for (const auto &[field, typed] : conditions) {
        const QString text = typed.trimmed();
        if (!text.isEmpty())
            // A quote in the typed number stays part of the number.
            parts << s(field) + s(" like '") + QString(text).replace(u'\'', s("''")) + s("%'");
    }
    return parts.join(s(" and "));
}

bool orderedDiffersFromAvailable(const ClientDataSet &row)
{
    // The comparison is exact on doubles, in kQuantities order, with empty cells read as 0 by
    // number. The first pair that differs answers true.
    for (const QString &q : names(kQuantities))
        if (number(row, s("loi") + q) != number(row, s("exst") + q))
            return true;
    return false;
}

QStringList loadOrderTotals(ClientDataSet &items)
{
    QStringList out;
    // Six strings always come out, in this fixed order, so a caller can bind them by position.
    for (const char *f : {"loiWghtGr", "loiWghtNt", "loiPktCnt", "loiPkgCnt", "loiTtlLng", "loiTtlVlm"}) {
        // An inactive dataset yields an empty string for each of the six quantities.
        if (!items.isActive()) {
            out << QString();
            continue;
        }
        const QVariant sum = items.sum(items.fieldIndex(s(f)));
        // A sum with no value shows as "0", without decimals, even for weights.
        if (qv::hasNoValue(sum)) {
            out << s("0");
            continue;
        }
        const bool count = isCount(s(f));
        // Counts get no decimals and the others get two: 1234567.891 becomes "1 234 567,89" and a
        // count of 12345 becomes "12 345".
        const QString fixed = QString::number(sum.toDouble(), 'f', count ? 0 : 2);
        QString whole = fixed.section(u'.', 0, 0);
        // The sign is removed before grouping; left in place, "-123" would group as "- 123",
        // because the sign counts as a digit position.
        const bool negative = whole.startsWith(u'-');
        if (negative)
            whole.remove(0, 1);
        // Spaces go in every three digits counted from the right, stopping before the first digit.
        for (int at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, u' ');
        out << (negative ? s("-") : QString()) + whole + (count ? QString() : s(",") + fixed.section(u'.', 1));
    }
    return out;
}

QString negativeQuantityError(ClientDataSet &rows, const QString &prefix)
{
    static const QPair<const char *, const char *> captions[] = {
        {"WghtGr", "вес брутто"},       {"WghtNt", "вес нетто"},           {"PktCnt", "количество штук"},
        {"PkgCnt", "количество упаковок"}, {"TtlLng", "общая длина"}, {"TtlVlm", "общий объем"}};
    // An inactive dataset and a clean one both give an empty string, which callers read as no
    // error.
    if (!rows.isActive())
        return {};
    ClientDataSet c;
    c.cloneCursor(rows);
    // The first negative value found, by row and then by suffix order, decides the message.
    // Quantity columns missing from the layout, or null, are skipped.
    for (c.first(); !c.eof(); c.next())
        for (const auto &[suffix, caption] : captions) {
            const int f = c.fieldIndex(prefix + s(suffix));
            if (f >= 0 && !c.isNull(f) && c.value(f).toDouble() < 0)
                return s("Поле \"%1\" не может быть меньше нуля.").arg(s(caption));
        }
    return {};
}

QString quantityText(double v)
{
    // The value is rounded to thousandths first, so the sign test below sees the rounded value:
    // -0.0004 becomes -0.0, which is not below zero, and prints as "0" with no minus sign.
    const double rounded = std::round(v * 1000.0) / 1000.0;
    QString fixed = QString::number(std::abs(rounded), 'f', 3);
    // Trailing zeros go first, then a bare point, so 1234.500 becomes "1 234,5" and 2000.000
    // becomes "2 000".
    while (fixed.endsWith(u'0'))
        fixed.chop(1);
    if (fixed.endsWith(u'.'))
        fixed.chop(1);
    QString whole = fixed.section(u'.', 0, 0);
    const QString fraction = fixed.section(u'.', 1);
    // Grouping matches loadOrderTotals, except that the absolute value is already unsigned here.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u' ');
    return (rounded < 0 ? s("-") : QString()) + whole + (fraction.isEmpty() ? QString() : s(",") + fraction);
}

QString orderedOverAvailableError(ClientDataSet &rows)
{
    // The wording of expLoadOrderItem_save's refusal: the window only says it first.
    static const struct
    {
        const char *suffix, *label, *unit;
    } quantities[] = {{"WghtGr", "", " кг"},          {"WghtNt", "нетто ", " кг"},
                      {"PktCnt", "штук ", ""},         {"PkgCnt", "упаковок ", ""},
                      {"TtlLng", "общей длины ", " м"}, {"TtlVlm", "общего объема ", " м³"}};
    // An inactive dataset and a dataset with no excess both give an empty string.
    if (!rows.isActive())
        return {};
    ClientDataSet c;
    c.cloneCursor(rows);
    // This local number shadows the file-level one and also treats a column missing from the
    // layout as 0.
    auto number = [&](const QString &field) {
        const int f = c.fieldIndex(field);
        return f < 0 || c.isNull(f) ? 0.0 : c.value(f).toDouble();
    };
    // Comparing whole thousandths keeps floating noise below 0.0005 from counting as an excess.
    // Available is floored at 0, so a negative balance still lets an order of 0 pass, and only a
    // strictly larger order fails.
    auto thousandths = [](double v) { return std::llround(v * 1000.0); };
    for (c.first(); !c.eof(); c.next())
        for (const auto &q : quantities) {
            const double ordered = number(s("loi") + s(q.suffix));
            const double available = number(s("exst") + s(q.suffix));
            // Nothing asked is never too much, whatever another desk left.
            if (thousandths(ordered) <= std::max<long long>(thousandths(available), 0))
                continue;
            // The quantity already ordered elsewhere is the act item's total less what is still
            // available. With raiCom 100, exst 30 and loi 40, the message says 70 kg out of 100 kg
            // are already in orders and 30 kg are available.
            const double holds = number(s("raiCom") + s(q.suffix));
            const QString unit = s(q.unit);
            // Only the first offending row and quantity is reported; %7 appends the unit to each
            // of the three numbers.
            return s("Приемный акт %1, позиция %2: %3в поручениях уже %4%7 из %5%7, доступно %6%7.")
                .arg(c.value(u"recAct_number").toString(), c.value(u"raItem_SN").toString(), s(q.label),
                     quantityText(holds - available), quantityText(holds), quantityText(available), unit);
        }
    return {};
}

// ============================================================================ merges

bool moveRows(ClientDataSet &src, ClientDataSet &dest, const QList<qv::Bookmark> &rows)
{
    // An inactive or empty source moves nothing and answers false.
    if (!src.isActive() || src.isEmpty())
        return false;
    // A missing destination is created from the source's field definitions, so both share the same
    // columns.
    if (!dest.isActive() && !dest.createDataSet(src.fieldDefs()))
        return false;
    // Without bookmarks only the source's current record moves.
    if (rows.isEmpty())
        return MoveRecord(src, dest);
    bool ok = true;
    for (qv::Bookmark bm : rows)
        ok = src.gotoBookmark(bm) && MoveRecord(src, dest) && ok;
    return ok;
}

bool mergeChosenItems(ClientDataSet &chosen, ClientDataSet &items)
{
    // An inactive items dataset is built from the load-order item layout before anything is
    // merged.
    if (!items.isActive() && !items.createDataSet(loadOrderItemSpec().fields))
        return false;
    for (chosen.first(); !chosen.eof(); chosen.next()) {
        // Chosen rows are matched to items by receipt-act item code, and the scan leaves items on
        // the matching row so that edit acts on it.
        const int ra = chosen.value(u"raItem_code").toInt();
        bool found = false;
        // Null codes are skipped before comparing, since a null read through toInt would give 0
        // and could match a chosen row whose code is 0.
        for (items.first(); !items.eof(); items.next())
            if (!items.isNull(items.fieldIndex(u"raItem_code")) && items.value(u"raItem_code").toInt() == ra) {
                found = true;
                break;
            }
        if (found) {
            if (!items.edit())
                return false;
            // A matching item takes all six loi quantities from the chosen row, replacing what it
            // had rather than adding to it.
            for (const QString &q : prefixed("loi"))
                if (!items.setValue(q, chosen.value(q)))
                    return false;
            if (!items.post())
                return false;
        } else {
            // A new item is numbered after the last one of the order.
            int next = 1;
            {
                // The next number is one more than the highest loItem_SN and never below 1:
                // numbers 1, 2 and 5 give 6, and no items give 1. It is worked out before the
                // append, on a clone, so the new row cannot affect it.
                ClientDataSet c;
                c.cloneCursor(items);
                for (c.first(); !c.eof(); c.next())
                    next = std::max(next, int(number(c, s("loItem_SN"))) + 1);
            }
            // The new row first takes every same-named column from the chosen row, and is then
            // reopened to set its number.
            if (!appendByName(chosen, items) || !items.edit() || !items.setValue(u"loItem_SN", next) || !items.post())
                return false;
        }
    }
    return true;
}

bool mergeChosenLinks(ClientDataSet &chosen, ClientDataSet &links)
{
    for (chosen.first(); !chosen.eof(); chosen.next()) {
        // Links are matched by load-order item code. A new item is appended whole, while a known
        // one has quantities added to it.
        const int item = chosen.value(u"loItem_code").toInt();
        bool found = false;
        for (links.first(); !links.eof(); links.next())
            if (links.value(u"loItem_code").toInt() == item) {
                found = true;
                break;
            }
        if (found) {
            if (!links.edit())
                return false;
            for (const QString &q : names(kQuantities)) {
                const QString bli = s("bli") + q;
                // Quantities add up here, unlike mergeChosenItems, where they replace.
                const double have = number(links, bli);
                double add = number(chosen, bli);
                // The chosen row's avl is what the database holds free; this bill's
                // own unsaved additions to the link take from it as well.
                const int avl = chosen.fieldIndex(s("avl") + q);
                // Without an avl column, or with a null there, the chosen amount is added
                // uncapped.
                if (avl >= 0 && !chosen.isNull(avl)) {
                    const QVariant old = links.oldValue(links.fieldIndex(bli));
                    const double saved = qv::hasNoValue(old) ? 0.0 : old.toDouble();
                    // Free = avl minus what this bill has added since the link was loaded. With
                    // saved 10, have 15, avl 12 and chosen 8, free is 12 - 5 = 7, so 7 is added
                    // and the link goes to 22. The upper bound is never below 0, as std::clamp
                    // needs.
                    add = std::clamp(chosen.value(avl).toDouble() - (have - saved), 0.0, std::max(add, 0.0));
                }
                // quantity() rounds the two count columns to whole numbers before storing them.
                if (!links.setValue(bli, quantity(bli, have + add)))
                    return false;
            }
            if (!links.post())
                return false;
        } else if (!appendByName(chosen, links)) {
            return false;
        }
    }
    return true;
}

bool mergeUnderloadItems(ClientDataSet &chosen, ClientDataSet &items)
{
    for (chosen.first(); !chosen.eof(); chosen.next()) {
        const int item = chosen.value(u"loItem_code").toInt();
        bool found = false;
        // Only rows missing from the list are appended. Items already present keep their own
        // quantities, with nothing added.
        for (items.first(); !items.eof() && !found; items.next())
            found = items.value(u"loItem_code").toInt() == item;
        if (!found && !appendByName(chosen, items))
            return false;
    }
    return true;
}

bool alignWithAvailable(ClientDataSet &items, const QList<qv::Bookmark> &rows)
{
    // An inactive or empty dataset answers false without changing anything.
    if (!items.isActive() || items.isEmpty())
        return false;
    // Without bookmarks only the current row is aligned.
    const QList<qv::Bookmark> targets = rows.isEmpty() ? QList<qv::Bookmark>{items.bookmark()} : rows;
    const qv::Bookmark current = items.bookmark();
    for (qv::Bookmark bm : targets) {
        if (!items.gotoBookmark(bm) || !items.edit())
            return false;
        // Each loi quantity is set to its exst counterpart, so loi 40 with exst 30 becomes 30.
        for (const QString &q : names(kQuantities))
            if (!items.setValue(s("loi") + q, items.value(s("exst") + q)))
                return false;
        if (!items.post())
            return false;
    }
    // The row that was current before the call is restored, but only when every target succeeded.
    items.gotoBookmark(current);
    return true;
}

bool sumLinksIntoGoods(ClientDataSet &links, ClientDataSet &goods)
{
    ClientDataSet c;
    c.cloneCursor(links);
    if (!goods.edit())
        return false;
    // The two lists pair by index because prefixed builds both in kQuantities order.
    const QStringList bli = prefixed("bli");
    const QStringList blg = prefixed("blg");
    for (int i = 0; i < bli.size(); ++i) {
        // Sums come from a clone of links into the current goods row; a sum without value is
        // stored as it is.
        const QVariant sum = c.sum(c.fieldIndex(bli[i]));
        if (!goods.setValue(blg[i], sum))
            return false;
    }
    return goods.post();
}

bool copyColumns(const ClientDataSet &from, ClientDataSet &to, const QStringList &pairs)
{
    for (const QString &pair : pairs) {
        // "a>b" copies column a into column b, and a plain "a" copies into the column of the same
        // name, so "loadInst_id>loadInst_code" fills loadInst_code.
        const QString src = pair.section(u'>', 0, 0);
        const QString dst = pair.contains(u'>') ? pair.section(u'>', 1) : src;
        // The target must already be in edit state. The first failure stops the loop, and columns
        // set before it stay set.
        if (!to.setValue(dst, from.value(src)))
            return false;
    }
    return true;
}

bool fillFromInstruction(ClientDataSet &header, const ClientDataSet &instr, bool overwrite)
{
    if (!header.edit())
        return false;
    // The emptiness test looks at the header only, so anything already typed there is kept unless
    // overwrite is set.
    auto empty = [&](const char *f) { return header.isNull(header.fieldIndex(s(f))); };
    // The instruction link (id, number, date) is always copied, whatever overwrite says.
    bool ok = copyColumns(instr, header, names("loadInst_id>loadInst_code loadInst_number loadInst_date"));
    // Each group is judged by one key field: the vessel names and flag are copied together only
    // when arrival_code is empty, so a header with a vessel call keeps all of them.
    if (overwrite || empty("arrival_code"))
        ok = ok && copyColumns(instr, header, names("arrival_code vehicle_rname vehicle_ename flag_a2code flag_rname flag_ename arive_date"));
    for (const char *f : {"cstmShipper", "cstmConsignee", "cstmCargoDescr", "deliveryTerm_code", "deliveryPlace"})
        if (overwrite || empty(f))
            ok = ok && copyColumns(instr, header, {s(f)});
    if (overwrite || empty("stvdAgr_code"))
        ok = ok && copyColumns(instr, header, names("stvdAgr_code stvdAgrNumber stvdAgrDate stvdAgrExecutor_rname"));
    for (const char *f : {"bllShipper", "bllConsignee", "bllGoodsDescr", "loadPort_descr", "dischargePort_descr"})
        if (overwrite || empty(f))
            ok = ok && copyColumns(instr, header, {s(f)});
    if (overwrite || empty("dischargePort_code"))
        ok = ok && copyColumns(instr, header, names("dischargePort_code dischargePort_ename dischargeCountry_a2code dischargeCountry_ename"));
    // The header is left in edit state with no post, so the caller must post it.
    return ok;
}

bool applyBillRules(ClientDataSet &header, ClientDataSet &goods, ClientDataSet &links, const ClientDataSet *order,
                    HeaderRule headerRule, bool makeRefNo, CargoRule cargoRule)
{
    // With no order, or with NotCopy, the header is not touched; otherwise the order number
    // becomes bllNumber and the bill texts and port descriptions come across.
    if (order && headerRule != HeaderRule::NotCopy) {
        if (!header.edit()
            || !copyColumns(*order, header, names("loadOrder_number>bllNumber bllShipper bllConsignee bllNotifyAddress "
                                                  "loadPort_descr dischargePort_descr")))
            return false;
    }
    // The reference number is built from the links even when no order is given.
    if (makeRefNo && (!header.edit() || !header.setValue(u"bllRefNo", referenceNumbersText(links))))
        return false;
    // Only MakeSingle and MakeWithSums touch the goods row, and both need an order.
    if (order && (cargoRule == CargoRule::MakeSingle || cargoRule == CargoRule::MakeWithSums)) {
        if (!goods.edit())
            return false;
        // MakeSingle also takes the goods description from the order; MakeWithSums keeps the one
        // already there.
        if (cargoRule == CargoRule::MakeSingle && !goods.setValue(u"bllGoodsDescr", order->value(u"bllGoodsDescr")))
            return false;
        // The goods row is posted by sumLinksIntoGoods; the header edited above is not posted
        // here.
        return sumLinksIntoGoods(links, goods);
    }
    return true;
}

bool vesselCallOfParent(IFolder *folder, ClientDataSet &row)
{
    if (!folder)
        return false;
    IFolder *parent = nullptr;
    folder->GetParent(parent);
    if (!parent)
        return false;
    // The parent has to show vessel arrivals and have a selection; otherwise false comes back and
    // row is not touched.
    const char *guid = parent->GetEntityGUID();
    const char *selected = parent->GetSelected();
    if (!guid || qstrcmp(guid, DocID_VesselArrivals.text) != 0 || !selected)
        return false;
    // row is closed only once the checks pass, so a packet that fails to load, or that loads
    // empty, leaves row closed and answers false.
    row.close();
    return row.loadPacket(QByteArray(selected)) && !row.isEmpty();
}

QStringList vesselCallColumns()
{
    // These pairs match the column mapping of the instruction's vessel picker, with arrival_id
    // landing in arrival_code.
    return names("arrival_id>arrival_code vehicle_ename vehicle_rname flag_a2code flag_rname flag_ename arive_date "
                 "driverName vehicleOwner_ename vehicleOwner_rname");
}

// This narrower set matches the mapping of the bill's vessel picker.
QStringList billVesselCallColumns() { return names("arrival_id>arrival_code vehicle_ename vehicle_rname arive_date driverName"); }

int openVesselCall(qv::DocumentEditor &editor, qv::UiPrompter &ui, IQvExtention *caller, const QStringList &copies)
{
    ClientDataSet &doc = editor.document();
    // Without an active document holding a vessel call there is nothing to open; the user sees
    // kNoVesselCall and the result is resCancelled.
    if (!doc.isActive() || qv::hasNoValue(doc.value(u"arrival_code"))) {
        ui.error(nullptr, kNoVesselCall);
        return resCancelled;
    }
    // Without a navigator the call fails before any window opens.
    INavigator *nav = editor.sql().navigator();
    if (!nav)
        return resFailed;
    TRefExecuteParam param;
    param.KeyValue = doc.value(u"arrival_code");
    const char *data = nullptr;
    // The vessel call opens for editing, keyed by the document's arrival_code. data is filled only
    // when the navigator has something to return.
    const int32_t result = nav->ExecFolderCommand(DocID_VesselArrivals, cmdDocEdit, &param, qv::DocumentEditor::kPickerCommands,
                                                  caller, data);
    // Any result other than resChanged, or a change with no data, goes back unchanged and leaves
    // the document alone.
    if (result != resChanged || !data)
        return result;
    ClientDataSet &buffer = editor.buffer();
    buffer.close();
    // The packet is loaded into the editor's shared buffer, so whatever the buffer held before is
    // lost.
    if (!buffer.loadPacket(QByteArray(data)) || buffer.isEmpty() || !doc.edit())
        return result;
    // The document is left in edit state with no post, and a failed copy does not change the
    // returned result.
    copyColumns(buffer, doc, copies);
    return result;
}

int pickDischargePort(qv::DocumentEditor &editor, const qv::PickerSpec &picker, IQvExtention *caller)
{
    ClientDataSet &doc = editor.document();
    // Emptiness is taken before picking, because only a description that was empty before the pick
    // may be filled from it.
    const bool textEmpty = !doc.isActive() || doc.isNull(doc.fieldIndex(u"dischargePort_descr"));
    const int result = editor.pick(picker, caller);
    // The port's name goes into the description only on resOk with a loaded, non-empty buffer, so
    // a description already typed is never replaced.
    if (result == resOk && textEmpty && doc.isActive() && editor.buffer().isActive() && !editor.buffer().isEmpty())
        doc.setValue(u"dischargePort_descr", editor.buffer().value(u"dockPlace_ename"));
    return result;
}

} // namespace shipping
