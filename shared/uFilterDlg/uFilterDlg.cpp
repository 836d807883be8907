/*
 * Edits one condition of a filter-conditions packet against a grid's dataset. EditFilterCondition
 * parses the packet, opens cdsDataBuf as a cursor over the grid's rows, fills the field combo with
 * the offered columns, picks or appends the condition, and runs the dialog through the prompter.
 * Widget handlers write into m_cur, the edit buffer; m_loading is raised while code fills widgets
 * so those handlers do not write back. OK checks m_cur and stores it into m_conditions, and only
 * then is the packet rebuilt. The distinct-value list is rebuilt from cdsDataBuf on each field
 * change and feeds the single value, the range ends and the list of values.
 */
#include "uFilterDlg.h"

#include "qv/datagrid.h"
#include "qvUiPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv;

namespace {

// Tab indices follow the order of the addTab calls in the constructor: simple, range, list.
enum Tab { TabSimple = 0, TabRange = 1, TabList = 2 };

// Range and List get their own tabs; Simple leaves the switch and takes the final return.
int tabOf(FilterPage page)
{
    switch (page) {
    case FilterPage::Range: return TabRange;
    case FilterPage::List: return TabList;
    case FilterPage::Simple: break;
    }
    return TabSimple;
}

// Any index other than TabRange or TabList, including -1 when no tab is current, reads as the
// simple page.
FilterPage pageOf(int tab)
{
    return tab == TabRange ? FilterPage::Range : tab == TabList ? FilterPage::List : FilterPage::Simple;
}

} // namespace

// A column's type is looked up by field name in the grid's dataset. With no dataset, or a name the
// dataset lacks, fieldIndex gives -1 and the type stays Unknown; showsImages keeps its default
// false.
FilterGrid qv::filterGridOf(const DataGrid &grid)
{
    FilterGrid out;
    out.dataSet = grid.dataSet();
    for (const GridColumn &c : grid.columns()) {
        FilterGridColumn fc;
        fc.fieldName = c.fieldName;
        fc.title = c.title;
        const int f = out.dataSet ? out.dataSet->fieldIndex(c.fieldName) : -1;
        fc.type = f >= 0 ? out.dataSet->field(f).type : FieldType::Unknown;
        fc.visible = c.visible;
        out.columns.push_back(fc);
    }
    return out;
}

