/*
 * Runs a family of cargo report dialogs that a host opens as extensions. TfCargoReport keeps the
 * host's navigator only while Execute runs: every query goes through runQuery into a ClientDataSet
 * shown by DataGrids, and every choice goes through pick into cdsSelected. Vessel reports choose
 * an arrival and query by its id, period reports read dates from masked edits, shipper-stock
 * reports add a collapsible conditions panel over their grid, and TfBalansGTD works on one
 * declaration. The usual path is picker, then btZaprosClick, then query, then runQuery, then
 * refreshGrids; printing reorders a dataset, builds a one-row title dataset and hands both to a
 * form from cargoprints.h. kReports ties each report's id and caption to a factory.
 */
#include "filterconditions.h"
#include "qv/gridlayout.h"
#include "cargostats.h"

#include "conditionspanel.h"
#include "gridfind.h"
#include "cargoprints.h"
#include "FlshCtrl.h"
#include "filterpacket.h"
#include "qv/pickerkeys.h"
#include "qv/reportpreview.h"
#include "qvUiPrompter.h"
#include "uDocID.h"
#include "uExp2Exc.h"
#include "uFilterDlg.h"

#include <QButtonGroup>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

using qv::ClientDataSet;
using qv::Field;
using qv::FieldType;
using qv::FooterKind;
using qv::GridColumn;
using qv::GridColumns;
using namespace qv::cargo;

namespace {

// Builds a grid column with a fixed width of 90 and no footer unless one is given. The field name
// is read as Latin-1 and the title as UTF-8, because titles are Cyrillic literals. Callers may
// change the width afterwards, as the 12-pixel spacer in TfSudnoOtprav does.
GridColumn col(const char *field, const char *title, const QString &format = QString(),
               FooterKind footer = FooterKind::None, const QString &footerFormat = QString())
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.displayFormat = format;
    c.footer = footer;
    c.footerFormat = footerFormat;
    c.width = 90;
    return c;
}
// Sum footer whose format is the same as the cell format, so a column and its total print alike.
GridColumn sumCol(const char *field, const char *title, const QString &format)
{
    return col(field, title, format, FooterKind::Sum, format);
}
// Takes the column by value and turns its footer into fixed text, such as the "Итого:" label under
// a report's first column.
GridColumn textFooter(GridColumn c, const char *text)
{
    c.footer = FooterKind::Text;
    c.footerText = QString::fromUtf8(text);
    return c;
}
// Turns the footer into a row count, used under the column next to a text footer.
GridColumn countFooter(GridColumn c)
{
    c.footer = FooterKind::Count;
    return c;
}

// Display masks shared by the grids. They group digits in threes with spaces: kW3 and kW2 keep
// three and two decimals, and kN4 and kN3 keep none.
const QString kW3 = QStringLiteral("### ### ### ###.###");
const QString kW2 = QStringLiteral("### ### ### ###.##");
const QString kN4 = QStringLiteral("### ### ### ###");
const QString kN3 = QStringLiteral("### ### ###");
const QString kDmy = QStringLiteral("dd.mm.yy");

// Reads a field of the current record as text. Used to build title strings from the picked vessel.
QString fieldText(const ClientDataSet &ds, const char *f) { return ds.value(QString::fromLatin1(f)).toString(); }

// Creates a push button on parent and appends it to the given layout in one step.
QPushButton *button(QWidget *parent, const QString &text, QLayout *into)
{
    auto *b = new QPushButton(text, parent);
    into->addWidget(b);
    return b;
}

// Read-only edits only show what a picker chose. Their text is set by code, never typed.
QLineEdit *readOnlyEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

} // namespace

// ================================================================ the frame

TfCargoReport::TfCargoReport(const QString &caption, qv::UiPrompter *prompter)
    : m_prompter(prompter ? prompter : &qv::UiPrompter::standard())
{
    // When no prompter is passed, the standard one is used, and every message, error and find
    // dialog below goes through m_prompter.
    setWindowTitle(caption);
    resize(1000, 640);
    // The two shared buttons start on the frame itself. Subclasses place them or reparent them
    // into their own choice row.
    btZapros = new QPushButton(QStringLiteral("Запрос"), this);
    btExcel = new QPushButton(QStringLiteral("Excel"), this);
    // Printing and export go through these replaceable members rather than direct calls. By
    // default they show the prepared report and write the grid to Excel, both with the same
    // prompter.
    preview = [this](const qv::report::PreparedReport &r) { qv::report::showPreview(r, this, m_prompter); };
    exportGrid = [this](qv::DataGrid *g) { ExportGridToExcel(g, this, m_prompter); };
}

// Answers only for IQvExtention and IQvUnknown, both with the same pointer cast to IQvExtention.
// Any other id clears *obj and returns QV_E_NOINTERFACE.
int32_t TfCargoReport::QueryInterface(const TGUID &iid, void **obj)
{
    if (iid == IID_IQvExtention || iid == IID_IQvUnknown) {
        *obj = static_cast<IQvExtention *>(this);
        return QV_S_OK;
    }
    *obj = nullptr;
    return QV_E_NOINTERFACE;
}

// The host gets the dialog's own widget as the handle.
QvHandle TfCargoReport::GetHandle()
{
    return QvHandle(static_cast<QWidget *>(this));
}

// The extra parameters are ignored. Host may be null, and then nav stays null, so runQuery and
// pick reach no data. The navigator is held only for the modal run and cleared afterwards, so no
// later call uses it. Any exception from the dialog is caught here, and the result is always
// resOk.
int32_t TfCargoReport::Execute(int32_t, intptr_t, intptr_t, IQvUnknown *Host, const char *&)
{
    INavigator *nav = nullptr;
    if (Host)
        Host->QueryInterface(IID_INavigator, reinterpret_cast<void **>(&nav));
    m_nav = nav;
    try {
        m_prompter->exec(*this);
    } catch (...) {
    }
    m_nav = nullptr;
    return resOk;
}

// Sends the statement as UTF-8 to the navigator. Only a successful call with a non-null packet
// reaches loadWithFields, which loads the rows plus the extra fields in more; store is passed
// through unchanged. The result is true only when that load succeeds.
bool TfCargoReport::runQuery(const QString &sql, ClientDataSet &target, const QList<Field> &more, bool store)
{
    bool ok = false;
    if (m_nav) {
        const QByteArray text = sql.toUtf8();
        const char *data = nullptr;
        const char *error = nullptr;
        if (m_nav->OpenQuery(text.constData(), data, error, 1, true, false) && data)
            ok = loadWithFields(target, QByteArray(data), more, store);
    }
    // Runs even after a failed query: a dataset still active from an earlier query is rewound to
    // its first record, and every grid is repainted.
    if (target.isActive())
        target.first();
    refreshGrids();
    return ok;
}

// Every notice from the reports goes through here, padded, as an information box.
void TfCargoReport::message(const QString &text)
{
    m_prompter->information(this, padded(text));
}

// With checkRows set, a null grid, an inactive dataset or zero records shows "Нет данных" instead
// of exporting. TfSudnoVagon passes false, and then export is called even for an empty or inactive
// grid.
void TfCargoReport::excel(qv::DataGrid *grid, bool checkRows)
{
    ClientDataSet *ds = grid ? grid->dataSet() : nullptr;
    if (checkRows && (!ds || !ds->isActive() || ds->recordCount() < 1)) {
        message(QStringLiteral("Нет данных"));
        return;
    }
    exportGrid(grid);
}

bool TfCargoReport::pick(const TGUID &entity, const QString &filter, const QString &filterCaption, ClientDataSet &selected)
{
    // Without a navigator nothing can be chosen, so the previous selection stays.
    if (!m_nav)
        return false;
    TRefExecuteParam param;
    // qstrncpy cuts the UTF-8 filter and caption at QV_TEXT_SIZE bytes and always terminates them,
    // so a long Cyrillic filter can lose its tail.
    qstrncpy(param.Filter, filter.toUtf8().constData(), QV_TEXT_SIZE);
    qstrncpy(param.FilterCaption, filterCaption.toUtf8().constData(), QV_TEXT_SIZE);
    const char *data = nullptr;
    const int32_t res = m_nav->SelectFromFolder(entity, &param, 0x7FFFFFFD, nullptr, data);
    if (res != resOk || !data)
        return false;
    // The packet is first tried on a throwaway dataset. A packet that will not load returns false
    // before selected is touched, so the old choice survives.
    ClientDataSet fresh;
    if (!fresh.loadPacket(QByteArray(data)))
        return false;
    // Only now is the caller's dataset replaced. It is left on its first record, which the pickers
    // then read.
    selected.loadPacket(QByteArray(data));
    if (!selected.isActive())
        return false;
    selected.first();
    return true;
}

// Prepares the form built by cargoprints.h and passes it to the preview member.
void TfCargoReport::print(const qv::report::Report &report)
{
    preview(qv::report::prepare(report));
}

// Every grid is registered in m_grids, so runQuery and refreshGrids repaint it whatever dataset it
// shows. Its find dialog reports through the same prompter.
qv::DataGrid *TfCargoReport::makeGrid(QWidget *parent, ClientDataSet *ds, const GridColumns &columns)
{
    auto *g = new qv::DataGrid(parent);
    g->setColumns(columns);
    g->setDataSet(ds);
    m_grids << g;
    qv::GridFindDialog::install(g, [this](QWidget *, const QString &text) { m_prompter->information(this, text); }, this);
    return g;
}

// Repaints all grids, including those on datasets the last query did not touch.
void TfCargoReport::refreshGrids()
{
    for (qv::DataGrid *g : m_grids)
        g->refresh();
}

