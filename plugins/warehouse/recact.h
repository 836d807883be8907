#pragma once
// The receiving act apart from its window: the act header with its cargo items
// on the common header-and-items rules (saved in one transaction, each item's
// declared cargo checked first; items numbered by the line rules), the contract
// service of an item, the pickers of the header and of the items, and the apply
// of shipped-cargo register rows to the act.

#include "doceditor.h"
#include "qv/gridcolumn.h"

#include <QMap>
#include <QSet>
#include <functional>
#include <vector>

namespace warehouse {

qv::RecordSpec headerSpec();
qv::ItemSpec itemSpec();
// Columns of the contract service list (cmrAgrService_list).
QList<qv::Field> serviceFields();
// Columns of the shipped-cargo register search (shpdCargo_find).
QList<qv::Field> shippedFields();
// Register fields carried into an item by equal name.
QStringList itemShippedFields();
// The six quantities an item copy starts without.
QStringList itemQuantityFields();

inline const QString kCargoHandlingGuid = QStringLiteral("{44E159D8-A63E-49B6-8A23-F59DEA18C61C}");
inline const QString kCargoHandlingFilter = QStringLiteral("serviceGUID = '{44E159D8-A63E-49B6-8A23-F59DEA18C61C}'");

// Header pickers by their button name ("dbeStorageName", "dbeAgrNumber", ...).
QList<qv::PickerSpec> headerPickers();
const qv::PickerSpec *headerPicker(const QString &name);
// Item pickers by the grid field that opens them ("cargo_rshort", "splace_name", ...).
QList<qv::PickerSpec> itemPickers();
const qv::PickerSpec *itemPicker(const QString &field);

// The item grid as designed: titles, widths, buttons, hidden columns, footer sums.
qv::GridColumns itemColumns();

// An item of the act that a load order ships from: the replace mode keeps it.
struct KeptItem
{
    int number = 0;    // the item's number as the grid shows it ("п.п.")
    QString loadOrder; // the load order's number
};
// The question asked before the replace mode keeps such items beside the new
// ones; othersLeave: whether the act's other items are removed.
QString keptItemsQuestion(const QList<KeptItem> &kept, bool othersLeave);

// Why an item the save would send, with a declared-cargo position and
// commodity code, cannot be saved: it is linked to no declaration. Empty when
// every such item is linked or has no declared cargo.
QString unlinkedDeclarationError(const qv::ClientDataSet &items);

} // namespace warehouse

// The receiving act editor: the header (cdsRA) and the items (cdsRI), on the
// common header-and-items rules; what is its own: a new act starts with one
// item that is kept as it is, the declared cargo of each item is checked in
// the save, and a copy keeps the first item without its quantities.
class RecActEditor : public qv::HeaderItemsEditor
{
public:
    RecActEditor();

    qv::ClientDataSet &services() { return m_services; }

    void closeDocuments() override;
    // A new act starts with its header and one blank item, both in insert state.
    void startNew() override;
    // Posts what is pending, then refuses items linked to no declaration
    // (warehouse::unlinkedDeclarationError) before a save.
    bool postEdits(QString *error) override;
    // Posts what is pending, without the checks of a save.
    bool postPending(QString *error);

    // ---- pickers with what follows them; SelectFromFolder through the held folder; the result code.
    // After a contract is picked: the service cache closes and every item loses its service.
    bool contractChanged();
    // The contract picker with what follows it.
    int pickContract(IQvExtention *caller);
    // The shipper's contract number of the current item; an error text when refused.
    QString pickShipperContract(IQvExtention *caller);
    // The declaration, then at once its commodity code.
    int pickCustomsDeclaration(IQvExtention *caller);
    int pickCustomsCargoCode(IQvExtention *caller);
    // The contract service of the current item; chooseAmongMany is asked when the
    // contract has several cargo handling lines (true: the current one of services()).
    // The error text when refused, else empty.
    QString selectContractService(const std::function<bool()> &chooseAmongMany);

    // ---- layouts: the act's choice of a named layout
    QString layoutName();
    bool setLayoutName(const QString &name);

    // ---- the shipped-cargo register applied to the act
    enum class ApplyMode { Link, Append, Replace };
    // A picker the apply may need: DocID_Partners or DocID_CustomsDocTypes;
    // returns the picked packet or an empty array when cancelled.
    using PickPacket = std::function<QByteArray(const TGUID &entity)>;
    // A question put to the clerk; true to go on.
    using Confirm = std::function<bool(const QString &question)>;
    // register: the finder's rows, on the focused one; chosen: the rows to apply in replace mode.
    // In replace mode, items that load orders use stay on the act; confirm is
    // asked first (warehouse::keptItemsQuestion) and without it nothing goes on.
    // False when nothing was changed: the clerk said no, or the items in use
    // could not be read (the host has shown why).
    bool applyShipped(qv::ClientDataSet &registerRows, const std::vector<qv::Bookmark> &chosen, ApplyMode mode,
                      const PickPacket &pickPacket, const Confirm &confirm = {});
    void applyShippedHeader(const qv::ClientDataSet &row, ApplyMode mode, const PickPacket &pickPacket);
    void linkShippedCargo(const qv::ClientDataSet &row, ApplyMode mode);
    // kept: the raItem_id of the items that stay.
    void replaceItemsFromShipped(qv::ClientDataSet &registerRows, const std::vector<qv::Bookmark> &chosen,
                                 const QSet<int> &kept);
    // docType: the type chosen during this apply (asked once, then kept).
    void ensureCustomsDeclaration(QString &docType, const PickPacket &pickPacket);

protected:
    // The first item of a new act is kept as it is built, filled in or not.
    bool leaveItem() override;
    // A copy keeps the first item, without its key, quantities and own identifiers.
    bool copyItems() override;
    // The declared cargo of the item is looked up (and checked) first; its key
    // goes after the declaration.
    bool itemSaveArguments(qv::ClientDataSet &data, const qv::ItemSpec &desc, QStringList &params) override;

private:
    bool saveReply(const QString &sql);
    // The saved items of the act that load orders ship from: raItem_id -> the
    // load order's number. False when the database did not answer.
    bool itemsUsedByLoadOrders(QMap<int, QString> *used);
    std::vector<QVariant> currentItemValues() const;

    qv::ClientDataSet m_services;
};
