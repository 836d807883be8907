/*
 * Builds the search dialog and runs it: the kind drop-down and number edit become a statement sent
 * through the host navigator, the reply fills cdsQsAttrib shown in dbgQsAttrib, and a conditions
 * panel filters those rows. Execute stores the navigator that btnQueryClick and cellClicked need;
 * without one, both return without doing anything. Act and load order number columns get an
 * underlined link delegate, a hand cursor while Ctrl is held, and open their document on
 * Ctrl-click. A column dragged by its title is moved in the grid's own column list, so titles and
 * link delegates follow it.
 */
#include "qv/gridlayout.h"
#include "uQsAttrib.h"

#include "gridfind.h"

#include "FlshCtrl.h"
#include "conditionspanel.h"
#include "qvUiPrompter.h"
#include "tracinglogic.h"
#include "uFilterDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using qv::ClientDataSet;
using qv::GridColumn;

namespace {

// Titles are read as UTF-8 for the Cyrillic captions; the display format is set only when one is
// given, so other columns keep the grid's default.
GridColumn col(const char *field, const char *title, int width = 80, const char *format = nullptr)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    if (format)
        c.displayFormat = QString::fromLatin1(format);
    return c;
}

qv::GridColumns resultColumns()
{
    // This order is the result grid's starting column order; a title with '|' is one of the
    // two-level titles that the header move handler keeps grouped.
    return {col("shipper_rsname", "отправитель", 120),
            col("recAct_number", "приемный акт|номер"),
            col("recAct_date", "приемный акт|дата", 64, "dd.mm.yy"),
            col("waybillNumber", "накладная|номер"),
            col("waybillDate", "накладная|дата", 64, "dd.mm.yy"),
            col("carrierNumber", "транспортное средство", 100),
            col("containerN", "контейнер", 100),
            col("ID_SHPR", "код отправки", 120),
            col("loadOrder_number", "порученее|номер"),
            col("loadOrder_date", "порученее|дата", 64, "dd.mm.yy"),
            col("vehicle_ename", "Т/Х погрузки|наименованее", 120),
            col("arive_date", "Т/Х погрузки|приб", 64, "dd.mm.yy"),
            col("sailing_date", "Т/Х погрузки|ушло", 64, "dd.mm.yy"),
            col("manifest_date", "Т/Х погрузки|маниф", 64, "dd.mm.yy")};
}

// Act and load order numbers look like links: the link colour, underlined.
class LinkCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills font and palette from the model first; the changes below then
        // override only the underline and text colours.
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setUnderline(true);
        const QColor link = option->palette.color(QPalette::Link);
        option->palette.setColor(QPalette::Text, link);
        // Setting HighlightedText as well keeps the link colour when the row is selected.
        option->palette.setColor(QPalette::HighlightedText, link);
    }
};

TFlGrpPanel *groupPanel(QWidget *parent, const QString &caption)
{
    // Caption at the top with no caption buttons; the caller lays out the panel's body.
    auto *p = new TFlGrpPanel(parent);
    p->Caption().setText(caption);
    p->Caption().setButtons(0);
    p->Caption().setPosition(cpTop);
    return p;
}

} // namespace