// Only forwards the event. Subclasses override it to move the focus after the base call.
void TfCargoReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

// ================================================================ vessel reports

TfVesselReport::TfVesselReport(const QString &caption, bool fourEdits, qv::UiPrompter *prompter)
    : TfCargoReport(caption, prompter), m_four(fourEdits)
{
    // The panel holds the vessel choice row. Subclasses insert it into their own layout through
    // choicePanel().
    m_panel = new QWidget(this);
    auto *l = new QHBoxLayout(m_panel);
    l->addWidget(new QLabel(QStringLiteral("Судозаход:"), m_panel));
    edSudno = readOnlyEdit(m_panel);
    l->addWidget(edSudno, 2);
    btSudno = new QToolButton(m_panel);
    btSudno->setText(QStringLiteral("..."));
    qv::openPickerWithKeys(btSudno);
    l->addWidget(btSudno);
    // With four edits, the English name, arrival and sailing are shown next to the Russian name.
    // The three extra edits are stretched 2:1:1.
    if (fourEdits) {
        edSudEn = readOnlyEdit(m_panel);
        edStart = readOnlyEdit(m_panel);
        edEnd = readOnlyEdit(m_panel);
        l->addWidget(edSudEn, 2);
        l->addWidget(edStart, 1);
        l->addWidget(edEnd, 1);
        // Each extra edit gets this dialog's event filter, so focus never stays on it.
        for (QLineEdit *e : {edSudEn, edStart, edEnd}) {
            e->clear();
            e->installEventFilter(this);
        }
    }
    edSudno->clear();
    // The shared Query and Excel buttons move into the panel, so they sit in the same row as the
    // vessel choice.
    btZapros->setParent(m_panel);
    btExcel->setParent(m_panel);
    l->addWidget(btZapros);
    l->addWidget(btExcel);
    // Choosing a vessel runs the query by itself, and the Query button first checks that a vessel
    // is shown.
    connect(btSudno, &QToolButton::clicked, this, &TfVesselReport::pickVessel);
    connect(btZapros, &QPushButton::clicked, this, &TfVesselReport::btZaprosClick);
}

QWidget *TfVesselReport::choicePanel() { return m_panel; }

// Focus goes to the vessel edit each time the dialog is shown, after the base handling.
void TfVesselReport::showEvent(QShowEvent *event)
{
    TfCargoReport::showEvent(event);
    edSudno->setFocus();
}

// Like the vessel reports, the shipper reports start with focus on their choice edit.
void TfShipperStock::showEvent(QShowEvent *event)
{
    TfPeriodReport::showEvent(event);
    edOtprav->setFocus();
}

bool TfVesselReport::eventFilter(QObject *watched, QEvent *event)
{
    // The three edits only show the choice: focus goes back to the vessel.
    if (event->type() == QEvent::FocusIn && (watched == edSudEn || watched == edStart || watched == edEnd))
        edSudno->setFocus();
    // The focus event is not consumed: the base filter still sees it.
    return TfCargoReport::eventFilter(watched, event);
}

// The check is on the shown name, not on cdsSelected. A blank or whitespace-only edit stops the
// query and puts focus on the edit.
bool TfVesselReport::checkVessel()
{
    if (edSudno->text().trimmed().isEmpty()) {
        message(QStringLiteral("Не указан судозаход"));
        edSudno->setFocus();
        return false;
    }
    return true;
}

// Gives a null QVariant while nothing has been picked. The queries then receive that null id.
QVariant TfVesselReport::arrivalId() const
{
    return cdsSelected.isActive() ? cdsSelected.value(u"arrival_id") : QVariant();
}

void TfVesselReport::btZaprosClick()
{
    if (checkVessel())
        query();
}

void TfVesselReport::pickVessel()
{
    // A cancelled or failed pick leaves the edits and the data as they were.
    if (!pick(DocID_VesselArrivals, QString(), QString(), cdsSelected))
        return;
    // cdsSelected already holds the new pick at this point, even when the early returns below skip
    // the query.
    const VesselShown v = vesselOf(cdsSelected);
    if (m_four) {
        // With four edits, the same Russian name and the same arrival count as the same call, so
        // no query is run. A different arrival of a vessel with the same name does run one.
        if (edSudno->text() == v.rname && edStart->text() == v.arrive)
            return;
        edSudno->setText(v.rname);
        edSudEn->setText(v.ename);
        edStart->setText(v.arrive);
        edEnd->setText(v.sailing);
    } else {
        if (edSudno->text() == v.rname)
            return;
        edSudno->setText(v.rname);
    }
    btZaprosClick();
}

// Rebuilds the one-row title dataset read by the print forms. The sudno field joins both names,
// e.g. a Russian name and an English name give "rname (ename)". With wagonSheet, three
// 250-character list fields are added; printList fills them before printing.
void TfVesselReport::buildTitle(bool wagonSheet)
{
    QList<Field> f{Field("Date", FieldType::Date), Field("sudno", FieldType::String, 200), Field("DateEnd", FieldType::Date)};
    if (wagonSheet)
        f << Field("SpPoruch", FieldType::String, 250) << Field("Cargo", FieldType::String, 250)
          << Field("SpTnVed", FieldType::String, 250);
    cdsTitle.close();
    cdsTitle.createDataSet(f);
    cdsTitle.append();
    cdsTitle.setValue(u"sudno", fieldText(cdsSelected, "vehicle_rname") + QStringLiteral(" (")
                                    + fieldText(cdsSelected, "vehicle_ename") + QStringLiteral(")"));
    // Accepts a QDateTime (its date part is kept), a QDate, or text parsed by dateOfText. Text
    // that will not parse gives a null variant, so the title date stays empty rather than holding
    // an invalid date.
    auto asDate = [this](const char *f) -> QVariant {
        const QVariant v = cdsSelected.value(QString::fromLatin1(f));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (v.typeId() == QMetaType::QDate)
            return v;
        const QDate d = dateOfText(v.toString());
        return d.isValid() ? QVariant(d) : qv::nullVariant();
    };
    cdsTitle.setValue(u"Date", asDate("arive_date"));
    cdsTitle.setValue(u"DateEnd", asDate("sailing_date"));
    cdsTitle.post();
}

// ---------------------------------------------------------------- TfSudnoSpisokDT

TfSudnoSpisokDT::TfSudnoSpisokDT(qv::UiPrompter *prompter)
    : TfVesselReport(QStringLiteral("Для таможни - список ДТ"), true, prompter)
{
    // One grid under the choice panel. Its footers sum places and gross weight.
    auto *l = new QVBoxLayout(this);
    l->addWidget(choicePanel());
    grOtchet = makeGrid(this, &cdsOtchet,
                        {col("cstmDocNumber", "№ ДТ"), col("cargoTNVEDcodes", "КОД ТОВАРА"),
                         col("loadOrder_number", "№ ПОРУЧЕНИЯ"), col("rsltPkgCnt", "КОЛ-ВО МЕСТ", QString(), FooterKind::Sum, kN3),
                         col("rsltWghtGr", "ВЕС БРУТТО", QString(), FooterKind::Sum, QStringLiteral("### ### ### ###.###"))});
    l->addWidget(grOtchet, 1);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(grOtchet); });
}

void TfSudnoSpisokDT::query()
{
    // The query goes through runQuery, which has already repainted the grids. The re-sort below
    // needs another refresh.
    runQuery(vesselText(QStringLiteral("rptVessel_CstmDocLoadOrders"), arrivalId()), cdsOtchet);
    if (cdsOtchet.isActive()) {
        // Rows are grouped by declaration number, then by load order. An inactive dataset is left
        // untouched.
        orderBy(cdsOtchet, QStringLiteral("cstmDocNumber;loadOrder_number"));
        cdsOtchet.first();
        grOtchet->refresh();
    }
}

// ---------------------------------------------------------------- TfSudnoSpisokDT1

TfSudnoSpisokDT1::TfSudnoSpisokDT1(qv::UiPrompter *prompter)
    : TfVesselReport(QStringLiteral("Для таможни - список ДТ по отправителям"), true, prompter)
{
    auto *l = new QVBoxLayout(this);
    l->addWidget(choicePanel());
    // rbDT (labelled "поручению") is checked by default, and its state decides the grouping passed
    // to regroupDeclarations.
    auto *box = new QGroupBox(QStringLiteral("Группировать по:"), this);
    auto *bl = new QHBoxLayout(box);
    rbDT = new QRadioButton(QStringLiteral("поручению"), box);
    rbDtPor = new QRadioButton(QStringLiteral("ДТ"), box);
    rbDT->setChecked(true);
    bl->addWidget(rbDT);
    bl->addWidget(rbDtPor);
    bl->addStretch();
    l->addWidget(box);
    // The grid shows cdsOtchet1, which is created with its fields up front so the columns exist
    // before the first query.
    cdsOtchet1.createDataSet(shipperListFields());
    grOtchet = makeGrid(this, &cdsOtchet1,
                        {col("loadOrder_number", "Номер поручения"), col("shipper_rname", "Наименование отправителя"),
                         col("EKSP", "Экспедитор"), col("cargoTNVEDcodes", "Код товара по ТН ВЭД"),
                         col("cstmCargoDescr", "Наименование товара"), col("cstmDocNumber", "№ ДТ"), col("PUSTAY", "№"),
                         col("rsltWghtGr", "Вес брутто", QStringLiteral("### ### ###.###"), FooterKind::Sum, kW3),
                         col("vehicle_ename", "Наименование судна")});
    l->addWidget(grOtchet, 1);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(grOtchet); });
}

