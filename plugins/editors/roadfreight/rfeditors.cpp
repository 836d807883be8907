/*
 * Builds the record descriptions that the common editors run on for partners, contract cargo,
 * commercial services and contracts, plus the description of a contract's service lines and the
 * pickers of those lines. Each description names the key field, three procedures made from one
 * stem, the fields with their lengths and the ordered save parameters. PartnerEditor adds two
 * dataset events: a new record gets roles 0 and archive sign "N", and every post packs the seven
 * role flags back into partner_roles. The flags are calculated from those bits, so setRole changes
 * only the bits and the flags follow on the next read. AgreementEditor pairs the contract
 * description with the line description and keeps only the first line on a copy.
 */
#include "rfeditors.h"

#include "db_utils.h"
#include "docwords.h"
#include "uDocID.h"

using qv::ClientDataSet;
using qv::Field;
using qv::FieldType;
using qv::ItemSpec;
using qv::PickerSpec;
using qv::RecordSpec;

using namespace qv::words;

namespace {

// The procedure names come from one stem: book("service_id", "cmrService") gives cmrService_get,
// cmrService_save and cmrService_drop.
RecordSpec book(const char *key, const char *proc)
{
    RecordSpec desc;
    desc.keyField = s(key);
    desc.getProc = s(proc) + QStringLiteral("_get");
    desc.saveProc = s(proc) + QStringLiteral("_save");
    desc.dropProc = s(proc) + QStringLiteral("_drop");
    return desc;
}

PickerSpec partnerPicker(const char *name, const char *code, const char *shown)
{
    // The picked partner's partner_id goes to the code field and its partner_rname to the shown
    // field, so the contract's client and executor each keep a key and a readable name.
    return {s(name), DocID_Partners, QString(), s(code), {{s("partner_id"), s(code)}, {s("partner_rname"), s(shown)}}};
}

int rolesOf(const ClientDataSet &ds)
{
    const QVariant v = ds.value(QStringLiteral("partner_roles"));
    // A field that qv::hasNoValue reports empty counts as no roles, so every flag calculated from
    // it reads 0 instead of depending on how an empty value converts.
    return qv::hasNoValue(v) ? 0 : v.toInt();
}

} // namespace

