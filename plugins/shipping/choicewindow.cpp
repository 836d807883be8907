/*
 * Builds the shipping selection dialogs. One is a wizard over an ItemChoice: its orders page is
 * index 0, its items page index 1, and the bill variant adds a rules page at index 2. ChoiceWindow
 * only displays state; the current page, the Next caption, Back visibility and any warning all
 * come from ItemChoice. Each button press calls into the choice and then showPage redraws from it.
 * runWizard is the way to open the wizard, because it restarts the choice first. TfSelRAItems
 * moves receiving act items between an available grid and an editable chosen grid, then checks the
 * chosen quantities on Ok.
 */
#include "choicewindow.h"
#include "forms.h"

#include "qv/datagrid.h"
#include "FlshCtrl.h"
#include "conditionspanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "qvWindowSize.h"

namespace {

// Every Cyrillic literal goes through this conversion from UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }

// The designed size grown to what the layout needs, within the screen's free area.
void openAtDesignedSize(QWidget *w, const QSize &designed)
{
    w->resize(designed);
    qv::fitWindowToScreen(w, qv::WindowPlace::Centre);
}

// The wizard's pages show a picture on their left, as a wizard does.
QLabel *wizardPicture(QWidget *parent)
{
    auto *picture = new QLabel(parent);
    picture->setPixmap(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(64, 64));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A fixed width keeps the picture column the same on every page.
    picture->setFixedWidth(96);
    return picture;
}

// Every wizard column is read-only and 90 wide. A Sum footer appears only when sum is requested.
// The format string is passed on unchanged.
qv::GridColumn column(const char *field, const char *title, const char *format = "", bool sum = false)
{
    qv::GridColumn c;
    c.fieldName = s(field);
    c.title = s(title);
    c.width = 90;
    c.displayFormat = s(format);
    c.footer = sum ? qv::FooterKind::Sum : qv::FooterKind::None;
    c.readOnly = true;
    return c;
}

} // namespace