void TfSudnoSpisokDT1::query()
{
    // Raw rows land in cdsOtchet, which has no grid of its own. They are only the input for the
    // regrouping below.
    runQuery(vesselText(QStringLiteral("rptVessel_CstmDocLoadOrders"), arrivalId()), cdsOtchet);
    if (!cdsOtchet.isActive())
        return;
    // Sorted by load order and then declaration before regrouping. When the query leaves cdsOtchet
    // inactive, cdsOtchet1 keeps its earlier rows.
    orderBy(cdsOtchet, QStringLiteral("loadOrder_number;cstmDocNumber"));
    regroupDeclarations(cdsOtchet, cdsOtchet1, rbDT->isChecked());
    grOtchet->refresh();
}

// ---------------------------------------------------------------- TfSudnoRazmeshenie

QList<Field> TfSudnoRazmeshenie::calculatedFields()
{
    // Three fields computed per record. NWAG takes the container number, or the carrier number
    // when the container is blank or only spaces: containerN "  " with carrierNumber "123" gives
    // "123". UPAK is the short package text through packageShort, and Defekt is the trimmed damage
    // description.
    return {calcField("NWAG", FieldType::String, 30,
                      [](const ClientDataSet &d) {
                          return d.value(u"containerN").toString().trimmed().isEmpty() ? d.value(u"carrierNumber")
                                                                                        : d.value(u"containerN");
                      }),
            calcField("UPAK", FieldType::String, 30,
                      [](const ClientDataSet &d) { return packageShort(d.value(u"package_rshort").toString()); }),
            calcField("Defekt", FieldType::String, 255,
                      [](const ClientDataSet &d) { return d.value(u"damageDescr").toString().trimmed(); })};
}

TfSudnoRazmeshenie::TfSudnoRazmeshenie(qv::UiPrompter *prompter)
    : TfVesselReport(QStringLiteral("Отгрузка на тх Размещение груза"), true, prompter)
{
    auto *l = new QVBoxLayout(this);
    l->addWidget(choicePanel());
    grOtchet = makeGrid(this, &cdsOtchet,
                        {col("vehicle_ename", "Наименование судна"), col("lo_shipper_rsname", "Отправитель"),
                         col("lo_frwdAgrClient_rname", "Клиент по поручению"), col("loadOrder_number", "Поручение"),
                         col("cstmDocNumber", "ДТ"), col("cstmCargo_code", "№ гр. по ДТ"), col("recAct_number", "ПА №"),
                         col("recAct_date", "ПА дата", kDmy), col("srok", "Срок"), col("NWAG", "Вагон"),
                         col("waybillNumber", "Накладная"), col("cargo_rname", "Груз"), col("cargoMark", "Марка"),
                         col("cargoSizeS", "Размер"), col("UPAK", "Упак."), sumCol("loiWghtGr", "Брутто", kW3),
                         sumCol("loiWghtNt", "Нетто", kW3), sumCol("loiPkgCnt", "Мест", kW3), sumCol("loiPktCnt", "Штук", kW3),
                         col("rah_storageSname", "Склад"), col("splace_name", "Площадка"), col("Defekt", "Дефекты")});
    l->addWidget(grOtchet, 1);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(grOtchet); });
}

void TfSudnoRazmeshenie::query()
{
    // The calculated fields are passed to runQuery so they exist alongside the loaded ones.
    runQuery(vesselText(QStringLiteral("rptVessel_onBoardCargo"), arrivalId()), cdsOtchet, calculatedFields());
    if (cdsOtchet.isActive()) {
        // Rows ordered by load order, declaration, goods code in the declaration, then receiving
        // act. The grid is repainted only when the data came back.
        orderBy(cdsOtchet, QStringLiteral("loadOrder_number;cstmDocNumber;cstmCargo_code;recAct_number;"));
        cdsOtchet.first();
        grOtchet->refresh();
    }
}

// ---------------------------------------------------------------- TfSudnoOtprav

QList<Field> TfSudnoOtprav::calculatedFields()
{
    // Only the short package text is computed for the cargo grid.
    return {calcField("UPAK", FieldType::String, 30,
                      [](const ClientDataSet &d) { return packageShort(d.value(u"package_rshort").toString()); })};
}

QList<Field> TfSudnoOtprav::consigneeFields()
{
    // The two consignee texts are copied into their own fields, Pol and PolBll, which the
    // consignee grid shows.
    return {calcField("Pol", FieldType::String, 255, [](const ClientDataSet &d) { return d.value(u"cstmConsignee").toString(); }),
            calcField("PolBll", FieldType::String, 255,
                      [](const ClientDataSet &d) { return d.value(u"bllConsignee").toString(); })};
}

TfSudnoOtprav::TfSudnoOtprav(qv::UiPrompter *prompter)
    : TfVesselReport(QStringLiteral("Отгрузка на тх"), false, prompter)
{
    auto *l = new QVBoxLayout(this);
    l->addWidget(choicePanel());
    // The print button is appended to the choice panel's row, after the shared buttons.
    btPrint = new QPushButton(QStringLiteral("Печать"), choicePanel());
    choicePanel()->layout()->addWidget(btPrint);
    pc = new QTabWidget(this);
    grOtchet = makeGrid(pc, &cdsOtchet,
                        {col("dischargePort_descr", "Порт назначения"), col("loadOrder_number", "Поручение"),
                         col("frwdAgrClient_rname", "Клиент"), col("shipper_rsname", "Отправитель"),
                         col("cstmCargoDescr", "Груз"), col("CargoMark", "Марка"), col("CargoSizeS", "Размер"),
                         col("UPAK", "Упак."), sumCol("rsltWghtGr", "Брутто", kW3), sumCol("rsltWghtNt", "Нетто", kW3),
                         sumCol("rsltPkgCnt", "Мест", kW3), sumCol("rsltPktCnt", "Штук", kW3)});
    // An unnamed column with width 12 acts as a narrow gap. The other unnamed columns keep the
    // default width and stay blank.
    GridColumn narrow = col("", "");
    narrow.width = 12;
    grOtchet1 = makeGrid(pc, &cdsOtchet1,
                         {col("loadOrder_number", "Поручение"), sumCol("loGrSum", "Брутто", kW3), sumCol("loNtSum", "Нетто", kW3),
                          sumCol("loPgSum", "Кол-во мест", kW3), narrow, col("bllMarked", "Марка"), col("Pol", "Получатель"),
                          col("PolBll", "Получатель по коносаменту"), col("", ""), col("loadPort_descr", "Порт погрузки"),
                          col("dischargePort_descr", "Порт назначения"), col("", ""), col("vehicle_ename", "Наименование судна")});
    pc->addTab(grOtchet, QStringLiteral("По отправителю"));
    pc->addTab(grOtchet1, QStringLiteral("Получатели"));
    // The consignee tab is shown first, but printing works only from the first tab.
    pc->setCurrentIndex(1);
    l->addWidget(pc, 1);
    // Excel exports whichever tab is visible, with the default row check.
    connect(btExcel, &QPushButton::clicked, this,
            [this] { excel(pc->currentIndex() == 0 ? grOtchet : grOtchet1); });
    connect(btPrint, &QPushButton::clicked, this, &TfSudnoOtprav::btPrintClick);
}

void TfSudnoOtprav::query()
{
    // The title is built first so a later print has the vessel and dates.
    buildTitle(false);
    runQuery(vesselText(QStringLiteral("rptVessel_LoadOrderCargoes"), arrivalId()), cdsOtchet, calculatedFields());
    if (cdsOtchet.isActive()) {
        // Port, then load order: the same order the shipment form is printed in.
        orderBy(cdsOtchet, QStringLiteral("dischargePort_descr;loadOrder_number"));
        cdsOtchet.first();
    }
    // Both queries run on every request, whatever tab is shown, so both grids always describe the
    // same vessel call.
    runQuery(vesselText(QStringLiteral("rptVessel_bllMarkConsignee"), arrivalId()), cdsOtchet1, consigneeFields());
}

void TfSudnoOtprav::btPrintClick()
{
    // Printing needs the first tab and at least one row. Otherwise the click does nothing.
    if (pc->currentIndex() != 0 || !cdsOtchet.isActive() || cdsOtchet.recordCount() < 1)
        return;
    // The grid's current index is saved, because printing needs its own order.
    const QString keep = cdsOtchet.indexName();
    const QList<qv::IndexDef> defs = cdsOtchet.indexDefs();
    // Updates are held off so the grid does not repaint through the re-sort.
    grOtchet->setUpdatesEnabled(false);
    // Any exception while sorting or printing is caught, so the order and repainting below are
    // always restored.
    try {
        orderBy(cdsOtchet, QStringLiteral("dischargePort_descr;loadOrder_number"));
        print(shipmentPrint(cdsOtchet, cdsTitle));
    } catch (...) {
    }
    // The user's order (the grid's "mainSort" or none) comes back.
    cdsOtchet.setIndexName(cdsOtchet.hasIndex(keep) ? keep : QString());
    // The dataset is rewound after the restore, and the grid repainted with updates on again.
    cdsOtchet.first();
    grOtchet->setUpdatesEnabled(true);
    grOtchet->refresh();
}

// ---------------------------------------------------------------- TfSudnoVagon

