/*
 * Describes the seven reference-book editors and lays out their windows. Each spec function fills
 * a RecordSpec: key field, _get/_save/_drop procedures, typed fields with widths, and the order of
 * save parameters. Some specs add write-back fields, fields cleared on copy, or pickers that copy
 * columns from a row of another book into this document. Each form constructor passes its spec to
 * RecordForm, then builds panels whose edits, checks, choices and pickers are bound to spec fields
 * by name. Coded choices map display text to the stored short code.
 */
#include "refbooks.h"

#include "docwords.h"
#include "uDocID.h"

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>

using qv::Field;
using qv::FieldType;
using qv::PickerSpec;
using qv::RecordSpec;

using namespace qv::words;

namespace {

// The three books with Russian and English names, a native code and the archive sign.
RecordSpec namedBook(const char *key, const char *proc)
{
    // Procedure names come from suffixes: "refCargo" gives refCargo_get, refCargo_save and
    // refCargo_drop. The archive field defaults to archive_sign; books without one clear it after
    // this call.
    RecordSpec desc;
    desc.keyField = s(key);
    desc.getProc = s(proc) + QStringLiteral("_get");
    desc.saveProc = s(proc) + QStringLiteral("_save");
    desc.dropProc = s(proc) + QStringLiteral("_drop");
    desc.archiveField = QStringLiteral("archive_sign");
    return desc;
}

} // namespace

