/*
 * Defines the customs declaration editor: record specs for the declaration header and its cargo
 * rows, the type picker, the cargo grid columns, and the window that lays them out.
 * HeaderItemsEditor is built from headerSpec and itemSpec, which name the stored procedures, save
 * parameters and fields. GtdEditor fills in the defaults of a new header and a new cargo row, and
 * decides what a copy keeps. TfGTD owns a GtdEditor and binds its edits, picker and grid to header
 * field names and cargo columns, so those names must match the specs.
 */
#include "customs.h"

#include "uDocID.h"
#include "docwords.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

using qv::Field;
using qv::FieldType;
using qv::GridColumn;

using namespace qv::words;

namespace {

// Sets each named field to the same value and stops at the first refusal. Fields set before the
// refusal keep their new value. An empty list returns true.
bool setAll(qv::ClientDataSet &ds, std::initializer_list<const char *> fields, const QVariant &value)
{
    for (const char *f : fields)
        if (!ds.setValue(s(f), value))
            return false;
    return true;
}

// The header totals and the matching cargo measures that new records and copies reset to zero,
// together with the place counts that are set separately.
const std::initializer_list<const char *> kHeaderWeights = {"totalWeightGross", "totalWeightNett", "totalCargoAmount"};
const std::initializer_list<const char *> kCargoWeights = {"cargoWeightGross", "cargoWeightNett", "cargoAmount"};

} // namespace

namespace customs {

qv::RecordSpec headerSpec()
{
    qv::RecordSpec desc;
    // The save and drop procedures are keyed on this field, and the tests read the new key back
    // from the command result under this name.
    desc.keyField = s("cstmDeclDoc_id");
    desc.getProc = s("cstmDeclDoc_get");
    desc.saveProc = s("cstmDeclDoc_save");
    desc.dropProc = s("cstmDeclDoc_drop");
    // The string lengths here are the lengths the edits take. The field order is separate from the
    // save parameter order.
    desc.fields = {num("cstmDeclDoc_id"),     num("cstmDocStatus"),    str("cstmDocType_code", 3),
                   str("cstmDocType_descr", 80), str("cstmDocNumber", 23),   when("dateBegin"),
                   when("dateReturn"),           decimal("totalWeightGross"), decimal("totalWeightNett"),
                   num("totalPlaceCount"),    decimal("totalCargoAmount")};
    // cstmDocType_descr is read but not passed to the save: the server derives it from the code,
    // and an unknown code makes the save fail. The order differs from fields (totalCargoAmount
    // before totalPlaceCount), so keep the two lists apart.
    desc.saveParams = names({"cstmDeclDoc_id", "cstmDocStatus", "cstmDocType_code", "cstmDocNumber", "dateBegin",
                             "dateReturn", "totalWeightGross", "totalWeightNett", "totalCargoAmount",
                             "totalPlaceCount"});
    desc.pickers = {docTypePicker()};
    return desc;
}

qv::ItemSpec itemSpec()
{
    qv::ItemSpec desc;
    desc.keyField = s("cstmDeclCargo_id");
    // Cargo rows are tied to their header through cstmDeclDoc_code, which holds the header's
    // cstmDeclDoc_id.
    desc.headerRef = s("cstmDeclDoc_code");
    desc.listProc = s("cstmDeclCargoes_list");
    desc.saveProc = s("cstmDeclCargo_save");
    desc.dropProc = s("cstmDeclCargo_drop");
    desc.saveParams = names({"cstmDeclCargo_id", "cstmDeclCargo_SN", "cstmCargo_code", "cargoDescription",
                             "cargoWeightGross", "cargoWeightNett", "cargoPlaceCount", "cargoAmount"});
    // Matches the position of cstmDeclDoc_code in fields (index 1). Reordering fields means
    // changing this too.
    desc.headerRefAt = 1;
    desc.fields = {num("cstmDeclCargo_id"), num("cstmDeclDoc_code"), num("cstmDeclCargo_SN"),
                   str("cstmCargo_code", 12),  str("cargoDescription", 255), decimal("cargoWeightGross"),
                   decimal("cargoWeightNett"),  num("cargoPlaceCount"),  decimal("cargoAmount")};
    return desc;
}

qv::PickerSpec docTypePicker()
{
    // The type list is keyed on cstmDocType_code. The two pairs fill the header's code and
    // description from the picked row, which is why the code edit in the window is only shown.
    return {s("dbeCstmDocTypeDescr"), DocID_CustomsDocTypes, QString(), s("cstmDocType_code"),
            {{s("cstmDocType_id"), s("cstmDocType_code")}, {s("cstmDocType_descr"), s("cstmDocType_descr")}}};
}

qv::GridColumns cargoColumns()
{
    // Every column fits its width to the grid. Only the numeric measure columns pass
    // FooterKind::Sum, so the footers total the weights, places and amounts.
    auto column = [](const char *field, const char *title, int width, qv::FooterKind footer = qv::FooterKind::None) {
        GridColumn c;
        c.fieldName = s(field);
        c.title = s(title);
        c.width = width;
        c.footer = footer;
        c.autoFit = true;
        return c;
    };
    return {column("cstmDeclCargo_SN", "№№ товара", 60),
            column("cstmCargo_code", "код ТНВЭД", 90),
            column("cargoDescription", "описание груза по ТД", 260),
            column("cargoWeightGross", "вес (кг)|брутто", 90, qv::FooterKind::Sum),
            column("cargoWeightNett", "вес (кг)|нетто", 90, qv::FooterKind::Sum),
            column("cargoPlaceCount", "кол-во мест", 80, qv::FooterKind::Sum),
            column("cargoAmount", "кол-во товара", 90, qv::FooterKind::Sum)};
}

// Keeps the first kCopiedNumberLength characters. "10702030/141226/0001234" becomes
// "10702030/141226/" (8 + 1 + 6 + 1 = 16). A shorter number is kept whole.
QString copiedNumber(const QString &number) { return number.left(kCopiedNumberLength); }

} // namespace customs