QList<Field> TfSudnoVagon::cargoFields()
{
    // Calculated fields for the first two tabs, which share cdsOtchet. PORT goes through portOf,
    // NWAG through wagonOrContainer, BL through billText, and POSTAVKA through deliveryText, each
    // fed the named fields as text.
    auto s = [](const ClientDataSet &d, const char *f) { return d.value(QString::fromLatin1(f)).toString(); };
    return {
        calcField("PORT", FieldType::String, 100, [s](const ClientDataSet &d) { return portOf(s(d, "loo_dischargePort_descr")); }),
        calcField("NWAG", FieldType::String, 30,
                  [s](const ClientDataSet &d) { return wagonOrContainer(s(d, "containerN"), s(d, "carrierNumber")); }),
        calcField("BL", FieldType::String, 40,
                  [s](const ClientDataSet &d) { return billText(s(d, "bllNumber"), s(d, "loadOrder_number")); }),
        calcField("DATABL", FieldType::String, 30,
                  [](const ClientDataSet &d) {
                      // DATABL prefers the bill's date of issue. When that is blank, or the field
                      // is missing, the sailing date's text is used if that field exists.
                      const int b = d.fieldIndex(u"bllDateOfIssue");
                      const int s = d.fieldIndex(u"sailing_date");
                      const QString bt = b >= 0 ? d.text(b) : QString();
                      return bt.trimmed().isEmpty() && s >= 0 ? d.text(s) : bt;
                  }),
        calcField("IDW", FieldType::String, 30, [s](const ClientDataSet &d) { return s(d, "ID_SHPR").trimmed(); }),
        calcField("POSTAVKA", FieldType::String, 200,
                  [s](const ClientDataSet &d) { return deliveryText(s(d, "deliveryTerm_code"), s(d, "deliveryPlace")); }),
        calcField("VESSEL1", FieldType::String, 30, [](const ClientDataSet &) { return QString(); }),
        calcField("BL1", FieldType::String, 30, [](const ClientDataSet &) { return QString(); }),
        calcField("DATABL1", FieldType::String, 30, [](const ClientDataSet &) { return QString(); }),
    };
}

// Calculated fields for the declaration tab.
QList<Field> TfSudnoVagon::declFields()
{
    auto n = [](const ClientDataSet &d, const char *f) { return d.value(QString::fromLatin1(f)).toDouble(); };
    return {
        // What is left after this call: earlier calls' loads (prv) count too, as in the declaration balance.
        calcField("osGr", FieldType::Float, 0,
                  [n](const ClientDataSet &d) { return n(d, "exsWghtGr") - n(d, "prvWghtGr") - n(d, "loiWghtGr"); }),
        calcField("osNt", FieldType::Float, 0,
                  [n](const ClientDataSet &d) { return n(d, "exsWghtNt") - n(d, "prvWghtNt") - n(d, "loiWghtNt"); }),
        calcField("osPg", FieldType::Integer, 0,
                  [n](const ClientDataSet &d) { return int(n(d, "exsPkgCnt") - n(d, "prvPkgCnt") - n(d, "loiPkgCnt")); }),
        calcField("osPc", FieldType::Integer, 0,
                  [n](const ClientDataSet &d) { return int(n(d, "exsPktCnt") - n(d, "prvPktCnt") - n(d, "loiPktCnt")); }),
        calcField("lCargo", FieldType::String, 200,
                  [](const ClientDataSet &d) { return d.value(u"loadOrder_cstmCargoDescr").toString().left(200); }),
        Field("lNumTov", FieldType::Integer),
    };
}

TfSudnoVagon::TfSudnoVagon(qv::UiPrompter *prompter)
    : TfVesselReport(QStringLiteral("Отгрузка на тх Бланк повагонки"), true, prompter)
{
    auto *l = new QVBoxLayout(this);
    l->addWidget(choicePanel());
    // The print button opens a menu. Each action calls printList with its own kind.
    btPrint = new QPushButton(QStringLiteral("Печать"), choicePanel());
    choicePanel()->layout()->addWidget(btPrint);
    auto *menu = new QMenu(btPrint);
    rDtKon = menu->addAction(QStringLiteral("Перечень - сортировка по ДТ, Коносамент "));
    rKonDt = menu->addAction(QStringLiteral("Перечень - сортировка по Коносамент, ДТ"));
    menu->addSeparator();
    N2 = menu->addAction(QStringLiteral("Список ДТ"));
    btPrint->setMenu(menu);
    connect(rDtKon, &QAction::triggered, this, [this] { printList(PrintKind::DtKon); });
    connect(rKonDt, &QAction::triggered, this, [this] { printList(PrintKind::KonDt); });
    connect(N2, &QAction::triggered, this, [this] { printList(PrintKind::DtList); });

    // The first two grids show the same dataset, cdsOtchet, in two layouts, and the third shows
    // cdsDecl.
    pc = new QTabWidget(this);
    const QString dmyyyy = QStringLiteral("dd.mm.yyyy");
    grOtchet = makeGrid(pc, &cdsOtchet,
                        {col("lo_shipper_esname", "ZAVOD"), col("NWAG", "NWAG"), col("waybillNumber", "NNAKLZD"),
                         col("waybillDate", "DATAOTPW", dmyyyy), col("recAct_date", "DATAPRZD", kDmy),
                         col("cargoMark", "MARKA"), col("loiWghtNt", "WNETTO"), col("loiWghtGr", "WBRUTTO"),
                         col("VESSEL1", "VESSEL1"), col("BL1", "BL1"), col("DATABL1", "DATABL1"),
                         col("vehicle_ename", "VESSEL"), col("BL", "BL"), col("bllDateOfIssue", "DATABL"),
                         col("PORT", "PORT"), col("loadOrder_number", "ORDERPOR"), col("loadOrder_date", "DATEORDER"),
                         col("IDW", "IDW1"), col("srok", "SROK")});
    grPer = makeGrid(pc, &cdsOtchet,
                     {col("bllNumber", "bllNumber"), col("loadOrder_number", "№ пор"), col("vehicle_ename", "Судно"),
                      col("flag_ename", "Flag"), col("bllShipper", "Shipper"), col("bllConsignee", "Consignee"),
                      col("shipper_rname", "Отправитель"), col("consignee_rname", "Получатель"),
                      col("POSTAVKA", "Условия поставки"), col("loadPort_descr", "Порт погрузки"),
                      col("loo_dischargePort_descr", "Порт выгрузки"), col("cargoDescr", "Товар"),
                      col("cargoTNVEDcodes", "ТНВЭД"), col("orderNo", "товар №"), col("cstmDepatment", "Таможня"),
                      col("loiPkgCnt", "Мест"), col("loiWghtNt", "Нетто"), col("loiWghtGr", "Брутто"),
                      col("cstmDocNumber", "№ ДТ"), col("NWAG", "Вагон"), col("waybillNumber", "ЖДН")});
    grDecl = makeGrid(pc, &cdsDecl,
                      {col("vehicle_ename", "Судно"), col("expFolderNumber", "№ манифеста"),
                       col("manifest_date", "Дата ман.", kDmy), col("bllNumber", "Коносамент"),
                       col("bllDateOfIssue", "Дата кон.", kDmy), col("loadOrder_number", "№ пор"),
                       col("loadOrder_date", "Дата пор.", kDmy), col("cstmDocNumber", "№ ДТ"),
                       col("rai_cstmCodes", "№ товара по ДТ"), col("carrierNumber", "Вагон"), col("waybillNumber", "ЖДН"),
                       col("cargoMark", "Марка"), col("loadOrder_cstmCargoDescr", "Товар"),
                       col("loadOrder_cstmCodes", "ТНВЭД"), sumCol("exsPkgCnt", "Мест", QString()),
                       sumCol("loiPkgCnt", "Мест пор.", QString()), sumCol("osPg", "Мест ост.", QString()),
                       sumCol("exsWghtNt", "Нетто", QString()), sumCol("loiWghtNt", "Нетто пор.", QString()),
                       sumCol("osNt", "Нетто ост.", QString()), sumCol("exsWghtGr", "Брутто", QString()),
                       sumCol("loiWghtGr", "Брутто пор.", QString()), sumCol("osGr", "Брутто ост.", QString())});
    pc->addTab(grOtchet, QStringLiteral("Для Калмета"));
    pc->addTab(grPer, QStringLiteral("Для Перечня"));
    pc->addTab(grDecl, QStringLiteral(" Перечень деклараций на груз "));
    // The declaration tab is shown first, and it is the only tab printList accepts.
    pc->setCurrentIndex(2);
    l->addWidget(pc, 1);
    // Export picks the visible tab's grid and passes false, so it is called even with no rows.
    connect(btExcel, &QPushButton::clicked, this, [this] {
        excel(pc->currentIndex() == 0 ? grOtchet : pc->currentIndex() == 1 ? grPer : grDecl, false);
    });
    // Two grids on one dataset: each orders it by its own markers.
    connect(grOtchet, &qv::DataGrid::sortMarkersChanged, grPer, &qv::DataGrid::refresh);
    // The reverse link, so a sort marker change on either grid repaints the other.
    connect(grPer, &qv::DataGrid::sortMarkersChanged, grOtchet, &qv::DataGrid::refresh);
}

void TfSudnoVagon::query()
{
    // The title is rebuilt with the wagon-sheet list fields that printList fills.
    buildTitle(true);
    // Only the visible tab's data is queried. The declaration tab loads cdsDecl, and the other two
    // share cdsOtchet.
    if (pc->currentIndex() == 2) {
        if (runQuery(vesselText(QStringLiteral("rptVessel_loadOrderDT"), arrivalId()), cdsDecl, declFields())) {
            // Goods are numbered only after a successful load, with repainting held off while
            // numberDeclarationGoods walks the rows.
            grDecl->setUpdatesEnabled(false);
            numberDeclarationGoods(cdsDecl);
            grDecl->setUpdatesEnabled(true);
            grDecl->refresh();
        }
    } else {
        runQuery(vesselText(QStringLiteral("rptVessel_onBoardCargo"), arrivalId()), cdsOtchet, cargoFields());
    }
}