namespace refbooks {

RecordSpec cargoGroupSpec()
{
    RecordSpec desc = namedBook("cargoGroupp_id", "refCargoGroupp");
    desc.fields = {num("cargoGroupp_id"), str("cargoGroupp_nativeCode"), str("cargoGroupp_rshort", 32),
                   str("cargoGroupp_eshort", 32), str("cargoGroupp_rname", 255), str("cargoGroupp_ename", 255),
                   fixed("archive_sign", 1)};
    // saveParams fixes the order of the save procedure's parameters apart from the field order.
    // Here the native code goes sixth though it is the second field.
    desc.saveParams = names({"cargoGroupp_id", "cargoGroupp_rshort", "cargoGroupp_eshort", "cargoGroupp_rname",
                             "cargoGroupp_ename", "cargoGroupp_nativeCode", "archive_sign"});
    return desc;
}

RecordSpec cargoSpec()
{
    RecordSpec desc = namedBook("cargo_id", "refCargo");
    desc.fields = {num("cargo_id"), str("cargo_nativeCode"), str("cargo_rshort", 32), str("cargo_eshort", 32),
                   str("cargo_rname", 255), str("cargo_ename", 255), fixed("archive_sign", 1), num("cargoJoin_code"),
                   num("cargoGroupp_code"), str("cargoGroupp_rshort", 32), str("cargoGroupp_eshort", 32),
                   str("cargoGroupp_rname", 255), str("cargoGroupp_ename", 255)};
    // The group's name columns are fields but not save parameters. The cargo row stores only
    // cargoGroupp_code, and the names arrive through the picker.
    desc.saveParams = names({"cargo_id", "cargoJoin_code", "cargoGroupp_code", "cargo_rshort", "cargo_eshort",
                             "cargo_rname", "cargo_ename", "cargo_nativeCode", "archive_sign"});
    // cargoJoin_code is listed for write-back. NewCargoJoinsItself expects it to equal the new
    // cargo_id once a new cargo is saved.
    desc.writeBack = names({"cargoJoin_code"});
    // The key in this book's save reply is typed as Float, as it is for packings.
    desc.resultKeyType = FieldType::Float;
    // Picker on the edit named dbeCargoGroupp, reading the cargo groups book with no filter. The
    // chosen row's cargoGroupp_id goes into cargoGroupp_code and its cargoGroupp_rname into the
    // field of the same name.
    desc.pickers = {{s("dbeCargoGroupp"), DocID_CargoGroups, QString(), s("cargoGroupp_code"),
                     {{s("cargoGroupp_id"), s("cargoGroupp_code")}, {s("cargoGroupp_rname"), s("cargoGroupp_rname")}}}};
    return desc;
}

RecordSpec packingSpec()
{
    RecordSpec desc = namedBook("packet_id", "refPacket");
    desc.fields = {num("packet_id"), str("packet_rshort", 32), str("packet_eshort", 32), str("packet_rname", 255),
                   str("packet_ename", 255), str("packet_nativeCode"), str("archive_sign", 1)};
    desc.saveParams = names({"packet_id", "packet_rshort", "packet_eshort", "packet_rname", "packet_ename",
                             "packet_nativeCode", "archive_sign"});
    desc.resultKeyType = FieldType::Float;
    return desc;
}

RecordSpec regionSpec()
{
    RecordSpec desc = namedBook("region_id", "refRegion");
    // Districts, warehouses and loading places have no archive sign, so the default from namedBook
    // is cleared.
    desc.archiveField.clear();
    desc.fields = {num("region_id"), fixed("region_sname", 7), str("region_name", 30), num("regionOwner_code"),
                   str("partner_rname", 100), str("partner_rsname", 25)};
    desc.saveParams = names({"region_id", "regionOwner_code", "region_sname", "region_name"});
    // These fields are emptied on copy. The round-trip test has the user fill each one before
    // saving the copy.
    desc.copyClears = names({"region_sname", "region_name"});
    // The filter limits the partner list to stevedore_role = 1; the demo data holds two such
    // partners. The partner's id becomes regionOwner_code, and its two names are copied for
    // display.
    desc.pickers = {{s("edPartners"), DocID_Partners, s("stevedore_role = 1"), s("regionOwner_code"),
                     {{s("partner_id"), s("regionOwner_code")},
                      {s("partner_rname"), s("partner_rname")},
                      {s("partner_rsname"), s("partner_rsname")}}}};
    return desc;
}

RecordSpec storageSpec()
{
    RecordSpec desc = namedBook("storage_id", "refStorage");
    desc.archiveField.clear();
    desc.fields = {num("storage_id"), str("storage_sname", 7), str("storage_name", 30), num("region_code"),
                   str("region_sname", 7), str("region_name", 30), num("regionOwner_code"), str("partner_rname", 100),
                   str("partner_rsname", 25)};
    desc.saveParams = names({"storage_id", "region_code", "storage_sname", "storage_name"});
    desc.copyClears = names({"region_sname", "region_name"});
    // Choosing a district copies its owner and stevedore names together with its id, short name
    // and full name. The stevedore shown on the warehouse form therefore follows the district.
    desc.pickers = {{s("edRegion"), DocID_Regions, QString(), s("region_code"),
                     {{s("regionOwner_code"), s("regionOwner_code")},
                      {s("partner_rname"), s("partner_rname")},
                      {s("partner_rsname"), s("partner_rsname")},
                      {s("region_id"), s("region_code")},
                      {s("region_sname"), s("region_sname")},
                      {s("region_name"), s("region_name")}}}};
    return desc;
}

RecordSpec storagePlaceSpec()
{
    RecordSpec desc = namedBook("splace_id", "refStoragePlace");
    // Only the storage area marks its archive sign as required.
    Field archive = fixed("archive_sign", 1);
    archive.required = true;
    desc.fields = {num("splace_id"),   num("storage_code"),      num("region_code"),     str("storage_sname", 7),
                   str("region_sname", 7), str("splace_name"), fixed("covered", 3), str("splace_remark", 50),
                   archive};
    desc.saveParams = names({"splace_id", "storage_code", "splace_name", "covered", "splace_remark", "archive_sign"});
    desc.copyClears = names({"splace_name", "splace_remark"});
    // The storage picker copies storage_id into storage_code and brings the storage and district
    // short names. The district name lands in the read-only edit that TfStPlace keeps in m_region.
    desc.pickers = {{s("dbeStorage"), DocID_Storages, QString(), s("storage_code"),
                     {{s("storage_id"), s("storage_code")},
                      {s("storage_sname"), s("storage_sname")},
                      {s("region_sname"), s("region_sname")}}}};
    return desc;
}

RecordSpec dockPlaceSpec()
{
    RecordSpec desc = namedBook("dockPlace_id", "refDockPlace");
    desc.archiveField.clear();
    desc.fields = {num("dockPlace_id"),         str("dockPlace_type", 10),     fixed("country_a2code", 2),
                   str("country_rname", 100),   str("country_ename", 100),     str("dockPlace_rname", 60),
                   str("dockPlace_ename", 60),  str("dockPlace_nativeCode")};
    desc.saveParams = names({"dockPlace_id", "dockPlace_type", "country_a2code", "dockPlace_rname", "dockPlace_ename",
                             "dockPlace_nativeCode"});
    desc.copyClears = names({"dockPlace_rname", "dockPlace_ename", "dockPlace_nativeCode"});
    // The country picker stores the chosen row's country_a2id in country_a2code, which holds two
    // characters, and copies both country names.
    desc.pickers = {{s("edCountry"), DocID_Countries, QString(), s("country_a2code"),
                     {{s("country_a2id"), s("country_a2code")},
                      {s("country_rname"), s("country_rname")},
                      {s("country_ename"), s("country_ename")}}}};
    return desc;
}

// Display text paired with its stored code. The codes have three letters, matching the width-3
// covered field.
QList<QPair<QString, QString>> coveredChoices()
{
    return {{s("ОТКРЫТАЯ"), s("ОТК")}, {s("ЗАКРЫТАЯ"), s("ЗАК")}, {s("РЕФРЕЖЕРАТОР"), s("РЕФ")}, {s("НЕ УКАЗАН"), s("НЕТ")}};
}

// Display text paired with the stored dockPlace_type code; both codes fit its width of 10.
QList<QPair<QString, QString>> dockPlaceTypes()
{
    return {{s("Ж/Д станция"), s("ЖДС")}, {s("морской порт"), s("М/П")}};
}

} // namespace refbooks