TfFilterDlg::TfFilterDlg(QWidget *parent, UiPrompter *prompter, bool offerAnyType)
    : QDialog(parent), m_prompter(prompter ? prompter : &UiPrompter::standard()), m_offerAnyType(offerAnyType)
{
    setWindowTitle(QStringLiteral("Настройка фильтра"));

    cbFilterFiled = new QComboBox(this);
    cbFilterFiled->setMaxVisibleItems(15);
    cbFilterFiled->setMinimumWidth(220);

    pcValues = new QTabWidget(this);
    pcValues->setTabPosition(QTabWidget::South);

    // "простое"
    auto *simple = new QWidget;
    // The index of each symbol is its tag, and the tag is what tbEqualClick stores as
    // m_cur.filterOper and what showCondition compares, so this order must match the operator
    // numbering filterOperCaption uses.
    const char *symbols[9] = {"=", "<>", "<", ">", "<=", ">=", "null", "a..", "..a.."};
    for (int tag = 0; tag < 9; ++tag) {
        auto *b = new QToolButton(simple);
        b->setText(QString::fromLatin1(symbols[tag]));
        b->setToolTip(filterOperCaption(tag, false));
        b->setCheckable(true);
        b->setAutoRaise(true);
        operatorButtons[tag] = b;
        // The tag is captured by value, so each button reports its own operator.
        connect(b, &QToolButton::clicked, this, [this, tag] { tbEqualClick(tag); });
    }
    // The named pointers alias the entries of operatorButtons; they own nothing extra.
    tbEqual = operatorButtons[0];
    tbNotEqual = operatorButtons[1];
    tbLess = operatorButtons[2];
    tbMore = operatorButtons[3];
    tbLessOrEqual = operatorButtons[4];
    tbMoreOrEqual = operatorButtons[5];
    tbNull = operatorButtons[6];
    tbBeginFrom = operatorButtons[7];
    tbLike = operatorButtons[8];
    cbNot = new QCheckBox(QStringLiteral("не"), simple);
    edSingleValue = new QLineEdit(simple);
    {
        auto *row = new QHBoxLayout;
        row->addWidget(cbNot);
        for (auto *b : operatorButtons)
            row->addWidget(b);
        row->addStretch();
        auto *v = new QVBoxLayout(simple);
        v->addLayout(row);
        v->addWidget(new QLabel(QStringLiteral("значение поля"), simple));
        v->addWidget(edSingleValue);
        v->addStretch();
    }
    pcValues->addTab(simple, filterPageCaption(FilterPage::Simple));

    // "диапазон"
    auto *range = new QWidget;
    edStartValue = new QLineEdit(range);
    edEndValue = new QLineEdit(range);
    btnStartPlus = new QToolButton(range);
    btnStartPlus->setText(QStringLiteral("+"));
    btnEndPlus = new QToolButton(range);
    btnEndPlus->setText(QStringLiteral("+"));
    {
        auto *g = new QGridLayout(range);
        g->addWidget(new QLabel(QStringLiteral("начало"), range), 0, 0);
        g->addWidget(edStartValue, 0, 1);
        g->addWidget(btnStartPlus, 0, 2);
        g->addWidget(new QLabel(QStringLiteral("конец"), range), 1, 0);
        g->addWidget(edEndValue, 1, 1);
        g->addWidget(btnEndPlus, 1, 2);
        g->setRowStretch(2, 1);
    }
    pcValues->addTab(range, filterPageCaption(FilterPage::Range));

    // "множество"
    auto *list = new QWidget;
    // The list text is read-only: it changes only through Add, Replace, Delete and the paste
    // action, each of which rewrites m_cur.listOfValue and redisplays it.
    dbmListOfValues = new QPlainTextEdit(list);
    dbmListOfValues->setReadOnly(true);
    dbmListOfValues->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    btnValAdd = new QPushButton(QStringLiteral("Добавить"), list);
    btnValReplace = new QPushButton(QStringLiteral("Заменить"), list);
    btnValDel = new QPushButton(QStringLiteral("Удалить"), list);
    N1 = nullptr;
    // The paste action exists only in the variant that does not offer every column type; the other
    // variant also turns off the context menu.
    if (!m_offerAnyType) {
        N1 = new QAction(QStringLiteral("Вставить"), dbmListOfValues);
        dbmListOfValues->setContextMenuPolicy(Qt::ActionsContextMenu);
        dbmListOfValues->addAction(N1);
        connect(N1, &QAction::triggered, this, &TfFilterDlg::N1Click);
    } else {
        dbmListOfValues->setContextMenuPolicy(Qt::NoContextMenu);
    }
    {
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(btnValAdd);
        buttons->addWidget(btnValReplace);
        buttons->addWidget(btnValDel);
        buttons->addStretch();
        auto *h = new QHBoxLayout(list);
        h->addWidget(dbmListOfValues, 1);
        h->addLayout(buttons);
    }
    pcValues->addTab(list, filterPageCaption(FilterPage::List));

    lbDistinct = new QListWidget(this);
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnOk->setDefault(true);

    auto *field = new QHBoxLayout;
    field->addWidget(new QLabel(QStringLiteral("фильтр по"), this));
    field->addWidget(cbFilterFiled, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(field);
    left->addWidget(pcValues, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addWidget(lbDistinct, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    resize(560, 320);

    connect(cbFilterFiled, &QComboBox::currentIndexChanged, this, &TfFilterDlg::cbFilterFiledChange);
    // Every handler checks m_loading so that showCondition filling the widgets does not count as a
    // user edit.
    connect(cbNot, &QCheckBox::toggled, this, [this](bool on) { if (!m_loading) m_cur.reverse = on; });
    // The single value and the range start share m_cur.firstValue. Each mirrors the other with
    // m_loading raised, so the mirrored setText returns early instead of bouncing back. Typing "5"
    // here sets firstValue to "5" and shows "5" in edStartValue with one write.
    connect(edSingleValue, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_loading)
            return;
        m_cur.firstValue = t;
        m_loading = true;
        edStartValue->setText(t);
        m_loading = false;
    });
    connect(edStartValue, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_loading)
            return;
        m_cur.firstValue = t;
        m_loading = true;
        edSingleValue->setText(t);
        m_loading = false;
    });
    connect(edEndValue, &QLineEdit::textChanged, this, [this](const QString &t) { if (!m_loading) m_cur.secondValue = t; });
    connect(lbDistinct, &QListWidget::itemClicked, this, &TfFilterDlg::lbDistinctClick);
    // setText fires the start field's textChanged handler, so m_cur.firstValue and the single
    // value follow the copied value.
    connect(btnStartPlus, &QToolButton::clicked, this, [this] {
        if (lbDistinct->currentItem())
            edStartValue->setText(selectedDistinct());
    });
    connect(btnEndPlus, &QToolButton::clicked, this, [this] {
        if (lbDistinct->currentItem())
            edEndValue->setText(selectedDistinct());
    });
    connect(btnValAdd, &QPushButton::clicked, this, &TfFilterDlg::btnValAddClick);
    connect(btnValReplace, &QPushButton::clicked, this, &TfFilterDlg::btnValReplaceClick);
    connect(btnValDel, &QPushButton::clicked, this, &TfFilterDlg::btnValDelClick);
    connect(btnOk, &QPushButton::clicked, this, &TfFilterDlg::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfFilterDlg::btnCancelClick);
}