void TfSudnoVagon::printList(PrintKind kind)
{
    // Printing needs the declaration tab and loaded declarations.
    if (pc->currentIndex() != 2 || !cdsDecl.isActive())
        return;
    grDecl->setUpdatesEnabled(false);
    try {
        // The three lists are gathered in the grid's current order, before the re-sort below.
        const QString spPoruch = gatherList(cdsDecl, QStringLiteral("loadOrder_number"), QStringLiteral("loadOrder_number"));
        const QString cargo = gatherList(cdsDecl, QStringLiteral("lCargo"), QStringLiteral("loadOrder_cstmCargoDescr"));
        const QString tnved = gatherList(cdsDecl, QStringLiteral("loadOrder_cstmCodes"), QStringLiteral("loadOrder_cstmCodes"));
        // DtKon sorts by declaration then bill, KonDt by bill then declaration, and DtList by
        // declaration, goods code, then carrier. The print order stays on cdsDecl afterwards.
        orderBy(cdsDecl, kind == PrintKind::DtKon   ? QStringLiteral("cstmDocNumber;bllNumber")
                         : kind == PrintKind::KonDt ? QStringLiteral("bllNumber;cstmDocNumber")
                                                    : QStringLiteral("cstmDocNumber;rai_cstmCodes;carrierNumber"));
        cdsDecl.first();
        // Only the declaration list needs cdsDT, built from the freshly sorted rows.
        if (kind == PrintKind::DtList)
            fillDtRows(cdsDecl, cdsDT);
        // A print before any query still gets a title, built from whatever vessel is selected.
        if (!cdsTitle.isActive())
            buildTitle(true);
        cdsTitle.first();
        cdsTitle.edit();
        // The lists are cut to 250 characters, the size buildTitle gives these fields.
        cdsTitle.setValue(u"Cargo", cargo.left(250));
        cdsTitle.setValue(u"SpPoruch", spPoruch.left(250));
        cdsTitle.setValue(u"SpTnVed", tnved.left(250));
        cdsTitle.post();
        // KonDt asks the list form to group by bill, and DtKon by declaration.
        if (kind == PrintKind::DtList)
            print(dtListPrint(cdsDT, cdsTitle, cdsDecl));
        else
            print(declarationListPrint(cdsDecl, cdsTitle, kind == PrintKind::KonDt));
    } catch (...) {
    }
    // Reached after any exception as well. Only repainting is restored, not the earlier order.
    grDecl->setUpdatesEnabled(true);
    grDecl->refresh();
}

// ================================================================ period reports

QLineEdit *TfPeriodReport::dateEdit(const QDate &initial)
{
    // Masked date edit: digits only, with '_' showing empty places, and the initial date written
    // as dd.MM.yyyy.
    auto *e = new QLineEdit(this);
    e->setInputMask(QStringLiteral("99.99.9999;_"));
    e->setText(initial.toString(QStringLiteral("dd.MM.yyyy")));
    e->setMaximumWidth(110);
    return e;
}

// The parsed date is written to *date even when invalid. On failure an error naming the bad text
// is shown and focus goes to that edit.
bool TfPeriodReport::dateOf(QLineEdit *edit, QDate *date)
{
    *date = dateOfText(edit->text());
    if (!date->isValid()) {
        m_prompter->error(this, QStringLiteral("'%1' - неверная дата").arg(edit->text()));
        edit->setFocus();
        return false;
    }
    return true;
}

// No checks here: each period report's query validates its own edits.
void TfPeriodReport::btZaprosClick() { query(); }

namespace {
// A masked edit left empty reads back as only its dots and spaces. Removing the dots and trimming
// finds it, so "  .  .    " counts as blank, while a partly typed date does not and fails later in
// dateOf.
bool blankDate(QLineEdit *e)
{
    QString t = e->text();
    t.remove('.');
    return t.trimmed().isEmpty();
}

// Columns shared by the arrival and stock reports: "Итого:" under the consignee, a record count
// under the arrival date, and sums of places and weights. withTerm adds the storage-term column.
GridColumns arrivalColumns(bool withTerm)
{
    GridColumns c{textFooter(col("consignee_rname", "НАИМЕНОВАНИЕ ПОЛУЧАТЕЛЯ"), "Итого:"),
                  countFooter(col("recAct_date", "ДАТА ПРИБЫТИЯ ВАГОНА/КОНТЕЙНЕРА", kDmy)),
                  col("VAG_KONT", "№ ВАГОНА/КОНТЕЙНЕРА"), col("waybillNumber", "№ ЖД НАКЛАДНОЙ"),
                  sumCol("PkgCnt", "КОЛ-ВО МЕСТ", kN3), sumCol("WghtGr", "ВЕС БРУТТО", kN3),
                  sumCol("WghtNt", "ВЕС НЕТТО", kN3)};
    if (withTerm)
        c << col("srok", "СРОК");
    return c;
}

// VAG_KONT shows the container number, or the carrier number when the container is blank.
QList<Field> vagKont()
{
    return {calcField("VAG_KONT", FieldType::String, 30, [](const ClientDataSet &d) {
        return d.value(u"containerN").toString().trimmed().isEmpty() ? d.value(u"carrierNumber") : d.value(u"containerN");
    })};
}

// Adds a new row layout to the dialog's root and returns it for the choice widgets.
QHBoxLayout *choiceRow(QVBoxLayout *root)
{
    auto *row = new QHBoxLayout;
    root->addLayout(row);
    return row;
}
} // namespace

TfPaPostupleniePoluch::TfPaPostupleniePoluch(qv::UiPrompter *prompter)
    : TfPeriodReport(QStringLiteral("Прибытие груза по получателям за период"), prompter)
{
    auto *l = new QVBoxLayout(this);
    auto *r = choiceRow(l);
    r->addWidget(new QLabel(QStringLiteral("Дата по Приемным актам:"), this));
    // The default period runs from 30 days ago to today.
    dtStart = dateEdit(QDate::currentDate().addDays(-30));
    r->addWidget(dtStart);
    r->addWidget(new QLabel(QStringLiteral("до: "), this));
    dtEnd = dateEdit(QDate::currentDate());
    r->addWidget(dtEnd);
    r->addWidget(btZapros);
    r->addWidget(btExcel);
    r->addStretch();
    grOtchet = makeGrid(this, &cdsOtchet, arrivalColumns(false));
    l->addWidget(grOtchet, 1);
    connect(btZapros, &QPushButton::clicked, this, &TfPeriodReport::btZaprosClick);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(grOtchet); });
}

void TfPaPostupleniePoluch::query()
{
    // Either date blank stops the query with one message, and focus goes to the start date.
    if (blankDate(dtStart) || blankDate(dtEnd)) {
        message(QStringLiteral("Не указан период"));
        dtStart->setFocus();
        return;
    }
    QDate s, e;
    // Both dates are parsed; the first bad one reports and stops.
    if (!dateOf(dtStart, &s) || !dateOf(dtEnd, &e))
        return;
    runQuery(arrivalsByConsigneeText(s, e), cdsOtchet, vagKont());
    if (cdsOtchet.isActive()) {
        // Arrivals are listed by receiving act date.
        orderBy(cdsOtchet, QStringLiteral("recAct_date"));
        cdsOtchet.first();
        grOtchet->refresh();
    }
}

TfPaOstatokDate::TfPaOstatokDate(qv::UiPrompter *prompter)
    : TfPeriodReport(QStringLiteral("Остаток груза на складе на выбранную дату"), prompter)
{
    auto *l = new QVBoxLayout(this);
    auto *r = choiceRow(l);
    r->addWidget(new QLabel(QStringLiteral("Остаток груза на дату:"), this));
    // One date, defaulting to today.
    dtStart = dateEdit(QDate::currentDate());
    r->addWidget(dtStart);
    r->addWidget(btZapros);
    r->addWidget(btExcel);
    r->addStretch();
    // The stock grid adds the storage-term column.
    grOtchet = makeGrid(this, &cdsOtchet, arrivalColumns(true));
    l->addWidget(grOtchet, 1);
    connect(btZapros, &QPushButton::clicked, this, &TfPeriodReport::btZaprosClick);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(grOtchet); });
}

void TfPaOstatokDate::query()
{
    // A blank date stops the query before any parsing.
    if (blankDate(dtStart)) {
        message(QStringLiteral("Не указана дата"));
        dtStart->setFocus();
        return;
    }
    QDate d;
    if (!dateOf(dtStart, &d))
        return;
    runQuery(stockOnDateText(d), cdsOtchet, vagKont());
    if (cdsOtchet.isActive()) {
        orderBy(cdsOtchet, QStringLiteral("recAct_date"));
        cdsOtchet.first();
        grOtchet->refresh();
    }
}

