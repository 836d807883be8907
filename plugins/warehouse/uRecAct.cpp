/*
 * Builds and drives the receiving act's editing window on a HeaderItemsForm over a RecActEditor.
 * The window holds a header of bound edits and pickers, a waybill box, and the items grid with its
 * ellipsis buttons, pop-up menu and keys. Buttons, menu entries and keys all go through
 * runCommand, and the editor does the data work: picks, copied lines and shipped cargo. Named
 * column layouts are ini text kept in a user variable, reached through the editor's navigator. The
 * act's colConfigName picks the layout to apply, and BuildLayoutMenu rebuilds the menu entries
 * before each showing. The built-in layout is made once from the designed columns and is never
 * written to the variable.
 */
#include "uRecAct.h"

#include "docwords.h"
#include "layouts.h"
#include "qvUiPrompter.h"
#include "uAgrService.h"
#include "uExp2Exc.h"
#include "uGC_Setting.h"
#include "uSM_edt.h"
#include "uShpdCrg_sel.h"
#include "uDocID.h"
#include "qvWrapBox.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv::words;

namespace {

// A line edit with an ellipsis button beside it.
QWidget *withButton(QLineEdit *edit, QToolButton **button)
{
    // The row is made under the edit's parent and the edit moves into it, so the caller must place
    // the returned row in its layout instead of the edit.
    auto *row = new QWidget(edit->parentWidget());
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    edit->setParent(row);
    *button = new QToolButton(row);
    (*button)->setText(QStringLiteral("…"));
    (*button)->setObjectName(edit->objectName() + QStringLiteral("Button"));
    lay->addWidget(edit, 1);
    lay->addWidget(*button);
    // Ties the edit's picker key to the button, so the keyboard reaches the same click handler as
    // the mouse.
    qv::attachPickerKey(edit, *button);
    return row;
}

// The item aids' keys, taken before the grid's own insert and delete keys see
// them, and before an open cell's editor does (it would take Ctrl+Ins as a
// copy): each editor the views' viewports get is watched too.
class ItemKeys : public QObject
{
public:
    ItemKeys(QObject *parent, std::function<bool(const QKeyEvent &)> handle)
        : QObject(parent)
        , m_handle(std::move(handle))
    {
    }
    void watch(QAbstractItemView *view)
    {
        // Key presses can arrive at the view or at its viewport, so both are filtered.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A widget added under a viewport, such as a cell editor, gets the filter too, so the item
        // keys are seen before the editor handles them; the ChildAdded event itself goes on.
        if (event->type() == QEvent::ChildAdded && watched->isWidgetType()
            && qobject_cast<QAbstractItemView *>(static_cast<QWidget *>(watched)->parentWidget())) {
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
            return false;
        }
        // Only key presses are offered to the handler, and one it accepts is swallowed, so neither
        // the view nor an open editor sees it.
        return event->type() == QEvent::KeyPress && m_handle(*static_cast<QKeyEvent *>(event));
    }

private:
    std::function<bool(const QKeyEvent &)> m_handle;
};

// An edit never narrower than its usual values: a date, or a text of so many
// letters (the layout otherwise squeezes a read-only value to a few letters).
QLineEdit *dateWide(QLineEdit *edit)
{
    // The width of "00.00.00000" in the edit's font, plus a 12 px allowance.
    edit->setMinimumWidth(QFontMetrics(edit->font()).horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    return edit;
}
QLineEdit *lettersWide(QLineEdit *edit, int letters)
{
    // For example, lettersWide(edit, 8) sets the edit's minimum width to eight "о" letters plus
    // the same 12 px.
    edit->setMinimumWidth(QFontMetrics(edit->font()).horizontalAdvance(QString(letters, u'о')) + 12);
    return edit;
}

QLineEdit *greyed(QLineEdit *edit)
{
    edit->setReadOnly(true);
    // Greyed edits are read-only and take no focus, so Tab skips them.
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setProperty("tag", -1);
    qv::tintReadOnly(edit);
    return edit;
}

} // namespace

TfRecAct::TfRecAct()
    : HeaderItemsForm(std::make_unique<RecActEditor>())
{
    // The window is 1000 by 721 at opening.
    window()->setWindowTitle(s("Приемный акт"));
    window()->setObjectName(s("TfRecAct"));
    window()->resize(1000, 721);

    // ---------------------------------------------------------------- header
    auto *header = new TFlGrpPanel(window());
    header->setObjectName(s("grpHeader"));
    header->Caption().setText(s("Общие данные"));
    header->setAlign(alTop);
    header->setAutoSize(true);
    body()->addWidget(header);
    // The names and the waybill side by side; on a narrow screen the waybill
    // goes below them.
    auto *blocks = new qv::WrapBox(header->body());
    auto *headerLay = new QVBoxLayout(header->body());
    headerLay->addWidget(blocks);
    QWidget *host = new QWidget(blocks);
    // The names block takes a stretch of 1; the waybill box is added later without one.
    blocks->addBlock(host, 1);
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    qv::FieldBinder &b = binder();

    // caption: how a message names the field; the labels of this layout sit
    // beside the edits without being their buddies.
    auto text = [&](const char *name, const char *field, const char *caption) {
        auto *e = new QLineEdit(host);
        e->setObjectName(s(name));
        b.bindText(e, s(field), s(caption));
        return e;
    };
    // A shown edit only displays its field; any change comes from a picker.
    auto shown = [&](const char *name, const char *field) {
        auto *e = new QLineEdit(host);
        e->setObjectName(s(name));
        e->setReadOnly(true);
        b.bindShown(e, s(field));
        return e;
    };
    auto pickerRow = [&](QLineEdit *edit, const char *pickerName) {
        QToolButton *button = nullptr;
        QWidget *row = withButton(edit, &button);
        const QString name = s(pickerName);
        // The name is captured by value, because the slot outlives this constructor.
        QObject::connect(button, &QToolButton::clicked, window(), [this, name] {
            // The agreement edit uses the editor's contract pick; every other button runs the
            // picker registered under its edit's name.
            runCommand([this, name] {
                if (name == QLatin1String("dbeAgrNumber"))
                    editor().pickContract(this);
                else
                    editor().pick(picker(name), this);
            });
        });
        return row;
    };
    auto label = [&](const char *caption, bool bold = false) {
        auto *l = new QLabel(s(caption), host);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };

    QLineEdit *actNumber = text("dbeActNumber", "recAct_number", "номер акта");
    lettersWide(actNumber, 8);
    grid->addWidget(label("ПРИЕМНЫЙ АКТ №", true), 0, 0);
    grid->addWidget(actNumber, 0, 1);
    grid->addWidget(label("ДАТА", true), 0, 2);
    grid->addWidget(dateWide(text("DBDateTimeEditEh1", "recAct_date", "дата акта")), 0, 3);
    grid->addWidget(label("склад №"), 0, 4);
    grid->addWidget(pickerRow(lettersWide(shown("dbeStorageName", "storage_name"), 14), "dbeStorageName"), 0, 5);

    grid->addWidget(label("договор"), 1, 0);
    grid->addWidget(pickerRow(lettersWide(shown("dbeAgrNumber", "agrNumber"), 8), "dbeAgrNumber"), 1, 1);
    grid->addWidget(label("от"), 1, 2);
    grid->addWidget(dateWide(greyed(shown("dbeAgrStartDate", "agrStartDate"))), 1, 3);
    grid->addWidget(label("клиент"), 2, 0);
    grid->addWidget(greyed(shown("dbeClient_rname", "client_rname")), 2, 1, 1, 3);
    grid->addWidget(label("стивидор"), 2, 4);
    grid->addWidget(lettersWide(greyed(shown("dbeExecutor_rname", "executor_rname")), 18), 2, 5);

    grid->addWidget(label("отправитель"), 3, 0);
    grid->addWidget(pickerRow(shown("dbeShipperRname", "shipper_rname"), "dbeShipperRname"), 3, 1, 1, 3);
    grid->addWidget(label("трейдер"), 3, 4);
    grid->addWidget(pickerRow(lettersWide(shown("dbeTrader", "trader_rname"), 14), "dbeTrader"), 3, 5);
    grid->addWidget(label("получатель"), 4, 0);
    QLineEdit *consignee = text("dbeConsigneeRname", "consignee_rname", "получатель");
    grid->addWidget(pickerRow(consignee, "dbeConsigneeRname"), 4, 1, 1, 3);
    grid->addWidget(label("страна назн."), 4, 4);
    grid->addWidget(pickerRow(lettersWide(shown("dbeDestCountry_rname", "destCountry_rname"), 10), "dbeDestCountry_rname"), 4, 5);
    grid->addWidget(label("примечание"), 5, 0);
    grid->addWidget(text("dbeRemark", "remark", "примечание"), 5, 1, 1, 5);
    grid->addWidget(label("примечание*"), 6, 0);
    grid->addWidget(text("dbeRemarkSpecial", "remarkSpecial", "примечание*"), 6, 1, 1, 5);

    // waybill group
    auto *gbWaybill = new QGroupBox(s("  накладная  "), host);
    gbWaybill->setObjectName(s("gbWaybill"));
    QFont bold = gbWaybill->font();
    bold.setBold(true);
    gbWaybill->setFont(bold);
    auto *wb = new QGridLayout(gbWaybill);
    // From here on, text, shown and label make their widgets inside the group box, because those
    // lambdas capture host by reference.
    host = gbWaybill;
    {
        // Labels with "&" must have a buddy; the layout test rejects one without.
        QLabel *number = label("&накладная №");
        QLineEdit *edit = text("dbeWaybillNumber", "waybillNumber", "накладная №");
        number->setBuddy(edit); // Alt+Н goes to the number; the "&" is its mark, not a character
        wb->addWidget(number, 0, 0);
        wb->addWidget(edit, 0, 1);
    }
    wb->addWidget(label("отправ"), 0, 2);
    wb->addWidget(dateWide(text("dbeWaybillDate", "waybillDate", "дата накладной")), 0, 3);
    wb->addWidget(label("раскред"), 0, 4);
    wb->addWidget(dateWide(text("dbeWaybillDirectDate", "waybillDirectDate", "дата раскредитования")), 0, 5);
    wb->addWidget(label("транспорт"), 1, 0);
    {
        QLineEdit *carrier = text("dbeCarrierNumber", "carrierNumber", "номер транспорта");
        QToolButton *button = nullptr;
        wb->addWidget(withButton(carrier, &button), 1, 1);
        QObject::connect(button, &QToolButton::clicked, window(), [this] {
            // The carrier button opens the shipped-cargo finder through the same command path.
            runCommand([this] { dbeCarrierNumberEditButtons0Click(); });
        });
    }
    wb->addWidget(label("тип"), 1, 2);
    auto *carrierType = new QComboBox(host);
    carrierType->setObjectName(s("dbcCarrierType"));
    // Each pair is a shown text and its stored code: "Ж/Д" stores "Ж" and "Авто" stores "А".
    b.bindChoice(carrierType, s("carrierType"), {{s("Ж/Д"), s("Ж")}, {s("Авто"), s("А")}});
    wb->addWidget(carrierType, 1, 3);
    wb->addWidget(label("место отпр."), 2, 0);
    wb->addWidget(pickerRow(shown("dbeShippingPlace", "shippingPlace_rname"), "dbeShippingPlace"), 2, 1);
    wb->addWidget(label("код"), 2, 2);
    wb->addWidget(greyed(shown("DBEditEh1", "shippingPlace_nativeCode")), 2, 3);
    wb->addWidget(label("страна отпр."), 3, 0);
    wb->addWidget(greyed(shown("DBEditEh2", "shippingCountry_rname")), 3, 1);
    wb->addWidget(label("код"), 3, 2);
    wb->addWidget(greyed(shown("DBEditEh3", "shippingCountry_a2code")), 3, 3);
    wb->addWidget(label("ГУ-12 номер"), 4, 0);
    wb->addWidget(pickerRow(shown("dbeGU12doc_number", "gu12doc_number"), "dbeGU12doc_number"), 4, 1);
    wb->addWidget(label("дата"), 4, 2);
    wb->addWidget(dateWide(greyed(shown("dbeGU12doc_regDate", "gu12doc_regDate"))), 4, 3);
    blocks->addBlock(gbWaybill);
    // Only the caption is bold: the controls inside keep the window's font.
    for (QWidget *child : gbWaybill->findChildren<QWidget *>()) {
        QFont plain = child->font();
        plain.setBold(false);
        child->setFont(plain);
    }
    // The names take what room is left; the waybill box keeps what it needs.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(5, 2);
    setFirstFocus(actNumber);

    // ---------------------------------------------------------------- items
    auto *items = new TFlGrpPanel(window());
    items->setObjectName(s("FlGrpPanel1"));
    items->Caption().setText(s("Грузовые позиции"));
    body()->addWidget(items, 1);
    auto *itemsLay = new QVBoxLayout(items->body());
    // A copy of the designed columns is kept; the built-in layout text is later made from it.
    m_designed = warehouse::itemColumns();
    m_grid = makeItemsGrid(m_designed, items->body());
    m_grid->setObjectName(s("dbgItems"));
    // One column stays frozen, the first as designed being raItem_SN.
    m_grid->setFrozenColumns(1);
    itemsLay->addWidget(m_grid);
    // The ellipsis buttons of the item columns: long texts, pickers and the
    // pickers with what follows them.
    for (const char *memo : {"damageDescr", "remark", "remark2"}) {
        const QString field = s(memo);
        setItemButton(field, [this, field] {
            qv::ClientDataSet &items = editor().items();
            if (!items.isActive() || !items.edit())
                return;
            QString error;
            if (!EditMemoField(items, items.fieldIndex(field), window(), &error) && !error.isEmpty())
                dialogs().error(window(), error);
        });
    }
    for (const qv::PickerSpec &p : warehouse::itemPickers())
        setItemPicker(p.name, p);
    // cargo_rname gets a picker by its name too; itemPicker must find it, since its result is
    // dereferenced.
    setItemPicker(s("cargo_rname"), *warehouse::itemPicker(s("cargo_rname")));
    // These pickers do more than pick: they take the place of the plain ones.
    setItemButton(s("contractNo"), [this] {
        // An empty error text means the pick went through or was dropped without complaint.
        const QString error = editor().pickShipperContract(this);
        if (!error.isEmpty())
            dialogs().error(window(), error);
    });
    setItemButton(s("cstmDocNumber"), [this] { editor().pickCustomsDeclaration(this); });
    setItemButton(s("cstmCargo_code"), [this] { editor().pickCustomsCargoCode(this); });
    setItemButton(s("comerCargo_name"), [this] {
        // chooseService is given to the editor as a callback, so the editor decides whether the
        // service dialog is shown at all.
        const QString error = editor().selectContractService([this] { return chooseService(); });
        if (!error.isEmpty())
            dialogs().error(window(), error);
    });

    // ---------------------------------------------------------------- pop-up menu
    m_itemsMenu = new QMenu(window());
    m_itemsMenu->setObjectName(s("pmItems"));
    // Each shortcut counts only while focus is inside the window, and its command goes through
    // runCommand like every other command.
    auto action = [this](const char *name, const char *caption, const QKeySequence &key, std::function<void()> run) {
        auto *a = new QAction(s(caption), window());
        a->setObjectName(s(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(a, &QAction::triggered, window(), [this, run] { runCommand(run); });
        m_itemsMenu->addAction(a);
        return a;
    };
    // Plain Ins inserts at the current line and Ctrl+Ins appends; the copy commands on F8 and
    // Ctrl+F8 work the same way.
    action("acCargoInsert", "Вставить новую", QKeySequence(Qt::Key_Insert), [this] { acCargoInsertExecute(); });
    action("acCargoInsertCopy", "Скопировать и вставить в новую", QKeySequence(Qt::Key_F8),
           [this] { acCargoInsertCopyExecute(); });
    action("acCargoAppend", "Добавить новую", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { acCargoAppendExecute(); });
    action("acCargoAppendCopy", "Скопировать и добавить в новую", QKeySequence(Qt::CTRL | Qt::Key_F8),
           [this] { acCargoAppendCopyExecute(); });
    m_itemsMenu->addSeparator();
    action("acCargoDel", "Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { acCargoDelExecute(); });
    m_itemsMenu->addSeparator();
    m_layoutMenu = m_itemsMenu->addMenu(s("Настройка колонок"));
    m_layoutMenu->setObjectName(s("miColSetting"));
    auto *excel = new QAction(s("Экспорт в MS Excel"), window());
    excel->setObjectName(s("acExportExcel"));
    QObject::connect(excel, &QAction::triggered, window(), [this] { acExportExcelExecute(); });
    m_itemsMenu->addAction(excel);

    // The group is exclusive, so checking a layout unchecks the default entry and the other
    // layouts; the default entry starts checked.
    m_layoutGroup = new QActionGroup(window());
    m_layoutGroup->setExclusive(true);
    m_defaultEntry = m_layoutMenu->addAction(s("По умолчанию"));
    m_defaultEntry->setObjectName(s("miDefColSetting"));
    m_defaultEntry->setCheckable(true);
    m_defaultEntry->setChecked(true);
    m_layoutGroup->addAction(m_defaultEntry);
    QObject::connect(m_defaultEntry, &QAction::triggered, window(), [this] { acColsDefaultExecute(); });
    // Each fixed layout command redraws the view after it runs.
    auto fixed = [this](const char *name, const char *caption, std::function<void()> run) {
        QAction *a = m_layoutMenu->addAction(s(caption));
        a->setObjectName(s(name));
        QObject::connect(a, &QAction::triggered, window(), [this, run] {
            run();
            refreshView();
        });
        return a;
    };
    fixed("acColsSettingModify", "Изменить", [this] { acColsSettingModifyExecute(); });
    fixed("acColsSettingSave", "Сохранить", [this] { acColsSettingSaveExecute(); });
    fixed("acColsSettingSaveAs", "Сохранить как", [this] {
        bool ok = false;
        // A cancelled dialog gives ok false and saves nothing; an empty name accepted with OK is
        // ignored by Save As.
        const QString name = QInputDialog::getText(window(), s("Сохранение настроек"), s("Сохранить настройки под именем"),
                                                   QLineEdit::Normal, QString(), &ok);
        if (ok)
            acColsSettingSaveAsExecute(name);
    });
    m_layoutMenu->addSeparator();
    fixed("acColsSettingDelete", "Удалить текущюю", [this] { acColsSettingDeleteExecute(); });

    // The menu's keys typed in the grid run the menu's commands themselves, by
    // the form's one command path (an open cell committed first); installed
    // after the grid's own filter, so these keys reach the item aids before
    // the grid's own Ins and Ctrl+Del.
    const QList<QAction *> keyed = m_itemsMenu->actions();
    auto *keys = new ItemKeys(window(), [keyed](const QKeyEvent &ke) {
        // Only Ctrl, Shift and Alt take part, so a key that comes with the keypad flag still
        // matches. For example, Ctrl+Ins gives (Ctrl, Key_Insert), which equals the shortcut of
        // acCargoAppend.
        const auto mods = ke.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        const QKeySequence typed(QKeyCombination(mods, Qt::Key(ke.key())));
        for (QAction *a : keyed)
            if (!a->shortcut().isEmpty() && a->shortcut() == typed) {
                // trigger runs the action's own connection, so a key and a menu click take one
                // path through runCommand.
                a->trigger();
                return true;
            }
        return false;
    });
    // Every table view inside the grid is watched, not only the main view.
    for (QTableView *view : m_grid->findChildren<QTableView *>())
        keys->watch(view);

    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped from viewport to global coordinates.
    QObject::connect(m_grid->view(), &QWidget::customContextMenuRequested, window(),
                     [this](const QPoint &pos) { m_itemsMenu->popup(m_grid->view()->viewport()->mapToGlobal(pos)); });

    // The grid as designed: the built-in layout.
    m_defaultLayoutText = warehouse::storeLayout(QString(), warehouse::kDefaultLayout, m_designed);
    // This runs last, so it reaches every edit made above.
    tintTaggedEdits(window());
}

RecActEditor &TfRecAct::editor()
{
    // Valid because the constructor gives the base a RecActEditor.
    return static_cast<RecActEditor &>(HeaderItemsForm::editor());
}

void TfRecAct::aboutToShow(int32_t cmd)
{
    // Rebuilt on each showing, so the menu follows the variable as it is now and the act's current
    // layout name.
    BuildLayoutMenu();
    EditorForm::aboutToShow(cmd);
}

// Plain insert, append and delete go through the grid, which is why Ins leaves a pending line; the
// copy variants go through the editor.
void TfRecAct::acCargoInsertExecute() { m_grid->insertRow(); }
void TfRecAct::acCargoAppendExecute() { m_grid->appendRow(); }
void TfRecAct::acCargoInsertCopyExecute() { itemAction([this] { return editor().insertItem(true); }); }
void TfRecAct::acCargoAppendCopyExecute() { itemAction([this] { return editor().appendItem(true); }); }
void TfRecAct::acCargoDelExecute() { m_grid->removeCurrentRow(); }

void TfRecAct::itemAction(const std::function<bool()> &action)
{
    // The action's result is ignored, and the grid follows the rows either way.
    action();
    m_grid->followRows();
}

bool TfRecAct::chooseService()
{
    TfAgrSrvSlct dialog(window());
    // The services are attached only while the dialog runs and detached before it is destroyed.
    dialog.grid()->setDataSet(&editor().services());
    const bool ok = qv::UiPrompter::standard().exec(dialog) == QDialog::Accepted;
    dialog.grid()->setDataSet(nullptr);
    return ok;
}

void TfRecAct::acExportExcelExecute() { ExportGridToExcel(m_grid, window()); }

// ---------------------------------------------------------------------------- layouts

QString TfRecAct::readLayouts()
{
    // With no navigator, or no variable set, the layouts text is empty.
    INavigator *nav = editor().sql().navigator();
    if (!nav)
        return {};
    const QVariant v = nav->GetUserVariable(warehouse::kLayoutVariable.toUtf8().constData());
    // A variable that is invalid or null reads as an empty string.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

void TfRecAct::writeLayouts(const QString &ini)
{
    // noSave is false, so each call is a stored write, the kind the tests count.
    if (INavigator *nav = editor().sql().navigator())
        nav->SetUserVariable(warehouse::kLayoutVariable.toUtf8().constData(), ini, false, false);
}

void TfRecAct::applyLayout(const QString &ini, const QString &section)
{
    // The layout applies to the current columns. If restoreLayout fails, for instance on an
    // unknown section, the grid keeps its columns and sort.
    qv::GridColumns columns = m_grid->columns();
    if (warehouse::restoreLayout(ini, section, columns)) {
        m_grid->setColumns(columns);
        m_grid->sortByMarks();
    }
}

QAction *TfRecAct::addLayoutEntry(const QString &name, int position)
{
    auto *entry = new QAction(name, m_layoutMenu);
    entry->setCheckable(true);
    entry->setProperty("layoutEntry", true);
    m_layoutGroup->addAction(entry);
    const QList<QAction *> actions = m_layoutMenu->actions();
    // The entry goes before the action at that position, or at the end. After a rebuild, position
    // 0 is the default entry, so the layouts sit above "По умолчанию" in their ini order.
    m_layoutMenu->insertAction(position < actions.size() ? actions[position] : nullptr, entry);
    // m_layoutEntries keeps the same order as the menu, the position clamped to its size.
    m_layoutEntries.insert(qMin(position, int(m_layoutEntries.size())), entry);
    QObject::connect(entry, &QAction::triggered, window(), [this, entry] {
        // A click passes the entry's text, so the layout is looked up by name in the variable as
        // it is at that moment.
        LayoutMenuClick(entry->text());
        refreshView();
    });
    return entry;
}

void TfRecAct::BuildLayoutMenu()
{
    for (QAction *entry : std::as_const(m_layoutEntries)) {
        m_layoutGroup->removeAction(entry);
        m_layoutMenu->removeAction(entry);
        // Each old entry leaves the group and the menu before it is deleted, so neither keeps a
        // dangling pointer.
        delete entry;
    }
    m_layoutEntries.clear();
    const QString ini = readLayouts();
    const QString chosen = editor().layoutName();
    bool matched = false;
    int position = 0;
    for (const QString &name : warehouse::layoutSections(ini)) {
        QAction *entry = addLayoutEntry(name, position++);
        // An empty act name never matches. Each section with the chosen name is applied and
        // checked in turn.
        if (!chosen.isEmpty() && name == chosen) {
            applyLayout(ini, name);
            entry->setChecked(true);
            matched = true;
        }
    }
    // With no match, the built-in layout is shown, but the act's name is left as it is.
    if (!matched) {
        m_defaultEntry->setChecked(true);
        applyLayout(m_defaultLayoutText, warehouse::kDefaultLayout);
    }
}

QString TfRecAct::checkedLayout() const
{
    QAction *checked = m_layoutGroup->checkedAction();
    // An empty result means the default entry is checked, or no entry at all.
    return checked && checked != m_defaultEntry ? checked->text() : QString();
}

void TfRecAct::LayoutMenuClick(const QString &name)
{
    // An unknown name leaves the columns unchanged, yet the act still takes the name.
    applyLayout(readLayouts(), name);
    editor().setLayoutName(name);
    for (QAction *entry : std::as_const(m_layoutEntries))
        if (entry->text() == name)
            entry->setChecked(true);
}

void TfRecAct::acColsDefaultExecute()
{
    applyLayout(m_defaultLayoutText, warehouse::kDefaultLayout);
    // The act's layout name becomes a null string, which leaves colConfigName null.
    editor().setLayoutName(QString());
    m_defaultEntry->setChecked(true);
}

void TfRecAct::acColsSettingModifyExecute() { SetupGridColumns(*m_grid); }

void TfRecAct::acColsSettingSaveExecute()
{
    const QString ini = readLayouts();
    const QString name = checkedLayout();
    // The built-in layout cannot be overwritten; only a checked named layout is saved.
    if (name.isEmpty()) {
        dialogs().error(window(), s("Нельзя изменить настройки по умолчанию"));
        return;
    }
    // The checked section is rewritten from the grid's current columns; a width set to 123 before
    // the save is read back as 123.
    writeLayouts(warehouse::storeLayout(ini, name, m_grid->columns()));
}

void TfRecAct::acColsSettingSaveAsExecute(const QString &name)
{
    if (name.isEmpty())
        return;
    const QString ini = readLayouts();
    // The comparison ignores case, so "УЗКИЕ" is refused when "узкие" exists.
    if (warehouse::hasLayoutIgnoringCase(ini, name)) {
        dialogs().error(window(), s("Настройки с таким именем уже есть. Введите другое имя."));
        return;
    }
    const QString stored = warehouse::storeLayout(ini, name, m_grid->columns());
    // The new entry goes to the top of the menu, checked, and the act takes its name before the
    // variable is written.
    addLayoutEntry(name, 0)->setChecked(true);
    editor().setLayoutName(name);
    writeLayouts(stored);
}

// This entry only shows a question; no layout is removed.
void TfRecAct::acColsSettingDeleteExecute() { dialogs().question(window(), s("Извините, раздел в разработке...")); }

// ---------------------------------------------------------------------------- shipped cargo

void TfRecAct::dbeCarrierNumberEditButtons0Click()
{
    QString error;
    // Pending edits are posted first; if that fails, the error is shown and the finder does not
    // open.
    if (!editor().postPending(&error)) {
        dialogs().error(window(), error);
        return;
    }
    qv::ClientDataSet &head = editor().document();
    // The carrier number is taken as shown in the header, and is empty if the header is inactive;
    // with an empty number Execute returns false.
    const QString carrier = head.isActive() ? head.text(head.fieldIndex(u"carrierNumber")) : QString();
    TfShpdCrg_sel dialog(window());
    // finderRun, when set, replaces the finder's modal loop.
    if (finderRun)
        dialog.runModal = finderRun;
    // A refused or empty search leaves the act unchanged.
    if (!dialog.Execute(editor().sql(), carrier))
        return;
    qv::ClientDataSet &rows = dialog.cdsShpdCargo();
    std::vector<qv::Bookmark> chosen;
    for (const qv::Bookmark &bm : dialog.grid()->selectedBookmarks())
        chosen.push_back(bm);
    // The editor gets the found rows, the selected bookmarks, the chosen mode, a folder picker and
    // a way to ask the user questions.
    editor().applyShipped(rows, chosen, dialog.mode(), [this](const TGUID &entity) {
        INavigator *nav = editor().sql().navigator();
        if (!nav)
            return QByteArray();
        TRefExecuteParam param;
        const char *data = nullptr;
        // No navigator, a pick that is not resOk, or no data all give an empty array. Otherwise
        // the C string is copied up to its terminating zero.
        if (nav->SelectFromFolder(entity, &param, qv::DocumentEditor::kPickerCommands, this, data) != resOk || !data)
            return QByteArray();
        return QByteArray(data);
    }, [this](const QString &question) { return dialogs().question(window(), question); });
}