namespace shipping {

// Pages must be added in this order, orders at 0 and then items at 1, because m_choice.page() is
// used directly as the stacked widget index. m_choice is held by reference, so the ItemChoice must
// outlive the window.
ChoiceWindow::ChoiceWindow(ItemChoice &choice, const QString &caption, QWidget *parent)
    : QDialog(parent)
    , m_choice(choice)
{
    setWindowTitle(caption);
    auto *top = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    top->addWidget(m_pages, 1);

    m_orders = new qv::DataGrid(m_pages);
    m_orders->setObjectName(s("dbgLO"));
    m_orders->setColumns({column("loadOrder_number", "поручение|номер"), column("loadOrder_date", "поручение|дата", "dd.mm.yy"),
                          column("wghtGr", "не отгруженно|брутто", "#0.00", true), column("wghtNt", "не отгруженно|нетто", "#0.00", true),
                          column("ttlLng", "не отгруженно|длина", "#0.00", true), column("ttlVlm", "не отгруженно|обьем", "#0.00", true),
                          column("pktCnt", "не отгруженно|пакеты", "#0", true), column("pkgCnt", "не отгруженно|упаковки", "#0", true)});
    // Only one load order can be selected at a time.
    m_orders->setMultiSelect(false);
    m_orders->setDataSet(&m_choice.orders());
    auto *ordersPage = new QWidget(m_pages);
    ordersPage->setObjectName(s("tsOrder"));
    auto *ordersLay = new QHBoxLayout(ordersPage);
    ordersLay->addWidget(wizardPicture(ordersPage));
    // The grid is created under m_pages and then moved into the orders page that lays it out.
    m_orders->setParent(ordersPage);
    ordersLay->addWidget(m_orders, 1);
    m_pages->addWidget(ordersPage);

    auto *itemsPage = new QWidget(m_pages);
    auto *itemsLay = new QVBoxLayout(itemsPage);
    m_items = new qv::DataGrid(itemsPage);
    m_items->setObjectName(s("dbgPos"));
    m_items->setColumns({column("loadOrder_number", "поручение|номер"), column("loadOrder_date", "поручение|дата", "dd.mm.yy"),
                         column("containerN", "контейнер|номер"), column("contractNo", "контракт"),
                         column("cstmDocNumber", "таможенный документ|номер"), column("cstmDocType_code", "таможенный документ|тип"),
                         column("recAct_number", "приемный акт|номер"), column("recAct_date", "приемный акт|дата", "dd.mm.yy"),
                         column("waybillNumber", "накладная|номер"), column("waybillDate", "накладная|дата", "dd.mm.yy"),
                         column("carrierNumber", "накладная|перевозчик"),
                         column("avlWghtGr", "остаток поручения|брутто", "### ### ##0.00", true),
                         column("avlWghtNt", "остаток поручения|нето", "### ### ##0.00", true),
                         column("avlPktCnt", "остаток поручения|упаковки", "### ### ##0", true),
                         column("avlPkgCnt", "остаток поручения|штуки", "### ### ##0", true),
                         column("avlTtlLng", "остаток поручения|длина", "### ### ##0.00", true),
                         column("avlTtlVlm", "остаток поручения|обьем", "### ### ##0.00", true)});
    {
        // The items come grouped by load order, contract, customs document and act.
        qv::GridColumns cols = m_items->columns();
        // The position in this list gives the sort index: loadOrder_number 1, contractNo 2,
        // cstmDocNumber 3, recAct_number 4. All four get the Down marker.
        const QStringList marked{s("loadOrder_number"), s("contractNo"), s("cstmDocNumber"), s("recAct_number")};
        for (qv::GridColumn &c : cols)
            if (marked.contains(c.fieldName)) {
                c.sortMarker = qv::SortMarker::Down;
                c.sortIndex = int(marked.indexOf(c.fieldName)) + 1;
            }
        // cols is a local copy of the columns, so the markers apply only once they are set back.
        m_items->setColumns(cols);
    }
    m_items->setDataSet(&m_choice.items());
    itemsLay->addWidget(m_items, 1);
    auto *filter = new QWidget(itemsPage);
    filter->setObjectName(s("pnFilter"));
    auto *filterLay = new QFormLayout(filter);
    m_ra = new QLineEdit(filter);
    m_ra->setObjectName(s("edRA_number"));
    m_waybill = new QLineEdit(filter);
    m_waybill->setObjectName(s("edWaybill_number"));
    m_carrier = new QLineEdit(filter);
    m_carrier->setObjectName(s("edCarrier_number"));
    filterLay->addRow(s("номер ПА"), m_ra);
    filterLay->addRow(s("номер ТТН"), m_waybill);
    filterLay->addRow(s("номер перевозчика"), m_carrier);
    for (QLineEdit *e : {m_ra, m_waybill, m_carrier}) {
        // Filtering runs on every keystroke, so the items grid follows the boxes as they are
        // typed.
        connect(e, &QLineEdit::textEdited, this, &ChoiceWindow::applyFilter);
        // Enter in a filter box filters; it presses no button of the wizard.
        connect(e, &QLineEdit::returnPressed, this, &ChoiceWindow::applyFilter);
    }
    itemsLay->addWidget(filter);
    m_pages->addWidget(itemsPage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_back = new QPushButton(s("<< Назад"), this);
    m_back->setObjectName(s("btnBack"));
    m_next = new QPushButton(s("Далее >>"), this);
    m_next->setObjectName(s("btnNext"));
    auto *cancel = new QPushButton(s("Отмена"), this);
    cancel->setObjectName(s("btnCancel"));
    for (QPushButton *b : {m_back, m_next, cancel}) {
        // No button may be default or auto-default. Otherwise Enter in a filter box would also
        // press Next, Back or Cancel.
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    connect(m_next, &QPushButton::clicked, this, &ChoiceWindow::pressNext);
    connect(m_back, &QPushButton::clicked, this, &ChoiceWindow::pressBack);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    openAtDesignedSize(this, QSize(900, 560));
}

void ChoiceWindow::showPage()
{
    // All shown state is pulled from m_choice. Both grids are refreshed so they show the datasets
    // as the choice left them.
    m_pages->setCurrentIndex(m_choice.page());
    m_next->setText(m_choice.nextCaption());
    m_back->setVisible(m_choice.backVisible());
    m_orders->refresh();
    m_items->refresh();
}

bool ChoiceWindow::runWizard()
{
    // The choice restarts before the window shows. clear() does not emit textEdited, so emptying
    // the boxes here runs no filter.
    m_choice.start();
    for (QLineEdit *e : {m_ra, m_waybill, m_carrier})
        e->clear();
    showPage();
    // An accepted dialog counts only if the choice also reports it is finished.
    return exec() == QDialog::Accepted && m_choice.finished();
}

void ChoiceWindow::pressNext()
{
    const int from = m_choice.page();
    // Only a move from the items page passes the selected items; from any other page the list is
    // empty.
    const ItemChoice::Step step = m_choice.next(from == 1 ? m_items->selectedBookmarks() : QList<qv::Bookmark>{});
    // A warning left by next() is shown whatever step follows.
    if (!m_choice.warning().isEmpty())
        m_prompter->warning(this, m_choice.warning());
    if (step == ItemChoice::Step::Finished) {
        accept();
        return;
    }
    // After a move the items are re-sorted by their column marks. Leaving the items page drops its
    // selection. Otherwise, when lastPage() is 2, every item is selected. Any other step leaves
    // the window as it is.
    if (step == ItemChoice::Step::Moved) {
        showPage();
        m_items->sortByMarks();
        if (from == 1)
            m_items->clearSelection();
        else if (m_choice.lastPage() == 2)
            m_items->selectAll(); // a bill proposes every item of the order
    }
}

void ChoiceWindow::applyFilter()
{
    // All three boxes are passed every time, so their filters combine.
    m_choice.filterItems(m_ra->text(), m_waybill->text(), m_carrier->text());
    m_items->refresh();
}

void ChoiceWindow::pressBack()
{
    // Going back only redraws; the items' sort and selection stay as they were.
    m_choice.back();
    showPage();
}

} // namespace shipping

// The rules page is added after the base constructor has built pages 0 and 1, so it becomes index
// 2. The defaults are copy all, make Ref. No, and one cargo item; "fill empty fields" cannot be
// chosen.
TfBll_selLO::TfBll_selLO(shipping::ItemChoice &choice, QWidget *parent)
    : ChoiceWindow(choice, s("Подбор погрузпоручений для коносаментов"), parent)
{
    auto *rules = new QWidget(m_pages);
    rules->setObjectName(s("tsCopyRules"));
    auto *lay = new QHBoxLayout(rules);
    auto *left = wizardPicture(rules);
    left->setObjectName(s("pnRule_lft"));
    lay->addWidget(left);
    auto *middle = new QGroupBox(s("  Перенести из поручений в заголовок коносамента:  "), rules);
    middle->setObjectName(s("gbRule_mdl"));
    auto *ml = new QVBoxLayout(middle);
    m_notCopy = new QRadioButton(s("не копировать данные"), middle);
    m_fillEmpty = new QRadioButton(s("занести в не заполненные поля"), middle);
    m_fillEmpty->setEnabled(false);
    m_fillAll = new QRadioButton(s("скопировать все данные"), middle);
    m_fillAll->setChecked(true);
    m_makeRefNo = new QCheckBox(s("сформировать графу \"Ref. No\""), middle);
    m_makeRefNo->setObjectName(s("cbBll_makeRefNo"));
    m_makeRefNo->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_notCopy, m_fillEmpty, m_fillAll, m_makeRefNo})
        ml->addWidget(w);
    auto *right = new QGroupBox(s("  Перенести из поручений в грузовые позиции:  "), rules);
    right->setObjectName(s("gbRule_rght"));
    auto *rl = new QVBoxLayout(right);
    m_crgNotCopy = new QRadioButton(s("не копировать данные"), right);
    m_crgSingle = new QRadioButton(s("сформировать одну грузовую позицию"), right);
    m_crgSingle->setChecked(true);
    m_crgSums = new QRadioButton(s("только суммарные КВХ в первый груз"), right);
    m_crgList = new QRadioButton(s("сгруппировать данные в список грузов"), right);
    for (QWidget *w : std::initializer_list<QWidget *>{m_crgNotCopy, m_crgSingle, m_crgSums, m_crgList})
        rl->addWidget(w);
    lay->addWidget(middle, 1);
    lay->addWidget(right, 1);
    m_pages->addWidget(rules);
}