TfPogrugenSuda::TfPogrugenSuda(qv::UiPrompter *prompter)
    : TfPeriodReport(QStringLiteral("Погрузка судов (за период)"), prompter)
{
    auto *l = new QVBoxLayout(this);
    auto *r = choiceRow(l);
    const QDate today = QDate::currentDate();
    r->addWidget(new QLabel(QStringLiteral("Дата манифеста с:"), this));
    // The default period runs from the first of the current month to today.
    dtStart = dateEdit(QDate(today.year(), today.month(), 1));
    r->addWidget(dtStart);
    r->addWidget(new QLabel(QStringLiteral("по:"), this));
    dtEnd = dateEdit(today);
    r->addWidget(dtEnd);
    r->addWidget(btZapros);
    r->addWidget(btExcel);
    r->addStretch();
    pc = new QTabWidget(this);
    grOtchet = makeGrid(pc, &cdsOtchet,
                        {col("vehicle_ename", "Наименование т/х"), col("manifest_date", "Дата манифеста", kDmy),
                         col("cargo_rshort", "Наименование груза"), col("dischargePort_descr", "Порт назначения"),
                         sumCol("loGrSum", "Брутто", kW2), sumCol("loPgSum", "Кол-во", kN4)});
    gr2 = makeGrid(pc, &cds2,
                   {col("vehicle_ename", "Наименование т/х"), col("manifest_date", "Дата манифеста", kDmy),
                    col("shipper_rsname", "Отправитель"), col("cargo_rshort", "Наименование груза"),
                    col("dischargePort_descr", "Порт назначения"), col("cargoMark", "Марка"), sumCol("loGrSum", "Брутто", kW2),
                    sumCol("loNtSum", "Нетто", kW2), sumCol("loPgSum", "Кол-во", kN4), sumCol("loPkSum", "Кол-во штук", kN4)});
    pc->addTab(grOtchet, QStringLiteral("Груз"));
    pc->addTab(gr2, QStringLiteral("Груз+марка"));
    pc->setCurrentIndex(1);
    l->addWidget(pc, 1);
    connect(btZapros, &QPushButton::clicked, this, &TfPeriodReport::btZaprosClick);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(pc->currentIndex() == 0 ? grOtchet : gr2); });
}

void TfPogrugenSuda::query()
{
    // Only the start date is checked for blank. The end date is only parsed by dateOf.
    if (blankDate(dtStart)) {
        message(QStringLiteral("Не указана дата"));
        dtStart->setFocus();
        return;
    }
    QDate s, e;
    if (!dateOf(dtStart, &s) || !dateOf(dtEnd, &e))
        return;
    // Only the visible tab is queried: manifest totals for the first tab, or totals with shipper
    // and mark for the second.
    const bool first = pc->currentIndex() == 0;
    ClientDataSet &target = first ? cdsOtchet : cds2;
    runQuery(first ? manifestInfoText(s, e) : loadInfoText(s, e), target);
    if (target.isActive()) {
        orderBy(target, QStringLiteral("manifest_date"));
        target.first();
        // refreshGrids repaints both tabs, including the one not queried.
        refreshGrids();
    }
}

// ---------------------------------------------------------------- shipper stock

TfShipperStock::TfShipperStock(const QString &caption, qv::UiPrompter *prompter)
    : TfPeriodReport(caption, prompter)
{
    // The shipper edit and its picker button are created here but placed by each subclass in its
    // own row.
    edOtprav = readOnlyEdit(this);
    btOtprav = new QToolButton(this);
    btOtprav->setText(QStringLiteral("..."));
    qv::openPickerWithKeys(btOtprav);
    connect(btOtprav, &QToolButton::clicked, this, &TfShipperStock::pickShipper);
    connect(btZapros, &QPushButton::clicked, this, &TfPeriodReport::btZaprosClick);
    // The default editor opens TfFilterDlg on grOtchet. The lambda reads grOtchet when it is
    // called, because the subclass creates that grid after this constructor.
    editCondition = [this](QString &conditions, int recNo) {
        TfFilterDlg dlg(this, m_prompter, true);
        return dlg.EditFilterCondition(grOtchet, conditions, recNo, true, true, QString(), QString());
    };
}

void TfShipperStock::setupFilter(QWidget *)
{
    // Must be called after grOtchet exists, because the panel is aimed at it and its context menu
    // is hooked here. The widget argument is ignored.
    pnFilter = new TFlGrpPanel(this);
    pnFilter->Caption().setText(QStringLiteral("Параметры фильтра"));
    auto *bl = new QVBoxLayout(pnFilter->body());
    bl->setContentsMargins(0, 0, 0, 0);
    // The conditions are kept in cdsFilter and edited inside the collapsible panel's body.
    conditions = new qv::ConditionsPanel(cdsFilter, m_prompter, pnFilter->body());
    // Tests replace editCondition after construction: ask it at each use.
    conditions->editCondition = [this](QString &packet, int recNo) { return editCondition(packet, recNo); };
    // The conditions filter cdsOtchet as shown in grOtchet.
    conditions->setTarget(&cdsOtchet, grOtchet);
    dbgFilter = conditions->grid();
    pmFilter = conditions->menu();
    bl->addWidget(conditions);
    // The panel starts collapsed.
    pnFilter->SetCollapsed(true);
    // The conditions' menu is offered on the report grid as well.
    grOtchet->setContextMenuPolicy(Qt::CustomContextMenu);
    // Right-clicking the report grid opens the conditions menu at the cursor.
    connect(grOtchet, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmFilter->popup(grOtchet->mapToGlobal(p)); });
}

// Checks the shown name, not the selection. A blank name stops the query and puts focus on the
// edit.
bool TfShipperStock::checkShipper()
{
    if (edOtprav->text().trimmed().isEmpty()) {
        message(QStringLiteral("Не указан отправитель"));
        edOtprav->setFocus();
        return false;
    }
    return true;
}

void TfShipperStock::pickShipper()
{
    // The folder is limited to partners matching "shipper_role = 1", with the caption
    // "Отправители".
    if (!pick(DocID_Partners, QStringLiteral("shipper_role = 1"), QStringLiteral("Отправители"), cdsSelected))
        return;
    edOtprav->setText(cdsSelected.value(u"partner_rname").toString());
    // Each successful pick runs the query, even when the same shipper is chosen again.
    btZaprosClick();
}

void TfShipperStock::applyFilter()
{
    // A filter set before the first query must hold over its rows.
    if (!cdsOtchet.isActive())
        cdsOtchet.createDataSet(QList<Field>{});
    // Re-applied after each query, so the conditions hold over the new rows too.
    conditions->applyFilter();
}

// These three slots only forward to the conditions panel.
void TfShipperStock::addCondition() { conditions->addCondition(); }
void TfShipperStock::changeCondition() { conditions->changeCondition(); }
void TfShipperStock::deleteCondition() { conditions->deleteCondition(); }
// Switching a condition on or off re-applies the whole filter.
void TfShipperStock::usedToggled() { applyFilter(); }

namespace {
// Two column layouts share one mask with six digit groups and one "Итого:" column on the receiving
// act number. The term layout starts with days stored and cost, while the other starts with lot,
// contract and holding.
GridColumns shipperColumns(bool term)
{
    const QString w = QStringLiteral("### ### ### ### ###.###");
    GridColumn pa = textFooter(col("recAct_number", "№ ПА"), "Итого:");
    if (!term)
        return {col("deliveryLot", "Лот"), col("contractNo", "Контракт"), col("holding_rname", "Холдинг"),
                col("shipper_rname", "Отправитель"), col("cstmDocNumber", "ДТ"), col("cstmDeclCargo_SN", "N по ДТ"),
                col("cstmCargo_code", "Код ТНВЭД"), col("createRowDate", "Дата ввода ПА", kDmy), pa,
                col("recAct_date", "Дата ПА", kDmy), col("waybillDate", "Дата отгрузки", kDmy),
                col("carrierNumber", "Вагон"), col("containerN", "Контейнер"), col("waybillNumber", "Накладная"),
                col("cargo_rname", "Наименование груза"), col("cargoMark", "Марка"), col("cargoSizeS", "Размер"),
                col("package_rname", "Упак."), sumCol("PkgCnt", "Мест", w), sumCol("WghtGr", "Брутто", w),
                sumCol("WghtNt", "Нетто", w), col("damageDescr", "Дефекты"), col("vehicle_ename", "Тх"),
                col("loadOrder_number", "Поручение")};
    return {col("srok", "Дней"), col("lStoim", "Стоимость", QStringLiteral("### ### ### ##0.0##")), pa,
            col("recAct_date", "Дата ПА", kDmy), col("carrierNumber", "Вагон"), col("waybillNumber", "Накладная"),
            col("cargoSizeS", "Размер"), col("contractNo", "Контракт"), col("cstmDocNumber", "ДТ"),
            col("cstmDeclCargo_SN", "N по ДТ"), col("cstmCargo_code", "Код ТНВЭД"), col("deliveryLot", "Лот"),
            col("cargo_rname", "Наименование груза"), col("cargoMark", "Марка"), col("package_rname", "Упак."),
            sumCol("PkgCnt", "Мест", w), sumCol("WghtGr", "Брутто", w), sumCol("WghtNt", "Нетто", w),
            col("waybillDate", "Дата отгрузки", kDmy), col("createRowDate", "Дата ввода ПА", kDmy),
            col("shipper_rname", "Отправитель"), col("holding_rname", "Холдинг"), col("stvd_rsname", "Порт"),
            col("vehicle_ename", "Тх"), col("loadOrder_number", "Поручение")};
}
} // namespace

TfNalichiePoOtpravitBGK::TfNalichiePoOtpravitBGK(qv::UiPrompter *prompter)
    : TfShipperStock(QStringLiteral("Отчет наличие груза по отправителю"), prompter)
{
    // The filter panel sits between the choice row and the grid. setupFilter is called only after
    // makeGrid has created grOtchet.
    auto *l = new QVBoxLayout(this);
    auto *r = choiceRow(l);
    r->addWidget(new QLabel(QStringLiteral("Отправитель:"), this));
    r->addWidget(edOtprav, 1);
    r->addWidget(btOtprav);
    r->addWidget(btZapros);
    r->addWidget(btExcel);
    grOtchet = makeGrid(this, &cdsOtchet, shipperColumns(false));
    setupFilter(this);
    l->addWidget(pnFilter);
    l->addWidget(grOtchet, 1);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(grOtchet); });
}