namespace roadfreight {

RecordSpec partnerSpec()
{
    RecordSpec desc = book("partner_id", "refPartner");
    desc.fields = {num("partner_id"),
                   num("partner_roles"),
                   str("partner_archiveSign", 1),
                   str("partner_ITN", 12),
                   str("partner_1Cid", 20),
                   num("holding_code"),
                   str("holding_rname", 100),
                   str("holding_ename", 100),
                   str("holding_rsname", 25),
                   str("holding_esname", 25),
                   str("partner_cstmStrgName", 100),
                   str("partner_cstmDeptName", 100),
                   str("partner_cstmDeptCode", 20),
                   str("partner_rname", 100),
                   str("partner_ename", 100),
                   str("partner_rsname", 25),
                   str("partner_esname", 25),
                   str("partner_raddress", 255),
                   str("partner_eaddress", 255),
                   str("partner_rsaddress", 100),
                   str("partner_esaddress", 100)};
    // One SmallInt field per role, named by its flagField and calculated from partner_roles on
    // each read: roles 6 give icf_shipper 1, icf_consignee 1 and 0 for the other five.
    for (const auto &role : partner_roles::kRoles) {
        Field flag(s(role.flagField), FieldType::SmallInt);
        const partner_roles::Role bit = role.bit;
        // The bit is copied into the lambda, so each of the seven fields keeps its own role.
        flag.calculate = [bit](const ClientDataSet &ds) { return QVariant(partner_roles::flag(rolesOf(ds), bit)); };
        desc.fields << flag;
    }
    // This spacing makes the load read "@partner_id = 7"; the contract load, built without it,
    // reads "@agreement_id =1".
    desc.getEquals = QStringLiteral(" = ");
    // partner_1Cid is loaded and shown; the save does not carry it.
    desc.saveParams = names({"partner_id", "partner_roles", "partner_archiveSign", "holding_code", "partner_ITN",
                             "partner_cstmDeptName", "partner_cstmDeptCode", "partner_cstmStrgName", "partner_rname",
                             "partner_raddress", "partner_rsname", "partner_rsaddress", "partner_ename",
                             "partner_eaddress", "partner_esname", "partner_esaddress"});
    // The holding is another partner picked from the same book: its id and its four names fill
    // holding_code and the four holding name fields.
    desc.pickers = {{s("dbeHolding"), DocID_Partners, QString(), s("holding_code"),
                     {{s("partner_id"), s("holding_code")},
                      {s("partner_rname"), s("holding_rname")},
                      {s("partner_rsname"), s("holding_rsname")},
                      {s("partner_ename"), s("holding_ename")},
                      {s("partner_esname"), s("holding_esname")}}}};
    return desc;
}

RecordSpec cmrCargoSpec()
{
    RecordSpec desc = book("comerCargo_id", "cmrCargo");
    desc.fields = {num("comerCargo_id"),        str("comerCargo_nativeCode", 20), str("comerCargo_rshort", 32),
                   str("comerCargo_eshort", 32), str("comerCargo_rname", 255),    str("comerCargo_ename", 255),
                   Field(s("archive_sign"), FieldType::FixedChar, 1)};
    desc.saveParams = names({"comerCargo_id", "comerCargo_rshort", "comerCargo_eshort", "comerCargo_rname",
                             "comerCargo_ename", "comerCargo_nativeCode", "archive_sign"});
    // archive_sign, a one-character fixed field, is named as this record's archive mark.
    desc.archiveField = s("archive_sign");
    return desc;
}

RecordSpec cmrServiceSpec()
{
    RecordSpec desc = book("service_id", "cmrService");
    // service_topId and service_srtInd have no box on the service card; they are loaded and saved
    // back with the rest.
    desc.fields = {num("service_id"),          num("service_topId"),          str("service_nCode", 20),
                   str("service_rshort", 32),  str("service_eshort", 32),     str("service_rname", 255),
                   str("service_ename", 255),  num("service_srtInd")};
    desc.saveParams = names({"service_id", "service_topId", "service_nCode", "service_rshort", "service_eshort",
                             "service_rname", "service_ename", "service_srtInd"});
    return desc;
}

RecordSpec agreementSpec()
{
    RecordSpec desc = book("agreement_id", "cmrAgreement");
    desc.fields = {num("agreement_id"), num("agrStatus"),         str("agrNumber", 20),
                   Field(s("agrStartDate"), FieldType::DateTime), num("client_code"),
                   str("client_rname", 100), num("executor_code"), str("executor_rname", 100)};
    desc.saveParams = names({"agreement_id", "agrNumber", "agrStartDate", "agrStatus", "client_code", "executor_code"});
    // A copied contract starts with no number, while client, executor, status and date are kept.
    desc.copyClears = names({"agrNumber"});
    desc.pickers = {partnerPicker("dbeClient", "client_code", "client_rname"),
                    partnerPicker("dbeExecutor", "executor_code", "executor_rname")};
    return desc;
}

ItemSpec agrServiceSpec()
{
    ItemSpec desc;
    desc.keyField = s("agrService_id");
    desc.headerRef = s("agreement_code");
    desc.listProc = s("cmrAgrService_list");
    desc.saveProc = s("cmrAgrService_save");
    desc.dropProc = s("cmrAgrService_drop");
    // The key first; the header's key follows it, then the rest.
    desc.listEquals = QStringLiteral(" =");
    // agreement_code is not in this list; headerRefAt below places it.
    desc.saveParams = names({"agrService_id", "service_code", "comerCargo_code", "serviceAmount", "agrService_rem"});
    // The header's key goes in at position 1, after the line's key, so a line save reads
    // "@agrService_id=null, @agreement_code = 9, @service_code=1" and a new contract's lines take
    // the key its header save answered.
    desc.headerRefAt = 1;
    // The amount goes out with three decimals: 7 is sent as 7.000.
    desc.fields = {num("agrService_id"),
                   num("agreement_code"),
                   Field(s("serviceAmount"), FieldType::BCD, 3, 12),
                   num("service_code"),
                   str("service_rname", 255),
                   num("comerCargo_code"),
                   str("comerCargo_name", 32),
                   str("comerCargo_nativeCode", 20),
                   str("agrService_rem", 255)};
    return desc;
}

PickerSpec servicePicker()
{
    // The picked service's id fills the line's service_code and its name the line's service_rname.
    return {s("colService"), DocID_CmrServices, QString(), s("service_code"),
            {{s("service_id"), s("service_code")}, {s("service_rname"), s("service_rname")}}};
}

PickerSpec cargoPicker()
{
    // The cargo's short Russian name fills comerCargo_name, which has the same 32-character
    // length, and its code is copied as it is.
    return {s("colCargo"), DocID_CmrCargoes, QString(), s("comerCargo_code"),
            {{s("comerCargo_id"), s("comerCargo_code")},
             {s("comerCargo_rshort"), s("comerCargo_name")},
             {s("comerCargo_nativeCode"), s("comerCargo_nativeCode")}}};
}

QList<QPair<QString, QString>> statusChoices()
{
    QList<QPair<QString, QString>> out;
    // The stored value travels as text beside its caption, for example "В РАБОТЕ" with "4"; the
    // values run 0, 1, 2, 4, 8, so a position in the list is not the value.
    for (const auto &st : agrStatus::kStatuses)
        out.append({s(st.caption), QString::number(int(st.value))});
    return out;
}

} // namespace roadfreight