// ---------------------------------------------------------------- the forms

namespace {

// Russian names, English names, then the code and the archive sign: the layout
// of cargo groups, cargoes and packings. Returns the last panel.
TFlGrpPanel *namedPanels(qv::RecordForm *form, const char *object, bool accelerators)
{
    // The accelerators flag adds '&' only to the two Russian labels; only the cargo form passes
    // true.
    const QString o = s(object);
    auto *ru = form->addPanel(s("Наименование русское"));
    form->addText(ru, accelerators ? s("&краткое") : s("краткое"), o + s("_rshort"));
    form->addText(ru, accelerators ? s("&полное") : s("полное"), o + s("_rname"));
    auto *en = form->addPanel(s("Наименование английское"));
    form->addText(en, s("краткое"), o + s("_eshort"));
    form->addText(en, s("полное"), o + s("_ename"));
    // The last panel is returned so that a caller can add rows under the code and the archive
    // sign.
    auto *other = form->addPanel(s("Прочии данные"));
    form->addText(other, s("код"), o + s("_nativeCode"));
    form->addCheck(other, s("архив"), s("archive_sign"));
    return other;
}

} // namespace

TrefCrgGropp::TrefCrgGropp()
    : RecordForm(refbooks::cargoGroupSpec())
{
    window()->setObjectName(s("TrefCrgGropp"));
    window()->setWindowTitle(s("Группа грузов"));
    // No extra rows here, so the returned panel is ignored. setFixedDialog is called only after
    // every panel exists.
    namedPanels(this, "cargoGroupp", false);
    setFixedDialog();
}

