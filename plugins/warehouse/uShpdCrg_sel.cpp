/*
 * A dialog that searches the shipped-cargo register by wagon, waybill or container number through
 * a stored procedure, loads the reply into a client dataset shown in a multi-select grid, and lets
 * the user choose how the chosen rows are applied. Execute stores the SQL link, sets the search to
 * wagon with the given number, searches at once and then runs the dialog modally.
 * SearchShippedCargo needs that link, so a search before Execute only clears the grid. The
 * checkbox turns the dataset's row filter on or off, the radio buttons swap the hint text, and OK
 * checks the selection against the chosen mode.
 */
#include "uShpdCrg_sel.h"

#include "qvWindowSize.h"

#include "db_utils.h"
#include "qvUiPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The Cyrillic titles, month names and captions in this file are UTF-8 literals, so every const
// char* goes through this before it becomes a QString.
QString s(const char *text) { return QString::fromUtf8(text); }

// Indexed by month number minus one, so the months 1 to 12 map to entries 0 to 11.
const char *const kMonths[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                               "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

// Example: a shMonth of 3 gives "03 - март". A value that is not a number, or is outside 1 to 12,
// gives an empty string, so the cell stays blank instead of indexing past the table.
QString monthText(const QVariant &month)
{
    bool ok = false;
    const int m = month.toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return {};
    return QStringLiteral("%1 - %2").arg(m, 2, 10, QLatin1Char('0')).arg(s(kMonths[m - 1]));
}

// Builds the shipped-cargo grid's columns from the table below. Every column is read-only and 90
// wide. HIDDEN hides a column. DATE and WEIGHT pick the display format, and WEIGHT would win if
// both were set because it is applied last.
qv::GridColumns registerColumns()
{
    // Bit flags that are combined with '|'. For example, entryDate's HIDDEN | DATE is 3, so it is
    // hidden and also date-formatted.
    enum : unsigned { HIDDEN = 1, DATE = 2, WEIGHT = 4 };
    struct Def
    {
        const char *field;
        const char *title;
        unsigned flags;
    };
    static const Def defs[] = {
        {"fileName", "файл-источник|наименование", HIDDEN},
        {"fileRowNN", "файл-источник|строка", HIDDEN},
        {"shYear", "файл-источник|год", 0},
        {"shMonthText", "файл-источник|месяц", 0},
        {"entryUser", "entryUser", HIDDEN},
        {"entryDate", "entryDate", HIDDEN | DATE},
        {"shipperName", "отправитель", 0},
        {"ID_SHPR", "ID отправителя", 0},
        {"posNo", "№№", HIDDEN},
        {"trgtRegion", "район порта", 0},
        {"carrierType", "транспорт|тип", 0},
        {"carrierNumber", "транспорт|номер", 0},
        {"carrierOwn", "транспорт|владелец", 0},
        {"containerN", "контейнер|номер", 0},
        {"containerT", "контейнер|тип", HIDDEN},
        {"waybillNumber", "накладная|номер", 0},
        {"waybillDate", "накладная|дата", DATE},
        {"shippingPlace", "место отправки", 0},
        {"gu12doc_number", "№ ГУ-12", 0},
        {"cstmDocNumber", "таможенная декларация|номер", 0},
        {"cstmDocType_code", "таможенная декларация|тип", 0},
        {"trader_rname", "трейдер", 0},
        {"consignee_rname", "получатель", 0},
        {"destCountry_rname", "страна назначения", 0},
        {"contractNo", "контракт|номер", 0},
        {"contractAppendix", "контракт|дополнение", 0},
        {"specificationNo", "контракт|спецификация", 0},
        {"orderNo", "заказ-наряд|номер", 0},
        {"orderDate", "заказ-наряд|дата", DATE},
        {"orderRow", "заказ-наряд|строка", 0},
        {"certificateNo", "сертификат|номер", 0},
        {"certificateDate", "сертификат|дата", 0},
        {"certificateRow", "сертификат|строка", 0},
        {"deliveryNo", "поставка|номер", 0},
        {"deliveryRow", "поставка|строка", 0},
        {"deliveryTerm_code", "поставка|условия", 0},
        {"deliveryPlace", "поставка|место", 0},
        {"deliveryLot", "поставка|лот", 0},
        {"cargoDescr", "описание груза", 0},
        {"ETSNG", "код ЕТСНГ", 0},
        {"packet_rname", "packet_rname", HIDDEN},
        {"package_rname", "package_rname", HIDDEN},
        {"wghtGr", "брутто", WEIGHT},
        {"wghtNt", "нето", WEIGHT},
        {"pktCnt", "штук", 0},
        {"pkgCnt", "упаковок", 0},
        {"ttlLng", "всего длина", WEIGHT},
        {"ttlVlm", "всего обьем", WEIGHT},
        {"markingFactory", "маркировка|заводская", 0},
        {"markingClient", "маркировка|клиента", 0},
        {"markingBarCode", "маркировка|штрих-код", 0},
        {"markingOnBoard", "маркировка|на судне", 0},
        {"maikingPlace", "maikingPlace", 0},
        {"maikingPart", "maikingPart", 0},
        {"cargoStandart", "cargoStandart", 0},
        {"cargoQuality", "cargoQuality", 0},
        {"cargoMark", "марка груза", 0},
        {"tareWeight", "tareWeight", 0},
        {"refuseWeight", "refuseWeight", 0},
        {"refusePercent", "refusePercent", 0},
        {"waybillWeight", "waybillWeight", 0},
        {"cargoSizeT1", "размеры|толщ.min", 0},
        {"cargoSizeT2", "размеры|толщ.max", 0},
        {"cargoSizeW1", "размеры|шир.max", 0},
        {"cargoSizeW2", "размеры|шир. min", 0},
        {"cargoSizeL1", "размеры|длин.min", 0},
        {"cargoSizeL2", "размеры|длин.max", 0},
        {"cargoSizeS", "размеры|все прописью", 0},
        {"remark", "примечания", 0},
        {"remark2", "примечания 2", 0},
        {"damageDescr", "дефекты", 0},
    };
    qv::GridColumns columns;
    for (const Def &d : defs) {
        qv::GridColumn c;
        c.fieldName = s(d.field);
        c.title = s(d.title);
        c.readOnly = true;
        c.visible = !(d.flags & HIDDEN);
        c.width = 90;
        if (d.flags & DATE)
            c.displayFormat = QStringLiteral("dd.mm.yy");
        if (d.flags & WEIGHT)
            c.displayFormat = QStringLiteral("### ##0.00");
        columns << c;
    }
    return columns;
}

// Adds shMonthText to the shipped fields as a calculated string field. It is worked out from the
// current record's shMonth through monthText, and the grid's "месяц" column shows it.
QList<qv::Field> registerFields()
{
    QList<qv::Field> fields = warehouse::shippedFields();
    qv::Field month(QStringLiteral("shMonthText"), qv::FieldType::String, 20);
    month.calculate = [](const qv::ClientDataSet &ds) { return QVariant(monthText(ds.value(u"shMonth"))); };
    fields << month;
    return fields;
}

} // namespace