void TfNalichiePoOtpravitBGK::query()
{
    if (!checkShipper())
        return;
    // Stock is taken as of today for the picked partner's id.
    runQuery(stockByShipperText(cdsSelected.value(u"partner_id"), QDate::currentDate()), cdsOtchet);
    applyFilter();
}

TfNalichieOtpravitSrok::TfNalichieOtpravitSrok(qv::UiPrompter *prompter)
    : TfShipperStock(QStringLiteral("Отчет наличие груза по отправителю - срок хранения"), prompter)
{
    auto *l = new QVBoxLayout(this);
    auto *r = choiceRow(l);
    r->addWidget(new QLabel(QStringLiteral("Отправитель:"), this));
    r->addWidget(edOtprav, 1);
    r->addWidget(btOtprav);
    dtStart = dateEdit(QDate::currentDate());
    r->addWidget(dtStart);
    r->addWidget(new QLabel(QStringLiteral("срок:"), this));
    // The storage term starts at "60", and the cost edit starts empty.
    edSrok = new QLineEdit(QStringLiteral("60"), this);
    edSrok->setMaximumWidth(60);
    r->addWidget(edSrok);
    r->addWidget(new QLabel(QStringLiteral("стоимость:"), this));
    edStoim = new QLineEdit(this);
    edStoim->setMaximumWidth(80);
    r->addWidget(edStoim);
    r->addWidget(btZapros);
    r->addWidget(btExcel);
    grOtchet = makeGrid(this, &cdsOtchet, shipperColumns(true));
    setupFilter(this);
    l->addWidget(pnFilter);
    l->addWidget(grOtchet, 1);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(grOtchet); });
    // lStoim's function reads edStoim's text when it is evaluated, so the grid is repainted on
    // each change of the cost.
    connect(edStoim, &QLineEdit::textChanged, this, [this] { grOtchet->refresh(); });
}

void TfNalichieOtpravitSrok::query()
{
    if (!checkShipper())
        return;
    // The term goes into the statement: only a whole number is sent.
    bool ok = false;
    // The text is trimmed before parsing: " 60 " passes, while "" or "6o" shows the message and
    // puts focus back on the term.
    const int srok = edSrok->text().trimmed().toInt(&ok);
    if (!ok) {
        message(QStringLiteral("Срок хранения должен быть целым числом"));
        edSrok->setFocus();
        return;
    }
    // The date edit is parsed only after the term passes.
    QDate d;
    if (!dateOf(dtStart, &d))
        return;
    // lStoim is computed by storageCost from each record's srok and the cost text.
    runQuery(stockByShipperTermText(cdsSelected.value(u"partner_id"), srok, d), cdsOtchet,
             {calcField("lStoim", FieldType::Float, 0,
                        [this](const ClientDataSet &ds) { return storageCost(ds.value(u"srok"), edStoim->text()); })});
    applyFilter();
}

// ---------------------------------------------------------------- TfNalichie

TfNalichie::TfNalichie(qv::UiPrompter *prompter)
    : TfCargoReport(QStringLiteral("Наличие груза"), prompter)
{
    // Only the Query and Excel buttons, with no choice, because the statement takes no parameters.
    auto *l = new QVBoxLayout(this);
    auto *r = choiceRow(l);
    r->addWidget(btZapros);
    r->addWidget(btExcel);
    r->addStretch();
    pc = new QTabWidget(this);
    grOtchet = makeGrid(pc, &cdsOtchet,
                        {col("cargo_owner", "Грузовладелец"), col("cargo_shipper", "Отправитель"), col("cstmDocNumber", "ДТ"),
                         col("carrierNumber", "Вагон"), col("waybillNumber", "ЖДН"), col("waybillDate", "Дата накладной", kDmy),
                         col("recAct_number", "№ ПА"), col("recAct_date", "Дата ПА", kDmy), col("wghtGr", "Брутто"),
                         col("wghtNt", "Нетто"), col("pkgCnt", "Мест"), col("pktCnt", "Штук"), col("vehicle_ename", "Судно"),
                         col("loadOrder_number", "№ пор"), col("loadOrder_date", "Дата", kDmy), col("loiWghtGr", "Брутто"),
                         col("loiWghtNt", "Нетто"), col("loiPkgCnt", "Мест"), col("loiPktCnt", "Штук")});
    // The tab widget holds a single tab, so the index checks below only match tab 0.
    pc->addTab(grOtchet, QStringLiteral("Груз в наличии и в пути"));
    l->addWidget(pc, 1);
    connect(btZapros, &QPushButton::clicked, this, &TfNalichie::btZaprosClick);
    // This Excel handler checks the rows itself and calls exportGrid directly, only for the first
    // tab.
    connect(btExcel, &QPushButton::clicked, this, [this] {
        if (!cdsOtchet.isActive() || cdsOtchet.recordCount() < 1) {
            message(QStringLiteral("Нет данных"));
            return;
        }
        if (pc->currentIndex() == 0)
            exportGrid(grOtchet);
    });
}

void TfNalichie::btZaprosClick()
{
    // The query runs only while the first tab is current.
    if (pc->currentIndex() == 0)
        runQuery(cargoOnHandText(), cdsOtchet);
}

// ================================================================ TfBalansGTD

TfBalansGTD::TfBalansGTD(qv::UiPrompter *prompter)
    : TfCargoReport(QStringLiteral("Отчеты по ДТ"), prompter)
{
    auto *l = new QVBoxLayout(this);
    pc = new QTabWidget(this);
    l->addWidget(pc, 1);

    // The first tab holds the declaration choice, a date range, the totals block and the balance
    // grid.
    auto *page1 = new QWidget(pc);
    auto *p1 = new QVBoxLayout(page1);
    auto *top = new QHBoxLayout;
    p1->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("№ ДТ:"), page1));
    ed = readOnlyEdit(page1);
    top->addWidget(ed, 1);
    btDecl = new QToolButton(page1);
    btDecl->setText(QStringLiteral("..."));
    qv::openPickerWithKeys(btDecl);
    top->addWidget(btDecl);
    top->addWidget(new QLabel(QStringLiteral("с:"), page1));
    dtStart = new QLineEdit(page1);
    top->addWidget(dtStart);
    top->addWidget(new QLabel(QStringLiteral("по:"), page1));
    dtEnd = new QLineEdit(page1);
    top->addWidget(dtEnd);
    // Both date edits share the masked format. Unlike the period reports, they are not created by
    // dateEdit.
    for (QLineEdit *e : {dtStart, dtEnd}) {
        e->setInputMask(QStringLiteral("99.99.9999;_"));
        e->setMaximumWidth(110);
    }

    // The totals block: headers in row 0, the "На складе" row in row 1 and the "Заявлено по ДТ"
    // row in row 2. Row 2 has no edit in the places column.
    auto *q = new QGridLayout;
    p1->addLayout(q);
    const char *heads[] = {"Штук", "Мест", "Брутто (кг)", "Нетто (кг)"};
    for (int i = 0; i < 4; ++i)
        q->addWidget(new QLabel(QString::fromUtf8(heads[i]), page1), 0, i + 1);
    q->addWidget(new QLabel(QStringLiteral("На складе"), page1), 1, 0);
    q->addWidget(new QLabel(QStringLiteral("Заявлено по ДТ"), page1), 2, 0);
    // Each totals edit is read-only and filtered, so focus moves on to the declaration edit.
    auto qe = [this, page1, q](int r, int c) {
        QLineEdit *e = readOnlyEdit(page1);
        e->installEventFilter(this);
        q->addWidget(e, r, c);
        return e;
    };
    edPaMest = qe(1, 1);
    edMest2 = qe(1, 2);
    edPaBrutto = qe(1, 3);
    edPaNetto = qe(1, 4);
    edMest = qe(2, 1);
    edBrutto = qe(2, 3);
    edNetto = qe(2, 4);
    // The buttons serve both tabs.
    auto *buttons = new QHBoxLayout;
    // The button row is put above the tabs at index 0.
    l->insertLayout(0, buttons);
    buttons->addWidget(btZapros);
    buttons->addWidget(btExcel);
    btPrint = button(this, QStringLiteral("Печать"), buttons);
    auto *menu = new QMenu(btPrint);
    // The two print variants differ only in which totals go into the title.
    prByActs = menu->addAction(QStringLiteral("ГТД с весами по Приемным актам"));
    prByDocument = menu->addAction(QStringLiteral("ГТД с весами до документу"));
    btPrint->setMenu(menu);
    buttons->addStretch();
    grOtchet = makeGrid(page1, &cdsOtchet,
                        {textFooter(col("vessel_rname", "Наименование тх русское"), "Итого:"),
                         col("vessel_ename", "Наименование тх английское"), col("arive_date", "Дата прихода"),
                         col("sailing_date", "Дата ухода"), col("loadOrder_number", "№ Поручения"),
                         col("loadOrder_date", "Дата поручения"), sumCol("PacketCount", "Штук", kN4),
                         sumCol("PackageCount", "Мест", kN4), sumCol("WeightGross", "Брутто (кг)", kW2),
                         sumCol("WeightNett", "Нетто (кг)", kW2)});
    p1->addWidget(grOtchet, 1);
    pc->addTab(page1, QStringLiteral("Поиск по ДТ"));

    grDTspisok = makeGrid(pc, &cdsDTspisok,
                          {textFooter(col("cstmDocNumber", "ДТ"), "Итого записей:"), countFooter(col("DTtam", "Таможня")),
                           col("cstmDocDate", "Дата"), col("DTnum", "Номер"), col("sumGr", "Брутто (кг)", kW2),
                           col("sumNt", "Нетто (кг)", kW2)});
    pc->addTab(grDTspisok, QStringLiteral("Список ДТ по файлу Отгрузка"));

    connect(btDecl, &QToolButton::clicked, this, &TfBalansGTD::pickDeclaration);
    connect(btZapros, &QPushButton::clicked, this, &TfBalansGTD::btZaprosClick);
    connect(btExcel, &QPushButton::clicked, this, [this] { excel(pc->currentIndex() == 0 ? grOtchet : grDTspisok); });
    connect(prByActs, &QAction::triggered, this, [this] { printBalance(true); });
    connect(prByDocument, &QAction::triggered, this, [this] { printBalance(false); });
    // The dates are also reset on every show.
    resetDates();
}

