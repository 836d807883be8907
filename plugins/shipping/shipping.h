#pragma once
// The vessel loading documents apart from their windows: what each document
// reads and saves, the editors of load instructions, load orders, bills of
// lading and underload lists, and the rules that build texts from items and
// merge picked rows into a document.

#include "doceditor.h"
#include "qvIntrf.h"

#include <QString>
#include <functional>

namespace shipping {

class ItemChoice;

// Load order statuses (loadOrder_status) and their captions, in list order.
QList<QPair<QString, QString>> loadOrderStatusChoices();
// Bill kinds (bll_type).
QList<QPair<QString, QString>> billTypeChoices();

qv::RecordSpec loadInstructionSpec();
qv::RecordSpec loadOrderSpec();
qv::ItemSpec loadOrderItemSpec();
qv::PickerSpec loadInstructionPicker();
// The instruction picker's condition: the order's vessel call, or null when it has none.
QString loadInstructionCondition(const qv::ClientDataSet &order);
// The picker of this name in a document's description (an empty one when there is none).
const qv::PickerSpec &pickerOf(const qv::RecordSpec &desc, const QString &name);
qv::RecordSpec billSpec();
qv::ItemSpec billGoodsSpec();
qv::ItemSpec billLinksSpec();
// The picker behind a goods column's button; an empty one (no name) for the others.
qv::PickerSpec billGoodsPicker(const QString &column);
qv::RecordSpec underloadSpec();
qv::ItemSpec underloadItemSpec();

// ---- texts built from the items
// "Оригиналы " + "<type> - <n> шт." per declaration type + the fixed sentence.
QString attachedDocumentsText(qv::ClientDataSet &items);
// The distinct customs cargo codes in ascending order, ", " between them.
QString commodityCodesText(qv::ClientDataSet &items);
// The distinct load order numbers of the links in text order, ", " between them.
QString referenceNumbersText(qv::ClientDataSet &links);
// The wizard's item filter from the three typed prefixes; empty when all are blank.
QString itemFilterText(const QString &recActNumber, const QString &waybillNumber, const QString &carrierNumber);
// A row whose ordered quantities differ from the available ones (null counts as 0).
bool orderedDiffersFromAvailable(const qv::ClientDataSet &row);

// The totals bar of a load order: the sums of loiWghtGr, loiWghtNt, loiPktCnt,
// loiPkgCnt, loiTtlLng and loiTtlVlm as shown ("### ### ##0.00", counts
// "### ### ##0", no sum "0"); empty texts while the items are closed.
QStringList loadOrderTotals(qv::ClientDataSet &items);

// The message naming the first quantity (prefix + WghtGr, WghtNt, PktCnt,
// PkgCnt, TtlLng, TtlVlm) below zero in any row; empty when there is none.
QString negativeQuantityError(qv::ClientDataSet &rows, const QString &prefix);

// A quantity as the messages show it: "68 500", "0,125".
QString quantityText(double v);
// The first chosen receiving act item whose ordered quantity (loi*) passes what
// it has available (exst*), worded as the load order item save refuses it;
// empty when every row fits.
QString orderedOverAvailableError(qv::ClientDataSet &rows);

// ---- merges
// Moves the given rows (the current one when none is given) from src to dest,
// creating dest from src's fields when it is closed.
bool moveRows(qv::ClientDataSet &src, qv::ClientDataSet &dest, const QList<qv::Bookmark> &rows);
// Chosen receiving act items into load order items: a known raItem_code takes
// the six ordered quantities, an unknown one becomes a new item.
bool mergeChosenItems(qv::ClientDataSet &chosen, qv::ClientDataSet &items);
// Chosen load order items into bill links: a known loItem_code adds the six
// bill quantities, no more than is still available of the item (its avl less
// what this bill added to the link since it was saved); an unknown one becomes a new link.
bool mergeChosenLinks(qv::ClientDataSet &chosen, qv::ClientDataSet &links);
// Chosen load order items into underload items; a listed one is left as it is.
bool mergeUnderloadItems(qv::ClientDataSet &chosen, qv::ClientDataSet &items);
// The ordered quantities of the given items (the current one when none is
// given) := their available ones.
bool alignWithAvailable(qv::ClientDataSet &items, const QList<qv::Bookmark> &rows = {});
// The current goods line (a new one when there is none) takes the sums of the links.
bool sumLinksIntoGoods(qv::ClientDataSet &links, qv::ClientDataSet &goods);
// Fills a load order header from a load instruction row; without overwrite
// only null fields are filled (the instruction reference always is).
bool fillFromInstruction(qv::ClientDataSet &header, const qv::ClientDataSet &instr, bool overwrite);

// The wizard's rules for applying the chosen load order to a bill.
enum class HeaderRule { NotCopy, FillEmpty, FillAll };
enum class CargoRule { NotCopy, MakeSingle, MakeWithSums, MakeList };
// Applies the header and cargo rules with the chosen load order's row (order
// null: it could not be read, only the reference numbers are built).
bool applyBillRules(qv::ClientDataSet &header, qv::ClientDataSet &goods, qv::ClientDataSet &links,
                    const qv::ClientDataSet *order, HeaderRule header_rule, bool makeRefNo, CargoRule cargo_rule);

// The wizard's choice of rules for a bill.
struct BillRuleChoice
{
    HeaderRule header = HeaderRule::FillAll;
    bool makeRefNo = true;
    CargoRule cargo = CargoRule::MakeSingle;
};

// The selected row of the parent folder when that folder lists vessel calls.
bool vesselCallOfParent(IFolder *folder, qv::ClientDataSet &row);
// Copies columns of the same name (or "from>to" pairs) from a row into the current record.
bool copyColumns(const qv::ClientDataSet &from, qv::ClientDataSet &to, const QStringList &pairs);

// The second button of a vessel call edit: opens the call for editing and,
// when it was changed, takes its columns (copies as for copyColumns).
int openVesselCall(qv::DocumentEditor &editor, qv::UiPrompter &ui, IQvExtention *caller, const QStringList &copies);
QStringList vesselCallColumns();         // load orders and instructions
QStringList billVesselCallColumns();     // bills of lading
// The discharge port picker of an instruction: the free port text follows only while empty.
int pickDischargePort(qv::DocumentEditor &editor, const qv::PickerSpec &picker, IQvExtention *caller);

// ---- editors
class LoadInstructionEditor : public qv::RecordEditor
{
public:
    LoadInstructionEditor();
    bool editsAnySelection() const override { return false; }
    void startNew() override;
};

class LoadOrderEditor : public qv::HeaderItemsEditor
{
public:
    LoadOrderEditor();
    // Also refuses an item quantity below zero, naming it.
    bool postEdits(QString *error) override;
    qv::ClientDataSet &candidates() { return m_candidates; }
    void closeDocuments() override;
    // Loads the candidate receiving act items of the shipper once per command;
    // false with a message when there is nothing to pick from.
    bool loadCandidates(QString *message);
    // The remembered defaults of the shipper or of the forwarding contract
    // (false: the statement failed). rows is the number of sets found.
    bool fetchShipperDefaults(int *rows);
    bool fetchForwardingDefaults(int *rows);
    // Copies the chosen set (the buffer's current row, or nulls with none).
    bool applyDefaults(const QStringList &fields);
    static QStringList shipperDefaultFields();
    static QStringList forwardingDefaultFields();
    bool hasItems();