TfQsAttrib::TfQsAttrib(qv::UiPrompter *prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter ? prompter : &qv::UiPrompter::standard())
{
    setWindowTitle(QStringLiteral("Поиск по аттрибутам"));
    resize(1000, 600);
    // Reads the live keyboard state rather than an event's modifiers; being a std::function lets
    // tests replace it.
    ctrlHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    // Opens the filter dialog over the result grid's columns; dbgQsAttrib is assigned later in
    // this constructor, before this lambda can run.
    editCondition = [this](QString &conditions, int recNo) {
        TfFilterDlg dlg(this, m_prompter);
        return dlg.EditFilterCondition(dbgQsAttrib, conditions, recNo, true, true, QString(), QString());
    };

    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    main->addLayout(top);

    pnSearch = groupPanel(this, QStringLiteral("Параметры поиска"));
    auto *sl = new QHBoxLayout(pnSearch->body());
    rbNumer = new QRadioButton(QStringLiteral("по номеру"), pnSearch->body());
    // The only search mode, checked from the start.
    rbNumer->setChecked(true);
    cbNumMode = new QComboBox(pnSearch->body());
    for (const qv::tracing::NumberKind &k : qv::tracing::kNumberKinds)
        cbNumMode->addItem(QString::fromUtf8(k.caption), k.key);
    cbNumMode->setPlaceholderText(QStringLiteral("укажите документ"));
    // Index -1 shows the placeholder; currentData is then invalid, toInt gives 0, and
    // btnQueryClick asks for the kind first.
    cbNumMode->setCurrentIndex(-1);
    edNumVal = new QLineEdit(pnSearch->body());
    btnQuery = new QPushButton(QStringLiteral("Найти"), pnSearch->body());
    sl->addWidget(rbNumer);
    sl->addWidget(cbNumMode);
    sl->addWidget(edNumVal, 1);
    sl->addWidget(btnQuery);
    top->addWidget(pnSearch, 1);
    connect(btnQuery, &QPushButton::clicked, this, &TfQsAttrib::btnQueryClick);
    // Enter in the number edit runs the same search as the button.
    connect(edNumVal, &QLineEdit::returnPressed, this, &TfQsAttrib::btnQueryClick);

    pnFilter = groupPanel(this, QStringLiteral("Параметры отбора"));
    auto *fl = new QVBoxLayout(pnFilter->body());
    fl->setContentsMargins(0, 0, 0, 0);
    // The panel edits the condition rows in cdsFilter; the grid and menu it owns are exposed as
    // dbgFilter and pmFilter.
    conditions = new qv::ConditionsPanel(cdsFilter, m_prompter, pnFilter->body());
    // Tests replace editCondition after construction: ask it at each use.
    conditions->editCondition = [this](QString &packet, int recNo) { return editCondition(packet, recNo); };
    dbgFilter = conditions->grid();
    pmFilter = conditions->menu();
    fl->addWidget(conditions);
    top->addWidget(pnFilter, 1);

    dbgQsAttrib = new qv::DataGrid(this);
    dbgQsAttrib->setMultiSelect(false);
    dbgQsAttrib->setColumns(resultColumns());
    dbgQsAttrib->setDataSet(&cdsQsAttrib);
    // Conditions from the panel filter cdsQsAttrib as shown in the result grid.
    conditions->setTarget(&cdsQsAttrib, dbgQsAttrib);
    // One delegate, parented to the view, serves every link column; applyLinkCells assigns it by
    // position.
    m_linkDelegate = new LinkCellDelegate(dbgQsAttrib->view());
    applyLinkCells();
    // Columns are dragged by their titles; the grid takes the new order, so the
    // two-level titles regroup over the columns as they now stand.
    QHeaderView *titles = dbgQsAttrib->view()->horizontalHeader();
    titles->setSectionsMovable(true);
    // moveSection emits sectionMoved again, so m_movingColumn drops that nested call. Because the
    // header is always moved back, visual and logical positions stay equal and from/to are grid
    // positions. Example: dragging column 2 to 5 moves the header back from 5 to 2, then
    // moveColumn(2, 5) reorders the grid's list.
    connect(titles, &QHeaderView::sectionMoved, this, [this, titles](int, int from, int to) {
        if (m_movingColumn)
            return;
        m_movingColumn = true;
        titles->moveSection(to, from); // the grid's own order holds the move, not the header's
        m_movingColumn = false;
        moveColumn(from, to);
    });
    // Without mouse tracking the viewport sends MouseMove only while a button is held, and
    // eventFilter could not update the cursor.
    dbgQsAttrib->view()->viewport()->setMouseTracking(true);
    dbgQsAttrib->view()->viewport()->installEventFilter(this);
    // Every click reaches cellClicked, which itself checks that Ctrl is held.
    connect(dbgQsAttrib->view(), &QTableView::clicked, this,
            [this](const QModelIndex &index) { cellClicked(index.row(), index.column()); });
    // The data is re-sorted each time the column sort markers change.
    connect(dbgQsAttrib, &qv::DataGrid::sortMarkersChanged, this, [this] { qv::SortGridByMarks(*dbgQsAttrib); });
    // Find results are reported through the same prompter as every other message.
    qv::GridFindDialog::install(
        dbgQsAttrib, [this](QWidget *, const QString &text) { m_prompter->information(this, text); }, this);
    main->addWidget(dbgQsAttrib, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    bottom->addWidget(btnCancel);
    main->addLayout(bottom);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The grids are left attached: detaching makes them lay out again, which a form
// freed at process exit (after the application) must not do.
TfQsAttrib::~TfQsAttrib() = default;

int32_t TfQsAttrib::QueryInterface(const TGUID &iid, void **obj)
{
    // These two interfaces return the dialog as IQvExtention; any other clears obj and reports no
    // interface.
    if (iid == IID_IQvExtention || iid == IID_IQvUnknown) {
        *obj = static_cast<IQvExtention *>(this);
        return QV_S_OK;
    }
    *obj = nullptr;
    return QV_E_NOINTERFACE;
}

QvHandle TfQsAttrib::GetHandle() { return QvHandle(static_cast<QWidget *>(this)); }

// Command and parameters are ignored. m_nav is replaced on every call, with null when there is no
// host or it has no navigator.
int32_t TfQsAttrib::Execute(int32_t, intptr_t, intptr_t, IQvUnknown *Host, const char *&)
{
    INavigator *nav = nullptr;
    if (Host)
        Host->QueryInterface(IID_INavigator, reinterpret_cast<void **>(&nav));
    m_nav = nav;
    // Any exception from the modal run is swallowed, and the result is resOk either way.
    try {
        m_prompter->exec(*this);
    } catch (...) {
    }
    return resOk;
}

void TfQsAttrib::btnQueryClick()
{
    // With nothing chosen, currentData is invalid and the mode is 0.
    const int mode = cbNumMode->currentData().toInt();
    const QString missing = qv::tracing::missingSearchInput(edNumVal->text(), mode);
    if (!missing.isEmpty()) {
        m_prompter->information(this, missing);
        (mode <= 0 ? static_cast<QWidget *>(cbNumMode) : edNumVal)->setFocus();
        return;
    }
    const auto sql = qv::tracing::historyStatement(edNumVal->text(), mode);
    // After the check above the statement always exists, so in practice this returns only when
    // there is no navigator.
    if (!sql || !m_nav)
        return;
    const QByteArray text = sql->toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    // A failed query or an empty reply leaves the previous results on screen.
    if (!m_nav->OpenQuery(text.constData(), data, error, 1, true, false) || !data)
        return;
    ClientDataSet fresh;
    // The reply is loaded into a throwaway dataset first, so a packet that cannot be read leaves
    // cdsQsAttrib untouched.
    if (!fresh.loadPacket(QByteArray(data)))
        return;
    // Filter text and flag are kept across the reload, so conditions already applied still hold on
    // the new rows.
    const QString filter = cdsQsAttrib.filterText();
    const bool filtered = cdsQsAttrib.filtered();
    cdsQsAttrib.loadPacket(QByteArray(data));
    cdsQsAttrib.setFilterText(filter);
    cdsQsAttrib.setFiltered(filtered);
    // The new rows take the grid's current sort markers, the cursor goes to the first row, and the
    // grid is redrawn.
    qv::SortGridByMarks(*dbgQsAttrib);
    cdsQsAttrib.first();
    dbgQsAttrib->refresh();
}

void TfQsAttrib::cellClicked(int row, int column)
{
    // Out-of-range cells, an inactive dataset or no navigator end here before the keyboard is even
    // read.
    if (row < 0 || column < 0 || column >= dbgQsAttrib->columns().size() || !cdsQsAttrib.isActive() || !m_nav)
        return;
    if (!ctrlHeld())
        return;
    const auto target = qv::tracing::linkTargetOf(dbgQsAttrib->columns().at(column).fieldName);
    if (!target)
        return;
    // openDocument reads the key from the current record, so the clicked row must become current
    // first.
    dbgQsAttrib->setCurrentRow(row);
    // The caller pointer is the same IQvExtention that QueryInterface returns.
    qv::tracing::openDocument(*m_nav, *target, cdsQsAttrib, static_cast<IQvExtention *>(this));
}

Qt::CursorShape TfQsAttrib::cursorOver(int row, int column) const
{
    // Hand only over a valid data cell of a link column while Ctrl is held; arrow everywhere else.
    if (row >= 0 && column >= 0 && column < dbgQsAttrib->columns().size() && cdsQsAttrib.isActive() && ctrlHeld()
        && qv::tracing::isLinkColumn(dbgQsAttrib->columns().at(column).fieldName))
        return Qt::PointingHandCursor;
    return Qt::ArrowCursor;
}

bool TfQsAttrib::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbgQsAttrib->view()->viewport() && event->type() == QEvent::MouseMove) {
        // A point outside any cell gives an invalid index, passed on as -1 so the arrow is shown.
        const QModelIndex index = dbgQsAttrib->view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        dbgQsAttrib->view()->viewport()->setCursor(
            cursorOver(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1));
    }
    // Events are only looked at, never consumed; each one goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}

void TfQsAttrib::applyLinkCells()
{
    // Delegates are set by position, so after a move every column is reassigned; nullptr puts back
    // the view's default delegate.
    for (int i = 0; i < dbgQsAttrib->columns().size(); ++i)
        dbgQsAttrib->view()->setItemDelegateForColumn(
            i, qv::tracing::isLinkColumn(dbgQsAttrib->columns().at(i).fieldName) ? m_linkDelegate : nullptr);
}

bool TfQsAttrib::moveColumn(int from, int to)
{
    qv::GridColumns columns = dbgQsAttrib->columns();
    // Out-of-range positions or no move leave the grid as it was.
    if (from < 0 || to < 0 || from >= columns.size() || to >= columns.size() || from == to)
        return false;
    // The current row is recorded before setColumns and set back after it, so the selection stays
    // on the same record.
    const int row = dbgQsAttrib->currentRow();
    // QList::move shifts the rows between the two positions. Example: [a,b,c,d] with move(1, 3)
    // becomes [a,c,d,b].
    columns.move(from, to);
    dbgQsAttrib->setColumns(columns);
    applyLinkCells();
    if (row >= 0 && cdsQsAttrib.isActive())
        dbgQsAttrib->setCurrentRow(row);
    return true;
}

// These five forward to the conditions panel, which works on cdsFilter and the target set in the
// constructor.
void TfQsAttrib::applyFilter() { conditions->applyFilter(); }
void TfQsAttrib::addCondition() { conditions->addCondition(); }
void TfQsAttrib::changeCondition() { conditions->changeCondition(); }
void TfQsAttrib::deleteCondition() { conditions->deleteCondition(); }
void TfQsAttrib::toggleUsed() { conditions->toggleUsed(); }