namespace warehouse {

// Example: catalog "wh", kind 2 and text " 12'3 " give exec wh..shpdCargo_find @waybillNumber =
// '12''3'. Blank text, a kind outside 1 to 3, or a catalog that fails isSqlIdentifier each give an
// empty string, which SearchShippedCargo takes as "run no search".
QString shippedSearchStatement(const QString &catalog, int kind, const QString &text)
{
    static const char *const columns[] = {"carrierNumber", "waybillNumber", "containerN"};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || kind < 1 || kind > 3 || !qv::isSqlIdentifier(catalog))
        return {};
    QString quoted = trimmed;
    // Doubling each single quote keeps the whole search text inside the one quoted literal of the
    // statement.
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("exec ") + catalog + QStringLiteral("..shpdCargo_find @") + s(columns[kind - 1])
           + QStringLiteral(" = '") + quoted + u'\'';
}

} // namespace warehouse

// Lays out the finder panel and the apply-mode panel side by side above the result grid, with
// Cancel and Выбрать at the bottom. Signal connections come last, so nothing fires while the
// widgets are being built.
TfShpdCrg_sel::TfShpdCrg_sel(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TfShpdCrg_sel"));
    setWindowTitle(QStringLiteral("Отправленный груз"));
    resize(1023, 574);
    auto *top = new QVBoxLayout(this);

    auto *pnTop = new QHBoxLayout;
    auto *find = new TFlGrpPanel(this);
    find->setObjectName(QStringLiteral("FlGrpPanel2"));
    find->Caption().setText(QStringLiteral("Найти по номеру"));
    auto *findLay = new QVBoxLayout(find->body());
    m_numMode = new QComboBox(find->body());
    m_numMode->setObjectName(QStringLiteral("cbNumMode"));
    m_numMode->addItem(QStringLiteral("1 - вагон"), 1);
    m_numMode->addItem(QStringLiteral("2 - накладная"), 2);
    m_numMode->addItem(QStringLiteral("3 - контейнер"), 3);
    m_numMode->setPlaceholderText(QStringLiteral("что ищем?"));
    m_numVal = new QLineEdit(find->body());
    m_numVal->setObjectName(QStringLiteral("edNumVal"));
    m_numVal->setPlaceholderText(QStringLiteral("маска поиска"));
    auto *button1 = new QPushButton(QStringLiteral("Найти"), find->body());
    button1->setObjectName(QStringLiteral("Button1"));
    m_linked = new QCheckBox(QStringLiteral("показать уже использованный"), find->body());
    m_linked->setObjectName(QStringLiteral("cbLinked"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_numMode);
    row->addWidget(m_numVal, 1);
    row->addWidget(button1);
    findLay->addLayout(row);
    findLay->addWidget(m_linked);
    pnTop->addWidget(find, 1);

    auto *apply = new TFlGrpPanel(this);
    apply->setObjectName(QStringLiteral("FlGrpPanel1"));
    apply->Caption().setText(QStringLiteral("Применить как .."));
    auto *applyLay = new QVBoxLayout(apply->body());
    m_replace = new QRadioButton(QStringLiteral("заменить и добавить новые"), apply->body());
    m_replace->setObjectName(QStringLiteral("rbReplaceData"));
    m_replace->setToolTip(warehouse::kReplaceHint);
    m_append = new QRadioButton(QStringLiteral("дополнить не введенные даные"), apply->body());
    m_append->setObjectName(QStringLiteral("rbAppendData"));
    m_append->setToolTip(warehouse::kAppendHint);
    // Append is the default mode, and the comment box below starts with kAppendHint, so the hint
    // matches the preset choice even before any toggle happens.
    m_append->setChecked(true);
    m_link = new QRadioButton(QStringLiteral("только \"привязать\" отправку"), apply->body());
    m_link->setObjectName(QStringLiteral("rbLinkData"));
    m_link->setToolTip(warehouse::kLinkHint);
    m_comment = new QPlainTextEdit(warehouse::kAppendHint, apply->body());
    m_comment->setObjectName(QStringLiteral("dbeModeComment"));
    m_comment->setReadOnly(true);
    m_comment->setMaximumHeight(60);
    applyLay->addWidget(m_replace);
    applyLay->addWidget(m_append);
    applyLay->addWidget(m_link);
    applyLay->addWidget(m_comment);
    pnTop->addWidget(apply, 1);
    top->addLayout(pnTop);

    auto *list = new TFlGrpPanel(this);
    list->setObjectName(QStringLiteral("FlGrpPanel3"));
    list->Caption().setText(QStringLiteral("Отправленный груз"));
    auto *listLay = new QVBoxLayout(list->body());
    // The dataset is created with its fields and then closed. It stays inactive until a search
    // loads it, and Execute and cbLinkedClick test isActive for that. The filter text is set once
    // here, so later code only switches it on or off.
    m_rows.createDataSet(registerFields());
    m_rows.close();
    m_rows.setFilterText(QStringLiteral("linked = 'N'"));
    m_grid = new qv::DataGrid(list->body());
    m_grid->setObjectName(QStringLiteral("dbgShpdCrg"));
    m_grid->setMultiSelect(true);
    m_grid->setColumns(registerColumns());
    m_grid->setDataSet(&m_rows);
    listLay->addWidget(m_grid);
    top->addWidget(list, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto *ok = new QPushButton(QStringLiteral("Выбрать"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    top->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(button1, &QPushButton::clicked, this, [this] { SearchShippedCargo(); });
    // A switch between radio buttons fires toggled on both of them. rbLinkDataClick reads only the
    // checked states, so the repeated call sets the same text.
    for (QRadioButton *rb : {m_replace, m_append, m_link})
        connect(rb, &QRadioButton::toggled, this, [this] { rbLinkDataClick(); });
    connect(m_linked, &QCheckBox::toggled, this, [this] { cbLinkedClick(); });
    qv::fitWindowToScreen(this, qv::WindowPlace::Centre);
}

// Closing the rows and refreshing first means a skipped or failed search leaves an empty grid, not
// the previous result. Each early return (no link, empty statement, failed open or failed load)
// leaves the dataset closed. On success the filter follows the checkbox, the cursor goes to the
// first row, and all rows are selected, so OK takes the whole result unless the user narrows it.
void TfShpdCrg_sel::SearchShippedCargo()
{
    m_rows.close();
    m_grid->refresh();
    if (!m_sql)
        return;
    const QString sql =
        warehouse::shippedSearchStatement(m_sql->catalog(), m_numMode->currentData().toInt(), m_numVal->text());
    if (sql.isEmpty())
        return;
    QByteArray reply;
    if (!m_sql->open(sql, &reply))
        return;
    // The field list is built again for each load, so the calculated month field is attached to
    // every fresh reply.
    if (!qv::loadIntoFields(m_rows, registerFields(), reply))
        return;
    m_rows.setFiltered(m_linked->isChecked());
    m_rows.first();
    m_grid->refresh();
    if (m_rows.isActive())
        m_grid->selectAll();
}

// The link mode is checked first, then replace, and anything else falls back to the append hint.
// These are the same three texts used as the buttons' tooltips.
void TfShpdCrg_sel::rbLinkDataClick()
{
    if (m_link->isChecked())
        m_comment->setPlainText(warehouse::kLinkHint);
    else if (m_replace->isChecked())
        m_comment->setPlainText(warehouse::kReplaceHint);
    else
        m_comment->setPlainText(warehouse::kAppendHint);
}

// Before any successful search the dataset is closed, so only the grid refresh runs. Otherwise the
// filter is switched and the cursor goes back to the first row.
void TfShpdCrg_sel::cbLinkedClick()
{
    if (m_rows.isActive()) {
        m_rows.setFiltered(m_linked->isChecked());
        m_rows.first();
    }
    m_grid->refresh();
}

// When neither replace nor append is checked, the result is Link.
RecActEditor::ApplyMode TfShpdCrg_sel::mode() const
{
    if (m_replace->isChecked())
        return RecActEditor::ApplyMode::Replace;
    if (m_append->isChecked())
        return RecActEditor::ApplyMode::Append;
    return RecActEditor::ApplyMode::Link;
}

// The Link and Append modes take a single row, so more than one selected bookmark is refused and
// the dialog stays open. Replace accepts any number of rows. The showError hook, when it is set,
// takes the place of the standard error box.
void TfShpdCrg_sel::btnOkClick()
{
    if (mode() != RecActEditor::ApplyMode::Replace && m_grid->selectedBookmarks().size() > 1) {
        if (showError)
            showError(warehouse::kMultiSelectRefused);
        else
            qv::UiPrompter::standard().error(this, warehouse::kMultiSelectRefused);
        return;
    }
    accept();
}

// The pointer to the link is kept for later searches from the Найти button, so the link must stay
// alive while the dialog is in use. Index 0 is kind 1 (wagon). The result is true only when the
// dialog was accepted and the dataset is active with at least one record. The runModal hook, when
// it is set, replaces the modal run.
bool TfShpdCrg_sel::Execute(const qv::SqlLink &link, const QString &carrierNumber)
{
    m_sql = &link;
    m_numMode->setCurrentIndex(0);
    m_numVal->setText(carrierNumber);
    SearchShippedCargo();
    const bool ok = runModal ? runModal(*this) : qv::UiPrompter::standard().exec(*this) == QDialog::Accepted;
    return ok && m_rows.isActive() && m_rows.recordCount() > 0;
}