TfFilterDlg::~TfFilterDlg() = default;

bool TfFilterDlg::EditFilterCondition(const FilterGrid &Grid, QString &ConditionsXml, int RecNo, bool VisibleOnly,
                                      bool SkipImageColumns, const QString &IncludeFields,
                                      const QString &ExcludeFields)
{
    // Clearing the combo emits currentIndexChanged; the raised flag keeps cbFilterFiledChange from
    // touching m_cur.
    m_loading = true;
    cdsColList.clear();
    cbFilterFiled->clear();
    lbDistinct->clear();
    m_loading = false;

    // With no dataset, or an inactive one, the dialog is never shown and false is returned.
    if (!Grid.dataSet || !Grid.dataSet->isActive())
        return false;
    // A cursor of our own over the grid's rows, filtered as the grid is, so that the
    // distinct values are the ones the user sees.
    cdsDataBuf.cloneCursor(*Grid.dataSet, false);
    cdsDataBuf.setFilterOptions(Grid.dataSet->filterOptions());
    cdsDataBuf.setFilterText(Grid.dataSet->filterText());
    cdsDataBuf.setFiltered(Grid.dataSet->filtered());

    // Only columns that pass isFilterColumnOffered reach the combo; their order is the grid's
    // column order.
    for (const FilterGridColumn &col : Grid.columns) {
        FilterColumnInfo info;
        info.fieldName = col.fieldName;
        info.type = col.type;
        info.visible = col.visible;
        info.showsImages = col.showsImages;
        if (isFilterColumnOffered(info, VisibleOnly, SkipImageColumns, IncludeFields, ExcludeFields, m_offerAnyType))
            cdsColList.push_back({col.fieldName, col.title});
    }
    m_loading = true;
    for (const auto &c : cdsColList)
        cbFilterFiled->addItem(c.colTitle, c.fldName);
    // No field is selected until showCondition matches m_cur's field name.
    cbFilterFiled->setCurrentIndex(-1);
    m_loading = false;

    QString error;
    if (!conditionsFromPacket(ConditionsXml, &m_conditions, &error)) {
        m_prompter->error(this, error);
        return false;
    }
    // A record number with no condition behind it starts a new one.
    if (RecNo == -1 || m_conditions.empty() || RecNo < 1 || RecNo > int(m_conditions.size())) {
        m_conditions.push_back(FilterCondition());
        m_current = int(m_conditions.size()) - 1;
    } else {
        m_current = RecNo - 1;
    }
    // m_cur is edited on its own; m_conditions changes only in btnOkClick.
    m_cur = m_conditions[m_current];
    showCondition();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const bool ok = m_prompter->exec(*this) == QDialog::Accepted;
    if (ok)
        ConditionsXml = conditionsToPacket(m_conditions);
    // The cursor is closed after the modal run whatever the result.
    cdsDataBuf.close();
    return ok;
}