// The range runs from 1000 days ago to today, written as dd.MM.yyyy.
void TfBalansGTD::resetDates()
{
    const QDate today = QDate::currentDate();
    dtEnd->setText(today.toString(QStringLiteral("dd.MM.yyyy")));
    dtStart->setText(today.addDays(-1000).toString(QStringLiteral("dd.MM.yyyy")));
}

void TfBalansGTD::showEvent(QShowEvent *event)
{
    // Runs before the base handling, so each showing starts from the default range.
    resetDates();
    TfCargoReport::showEvent(event);
}

bool TfBalansGTD::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only on the seven totals edits, so the date edits stay editable.
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit *>(watched) && watched != ed)
        ed->setFocus();
    return TfCargoReport::eventFilter(watched, event);
}

void TfBalansGTD::pickDeclaration()
{
    // A cancelled pick keeps the old totals and text.
    if (!pick(DocID_CustomsDeclarations, QString(), QString(), cdsSelected))
        return;
    // The totals are loaded for every successful pick, even when the same declaration is chosen
    // again.
    if (runQuery(declarationTotalsText(cdsSelected.value(u"cstmDeclDoc_id")), cdsGTDtitle)) {
        cdsGTDtitle.first();
        const std::pair<QLineEdit *, const char *> map[] = {
            {edPaMest, "PacketCount"}, {edMest2, "PackageCount"}, {edPaBrutto, "WeightGross"}, {edPaNetto, "WeightNett"},
            {edMest, "gplaceCount"},   {edBrutto, "gWeightGross"}, {edNetto, "gWeightNett"}};
        // Each edit gets its field's text, or is cleared when the totals lack that field.
        for (const auto &[e, f] : map) {
            const int i = cdsGTDtitle.fieldIndex(QString::fromLatin1(f));
            e->setText(i >= 0 ? cdsGTDtitle.text(i) : QString());
        }
    }
    // The shown text is the document type code, a space and the number. The balance is queried
    // only when that text changes.
    const QString shown = cdsSelected.value(u"cstmDocType_code").toString() + ' ' + cdsSelected.value(u"cstmDocNumber").toString();
    if (ed->text() != shown) {
        ed->setText(shown);
        btZaprosClick();
    }
}

void TfBalansGTD::btZaprosClick()
{
    // The first tab needs a declaration to be shown. The second tab's register needs no choice.
    if (pc->currentIndex() == 0) {
        if (ed->text().trimmed().isEmpty()) {
            message(QStringLiteral("Не указано ДТ"));
            ed->setFocus();
            return;
        }
        // The dates are passed as dateOfText parses them, without a validity check, and the
        // declaration id comes from the picked record.
        runQuery(declarationBalanceText(cdsSelected.value(u"cstmDeclDoc_id"), dateOfText(dtStart->text()),
                                        dateOfText(dtEnd->text())),
                 cdsOtchet, {notArrivedField()}, true);
    } else {
        // DTtam and DTnum are derived from each declaration number by customsOfficeOf and
        // declSerialOf, and the rows are sorted by them.
        runQuery(shippedRegisterText(), cdsDTspisok,
                 {calcField("DTtam", FieldType::String, 10,
                            [](const ClientDataSet &d) { return customsOfficeOf(d.value(u"cstmDocNumber").toString()); }),
                  calcField("DTnum", FieldType::String, 10,
                            [](const ClientDataSet &d) { return declSerialOf(d.value(u"cstmDocNumber").toString()); })},
                 true);
        if (cdsDTspisok.isActive()) {
            orderBy(cdsDTspisok, QStringLiteral("DTtam;DTnum"));
            cdsDTspisok.first();
            grDTspisok->refresh();
        }
    }
}

void TfBalansGTD::printBalance(bool byActs)
{
    // Printing needs balance rows. Otherwise the command does nothing.
    if (!cdsOtchet.isActive() || cdsOtchet.recordCount() < 1)
        return;
    // The title dataset is rebuilt for each print.
    cdsTitle.close();
    cdsTitle.createDataSet({Field("sudno", FieldType::String, 200), Field("Mest", FieldType::Integer),
                            Field("Brutto", FieldType::Float), Field("Netto", FieldType::Float),
                            Field("Mest2", FieldType::Integer), Field("DatStart", FieldType::String, 20),
                            Field("DatEnd", FieldType::String, 20)});
    cdsTitle.append();
    cdsTitle.setValue(u"sudno", ed->text());
    // Reads the totals loaded at pick time, or gives a null variant when there are none, which
    // converts to 0.
    auto t = [this](const char *f) { return cdsGTDtitle.isActive() ? cdsGTDtitle.value(QString::fromLatin1(f)) : QVariant(); };
    // The "by acts" variant takes the four on-hand totals. The "by document" variant takes the
    // declared places and weights and leaves Mest2 unset.
    if (byActs) {
        cdsTitle.setValue(u"Mest", t("PacketCount").toInt());
        cdsTitle.setValue(u"Mest2", t("PackageCount").toInt());
        cdsTitle.setValue(u"Brutto", t("WeightGross").toDouble());
        cdsTitle.setValue(u"Netto", t("WeightNett").toDouble());
    } else {
        cdsTitle.setValue(u"Mest", t("gplaceCount").toInt());
        cdsTitle.setValue(u"Brutto", t("gWeightGross").toDouble());
        cdsTitle.setValue(u"Netto", t("gWeightNett").toDouble());
    }
    // A date that does not parse is printed as an empty string, not as its masked text.
    cdsTitle.setValue(u"DatEnd", dateOfText(dtEnd->text()).isValid() ? dtEnd->text() : QString());
    cdsTitle.setValue(u"DatStart", dateOfText(dtStart->text()).isValid() ? dtStart->text() : QString());
    cdsTitle.post();

    // The grid's index is saved, and the print order is then applied with repainting off.
    const QString keep = cdsOtchet.indexName();
    grOtchet->setUpdatesEnabled(false);
    // Any exception is caught, so the index is always restored below.
    try {
        orderBy(cdsOtchet, kBalancePrintOrder);
        cdsOtchet.first();
        print(balancePrint(cdsOtchet, cdsTitle));
    } catch (...) {
    }
    // The saved index comes back if it still exists; otherwise no index is used. The dataset is
    // then rewound and repainted.
    cdsOtchet.setIndexName(cdsOtchet.hasIndex(keep) ? keep : QString());
    cdsOtchet.first();
    grOtchet->setUpdatesEnabled(true);
    grOtchet->refresh();
}

// ================================================================ identifiers

namespace qv::cargo {
namespace {
// Builds a form with its default constructor and hands its ownership to qv::adoptForm, which
// returns the extension the host uses.
template <class Form>
IQvExtention *create()
{
    return qv::adoptForm(std::make_unique<Form>());
}
} // namespace

// Twelve entries, each with an id string, a caption and a factory. Each caption repeats the one
// its form's constructor passes.
const ReportId kReports[12] = {
    {"{742C7FDC-8195-4ED6-AEC8-839D3C4F2D2D}", "Для таможни - список ДТ", create<TfSudnoSpisokDT>},
    {"{2A4D989F-112A-4FB8-869F-447391112474}", "Для таможни - список ДТ по отправителям", create<TfSudnoSpisokDT1>},
    {"{DB26501F-0261-42E9-BAB5-82C99839C978}", "Отгрузка на тх", create<TfSudnoOtprav>},
    {"{7902C738-C723-429F-BC55-C2EA52AB1038}", "Отгрузка на тх Бланк повагонки", create<TfSudnoVagon>},
    {"{3CDF3387-ED44-4E08-AD87-5B6061C765D0}", "Отгрузка на тх Размещение груза", create<TfSudnoRazmeshenie>},
    {"{B10D56A7-EA38-4873-B5AE-0E57E4374249}", "Отчеты по ДТ", create<TfBalansGTD>},
    {"{B8C9D5D2-DAB6-4EDF-9BBC-8D00E2F7875A}", "Прибытие груза по получателям за период", create<TfPaPostupleniePoluch>},
    {"{1965A29F-891B-4309-A6D2-D6FD55D771F5}", "Остаток груза на складе на выбранную дату", create<TfPaOstatokDate>},
    {"{1C2F8A43-E390-446C-8187-8C5D1D69CE22}", "Погрузка судов (за период)", create<TfPogrugenSuda>},
    {"{1F522772-0607-4C61-AFDB-2FBD579BC10C}", "Отчет наличие груза по отправителю", create<TfNalichiePoOtpravitBGK>},
    {"{1754C298-86EC-4464-B545-A87A9F8C8BD1}", "Отчет наличие груза по отправителю - срок хранения", create<TfNalichieOtpravitSrok>},
    {"{ABC6797C-4A98-4A54-98E8-51B06DD5A8B5}", "Наличие груза", create<TfNalichie>},
};
} // namespace qv::cargo