    // The header's pickers with what follows them; the host's result code.
    int pickShipper(qv::UiPrompter &ui, IQvExtention *caller);
    int pickForwarding(qv::UiPrompter &ui, IQvExtention *caller);
    int pickInstruction(qv::UiPrompter &ui, IQvExtention *caller);
    // The two texts built from the items.
    bool buildAttachedDocuments();
    bool buildCommodityCodes();
    // The picked receiving act items: the candidate cache takes what is left.
    bool takeChosen(qv::ClientDataSet &chosen, const QByteArray &remaining);
    // "Добавить груз в поручение": run shows the picker over the candidates
    // (exst) and fills the chosen rows; false when cancelled or nothing to pick.
    using CargoPicker = std::function<bool(qv::ClientDataSet &exst, qv::ClientDataSet &chosen)>;
    bool addCargo(qv::UiPrompter &ui, const CargoPicker &run);

protected:
    bool initNewHeader() override;
    bool copyItems() override;
    // A changed shipper: the database takes it only on an order without items.
    bool dropsBeforeHeader() const override;

private:
    int followDefaults(qv::UiPrompter &ui, IQvExtention *caller, bool shipper);

private:
    qv::ClientDataSet m_candidates;
};

class BillEditor : public qv::HeaderItemsEditor
{
public:
    BillEditor();
    qv::ClientDataSet &goods() { return items(); }
    qv::ClientDataSet &links() { return m_links; }
    // Also refuses a goods or link quantity below zero, naming it.
    bool postEdits(QString *error) override;
    bool editsAnySelection() const override { return false; }
    // The available load orders of the bill's vessel call into the buffer.
    bool fetchAvailableOrders(QString *message);
    // "Добавить поручения": the chosen load order items become links and the
    // rules fill header and goods. run shows the wizard; false when cancelled.
    using BillWizard = std::function<bool(ItemChoice &, BillRuleChoice &)>;
    bool addOrders(qv::UiPrompter &ui, const BillWizard &run);
    // The "open" button of the load instruction: the host is asked for the
    // instruction and, when it answers with one, the header takes its reference.
    int openInstruction(qv::UiPrompter &ui, IQvExtention *caller);

protected:
    bool initNewHeader() override;
    bool copyItems() override;

private:
    qv::ItemSpec m_linkSpec;
    qv::ClientDataSet m_links;
};

class UnderloadEditor : public qv::HeaderItemsEditor
{
public:
    UnderloadEditor();
    bool loadDocument(bool copy) override;
    bool postEdits(QString *error) override;
    // "Добавить": the chosen load order items not yet listed become items.
    bool addItems(qv::UiPrompter &ui, const std::function<bool(ItemChoice &)> &run);

protected:
    bool initNewHeader() override;
    bool copyItems() override;
    // A changed vessel call: the database takes it only on a list without items.
    bool dropsBeforeHeader() const override;
};

inline const QString kNoOrdersFound = QStringLiteral("Подходящих поручений не найденно");
// The message of an available-orders read: "nothing found" is information, the rest errors.
void reportNoOrders(qv::UiPrompter &ui, const QString &message);
inline const QString kNoVesselCall = QStringLiteral("Судозаход не выбран.\r\nИнформация не доступна");

} // namespace shipping