// A group with no recognised checked button falls back: the header to FillAll and the cargo to
// MakeSingle.
shipping::BillRuleChoice TfBll_selLO::rules() const
{
    shipping::BillRuleChoice r;
    r.header = m_notCopy->isChecked() ? shipping::HeaderRule::NotCopy
               : m_fillEmpty->isChecked() ? shipping::HeaderRule::FillEmpty
                                          : shipping::HeaderRule::FillAll;
    r.makeRefNo = m_makeRefNo->isChecked();
    r.cargo = m_crgNotCopy->isChecked() ? shipping::CargoRule::NotCopy
              : m_crgSums->isChecked()  ? shipping::CargoRule::MakeWithSums
              : m_crgList->isChecked()  ? shipping::CargoRule::MakeList
                                        : shipping::CargoRule::MakeSingle;
    return r;
}

// Only the caption differs, so this wizard has just the two base pages.
TfUL_selLO::TfUL_selLO(shipping::ItemChoice &choice, QWidget *parent)
    : ChoiceWindow(choice, s("Подбор погрузпоручений для справки о недогрузе"), parent)
{
}

// ============================================================================ TfSelRAItems

namespace {

// The load order item columns without the not executed quantities; editable
// ones only where the chosen quantities and container details are typed.
qv::GridColumns receivingActColumns(bool chosen)
{
    // The same item columns, with every nsh column dropped and cstmDeclCargo_SN hidden. In the
    // chosen grid, the loi columns and the container fields are editable, and the exst footers are
    // cleared.
    qv::GridColumns out;
    // c is taken by value, so these edits change only the returned list.
    for (qv::GridColumn c : shipping::loadOrderItemColumns()) {
        if (c.fieldName.startsWith(u"nsh"))
            continue;
        if (c.fieldName == u"cstmDeclCargo_SN")
            c.visible = false;
        if (c.fieldName == u"splace_name")
            c.title = s("расположение груза|площядка");
        if (c.fieldName == u"contWght")
            c.title = s("контейнер|вес, кг");
        const bool typed = c.fieldName.startsWith(u"loi") || c.fieldName == u"containerS" || c.fieldName == u"containerF"
                           || c.fieldName == u"contSeal" || c.fieldName == u"contWght";
        c.readOnly = !(chosen && typed);
        if (chosen && c.fieldName.startsWith(u"exst"))
            c.footer = qv::FooterKind::None;
        out << c;
    }
    return out;
}

} // namespace