// ============================================================================ GtdEditor

GtdEditor::GtdEditor()
    : HeaderItemsEditor(customs::headerSpec(), customs::itemSpec())
{
    // The field definitions are known before the first command (the edits take their lengths).
    m_doc.createDataSet(m_header.fields);
    // Only the definitions are wanted here; a command opens the data.
    m_doc.close();
    // Each new cargo row starts at zero in both weights, the amount and the place count, so the
    // summed columns hold numbers rather than empty values.
    m_itemData.events().afterInsert = [](qv::ClientDataSet &ds) {
        setAll(ds, kCargoWeights, 0.0);
        ds.setValue(s("cargoPlaceCount"), 0);
    };
}

bool GtdEditor::initNewHeader()
{
    // The && chain stops at the first failing step. Status 0 is the unchecked state of the archive
    // check box ("0" off, "1" on).
    return m_doc.append() && m_doc.setValue(s("cstmDocStatus"), 0) && setAll(m_doc, kHeaderWeights, 0.0)
           && m_doc.setValue(s("totalPlaceCount"), 0);
}

bool GtdEditor::clearHeaderForCopy()
{
    // The base class clears the header first; this only adjusts the number and the totals.
    if (!HeaderItemsEditor::clearHeaderForCopy())
        return false;
    const QVariant number = m_doc.value(s("cstmDocNumber"));
    // An empty number stays empty. Otherwise the sequence part is cut off, so the user types a new
    // one.
    if (!qv::hasNoValue(number) && !m_doc.setValue(s("cstmDocNumber"), customs::copiedNumber(number.toString())))
        return false;
    // The copy starts with no totals, matching the single cargo that copyItems leaves with zero
    // weights.
    return setAll(m_doc, kHeaderWeights, 0.0) && m_doc.setValue(s("totalPlaceCount"), 0);
}

bool GtdEditor::copyItems()
{
    // A declaration with no cargoes copies nothing and still succeeds.
    if (m_itemData.isEmpty())
        return true;
    // Once keepFirstItem succeeds, the zeroing acts on the current cargo row, which is the one
    // kept.
    return keepFirstItem() && setAll(m_itemData, kCargoWeights, 0.0) && m_itemData.setValue(s("cargoPlaceCount"), 0);
}

// ============================================================================ TfGTD

TfGTD::TfGTD()
    : HeaderItemsForm(std::make_unique<GtdEditor>())
{
    window()->setObjectName(s("TfGTD"));
    window()->setWindowTitle(s("Таможенная декларация"));
    auto *head = addPanel(s("Общие данные"));
    const QString typeHint = s("тип таможенной декларации");
    // The type code is filled by the picker beside it, so it takes no focus and is tinted as
    // read-only.
    m_typeCode = addShown(head, s("&тип деклараци"), s("cstmDocType_code"));
    m_typeCode->setFocusPolicy(Qt::NoFocus);
    m_typeCode->setToolTip(typeHint);
    qv::tintReadOnly(m_typeCode);
    addPicker(head, QString(), s("cstmDocType_descr"), customs::docTypePicker())->setToolTip(typeHint);
    QLineEdit *number = addText(head, s("&номер декларации"), s("cstmDocNumber"));
    number->setToolTip(s("номер декларации"));
    addDate(head, s("дата"), s("dateBegin"), true);
    addDate(head, s("дата закрытия"), s("dateReturn"), true);
    addText(head, s("брутто"), s("totalWeightGross"));
    addText(head, s("нетто"), s("totalWeightNett"));
    addText(head, s("кол-во мест"), s("totalPlaceCount"));
    addText(head, s("кол-во товара"), s("totalCargoAmount"));
    // The check box stores "1" when ticked and "0" when cleared, in cstmDocStatus.
    addCheck(head, s("списать в архив"), s("cstmDocStatus"), s("1"), s("0"));
    // The number is the first edit that takes focus, because the type code above it takes none.
    setFirstFocus(number);

    auto *cargoes = addPanel(s("Задекларированые грузы"));
    qv::DataGrid *grid = addItemsGrid(customs::cargoColumns(), cargoes);
    grid->setObjectName(s("grdCargoes"));
    grid->setAutoFitColumns(true);
    // The description needs room to be read; the columns share what there is.
    grid->setMinimumWidth(720);
    setFixedDialog();
}

GtdEditor &TfGTD::editor()
{
    // The cast holds because the constructor hands the base a GtdEditor.
    return static_cast<GtdEditor &>(HeaderItemsForm::editor());
}