bool TfFilterDlg::EditFilterCondition(DataGrid *Grid, QString &ConditionsXml, int RecNo, bool VisibleOnly,
                                      bool SkipImageColumns, const QString &IncludeFields,
                                      const QString &ExcludeFields)
{
    // A null grid becomes an empty FilterGrid, whose null dataset makes the call return false.
    return EditFilterCondition(Grid ? filterGridOf(*Grid) : FilterGrid(), ConditionsXml, RecNo, VisibleOnly,
                               SkipImageColumns, IncludeFields, ExcludeFields);
}

// The field is matched case-insensitively, and the last matching entry wins; with no match the
// combo shows nothing. The operator buttons are checked only when the operator belongs on the
// simple page.
void TfFilterDlg::showCondition()
{
    m_loading = true;
    int index = -1;
    for (int i = 0; i < int(cdsColList.size()); ++i)
        if (cdsColList[i].fldName.compare(m_cur.fldName, Qt::CaseInsensitive) == 0)
            index = i;
    cbFilterFiled->setCurrentIndex(index);
    cbNot->setChecked(m_cur.reverse);
    edSingleValue->setText(m_cur.firstValue);
    edStartValue->setText(m_cur.firstValue);
    edEndValue->setText(m_cur.secondValue);
    const FilterPage page = filterPageFor(m_cur.filterOper);
    for (int tag = 0; tag < 9; ++tag)
        operatorButtons[tag]->setChecked(page == FilterPage::Simple && tag == m_cur.filterOper);
    pcValues->setCurrentIndex(tabOf(page));
    m_loading = false;
    // These run after m_loading is cleared. setCurrentIndex emits nothing when the index is
    // unchanged, so the distinct list is refreshed explicitly. cbFilterFiledChange also copies the
    // field name and title from cdsColList into m_cur.
    showListValue();
    cbFilterFiledChange();
}

void TfFilterDlg::showListValue()
{
    // The previous flag is restored rather than cleared, so a caller that has raised it keeps it
    // raised.
    const bool was = m_loading;
    m_loading = true;
    dbmListOfValues->setPlainText(m_cur.listOfValue);
    m_loading = was;
}

// Field name and title are taken only on a user change. The list is rebuilt in every case, and
// stays empty for no selection, an inactive cursor or a field the cursor lacks.
void TfFilterDlg::cbFilterFiledChange()
{
    const int index = cbFilterFiled->currentIndex();
    if (!m_loading && index >= 0 && index < int(cdsColList.size())) {
        m_cur.fldName = cdsColList[index].fldName;
        m_cur.colTitle = cdsColList[index].colTitle;
    }
    lbDistinct->clear();
    if (index < 0 || !cdsDataBuf.isActive())
        return;
    const int f = cdsDataBuf.fieldIndex(cdsColList[index].fldName);
    if (f < 0)
        return;
    QStringList values;
    const int keep = cdsDataBuf.recNo();
    // Every row of the cursor is read, nulls skipped; the record position is restored afterwards.
    // filterDistinctValues turns the collected texts into the shown list.
    for (cdsDataBuf.first(); !cdsDataBuf.eof(); cdsDataBuf.next())
        if (!cdsDataBuf.isNull(f))
            values << cdsDataBuf.text(f);
    cdsDataBuf.setRecNo(keep);
    lbDistinct->addItems(filterDistinctValues(values));
}