// ============================================================================ PartnerEditor

PartnerEditor::PartnerEditor()
    : RecordEditor(roadfreight::partnerSpec())
{
    // A new partner is saved with "@partner_roles=0, @partner_archiveSign='N'" even when the user
    // sets neither.
    m_doc.events().afterInsert = [](ClientDataSet &ds) {
        ds.setValue(QStringLiteral("partner_roles"), 0);
        ds.setValue(QStringLiteral("partner_archiveSign"), QStringLiteral("N"));
    };
    // Only the card's seven roles survive a post.
    m_doc.events().beforePost = [](ClientDataSet &ds) {
        // The flags are read in kRoles order, stevedore first, which is the order pack expects;
        // bits above the seven roles are lost, so loaded roles 130 (128 + 2) are saved as 2.
        std::array<int, 7> flags{};
        for (std::size_t i = 0; i < flags.size(); ++i)
            flags[i] = ds.value(QString::fromUtf8(partner_roles::kRoles[i].flagField)).toInt();
        return ds.setValue(QStringLiteral("partner_roles"), partner_roles::pack(flags));
    };
}

QString PartnerEditor::dropArguments(const QString &key) const
{
    // The drop is positional: "exec frwd.dbo.refPartner_drop 7", with no parameter name.
    return u' ' + key;
}

bool PartnerEditor::dropReplyOk(ClientDataSet &reply)
{
    // An inactive reply, a reply without columns or one without rows counts as a failed drop.
    if (!reply.isActive() || reply.fieldCount() < 1 || reply.recordCount() < 1)
        return false;
    reply.first();
    bool isNumber = false;
    // Only the first column of the first row counts: 5 and 1 are success, 0 is failure, and text
    // that is no number fails because isNumber stays false.
    const qlonglong result = reply.value(0).toLongLong(&isNumber);
    return isNumber && result != 0;
}

bool PartnerEditor::setRole(partner_roles::Role role, bool on)
{
    // The record is put into edit first; with no active document or a refused edit nothing changes
    // and the result is false.
    if (!m_doc.isActive() || !m_doc.edit())
        return false;
    // Only the one bit changes: roles 130 with Shipper switched off become 128, and the calculated
    // flags follow on their next read.
    return m_doc.setValue(QStringLiteral("partner_roles"), partner_roles::withRole(rolesOf(m_doc), role, on));
}

// ============================================================================ AgreementEditor

AgreementEditor::AgreementEditor()
    : HeaderItemsEditor(roadfreight::agreementSpec(), roadfreight::agrServiceSpec())
{
}

// Of three lines in the source contract, the copy starts with one.
bool AgreementEditor::copyItems()
{
    // A copy starts from the contract's first line only.
    return keepFirstItem();
}