TfRefCargo::TfRefCargo()
    : RecordForm(refbooks::cargoSpec())
{
    window()->setObjectName(s("TfRefCargo"));
    window()->setWindowTitle(s("Справочник грузов"));
    TFlGrpPanel *other = namedPanels(this, "cargo", true);
    // The cargo form adds the group picker to the last panel and displays cargoGroupp_rname.
    addPicker(other, s("группа грузов"), s("cargoGroupp_rname"), picker(s("dbeCargoGroupp")));
    setFixedDialog();
}

TfRefPacket::TfRefPacket()
    : RecordForm(refbooks::packingSpec())
{
    window()->setObjectName(s("TfRefPacket"));
    window()->setWindowTitle(s("Справочник упаковок"));
    namedPanels(this, "packet", false);
    setFixedDialog();
}

TfRefRegion::TfRefRegion()
    : RecordForm(refbooks::regionSpec())
{
    window()->setObjectName(s("TfRefRegion"));
    window()->setWindowTitle(s("Справочник районов"));
    // The district form does not call setFixedDialog. A stretch is added at the end of the body
    // instead, and the first focus is put on the stevedore picker.
    auto *panel = addPanel(s("Общие сведения"));
    addText(panel, s("краткое"), s("region_sname"));
    addText(panel, s("полное"), s("region_name"));
    // A sizeable window that opens on the stevedore.
    setFirstFocus(addPicker(panel, s("стивидор"), s("partner_rname"), picker(s("edPartners"))));
    body()->addStretch(1);
}

TfRefStorage::TfRefStorage()
    : RecordForm(refbooks::storageSpec())
{
    window()->setObjectName(s("TfRefStorage"));
    window()->setWindowTitle(s("Справочник складов"));
    auto *panel = addPanel(s("Наименование английское"));
    addText(panel, s("краткое"), s("storage_sname"));
    addText(panel, s("полное"), s("storage_name"));
    // The stevedore is display-only here; the district picker fills it.
    addShown(panel, s("стивидор"), s("partner_rname"));
    addPicker(panel, s("район"), s("region_name"), picker(s("edRegion")));
    setFixedDialog();
}

TfStPlace::TfStPlace()
    : RecordForm(refbooks::storagePlaceSpec())
{
    window()->setObjectName(s("TfStPlace"));
    window()->setWindowTitle(s("Складская площадка"));
    auto *panel = addPanel(s("Общие сведения"));
    addPicker(panel, s("склад"), s("storage_sname"), picker(s("dbeStorage")));
    // Keeps the district short name, which the storage picker fills. NoFocus keeps it out of the
    // Tab chain.
    m_region = addShown(panel, s("район"), s("region_sname"));
    m_region->setFocusPolicy(Qt::NoFocus);
    // The tag -1 marks this edit for tintTaggedEdits, which is called last, once every widget of
    // the window exists.
    m_region->setProperty("tag", -1);
    addText(panel, s("площадка"), s("splace_name"));
    addChoice(panel, s("тип"), s("covered"), refbooks::coveredChoices());
    addText(panel, s("примечание"), s("splace_remark"));
    addCheck(panel, s("архив"), s("archive_sign"));
    setFixedDialog();
    qv::tintTaggedEdits(window());
}

TfDockPlace::TfDockPlace()
    : RecordForm(refbooks::dockPlaceSpec())
{
    window()->setObjectName(s("TfDockPlace"));
    window()->setWindowTitle(s("Справочник мест погрузки/выгрузки"));
    auto *panel = addPanel(s("Общие сведения"));
    addText(panel, s("русское"), s("dockPlace_rname"));
    addText(panel, s("англ."), s("dockPlace_ename"));
    addPicker(panel, s("страна"), s("country_rname"), picker(s("edCountry")));
    addText(panel, s("код по классификатору"), s("dockPlace_nativeCode"));
    // The type choice comes last, after the classifier code.
    addChoice(panel, s("тип"), s("dockPlace_type"), refbooks::dockPlaceTypes());
    setFixedDialog();
}