// The buttons behave as a radio group that can be emptied. Checkable buttons toggle before clicked
// fires, so the new state is read first, all are unchecked, and only the clicked one gets that
// state back. Clicking a checked button leaves none checked, yet filterOper is still set to its
// tag.
void TfFilterDlg::tbEqualClick(int tag)
{
    const bool down = operatorButtons[tag]->isChecked();
    for (auto *b : operatorButtons)
        b->setChecked(false);
    operatorButtons[tag]->setChecked(down);
    m_cur.filterOper = tag;
}

// The first checked tag, or -1 when none is checked; btnOkClick passes this to
// checkFilterCondition.
int TfFilterDlg::pressedTag() const
{
    for (int tag = 0; tag < 9; ++tag)
        if (operatorButtons[tag]->isChecked())
            return tag;
    return -1;
}

QString TfFilterDlg::selectedDistinct() const
{
    return lbDistinct->currentItem() ? lbDistinct->currentItem()->text() : QString();
}

void TfFilterDlg::lbDistinctClick()
{
    // Only on the simple tab does a click fill the value; the other tabs use the plus and Add
    // buttons.
    if (pcValues->currentIndex() == TabSimple && lbDistinct->currentItem())
        edSingleValue->setText(selectedDistinct());
}

// Counts from 0, and serves as the line index for Replace and Delete.
int TfFilterDlg::caretLine() const { return dbmListOfValues->textCursor().blockNumber(); }

void TfFilterDlg::btnValAddClick()
{
    // Add and Replace need a selected distinct value; Delete does not.
    if (!lbDistinct->currentItem())
        return;
    m_cur.listOfValue = listValueAdd(m_cur.listOfValue, selectedDistinct());
    showListValue();
}

void TfFilterDlg::btnValReplaceClick()
{
    if (!lbDistinct->currentItem())
        return;
    const int line = caretLine();
    m_cur.listOfValue = listValueReplace(m_cur.listOfValue, line, selectedDistinct());
    showListValue();
}

void TfFilterDlg::btnValDelClick()
{
    m_cur.listOfValue = listValueDelete(m_cur.listOfValue, caretLine());
    showListValue();
}

void TfFilterDlg::N1Click()
{
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard adds nothing.
    if (text.isEmpty())
        return;
    m_cur.listOfValue = listValueAdd(m_cur.listOfValue, text);
    showListValue();
}

void TfFilterDlg::btnOkClick()
{
    // Both checks run on a copy, and m_cur takes it only when both pass.
    FilterCondition checked = m_cur;
    const QString message = checkFilterCondition(checked, pageOf(pcValues->currentIndex()), pressedTag());
    if (!message.isEmpty()) {
        m_prompter->error(this, message);
        return;
    }
    // A value the column cannot take would be listed as active while the grid
    // stays on the old filter: it is refused here, with the value to correct.
    const QString refused = conditionRefusedBy(checked, cdsDataBuf);
    if (!refused.isEmpty()) {
        m_prompter->error(this, refused);
        QWidget *value = edSingleValue;
        // For a range, the start is rechecked alone as a greater-or-equal condition. If the start
        // passes, the end is the refused value and gets the focus.
        if (checked.filterOper == foBetween) {
            FilterCondition start = checked;
            start.filterOper = foGreaterOrEqual;
            value = conditionRefusedBy(start, cdsDataBuf).isEmpty() ? edEndValue : edStartValue;
        } else if (checked.filterOper == foInList) {
            value = dbmListOfValues;
        }
        value->setFocus();
        // Only line edits get their text selected; the list editor just takes the focus.
        if (auto *edit = qobject_cast<QLineEdit *>(value))
            edit->selectAll();
        return;
    }
    m_cur = checked;
    // m_current is set by EditFilterCondition; the bounds check keeps a dialog that was never
    // loaded from writing out of range.
    if (m_current >= 0 && m_current < int(m_conditions.size()))
        m_conditions[m_current] = m_cur;
    accept();
}

// After a reject, EditFilterCondition returns false and leaves ConditionsXml as it was.
void TfFilterDlg::btnCancelClick() { reject(); }
