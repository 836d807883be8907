/*
 * Builds the Qt windows of the shipping documents on top of their editors: the load instruction,
 * the load order, the export bill of lading and the underload list. ShippingFormOn supplies the
 * pieces both editor form kinds share: edits with an action button, data grids sized to keep rows
 * in view, scrolling panels, panels placed side by side, and printing through an external command
 * library. Grid columns come from compact text entries that columnsOf decodes. Buttons and context
 * menus pass their work through runCommand to the editor, which opens the choice dialogs and
 * merges the result, and each form's refreshView redraws its grids and totals.
 */
#include "forms.h"

#include "choicewindow.h"
#include "uExp2Exc.h"
#include "uSM_edt.h"

#include "docwords.h"
#include "uDocID.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QAction>
#include <QCompleter>
#include <QStyle>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QToolButton>

using qv::GridColumn;

using namespace qv::words;

namespace {

// "field|title|width" entries, "-" before a field hides it, "+" sums it in the footer.
qv::GridColumns columnsOf(std::initializer_list<const char *> list, bool editableQuantities = false,
                          const QString &editablePrefix = QString(), const char *decimals = "### ### ##0.00")
{
    // Each entry is split on '#' into field, title and width, so a '|' inside the title stays part
    // of the title text; a missing or zero width becomes 80.
    qv::GridColumns out;
    for (const char *entry : list) {
        QString field = s(entry).section(u'#', 0, 0);
        GridColumn c;
        c.title = s(entry).section(u'#', 1, 1);
        c.width = s(entry).section(u'#', 2, 2).toInt();
        if (c.width == 0)
            c.width = 80;
        // '-' is tested before '+', so "-+loiTtlLng#общая длина|поручение" becomes the hidden,
        // summed field loiTtlLng, 80 wide, while "+-x" would keep the '-' in the name.
        if (field.startsWith(u'-')) {
            c.visible = false;
            field.remove(0, 1);
        }
        if (field.startsWith(u'+')) {
            c.footer = qv::FooterKind::Sum;
            field.remove(0, 1);
        }
        c.fieldName = field;
        // Editable only when editable quantities were asked for and the stripped name starts with
        // editablePrefix; with an empty prefix that holds for every column.
        c.readOnly = !(editableQuantities && field.startsWith(editablePrefix));
        // Formats follow the name's ending, checked in this order: dates, then counts, then
        // weights, lengths and volumes with the decimals pattern; any other field keeps the grid's
        // default.
        if (field.endsWith(u"Date") || field.endsWith(u"_date"))
            c.displayFormat = s("dd.mm.yyyy");
        else if (field.endsWith(u"Cnt"))
            c.displayFormat = s("### ### ##0");
        else if (field.contains(u"Wght") || field.endsWith(u"Lng") || field.endsWith(u"Vlm"))
            c.displayFormat = s(decimals);
        out << c;
    }
    return out;
}

// Runs an action on one key of the widget it watches, instead of the widget.
class KeyAction : public QObject
{
public:
    // The filter is a child of parent and is deleted with it.
    KeyAction(int key, Qt::KeyboardModifiers mods, std::function<void()> action, QObject *parent)
        : QObject(parent), m_key(key), m_mods(mods), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Only an exact match counts: with Ctrl as the modifier, Ctrl+Shift+Del does not
            // trigger the action.
            if (ke->key() == m_key && ke->modifiers() == m_mods) {
                m_action();
                // Returning true consumes the key, so the watched widget never sees it.
                return true;
            }
        }
        // Every other event reaches the widget as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    int m_key;
    Qt::KeyboardModifiers m_mods;
    std::function<void()> m_action;
};

} // namespace