// Rows whose ordered quantity differs from the available one get a light blue background; every
// other row keeps the default style.
qv::RowStyle shipping::quantityRowStyle(const qv::ClientDataSet &row)
{
    qv::RowStyle st;
    if (orderedDiffersFromAvailable(row))
        st.background = QColor(185, 209, 234);
    return st;
}

// With no prompter given, the standard one is used. Both datasets are held by reference and must
// outlive the dialog.
TfSelRAItems::TfSelRAItems(qv::ClientDataSet &exst, qv::ClientDataSet &slct, QWidget *parent, qv::UiPrompter *dialogs)
    : QDialog(parent)
    , m_prompter(dialogs ? dialogs : &qv::UiPrompter::standard())
    , m_exst(exst)
    , m_slct(slct)
{
    setWindowTitle(s("Подбор ПА для поручения"));
    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_filterPanel = new TFlGrpPanel(this);
    m_filterPanel->setObjectName(s("pnFilter"));
    m_filterPanel->Caption().setText(s("Параметры отбора"));
    m_filterPanel->Caption().setButtons(cbCollapse);
    m_filterPanel->Caption().setPosition(cpTop);
    auto *filterLay = new QVBoxLayout(m_filterPanel->body());
    filterLay->setContentsMargins(0, 0, 0, 0);
    m_conditions = new qv::ConditionsPanel(cdsFilter, nullptr, m_filterPanel->body());
    filterLay->addWidget(m_conditions);
    m_exstGrid = new qv::DataGrid(this);
    m_exstGrid->setObjectName(s("dbgExst"));
    m_exstGrid->setColumns(receivingActColumns(false));
    m_exstGrid->setRowStyle(shipping::quantityRowStyle);
    m_exstGrid->setDataSet(&m_exst);
    // The conditions panel filters only the available items.
    m_conditions->setTarget(&m_exst, m_exstGrid);
    left->addWidget(m_filterPanel);
    left->addWidget(m_exstGrid, 1);
    auto *moves = new QVBoxLayout;
    auto *add = new QPushButton(s(">"), this);
    add->setObjectName(s("sbAppend"));
    auto *back = new QPushButton(s("<"), this);
    back->setObjectName(s("sbRemove"));
    moves->addStretch(1);
    moves->addWidget(add);
    moves->addWidget(back);
    moves->addStretch(1);
    m_slctGrid = new qv::DataGrid(this);
    m_slctGrid->setObjectName(s("dbgSlct"));
    // Only the chosen grid can be edited, and only in the columns that receivingActColumns(true)
    // leaves writable.
    m_slctGrid->setEditable(true);
    // A chosen row is a receiving act item moved over with the button; one
    // made with Ins would stand for no item at all.
    m_slctGrid->setAddsLinesByKeys(false);
    m_slctGrid->setColumns(receivingActColumns(true));
    m_slctGrid->setRowStyle(shipping::quantityRowStyle);
    m_slctGrid->setDataSet(&m_slct);
    row->addLayout(left, 1);
    row->addLayout(moves);
    row->addWidget(m_slctGrid, 1);
    top->addLayout(row, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(s("Ok"), this);
    auto *cancel = new QPushButton(s("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    // A quantity the dataset refuses is said, not dropped without a word.
    for (qv::DataGrid *grid : {m_exstGrid, m_slctGrid})
        connect(grid, &qv::DataGrid::dataSetError, this, [this](const QString &text) { m_prompter->error(this, text); });
    connect(add, &QPushButton::clicked, this, &TfSelRAItems::append);
    connect(back, &QPushButton::clicked, this, &TfSelRAItems::remove);
    connect(ok, &QPushButton::clicked, this, &TfSelRAItems::pressOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    openAtDesignedSize(this, QSize(1169, 669));
    m_exstGrid->setFocus();
}

void TfSelRAItems::append()
{
    // Moves the selected available rows into the chosen set. It then clears the now stale
    // selection and refreshes both grids, since both datasets changed.
    shipping::moveRows(m_exst, m_slct, m_exstGrid->selectedBookmarks());
    m_exstGrid->clearSelection();
    m_exstGrid->refresh();
    m_slctGrid->refresh();
}

void TfSelRAItems::remove()
{
    // The reverse move: the selected chosen rows return to the available set.
    shipping::moveRows(m_slct, m_exst, m_slctGrid->selectedBookmarks());
    m_slctGrid->clearSelection();
    m_exstGrid->refresh();
    m_slctGrid->refresh();
}

void TfSelRAItems::pressOk()
{
    // A pending edit is posted first, so a quantity still being typed is part of the check.
    if (m_slct.state() == qv::DataSetState::Edit || m_slct.state() == qv::DataSetState::Insert)
        m_slct.post();
    // Nothing chosen yet: the dialog stays.
    if (!m_slct.isActive() || m_slct.state() != qv::DataSetState::Browse)
        return;
    // An empty text means every chosen quantity fits what is available. Any other text is shown,
    // and the dialog stays open.
    const QString over = shipping::orderedOverAvailableError(m_slct);
    if (!over.isEmpty()) {
        m_prompter->error(this, over);
        return;
    }
    accept();
}