namespace shipping {

qv::CommandLibrary &orderPrintLibrary()
{
    // Built on the first call and shared afterwards by every load order form that prints.
    static qv::CommandLibrary lib(s("qv_orderform.dll"), "LoadOrderExtExecute");
    return lib;
}

qv::CommandLibrary &billPrintLibrary()
{
    // The same for bills, with the bill library's own entry point.
    static qv::CommandLibrary lib(s("qv_billform.dll"), "BllExtExecute");
    return lib;
}

qv::GridColumns loadOrderItemColumns()
{
    // Quantities come in three groups per measure, as the titles show: in the order (поручение),
    // not yet executed (не исполн) and available (доступно), each summed in the footer.
    return columnsOf({"loItem_SN#№ п.п.#40", "-loItem_status#статус", "recAct_number#приемный акт|номер",
                      "recAct_date#приемный акт|дата", "raItem_SN#приемный акт|№пп#40", "containerN#контейнер|номер",
                      "cstmDocType_code#таможенная декларация|тип#40", "cstmDocNumber#таможенная декларация|номер#140",
                      "cstmDeclCargo_SN#таможенная декларация|№ поз#40", "cstmCargo_code#таможенная декларация|код груза",
                      "-cstmDeclCargo_descr#таможенная декларация|описание груза по ТД", "cstmRegDoc#номер ДУ",
                      "waybillNumber#накладная|номер", "waybillDate#накладная|дата", "carrierNumber#номер транспорта",
                      "cargo_rshort#груз краткое#120", "ID_SHPR#ID отправителя", "-cargo_rname#груз полное",
                      "storage_name#расположение груза|склад", "splace_name#расположение груза|площадка",
                      "stack#расположение груза|бунт", "contractNo#контракт|номер", "markingFactory#маркировка|заводская",
                      "deliveryLot#поставка|лот", "cargoSizeS#размеры|все прописью#120", "damageDescr#дефекты, повреждения#140",
                      "markingClient#маркировка|клиента", "markingBarCode#маркировка|штрих-код",
                      "markingOnBoard#маркировка|на судне", "maikingPlace#место выработки",
                      "maikingPart#номер партии, плавки ...#120", "cargoStandart#ГОСТ, ОСТ, DIN ...#110",
                      "cargoQuality#сорт", "cargoMark#марка", "tareWeight#вес тары", "refuseWeight#мусор, вес",
                      "refusePercent#мусор, %", "waybillWeight#вес по накладной#110", "cargoSizeT1#размеры|толщ.min",
                      "cargoSizeT2#размеры|толщ.max", "cargoSizeW2#размеры|шир.max", "cargoSizeW1#размеры|шир. min",
                      "cargoSizeL1#размеры|длин.min", "cargoSizeL2#размеры|длин.max", "remark#примечания#140",
                      "remark2#примечания*#140", "agrNumber#договор|номер", "agrStartDate#договор|дата",
                      "comerCargo_nativeCode#договор|код груза", "comerCargo_name#договор|наименование груза#140",
                      "loiWghtGr#брутто|поручение", "contractAppendix#контракт|дополнение",
                      "specificationNo#контракт|спецификация#100", "orderNo#заказ|номер", "orderDate#заказ|дата",
                      "orderRow#заказ|строка", "certificateNo#сертификат|номер", "certificateDate#сертификат|дата",
                      "certificateRow#сертификат|строка",
                      "+loiWghtGr#брутто|поручение", "+nshWghtGr#брутто|не исполн", "+exstWghtGr#брутто|доступно",
                      "+loiWghtNt#нето|поручение", "+nshWghtNt#нето|не исполн", "+exstWghtNt#нето|доступно",
                      "+loiTtlLng#общяя длина|поручение", "+nshTtlLng#общяя длина|не исполн",
                      "+exstTtlLng#общяя длина|доступно", "+loiTtlVlm#обьем|поручение", "+nshTtlVlm#обьем|не исполн",
                      "+exstTtlVlm#обьем|доступно", "packet_rshort#пакеты|тип", "+loiPktCnt#пакеты|поручение",
                      "+nshPktCnt#пакеты|не исполн", "+exstPktCnt#пакеты|доступно", "package_rshort#упаковки|тип",
                      "+loiPkgCnt#упаковки|поручение", "+nshPkgCnt#упаковки|не исполн", "+exstPkgCnt#упаковки|доступно",
                      "containerT#контейнер|тип", "containerS#контейнер|размер", "containerF#контейнер|темп С",
                      "contSeal#контейнер|пломба", "contWght#контейнер|вес кг"});
}

qv::GridColumns billGoodsColumns()
{
    // Goods columns use a three-place decimal pattern instead of the default two.
    auto cols = columnsOf({"bllGoodsDescr#Shipper's description of goods#220", "man_goodsDescr#Manifest description of goods#220",
                           "cargoMark#cargo mark", "cargoSizeS#cargo size", "+blgWghtGr#Gross weight", "+blgWghtNt#Net weight",
                           "unitOfQuantity#units of quantity", "+blgPkgCnt#Package count", "+blgPktCnt#Packet count",
                           "package_ename#Package type", "packet_ename#Packet type", "-origin#origin", "-brand#brand",
                           "-+blgTtlVlm#Total volume", "-colorMark#colorMark", "-+blgTtlLng#Total length"},
                          false, QString(), "### ### ##0.###");
    for (GridColumn &c : cols) {
        // Every goods column is editable except the packing names, which are filled through their
        // pickers.
        c.readOnly = c.fieldName.endsWith(u"_ename");
        // Pickers behind the packing and unit columns, the text editor behind the descriptions.
        c.editButton = !shipping::billGoodsPicker(c.fieldName).name.isEmpty() || c.fieldName == u"bllGoodsDescr"
                       || c.fieldName == u"man_goodsDescr";
        if (c.fieldName.startsWith(u"+"))
            c.fieldName.remove(0, 1), c.footer = qv::FooterKind::Sum;
    }
    return cols;
}

qv::GridColumns billLinkColumns()
{
    // The links are shown read-only; their rows come from the chosen load orders.
    return columnsOf({"loadOrder_number#погрузпоручение|номер", "loadOrder_date#погрузпоручение|дата",
                      "recAct_number#приемный акт|номер", "recAct_date#приемный акт|дата", "containerN#контейнер|номер",
                      "waybillNumber#накладная|номер", "waybillDate#накладная|дата", "carrierNumber#накладная|транспорт",
                      "contractNo#контракт", "cstmDocNumber#таможенный документ|номер", "cstmDocType_code#таможенный документ|тип",
                      "+bliWghtGr#брутто", "+bliWghtNt#нетто", "+bliPktCnt#груз. мест", "+bliPkgCnt#штук",
                      "-bliTtlLng#длина", "-bliTtlVlm#объем", "containerT#контейнер|тип", "containerS#контейнер|размер",
                      "containerF#контейнер|темп С", "contSeal#контейнер|пломба", "contWght#контейнер|вес кг"},
                     false, QString(), "### ### ##0.###");
}

qv::GridColumns underloadItemColumns()
{
    // With the prefix "uli" only the list's own quantities such as uliWghtGr can be edited, while
    // loiWghtGr and the reference columns stay read-only; the length and count pairs are hidden
    // but still summed.
    return columnsOf({"loadOrder_number#погрузпоручение|номер", "loadOrder_date#погрузпоручение|дата",
                      "recAct_number#приемный акт|номер", "recAct_date#приемный акт|дата", "waybillNumber#накладная|номер",
                      "waybillDate#накладная|дата", "carrierNumber#накладная|перевозчик",
                      "cstmDocNumber#таможенный документ|номер", "cstmDocType_code#таможенный документ|тип",
                      "+loiWghtGr#брутто|поручение", "+uliWghtGr#брутто|справка", "+loiWghtNt#нетто|поручение",
                      "+uliWghtNt#нетто|справка", "-+loiTtlLng#общая длина|поручение", "-+uliTtlLng#общая длина|справка",
                      "-+loiPktCnt#груз. мест|поручение", "-+uliPktCnt#груз. мест|справка",
                      "-+loiPkgCnt#штук|поручение", "-+uliPkgCnt#штук|справка"},
                     true, s("uli"), "### ### ##0.###");
}

template <class Base>
QLineEdit *ShippingFormOn<Base>::addAction(TFlGrpPanel *panel, const QString &label, const QString &field, const QString &name,
                                   std::function<void()> action)
{
    // Each action edit is a row of its own: the edit stretches and the "…" button keeps its size.
    auto *row = new QWidget(panel->body());
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(row);
    // The edit is named name and its button name plus "Button", so both can be found by name.
    edit->setObjectName(name);
    this->binder().bindShown(edit, field);
    auto *button = new QToolButton(row);
    button->setObjectName(name + s("Button"));
    button->setText(s("…"));
    lay->addWidget(edit, 1);
    lay->addWidget(button);
    // The action runs through runCommand; the connection is tied to the window and ends with it.
    QObject::connect(button, &QToolButton::clicked, this->window(), [this, action] { this->runCommand(action); });
    qv::attachPickerKey(edit, button);
    this->formOf(panel)->addRow(label, row);
    // The edit is returned so callers can give it focus or extend it.
    return edit;
}

template <class Base>
qv::DataGrid *ShippingFormOn<Base>::addGrid(TFlGrpPanel *panel, const QString &name, qv::ClientDataSet *data,
                                    const qv::GridColumns &columns, bool editable)
{
    // Without a panel the grid is parented to the window and placed in no form; the caller puts it
    // where it belongs, as the load order, bill and underload forms do.
    auto *grid = new qv::DataGrid(panel ? panel->body() : this->window());
    grid->setObjectName(name);
    grid->setEditable(editable);
    grid->setColumns(columns);
    grid->setDataSet(data);
    keepRowsVisible(grid);
    // Errors raised by the grid's data set are shown to the user through the form's dialogs.
    QObject::connect(grid, &qv::DataGrid::dataSetError, this->window(), [this](const QString &message) { this->dialogs().error(this->window(), message); });
    if (panel)
        this->formOf(panel)->addRow(grid);
    return grid;
}

template <class Base>
void ShippingFormOn<Base>::offerEarlierValues(QLineEdit *edit, const QStringList &values)
{
    // Earlier values are matched without regard to case, and the unfiltered popup lists them all,
    // not just the matches.
    auto *completer = new QCompleter(values, edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    edit->setCompleter(completer);
    // The list opens on a click into the empty edit, as a drop-down of earlier values does.
    auto *show = new QAction(edit);
    show->setIcon(edit->style()->standardIcon(QStyle::SP_ArrowDown));
    show->setToolTip(s("Ранее введённые значения"));
    // Clearing the prefix before complete() makes the popup list every value, whatever the edit
    // holds.
    QObject::connect(show, &QAction::triggered, edit, [completer] { completer->setCompletionPrefix(QString()); completer->complete(); });
    // The arrow sits inside the edit at its trailing end.
    edit->addAction(show, QLineEdit::TrailingPosition);
}

template <class Base>
void ShippingFormOn<Base>::keepRowsVisible(qv::DataGrid *grid, int rows)
{
    // Two title lines, the rows, the footer and a half row of slack.
    const int row = grid->view()->verticalHeader()->defaultSectionSize();
    // For example with 20-pixel rows and 5 rows the minimum height is 20 * 9 + 10 = 190 pixels.
    grid->setMinimumHeight(row * (rows + 4) + row / 2);
}

template <class Base>
void ShippingFormOn<Base>::makeScrolling(TFlGrpPanel *panel)
{
    // A widget holds only one layout, so the panel's old one is deleted first; the constructors
    // call this right after addPanel, before any row is added.
    delete panel->body()->layout();
    auto *lay = new QVBoxLayout(panel->body());
    lay->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(panel->body());
    area->setObjectName(panel->objectName() + s("Scroll"));
    // The row widget is resized with the area and scrolls only once its rows need more room than
    // the area has.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget(area);
    // The rows get a form layout of their own, owned by the row widget.
    new QFormLayout(rows);
    area->setWidget(rows);
    lay->addWidget(area);
}

template <class Base>
QWidget *ShippingFormOn<Base>::sideBySide(TFlGrpPanel *left, TFlGrpPanel *right)
{
    auto *row = new QWidget(this->window());
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    // The place of left is read before either panel is removed, so the pair returns at the same
    // position.
    const int at = this->body()->indexOf(left);
    this->body()->removeWidget(left);
    this->body()->removeWidget(right);
    left->setParent(row);
    right->setParent(row);
    // Equal stretch gives each panel half the width.
    lay->addWidget(left, 1);
    lay->addWidget(right, 1);
    this->body()->insertWidget(at, row, 1);
    return row;
}

template <class Base>
int32_t ShippingFormOn<Base>::print(qv::CommandLibrary &lib, int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder,
                            const char *&res)
{
    // A library set on the form takes precedence over the one passed in.
    qv::CommandLibrary &use = this->m_printLibrary ? *this->m_printLibrary : lib;
    // What the library prints or writes it reports itself.
    if (TExtExecute entry = use.entry(); entry && this->docEditor().selectionOpen())
        entry(cmd, param1, param2, folder, &res);
    // resOk in every case, so the caller treats the command as handled.
    return resOk;
}

// The forms of the four documents: on the plain form, and on the one with an item grid.
template class ShippingFormOn<qv::EditorForm>;
template class ShippingFormOn<qv::HeaderItemsForm>;

} // namespace shipping

using shipping::pickerOf;

// ============================================================================ TfLoadInstr

TfLoadInstr::TfLoadInstr()
{
    // The general panel scrolls with the instruction and vessel data; the order and bill panels
    // sit side by side beneath it.
    window()->setWindowTitle(s("Инструкция по оформлению"));
    const qv::RecordSpec &desc = m_editor.desc();
    auto *general = addPanel(s("Общие данные"));
    general->setObjectName(s("pnGeneral"));
    makeScrolling(general);
    setFirstFocus(addText(general, s("ИНСТРУКЦИЯ №"), s("loadInst_number")));
    addText(general, s("ДАТА"), s("loadInst_date"));
    addPicker(general, s("Судно (Т/Х)"), s("vehicle_ename"), pickerOf(desc, s("dbeVessel")));
    // The vessel call opens with the columns of vesselCallColumns.
    addAction(general, QString(), s("vehicle_rname"), s("dbeVesselOpen"),
              [this] { shipping::openVesselCall(m_editor, dialogs(), this, shipping::vesselCallColumns()); });
    // The tag property -1 marks shown fields for tintTaggedEdits, which runs at the end of the
    // constructor, after all such edits exist.
    addShown(general, s("рейс"), s("arive_date"))->setProperty("tag", -1);
    addShown(general, s("флаг"), s("flag_ename"))->setProperty("tag", -1);
    addShown(general, s("Master's name"), s("driverName"))->setProperty("tag", -1);
    addShown(general, s("ShipOwner"), s("vehicleOwner_ename"))->setProperty("tag", -1);
    addText(general, s("Количество груза"), s("cargoCounts"));
    addText(general, s("единицы"), s("unitOfQuantity"));
    addText(general, s("Контракт номер"), s("contractNumber"));
    addPicker(general, s("порт погрузки"), s("loadPort_descr"), pickerOf(desc, s("pick_loadPort_descr")));
    addPicker(general, s("порт выгрузки"), s("dischargePort_descr"), pickerOf(desc, s("pick_dischargePort_descr")));
    // The port spec is taken once: its name becomes the action edit's object name, and the whole
    // spec goes to pickDischargePort.
    const qv::PickerSpec port = pickerOf(desc, s("dbeDischPort"));
    addAction(general, QString(), s("dischargePort_ename"), port.name, [this, port] { shipping::pickDischargePort(m_editor, port, this); });
    addShown(general, QString(), s("dischargeCountry_ename"))->setProperty("tag", -1);

    auto *order = addPanel(s("Данные для поручения"));
    order->setObjectName(s("pnOrder"));
    addPicker(order, s("отправитель"), s("shipper_rname"), pickerOf(desc, s("dbeShipperRname")));
    addPicker(order, s("договор на экспедирование"), s("frwdAgrNumber"), pickerOf(desc, s("dbeFrwdAgrNumber")));
    addShown(order, QString(), s("frwdAgrClient_rname"))->setProperty("tag", -1);
    addPicker(order, s("договор на перевалку груза"), s("stvdAgrNumber"), pickerOf(desc, s("dbeStvdAgrNumber")));
    addShown(order, QString(), s("stvdAgrExecutor_rname"))->setProperty("tag", -1);
    addPicker(order, s("условия и место поставки"), s("deliveryTerm_code"), pickerOf(desc, s("dbeDeliveryTerms")));
    addPicker(order, QString(), s("deliveryPlace"), pickerOf(desc, s("pick_deliveryPlace")));
    addPicker(order, s("Отправитель по ГТД"), s("cstmShipper"), pickerOf(desc, s("pick_cstmShipper")));
    addPicker(order, s("Получатель по ГТД"), s("cstmConsignee"), pickerOf(desc, s("pick_cstmConsignee")));
    addPicker(order, s("Название груза"), s("cstmCargoDescr"), pickerOf(desc, s("pick_cstmCargoDescr")));

    auto *bill = addPanel(s("Данные для коносамента"));
    bill->setObjectName(s("pnBill"));
    addPicker(bill, s("Place of issue"), s("bllPlaceOfIssue"), pickerOf(desc, s("pick_bllPlaceOfIssue")));
    addPicker(bill, s("Shipper"), s("bllShipper"), pickerOf(desc, s("pick_bllShipper")));
    addPicker(bill, s("Consignee"), s("bllConsignee"), pickerOf(desc, s("pick_bllConsignee")));
    addMemo(bill, s("Notify"), s("bllNotifyAddress"), 2);
    addPicker(bill, s("Description of cargo"), s("bllGoodsDescr"), pickerOf(desc, s("pick_bllGoodsDescr")));
    addText(bill, s("B/L marked"), s("bllMarked"));
    addPicker(bill, s("Freight payment"), s("freightPay_type"), pickerOf(desc, s("dbeFreightPay_type")));
    addText(bill, s("Charter-party date"), s("freightChapterParty_date"));
    addPicker(bill, s("Country of origin"), s("countryOfOrigin_ename"), pickerOf(desc, s("dbeOriginCountry")));
    addPicker(bill, s("Country of destination"), s("countryOfDestin_ename"), pickerOf(desc, s("dbeDistinationCountry_ename")));
    // The lower panels share the width and keep their rows; the general data
    // scroll when the window is low.
    for (TFlGrpPanel *half : {order, bill}) {
        // Tight margins and spacing help the two halves fit side by side.
        formOf(half)->setContentsMargins(2, 2, 2, 2);
        formOf(half)->setHorizontalSpacing(4);
    }
    QWidget *lower = sideBySide(order, bill);
    // The lower row never shrinks below what its rows need.
    lower->setMinimumHeight(lower->sizeHint().height());
    // Only the general panel grows with the window.
    body()->setStretchFactor(general, 1);
    body()->setStretchFactor(lower, 0);
    qv::tintTaggedEdits(window());
    window()->resize(966, 627);
}

// ============================================================================ TfLoadOrder

TfLoadOrder::TfLoadOrder()
{
    window()->setWindowTitle(s("Поручение на погрузку"));
    const qv::RecordSpec &desc = m_editor.headerSpec();
    auto *head = addPanel(s("Общие данные"));
    head->setObjectName(s("pnHeader"));
    // The header's rows scroll within it; its caption button folds it away for the items.
    makeScrolling(head);
    // The header folds away by its caption button to give the items room; 84 pixels keep a little
    // of it in view.
    head->Caption().setButtons(cbCollapse);
    head->setMinimumHeight(84);
    setFirstFocus(addText(head, s("ПОРУЧЕНИЕ №"), s("loadOrder_number")));
    addText(head, s("ДАТА"), s("loadOrder_date"));
    addChoice(head, s("статус"), s("loadOrder_status"), shipping::loadOrderStatusChoices());
    // The instruction is picked through the editor, which reads it and asks whether to replace
    // existing data.
    addAction(head, s("по инструкции"), s("loadInst_number"), s("dbeLoadInstruction"),
              [this] { m_editor.pickInstruction(dialogs(), this); });
    addPicker(head, s("судно (Т/Х)"), s("vehicle_ename"), pickerOf(desc, s("dbeVesselName")));
    addAction(head, QString(), s("vehicle_rname"), s("dbeVesselOpen"),
              [this] { shipping::openVesselCall(m_editor, dialogs(), this, shipping::vesselCallColumns()); });
    addShown(head, s("рейс"), s("arive_date"))->setProperty("tag", -1);
    // pickShipper refuses while the order has items and follows a pick with the shipper's
    // defaults.
    addAction(head, s("отправитель"), s("shipper_rname"), s("dbeShipperRname"), [this] { m_editor.pickShipper(dialogs(), this); });
    addPicker(head, s("договор на перевал."), s("stvdAgrNumber"), pickerOf(desc, s("dbeStvdAgrNumber")));
    addShown(head, QString(), s("stvdAgrExecutor_rname"))->setProperty("tag", -1);
    // pickForwarding follows a pick with the agreement's defaults.
    addAction(head, s("договор на экспед."), s("frwdAgrNumber"), s("dbeFrwdAgrNumber"),
              [this] { m_editor.pickForwarding(dialogs(), this); });
    addShown(head, QString(), s("frwdAgrClient_rname"))->setProperty("tag", -1);
    addText(head, s("регистрационныйномер в таможне"), s("inCstmNumber"));
    addPicker(head, s("отправитель по ДТ"), s("cstmShipper"), pickerOf(desc, s("pick_cstmShipper")));
    addPicker(head, s("получатель по ДТ"), s("cstmConsignee"), pickerOf(desc, s("pick_cstmConsignee")));
    addPicker(head, s("груз по ДТ"), s("cstmCargoDescr"), pickerOf(desc, s("pick_cstmCargoDescr")));
    // The commodity codes, like the attached documents below, are computed from the current items
    // when the button is pressed.
    addAction(head, s("коды ТНВЭД"), s("cargoTNVEDcodes"), s("dbeCargoTNVEDcodes"), [this] { m_editor.buildCommodityCodes(); });
    addPicker(head, s("таможня оформлен."), s("cstmDepatment"), pickerOf(desc, s("pick_cstmDepatment")));
    addPicker(head, s("отправитель по конос-ту"), s("bllShipper"), pickerOf(desc, s("pick_bllShipper")));
    addPicker(head, s("получатель по конос-ту"), s("bllConsignee"), pickerOf(desc, s("pick_bllConsignee")));
    addPicker(head, s("груз по коносаменту"), s("bllGoodsDescr"), pickerOf(desc, s("pick_bllGoodsDescr")));
    addPicker(head, s("условия поставки"), s("deliveryTerm_code"), pickerOf(desc, s("dbeDeliveryTerms")));
    addPicker(head, s("место"), s("deliveryPlace"), pickerOf(desc, s("pick_deliveryPlace")));
    addPicker(head, s("порт погрузки"), s("loadPort_descr"), pickerOf(desc, s("dbeLoadPortDescr")));
    addPicker(head, s("порт выгрузки"), s("dischargePort_descr"), pickerOf(desc, s("dbeDischargePortDescr")));
    addPicker(head, QString(), s("dischargePort_ename"), pickerOf(desc, s("dbeDischPort")));
    addShown(head, QString(), s("dischargeCountry_ename"))->setProperty("tag", -1);
    addPicker(head, s("через порт"), s("intermedPort_ename"), pickerOf(desc, s("dbeIntermedPort")));
    addShown(head, QString(), s("intermedCountry_ename"))->setProperty("tag", -1);
    addAction(head, s("прилогаем. документы"), s("cstmRemark1"), s("dbeCstmRemark1"), [this] { m_editor.buildAttachedDocuments(); });
    addPicker(head, s("экспедитор телефон"), s("cstmRemark2"), pickerOf(desc, s("dbeCstmRemark2")));
    addText(head, s("отметки для склада"), s("stvdRemark1"));

    auto *items = addPanel(s("Грузовые позиции"));
    items->setObjectName(s("pnItems"));
    // Header and items share the height 2:3.
    body()->setStretchFactor(head, 2);
    body()->setStretchFactor(items, 3);
    // The panel's own layout is replaced by a margin-free column with only the grid and the totals
    // bar.
    delete items->body()->layout();
    auto *itemsLay = new QVBoxLayout(items->body());
    itemsLay->setContentsMargins(0, 0, 0, 0);
    // The grid is made without a panel and moved into the items panel; it is read-only because the
    // items come from the cargo choice.
    m_grid = addGrid(nullptr, s("dbgLoItem"), &m_editor.items(), shipping::loadOrderItemColumns(), false);
    m_grid->setParent(items->body());
    itemsLay->addWidget(m_grid, 1);
    // quantityRowStyle marks items whose ordered quantities differ from the available ones.
    m_grid->setRowStyle(shipping::quantityRowStyle);
    auto *bar = new QWidget(items->body());
    bar->setObjectName(s("pnTotals"));
    // Each sum under its caption, so that the bar fits a narrow window too.
    auto *barLay = new QGridLayout(bar);
    barLay->setContentsMargins(0, 0, 0, 0);
    barLay->setVerticalSpacing(0);
    // Captions sit in row 0 and their boxes in row 1; the title takes column 0 of row 1, so the
    // boxes start at column 1.
    barLay->addWidget(new QLabel(s("Всего по поручению"), bar), 1, 0);
    int column = 1;
    // Six boxes in this order; refreshView fills them from loadOrderTotals by position.
    for (const char *caption : {"брутто", "нето", "упаков", "штук", "длина", "объем"}) {
        auto *label = new QLabel(s(caption), bar);
        label->setAlignment(Qt::AlignCenter);
        barLay->addWidget(label, 0, column);
        auto *box = new QLineEdit(bar);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        // Each box is wide enough for "99 999 999,00" plus 12 pixels of frame.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(s("99 999 999,00")) + 12);
        qv::tintReadOnly(box);
        barLay->addWidget(box, 1, column++);
        m_totals << box;
    }
    // The column after the last box takes any extra width, so the boxes stay packed to the left.
    barLay->setColumnStretch(column, 1);
    itemsLay->addWidget(bar);
    // addGrid already shows the error; this connection only redraws the grid and totals
    // afterwards.
    QObject::connect(m_grid, &qv::DataGrid::dataSetError, window(), [this](const QString &) { refreshView(); });
    // The grid is read-only, so Ctrl+Del is the menu's "Удалить запись", not an edit of the grid.
    m_grid->view()->installEventFilter(new KeyAction(Qt::Key_Delete, Qt::ControlModifier, [this] { removeCurrentItem(); }, m_grid));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew for each request and runs modally at the click position.
    QObject::connect(m_grid, &QWidget::customContextMenuRequested, window(), [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(s("Добавить груз в поручение"), [this] {
            runCommand([this] {
                // The candidate dialog works on the editor's copies; only an accepted dialog lets
                // addCargo take the chosen rows.
                m_editor.addCargo(dialogs(), [this](qv::ClientDataSet &exst, qv::ClientDataSet &slct) {
                    TfSelRAItems picker(exst, slct, window(), &dialogs());
                    return dialogs().exec(picker) == QDialog::Accepted;
                });
            });
        });
        menu.addAction(s("Выровнять КВХ с наличием"), [this] { alignSelected(); });
        menu.addSeparator();
        // The shortcut is only shown in the menu; the key itself is handled by the filter above.
        menu.addAction(s("Удалить запись"), [this] { removeCurrentItem(); })->setShortcut(QKeySequence(s("Ctrl+Del")));
        menu.addSeparator();
        menu.addAction(s("Передать в Excel"), [this] { ExportGridToExcel(m_grid, window()); });
        menu.exec(m_grid->mapToGlobal(at));
    });
    qv::tintTaggedEdits(window());
    window()->resize(1000, 795);
}

void TfLoadOrder::alignSelected()
{
    if (!dialogs().question(window(), s("Перенести в порученее все доступные КВХ?")))
        return;
    // Several selected rows are aligned together; otherwise the current one.
    const QList<qv::Bookmark> selected = m_grid->selectedBookmarks();
    // A single selected row is passed as an empty list as well, since it is the current row.
    shipping::alignWithAvailable(m_editor.items(), selected.size() > 1 ? selected : QList<qv::Bookmark>{});
    refreshView();
}

void TfLoadOrder::removeCurrentItem()
{
    // Removal is skipped on an empty or closed set, but the view refreshes either way.
    if (m_editor.items().isActive() && !m_editor.items().isEmpty())
        m_editor.items().remove();
    refreshView();
}

void TfLoadOrder::refreshView()
{
    EditorForm::refreshView();
    m_grid->refresh();
    const QStringList texts = shipping::loadOrderTotals(m_editor.items());
    for (int i = 0; i < m_totals.size(); ++i)
        m_totals[i]->setText(texts.value(i));
}

// Print and save to file are offered once at least one document is selected.
int32_t TfLoadOrder::extraCommands(int count) { return count >= 1 ? cmdDocPrint | cmdDocSaveToFile : 0; }

int32_t TfLoadOrder::otherCommand(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res)
{
    // Both commands go to the order print library; anything else is unsupported.
    if (cmd == cmdDocPrint || cmd == cmdDocSaveToFile)
        return print(shipping::orderPrintLibrary(), cmd, param1, param2, folder, res);
    return resUnsupported;
}

// ============================================================================ TfExpBll

TfExpBll::TfExpBll()
    : ShippingFormOn(std::make_unique<shipping::BillEditor>())
{
    // The header scrolls above a tab widget holding the goods and the load orders they came from.
    window()->setWindowTitle(s("Экспортный коносамент"));
    const qv::RecordSpec &desc = editor().headerSpec();
    auto *head = addPanel(s("Общие данные"));
    head->setObjectName(s("pnHeader"));
    makeScrolling(head);
    addChoice(head, s("Bll type"), s("bll_type"), shipping::billTypeChoices());
    setFirstFocus(addText(head, s("№"), s("bllNumber")));
    addText(head, s("Ref. No"), s("bllRefNo"));
    addAction(head, s("инстр"), s("loadInst_number"), s("dbeLoadInstruction"), [this] { editor().openInstruction(dialogs(), this); });
    addPicker(head, s("Vessel"), s("vehicle_ename"), pickerOf(desc, s("dbeVesselName")));
    addAction(head, QString(), s("vehicle_rname"), s("dbeVesselOpen"),
              [this] { shipping::openVesselCall(editor(), dialogs(), this, shipping::billVesselCallColumns()); });
    addShown(head, s("voyag"), s("sailing_date"))->setProperty("tag", -1);
    addShown(head, s("Master"), s("driverName"))->setProperty("tag", -1);
    addMemo(head, s("Shipper"), s("bllShipper"));
    addMemo(head, s("Consignee"), s("bllConsignee"));
    addMemo(head, s("Notify"), s("bllNotifyAddress"));
    addMemo(head, s("B/L marked"), s("bllMarked"), 2);
    addPicker(head, s("Freight payment"), s("freightPay_type"), pickerOf(desc, s("dbeFreightPayType")));
    addText(head, s("Charter-party dated"), s("freightChapterParty_date"));
    addMemo(head, s("Master's remark"), s("masterRemarks"), 2);
    // The port of loading and the place of issue offer the earlier value.
    const QStringList earlier{s("ZARELMSK BLACKSEA PORT")};
    offerEarlierValues(addText(head, s("Port of Loading"), s("loadPort_descr")), earlier);
    addText(head, s("Port of Discharge"), s("dischargePort_descr"));
    addPicker(head, s("Country of origin"), s("countryOfOrigin_ename"), pickerOf(desc, s("dbeOriginCountry")));
    addPicker(head, s("Country of destination"), s("countryOfDestin_ename"), pickerOf(desc, s("dbeDistinationCountry")));
    offerEarlierValues(addText(head, s("Place and date of issue"), s("bllPlaceOfIssue")), earlier);
    addText(head, QString(), s("bllDateOfIssue"));
    addText(head, s("Number of original Bs/L"), s("numberOfOriginal"));

    auto *pages = new QTabWidget(window());
    pages->setObjectName(s("pcBll"));
    // The tabs take stretch 2 and the header 3.
    body()->addWidget(pages, 2);
    body()->setStretchFactor(head, 3);
    // The header keeps a few of its rows in sight; the rest scroll.
    head->setMinimumHeight(8 * QFontMetrics(head->font()).lineSpacing() * 2);
    m_goods = makeItemsGrid(shipping::billGoodsColumns(), window());
    m_goods->setObjectName(s("dbgItems"));
    // Each goods row is three text lines high, for the long descriptions.
    m_goods->setRowLines(3);
    keepRowsVisible(m_goods);
    pages->addTab(m_goods, s("Список грузов"));
    // The two description columns open the memo editor on the current goods row, only when goods
    // are open, not empty and editable.
    for (const char *memo : {"bllGoodsDescr", "man_goodsDescr"}) {
        const QString field = s(memo);
        setItemButton(field, [this, field] {
            qv::ClientDataSet &goods = editor().goods();
            if (goods.isActive() && !goods.isEmpty() && goods.edit())
                EditMemoField(goods, goods.fieldIndex(field), window());
        });
    }
    // Packing and unit columns get the pickers of billGoodsPicker.
    for (const char *column : {"packet_ename", "package_ename", "unitOfQuantity"})
        setItemPicker(s(column), shipping::billGoodsPicker(s(column)));
    m_goods->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_goods, &QWidget::customContextMenuRequested, window(), [this](const QPoint &at) {
        QMenu menu;
        // An empty row is appended by the grid directly; a copy of the current row goes through
        // runCommand to appendItem(true).
        menu.addAction(s("Добавить пустой"), [this] { m_goods->appendRow(); });
        menu.addAction(s("Скопировать строку"), [this] { runCommand([this] { editor().appendItem(true); }); });
        menu.addSeparator();
        menu.addAction(s("Собрать все отгрузки"), [this] {
            // sumLinksIntoGoods gathers goods from the links, inside runCommand.
            runCommand([this] { shipping::sumLinksIntoGoods(editor().links(), editor().goods()); });
        });
        menu.addAction(s("Собрать по параметрам"))->setEnabled(false);
        menu.addSeparator();
        menu.addAction(s("Удалить"), [this] { m_goods->removeCurrentRow(); });
        menu.exec(m_goods->mapToGlobal(at));
    });
    // The links grid is read-only and goes into the second tab, which takes it out of the window's
    // own layout.
    m_links = addGrid(nullptr, s("dbgLOI"), &editor().links(), shipping::billLinkColumns(), false);
    pages->addTab(m_links, s("Поручения"));
    m_links->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_links, &QWidget::customContextMenuRequested, window(), [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(s("Добавить поручения"), [this] {
            runCommand([this] {
                // rules is set from the wizard even after a cancel; addOrders uses it only when
                // the wizard finished with a choice.
                editor().addOrders(dialogs(), [this](shipping::ItemChoice &choice, shipping::BillRuleChoice &rules) {
                    TfBll_selLO wizard(choice, window());
                    const bool done = wizard.runWizard();
                    rules = wizard.rules();
                    return done;
                });
            });
        });
        menu.exec(m_links->mapToGlobal(at));
    });
    qv::tintTaggedEdits(window());
    window()->resize(981, 752);
}

shipping::BillEditor &TfExpBll::editor()
{
    // The cast holds because the constructor hands the base a BillEditor.
    return static_cast<shipping::BillEditor &>(HeaderItemsForm::editor());
}

void TfExpBll::refreshView()
{
    HeaderItemsForm::refreshView();
    // After the base refresh the links grid is redrawn, so orders added by addOrders appear.
    m_links->refresh();
}

// Printing is offered only for exactly one selected bill.
int32_t TfExpBll::extraCommands(int count) { return count == 1 ? cmdDocPrint : 0; }

int32_t TfExpBll::otherCommand(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res)
{
    // Save to file, when it arrives, is routed to the bill library as well.
    if (cmd == cmdDocPrint || cmd == cmdDocSaveToFile)
        return print(shipping::billPrintLibrary(), cmd, param1, param2, folder, res);
    return resUnsupported;
}

// ============================================================================ TfUL_list

TfUL_list::TfUL_list()
{
    window()->setWindowTitle(s("Справка о недогрузе"));
    // A plain header panel without scrolling, and below it an editable item grid that takes all
    // extra height.
    auto *head = addPanel(s("Общие данные"));
    setFirstFocus(addText(head, s("СПРАВКА О НЕПОГРУЖЕННЫХ ГРУЗАХ №"), s("underloadList_number")));
    addText(head, s("ДАТА"), s("underloadList_date"));
    addPicker(head, s("судно (Т/Х)"), s("vehicle_rname"), pickerOf(m_editor.headerSpec(), s("dbeVesselName")));
    addShown(head, s("рейс"), s("arive_date"));
    auto *items = addPanel(s("Позиции"));
    body()->setStretchFactor(items, 1);
    delete items->body()->layout();
    auto *itemsLay = new QVBoxLayout(items->body());
    itemsLay->setContentsMargins(0, 0, 0, 0);
    // Editable only in the list's own quantity columns, as underloadItemColumns sets them.
    m_grid = addGrid(nullptr, s("dbgPos"), &m_editor.items(), shipping::underloadItemColumns(), true);
    // A line stands for a load order item and comes only from "Добавить";
    // one made with Ins would have no item and could never be saved.
    m_grid->setAddsLinesByKeys(false);
    m_grid->setParent(items->body());
    itemsLay->addWidget(m_grid, 1);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_grid, &QWidget::customContextMenuRequested, window(), [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(s("Добавить"), [this] {
            runCommand([this] {
                // The underload wizard chooses items from the vessel call's load orders; its
                // result alone decides whether addItems merges them.
                m_editor.addItems(dialogs(), [this](shipping::ItemChoice &choice) {
                    TfUL_selLO wizard(choice, window());
                    return wizard.runWizard();
                });
            });
        });
        menu.addSeparator();
        menu.addAction(s("Удалить"), [this] {
            // As in the load order, only an open, non-empty set loses its current row.
            if (m_editor.items().isActive() && !m_editor.items().isEmpty())
                m_editor.items().remove();
            refreshView();
        });
        menu.exec(m_grid->mapToGlobal(at));
    });
    window()->resize(903, 543);
}

int32_t TfUL_list::Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res)
{
    // The base handles every command first; its result is returned unchanged.
    const int32_t result = shipping::ShippingForm::Execute(Cmd, Param1, Param2, Host, Res);
    // An underload list is neither copied nor printed from its folder.
    if (Cmd == cmdGetStatus)
        const_cast<TExtentionStatus &>(status()).Commands &= ~cmdDocCopy;
    return result;
}

void TfUL_list::refreshView()
{
    EditorForm::refreshView();
    // After the base refresh the item grid is redrawn.
    m_grid->refresh();
}
