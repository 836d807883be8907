/*
 * Builds the Qt windows behind the administration cards. TfUser, TfGroup and TfEntity lay out
 * forms bound to their card datasets, run them modally through the card's prompter and pass button
 * presses on to the card's save, pick and press methods. TfFolder shows one owner's folder tree,
 * and TfImage2 edits the shared icon list. Each show() builds its widgets on its own stack frame.
 * It keeps the window in m_window and a refresh callback in m_refresh only while exec runs, so
 * dialogParent and refreshView reach the window only while it is open. Many handlers capture stack
 * locals by reference, which is why the windows disconnect their grids and detach datasets before
 * returning.
 */
#include "forms.h"

#include "gridfind.h"

#include "FlshCtrl.h"
#include "editorform.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"
#include "qv/pickerkeys.h"
#include "qvUiPrompter.h"
#include "qvWindowSize.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QTableView>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using qv::ClientDataSet;
using qv::DataGrid;
using qv::GridColumn;
using qv::GridColumns;

namespace {

// Pick lists and file dialogs open over whichever window is in front; the result can be null when
// no window of the application is active.
QWidget *parentWindow()
{
    return QApplication::activeWindow();
}

// readOnly blocks editing in this column only.
GridColumn column(const char *field, const QString &title, int width, bool readOnly = false)
{
    GridColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.title = title;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// A line edit with an ellipsis button beside it.
QWidget *withButton(QLineEdit *edit, const std::function<void()> &onClick)
{
    // The zero-margin box lets the edit and its button fill one form row like a plain field.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit);
    auto *button = new QToolButton;
    button->setText(QStringLiteral("..."));
    QObject::connect(button, &QToolButton::clicked, onClick);
    row->addWidget(button);
    qv::attachPickerKey(edit, button);
    return box;
}

// The leading stretch pushes every button added later to the right edge.
QHBoxLayout *buttonRow(QVBoxLayout *into)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    into->addLayout(row);
    return row;
}

// The button is returned so a caller can change its text later, as the import wizard does with its
// Next button.
QPushButton *addButton(QHBoxLayout *row, const QString &text, const std::function<void()> &onClick)
{
    auto *b = new QPushButton(text);
    QObject::connect(b, &QPushButton::clicked, onClick);
    row->addWidget(b);
    return b;
}

// A modal pick list over a dataset: true on OK with the cursor on the chosen row.
bool pickFrom(const QString &caption, ClientDataSet &list, const GridColumns &columns, const QString &ok,
              const QString &cancel, QSize size, QLineEdit **filter = nullptr, bool multi = false,
              QList<qv::Bookmark> *chosen = nullptr)
{
    // The dialog lives on the stack and the grid is detached from list before returning, so list
    // outlives the window with its cursor still on the chosen row.
    QDialog dlg(parentWindow());
    dlg.setWindowTitle(caption);
    dlg.resize(size);
    auto *layout = new QVBoxLayout(&dlg);
    QLineEdit *filterEdit = nullptr;
    // A non-null filter only switches on the filter box above the grid; the pointer itself is
    // never written.
    if (filter) {
        auto *box = new TFlGrpPanel(&dlg);
        box->Caption().setText(QStringLiteral("фильтр"));
        auto *l = new QVBoxLayout(box->body());
        filterEdit = new QLineEdit;
        l->addWidget(filterEdit);
        layout->addWidget(box);
    }
    auto *grid = new DataGrid(&dlg);
    grid->setColumns(columns);
    grid->setMultiSelect(multi);
    grid->setDataSet(&list);
    layout->addWidget(grid);
    if (filterEdit) {
        // With two columns the second one is searched: the object picker puts a narrow column
        // first and the wide name second. With one column, that column is searched. Typing "ab"
        // gives the header's expression field like 'ab%', and clearing the text turns filtering
        // off.
        const QString field = columns.size() > 1 ? columns[1].fieldName : columns[0].fieldName;
        QObject::connect(filterEdit, &QLineEdit::textEdited, &dlg, [&list, grid, field](const QString &text) {
            if (!list.isActive())
                return;
            const QString expr = admin::objectFilter(field, text);
            list.setFilterText(expr);
            list.setFiltered(!expr.isEmpty());
            grid->refresh();
        });
    }
    auto *row = buttonRow(layout);
    addButton(row, ok, [&dlg] { dlg.accept(); });
    addButton(row, cancel, [&dlg] { dlg.reject(); });
    // Activating a row accepts the dialog, just as OK does.
    QObject::connect(grid, &DataGrid::activated, &dlg, [&dlg] { dlg.accept(); });
    const bool accepted = dlg.exec() == QDialog::Accepted;
    // Bookmarks are read while the grid still holds the dataset; only the multi-select caller asks
    // for them.
    if (accepted && chosen)
        *chosen = grid->selectedBookmarks();
    grid->setDataSet(nullptr);
    return accepted;
}

// The icon column of the image grid: the row's picture from the shared list and
// its position there as text.
class IconCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Column 0 holds img_id, and its value is looked up in the shared IconStore. The position
    // found is shown as the cell text: -1 means the id is not in the store, and then no picture is
    // drawn.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto &store = admin::IconStore::instance();
        const int at = store.indexOf(index.siblingAtColumn(0).data(Qt::DisplayRole));
        option->text = QString::number(at);
        if (at >= 0) {
            option->icon = QIcon(QPixmap::fromImage(store.icon(at)));
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }
};

} // namespace

// The cards' messages belong to their window while it is shown.
qv::UiPrompter &TfUser::ownDialogs() { return qv::UiPrompter::standard(); }
// Outside show() m_window is null, so messages fall back to the application's active window.
QWidget *TfUser::dialogParent() { return m_window ? m_window : parentWindow(); }
qv::UiPrompter &TfGroup::ownDialogs() { return qv::UiPrompter::standard(); }
QWidget *TfGroup::dialogParent() { return m_window ? m_window : parentWindow(); }
qv::UiPrompter &TfEntity::ownDialogs() { return qv::UiPrompter::standard(); }
QWidget *TfEntity::dialogParent() { return m_window ? m_window : parentWindow(); }

// ============================================================ TfUser

TfUser::TfUser() = default;

// m_refresh is set only while show() runs; at any other time this does nothing.
void TfUser::refreshView()
{
    if (m_refresh)
        m_refresh();
}

// Builds the user form, binds its edits to cdsUser and runs it modally. Returns true only when OK
// both accepted the typed values and saved. The EditorWindow is given mayClose, so every way of
// closing goes through the card's question. binder and window live on this frame and m_refresh
// refers to both, so m_refresh is cleared before returning.
bool TfUser::show()
{
    qv::EditorWindow window([this] { return mayClose(); });
    window.setWindowTitle(QStringLiteral("Пользователь"));
    window.resize(380, 164);
    qv::FieldBinder binder([this]() -> ClientDataSet & { return cdsUser; });
    auto *layout = new QVBoxLayout(&window);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    auto *srvName = new QLineEdit;
    binder.bindText(srvName, QStringLiteral("srvName"));
    form->addRow(QStringLiteral("Системное имя"), withButton(srvName, [this] { pickLogin(); }));
    auto *group = new QLineEdit;
    binder.bindShown(group, QStringLiteral("grpDescr"));
    form->addRow(QStringLiteral("Группа"), withButton(group, [this] { pickGroup(); }));
    for (const auto &[label, field] : {std::pair{"Описание русское", "rusDescr"},
                                       std::pair{"Описание английское", "engDescr"},
                                       std::pair{"Метка для печати", "prnLabel"}}) {
        auto *edit = new QLineEdit;
        binder.bindText(edit, QString::fromUtf8(field));
        form->addRow(QString::fromUtf8(label), edit);
    }
    // A log-in that does not exist yet is created with this password, an
    // existing one is given it (its sessions opened before end); left empty,
    // the log-in keeps its password. Masked and cleared after every save.
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    // Only textEdited is connected, so clearing the box from code never changes newPassword.
    QObject::connect(password, &QLineEdit::textEdited, [this](const QString &t) { newPassword = t; });
    form->addRow(QStringLiteral("Пароль входа"), password);
    auto *row = buttonRow(layout);
    addButton(row, QStringLiteral("Ok"), [this, &window, &binder] {
        // The typed values are taken into cdsUser before pressOk saves; if either step fails, the
        // window stays open.
        if (qv::acceptTypedValues(binder, dialogs(), &window) && pressOk())
            window.accept();
    });
    addButton(row, QStringLiteral("Отмена"), [&window] { window.reject(); });
    addButton(row, QStringLiteral("Папки"), [this] { showFolders(); });
    // The box is emptied once newPassword has been cleared, so a saved password does not stay in
    // the field.
    m_refresh = [&binder, password, this] {
        binder.refresh();
        if (newPassword.isEmpty())
            password->clear();
    };
    binder.refresh();
    // m_window is set only around exec, so dialogParent names this window just while it is on
    // screen.
    m_window = &window;
    const bool ok = dialogs().exec(window) == QDialog::Accepted;
    m_window = nullptr;
    m_refresh = nullptr;
    // A password typed into a cancelled window is not carried into the next show.
    newPassword.clear();
    return ok;
}

// One read-only column over sysUserName; after true, the card reads the choice from the list's
// cursor.
bool TfUser::chooseLogin(ClientDataSet &list)
{
    return pickFrom(QStringLiteral("Список пользователей"), list,
                    {column("sysUserName", QStringLiteral("пользователи"), 300, true)}, QStringLiteral("Ok"),
                    QStringLiteral("Cancel"), QSize(367, 476));
}

// Passes no owner, while TfGroup passes FolderOwner::Group, because user and group keys are
// counted apart.
void TfUser::openFolderTree(int key)
{
    TfFolder window(parentWindow(), dialogs());
    window.EditFolders(m_link.folder(), key);
}

// ============================================================ TfGroup

TfGroup::TfGroup() = default;

void TfGroup::refreshView()
{
    if (m_refresh)
        m_refresh();
}

// Follows the same pattern as TfUser::show, plus an editable grid over cdsVar with its own
// navigator and a memo that mirrors varValue of the current variable.
bool TfGroup::show()
{
    qv::EditorWindow window([this] { return mayClose(); });
    window.setWindowTitle(QStringLiteral("Группа пользователей"));
    window.resize(632, 453);
    qv::FieldBinder binder([this]() -> ClientDataSet & { return cdsGroup; });
    auto *layout = new QVBoxLayout(&window);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    for (const auto &[label, field] : {std::pair{"Описание русское", "rusDescr"},
                                       std::pair{"Описание английское", "engDescr"},
                                       std::pair{"Метка для печати", "prnLabel"}}) {
        auto *edit = new QLineEdit;
        binder.bindText(edit, QString::fromUtf8(field));
        form->addRow(QString::fromUtf8(label), edit);
    }
    auto *panel = new TFlGrpPanel(&window);
    panel->Caption().setText(QStringLiteral("Переменные "));
    auto *pl = new QVBoxLayout(panel->body());
    auto *grid = new DataGrid;
    grid->setColumns({column("varName", QStringLiteral("переменная"), 150),
                      column("varDescr", QStringLiteral("описание"), 200),
                      column("varValue", QStringLiteral("значение"), 200)});
    grid->setEditable(true);
    grid->setDataSet(&cdsVar);
    pl->addWidget(grid);
    auto *nav = new QToolBar;
    auto *memo = new QPlainTextEdit;
    // The memo's signals are blocked while it is filled, so showing a row never writes back into
    // cdsVar or starts an edit.
    auto showMemo = [this, memo] {
        const QSignalBlocker block(memo);
        memo->setPlainText(cdsVar.isActive() ? cdsVar.value(u"varValue").toString() : QString());
    };
    // Every navigator action runs its dataset step, then refreshes the grid and the memo so both
    // follow the new cursor or state.
    auto act = [nav, grid, showMemo](const QString &text, const std::function<void()> &f) {
        QObject::connect(nav->addAction(text), &QAction::triggered, [f, grid, showMemo] {
            f();
            grid->refresh();
            showMemo();
        });
    };
    act(QStringLiteral("|<"), [this] { cdsVar.first(); });
    act(QStringLiteral("<"), [this] { cdsVar.prior(); });
    act(QStringLiteral(">"), [this] { cdsVar.next(); });
    act(QStringLiteral(">|"), [this] { cdsVar.last(); });
    act(QStringLiteral("+"), [this] { cdsVar.append(); });
    act(QStringLiteral("-"), [this] {
        if (dialogs().question(dialogParent(), QStringLiteral("Удалить запись?")))
            cdsVar.remove();
    });
    act(QStringLiteral("^"), [this] { cdsVar.edit(); });
    act(QStringLiteral("✓"), [this] {
        // leaveRow leaves the current variable row; when it returns false, the dataset's own error
        // text is shown.
        if (!cdsVar.leaveRow())
            dialogs().error(dialogParent(), cdsVar.errorText());
    });
    act(QStringLiteral("✗"), [this] { cdsVar.cancel(); });
    pl->addWidget(nav);
    pl->addWidget(memo);
    // Typing in the memo writes varValue of the current variable. Edit mode is entered only from
    // Browse, so a row being inserted stays in insert.
    QObject::connect(memo, &QPlainTextEdit::textChanged, [this, memo] {
        if (!cdsVar.isActive())
            return;
        if (cdsVar.state() == qv::DataSetState::Browse)
            cdsVar.edit();
        cdsVar.setValue(u"varValue", memo->toPlainText());
    });
    QObject::connect(grid, &DataGrid::currentRowChanged, [showMemo](int) { showMemo(); });
    // A value typed into its cell shows in the memo at once.
    QObject::connect(grid->model(), &qv::DataSetModel::edited, [showMemo](int, int) { showMemo(); });
    QObject::connect(grid, &DataGrid::dataSetError, [this](const QString &t) { dialogs().error(dialogParent(), t); });
    layout->addWidget(panel, 1);
    auto *row = buttonRow(layout);
    // The variable being typed is posted by its grid first, so that a value
    // it still lacks is named by its column.
    addButton(row, QStringLiteral("Ok"), [this, &window, &binder, grid] {
        if (qv::acceptTypedValues(binder, dialogs(), &window) && grid->postRow() && pressOk())
            window.accept();
    });
    addButton(row, QStringLiteral("Отмена"), [&window] { window.reject(); });
    // Apply posts exactly as Ok does, but it leaves the window open.
    addButton(row, QStringLiteral("Apply"), [this, &window, &binder, grid] {
        if (qv::acceptTypedValues(binder, dialogs(), &window) && grid->postRow())
            pressApply();
    });
    addButton(row, QStringLiteral("Папки"), [this] { showFolders(); });
    // Refreshes the binder, the grid and the memo, so a load or save shows in all three.
    m_refresh = [&binder, grid, showMemo] {
        binder.refresh();
        grid->refresh();
        showMemo();
    };
    m_refresh();
    m_window = &window;
    const bool ok = dialogs().exec(window) == QDialog::Accepted;
    m_window = nullptr;
    m_refresh = nullptr;
    // cdsVar belongs to the card and lives on, so the grid lets go of it before the window is
    // destroyed.
    grid->setDataSet(nullptr);
    return ok;
}

// The group key is read as a group key by passing FolderOwner::Group.
void TfGroup::openFolderTree(int key)
{
    TfFolder window(parentWindow(), dialogs());
    window.EditFolders(m_link.folder(), key, admin::FolderOwner::Group);
}

// ============================================================ TfEntity

TfEntity::TfEntity() = default;

void TfEntity::refreshView()
{
    if (m_refresh)
        m_refresh();
}

// Builds the entity form over cdsEntity, with pick buttons for the source, the object and the
// library, and two buttons that open the parameter and status windows. Closing goes through
// mayClose, as it does for the other cards.
bool TfEntity::show()
{
    qv::EditorWindow window([this] { return mayClose(); });
    window.setWindowTitle(QStringLiteral("Сущность"));
    window.resize(595, 259);
    qv::FieldBinder binder([this]() -> ClientDataSet & { return cdsEntity; });
    auto *layout = new QVBoxLayout(&window);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    auto *ecName = new QLineEdit;
    binder.bindShown(ecName, QStringLiteral("ecName"));
    form->addRow(QStringLiteral("Источник"), withButton(ecName, [this] { pickCatalog(); }));
    auto *type = new QComboBox;
    binder.bindChoice(type, QStringLiteral("entType"),
                      {{QStringLiteral("VIEW"), QStringLiteral("VIEW")},
                       {QStringLiteral("PROC"), QStringLiteral("PROC")},
                       {QStringLiteral("HTTP"), QStringLiteral("HTTP")}});
    form->addRow(QStringLiteral("Тип"), type);
    auto *owner = new QLineEdit;
    binder.bindShown(owner, QStringLiteral("owner"));
    form->addRow(QStringLiteral("Владелец"), owner);
    auto *name = new QLineEdit;
    binder.bindText(name, QStringLiteral("entName"));
    form->addRow(QStringLiteral("Обьект"), withButton(name, [this] { pickObject(); }));
    for (const auto &[label, field] : {std::pair{"Текст", "entTitle"}, std::pair{"Описание", "entDescr"},
                                       std::pair{"Описание данных", "dataDescr"}}) {
        auto *edit = new QLineEdit;
        binder.bindText(edit, QString::fromUtf8(field));
        form->addRow(QString::fromUtf8(label), edit);
    }
    auto *dll = new QLineEdit;
    binder.bindText(dll, QStringLiteral("entDLL"));
    form->addRow(QStringLiteral("Библиотека"), withButton(dll, [this] { pickLibrary(); }));
    // The GUID combo is kept out of the binder and written into entGUID by hand. Equal text is
    // skipped, so filling the combo from the row does not start an edit.
    auto *guid = new QComboBox;
    guid->setEditable(true);
    guid->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    QObject::connect(guid, &QComboBox::currentTextChanged, [this](const QString &t) {
        if (!cdsEntity.isActive() || cdsEntity.value(u"entGUID").toString() == t)
            return;
        if (cdsEntity.state() == qv::DataSetState::Browse)
            cdsEntity.edit();
        cdsEntity.setValue(u"entGUID", t);
    });
    form->addRow(QStringLiteral("GUID"), guid);
    auto *more = new TFlGrpPanel(&window);
    more->Caption().setText(QStringLiteral("  Дополнительные сведения  "));
    auto *ml = new QHBoxLayout(more->body());
    auto *bp = new QPushButton(QStringLiteral("Параметры и поля"));
    auto *bs = new QPushButton(QStringLiteral("Статусы"));
    QObject::connect(bp, &QPushButton::clicked, [this] { pressParams(); });
    QObject::connect(bs, &QPushButton::clicked, [this] { pressStatuses(); });
    ml->addWidget(bp);
    ml->addWidget(bs);
    layout->addWidget(more);
    auto *row = buttonRow(layout);
    addButton(row, QStringLiteral("Ok"), [this, &window, &binder] {
        if (qv::acceptTypedValues(binder, dialogs(), &window) && pressOk())
            window.accept();
    });
    addButton(row, QStringLiteral("Cancel"), [&window] { window.reject(); });
    // This form has no grid, so Apply only takes the typed values before saving.
    addButton(row, QStringLiteral("Apply"), [this, &window, &binder] {
        if (qv::acceptTypedValues(binder, dialogs(), &window))
            pressApply();
    });
    // The combo's signals are blocked while its text is set from the row, so a refresh never
    // writes entGUID back.
    m_refresh = [&binder, guid, this] {
        binder.refresh();
        const QSignalBlocker block(guid);
        guid->setEditText(cdsEntity.isActive() ? cdsEntity.value(u"entGUID").toString() : QString());
    };
    m_refresh();
    m_window = &window;
    const bool ok = dialogs().exec(window) == QDialog::Accepted;
    m_window = nullptr;
    m_refresh = nullptr;
    return ok;
}

// first and second are the list's two field names, and the wide second column is the one the
// filter box searches. The local filter pointer only asks pickFrom for that box.
bool TfEntity::chooseObject(ClientDataSet &list, const QString &first, const QString &second)
{
    GridColumn a, b;
    a.fieldName = first;
    a.width = 20;
    b.fieldName = second;
    b.width = 300;
    QLineEdit *filter = nullptr;
    return pickFrom(QStringLiteral("Выберите обьект"), list, {a, b}, QStringLiteral("Выбрать"),
                    QStringLiteral("Отмена"), QSize(400, 450), &filter);
}

// nullopt means the window was cancelled. OK returns the grid's selected bookmarks, which may be
// none.
std::optional<QList<qv::Bookmark>> TfEntity::chooseColumns(ClientDataSet &list, const QString &field)
{
    GridColumn c;
    c.fieldName = field;
    c.width = 250;
    QList<qv::Bookmark> chosen;
    if (!pickFrom(QStringLiteral("Список параметров"), list, {c}, QStringLiteral("Добавить"),
                  QStringLiteral("Отмена"), QSize(300, 400), nullptr, true, &chosen))
        return std::nullopt;
    return chosen;
}

// An empty path from the file dialog means it was cancelled.
std::optional<QString> TfEntity::chooseLibrary()
{
    const QString path = QFileDialog::getOpenFileName(parentWindow(), QString(), QString(),
                                                      QStringLiteral("Dinamic Load Library (*.dll *.so);;All files (*)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Parameter editor over cdsParm: a grid above, bound fields below, and one check box per parmFlags
// entry that maps to a bit of specialSign. Every handler captures locals of this frame by
// reference, so the grid is disconnected and detached before returning. The EditorWindow sends
// every close through mayCloseParams.
void TfEntity::openParamEditor()
{
    // Every way of closing passes the question about unsaved parameters.
    qv::EditorWindow dlg([this] { return mayCloseParams(); });
    dlg.setWindowTitle(QStringLiteral("Параметры сущности"));
    dlg.resize(760, 560);
    auto *layout = new QVBoxLayout(&dlg);
    auto *bar = new QToolBar;
    auto *importButton = new QToolButton;
    importButton->setText(QStringLiteral("Импорт из БД"));
    importButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(importButton);
    // A plain click on the import button runs importFromDb, and this menu entry runs the import
    // with execution.
    QAction *withRun = menu->addAction(QStringLiteral("Импорт с исполнением"));
    importButton->setMenu(menu);
    bar->addWidget(importButton);
    QAction *remove = bar->addAction(QStringLiteral("Удалить"));
    layout->addWidget(bar);
    auto *grid = new DataGrid;
    qv::GridColumns cols = {column("parm_id", QStringLiteral("id"), 40, true),
                            column("colOrder", QStringLiteral("#"), 30),
                            column("parmName", QStringLiteral("parmName"), 120),
                            column("parmDescr", QStringLiteral("parmDescr"), 150),
                            column("full_type", QStringLiteral("type"), 100, true)};
    // One narrow read-only column per flag, in parmFlags order.
    for (const auto &flag : admin::parmFlags())
        cols << column(flag.field, QString::fromUtf8(flag.title), 22, true);
    grid->setColumns(cols);
    grid->setMultiSelect(false);
    grid->setDataSet(&cdsParm);
    qv::GridFindDialog::install(grid, [this](QWidget *parent, const QString &text) { dialogs().information(parent, text); }, &dlg);
    layout->addWidget(grid, 1);
    qv::FieldBinder binder([this]() -> ClientDataSet & { return cdsParm; });
    auto *form = new QFormLayout;
    auto addEdit = [&](const char *label, const char *field) {
        auto *e = new QLineEdit;
        binder.bindText(e, QString::fromUtf8(field));
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    auto *parmName = addEdit("Параметр", "parmName");
    auto *descr = addEdit("Описание", "parmDescr");
    auto *copyName = new QPushButton(QStringLiteral("<"));
    form->addRow(QString(), copyName);
    addEdit("Тип", "parmType");
    addEdit("размер", "dataWidth");
    addEdit("точность", "dataScale");
    auto *view = new TFlGrpPanel(&dlg);
    view->Caption().setText(QStringLiteral("Колонка просмотра"));
    auto *vf = new QFormLayout(view->body());
    // addEdit captures form by reference, so the swap makes it fill the view panel's form. The
    // later swap puts the main form back for the layout.
    std::swap(form, vf);
    addEdit("формат", "displayFormat");
    addEdit("ширина", "colWidth");
    const QList<QPair<QString, QString>> aligns = {{QStringLiteral("Left"), QStringLiteral("L")},
                                                   {QStringLiteral("Center"), QStringLiteral("C")},
                                                   {QStringLiteral("Right"), QStringLiteral("R")},
                                                   {QStringLiteral("Justify"), QStringLiteral("J")}};
    auto *dataAlign = new QComboBox;
    binder.bindChoice(dataAlign, QStringLiteral("dataAlign"), aligns);
    form->addRow(QStringLiteral("выравнивание данных"), dataAlign);
    auto *title = addEdit("заголовок", "titleText");
    auto *copyDescr = new QPushButton(QStringLiteral("<"));
    form->addRow(QString(), copyDescr);
    auto *titleAlign = new QComboBox;
    binder.bindChoice(titleAlign, QStringLiteral("titleAlign"), aligns);
    form->addRow(QStringLiteral("выравнивание"), titleAlign);
    auto *orientation = new QComboBox;
    binder.bindChoice(orientation, QStringLiteral("titleOrientation"),
                      {{QStringLiteral("Horizontal"), QStringLiteral("H")},
                       {QStringLiteral("Vertical"), QStringLiteral("V")}});
    form->addRow(QStringLiteral("ориентация"), orientation);
    std::swap(form, vf);
    auto *flagsBox = new QWidget;
    auto *fl = new QVBoxLayout(flagsBox);
    QList<QCheckBox *> boxes;
    for (const auto &flag : admin::parmFlags()) {
        auto *box = new QCheckBox(QString::fromUtf8(flag.box));
        const int bit = flag.bit;
        // A box sets or clears its bit in specialSign. With sign 5, clearing bit 4 gives 5 & ~4 =
        // 1, and setting bit 2 gives 7. The viewport is repainted so the flag columns show the
        // change before the row is posted.
        QObject::connect(box, &QCheckBox::clicked, [this, bit, grid](bool on) {
            if (!cdsParm.isActive())
                return;
            if (cdsParm.state() == qv::DataSetState::Browse)
                cdsParm.edit();
            const int sign = cdsParm.value(u"specialSign").toInt();
            cdsParm.setValue(u"specialSign", on ? (sign | bit) : (sign & ~bit));
            grid->view()->viewport()->update();
        });
        boxes << box;
        fl->addWidget(box);
    }
    auto *lower = new QHBoxLayout;
    lower->addLayout(form);
    lower->addWidget(view);
    lower->addWidget(flagsBox);
    layout->addLayout(lower);
    // refresh is a local that the import, remove and Ok handlers capture by reference; it is valid
    // only while exec runs.
    auto refresh = [&binder, &boxes, grid, this] {
        binder.refresh();
        const int sign = cdsParm.isActive() ? cdsParm.value(u"specialSign").toInt() : 0;
        for (int i = 0; i < boxes.size(); ++i) {
            const QSignalBlocker block(boxes[i]);
            // boxes and parmFlags share an index because both were built from the same list in the
            // same order.
            boxes[i]->setChecked((sign & admin::parmFlags()[i].bit) != 0);
        }
        grid->refresh();
    };
    // setText does not emit textEdited, so the signal is emitted by hand and the copied text
    // reaches the same handlers that typing would.
    QObject::connect(copyName, &QPushButton::clicked, [parmName, descr] {
        descr->setText(parmName->text());
        emit descr->textEdited(descr->text());
    });
    QObject::connect(copyDescr, &QPushButton::clicked, [descr, title] {
        title->setText(descr->text());
        emit title->textEdited(title->text());
    });
    // The grid has already moved, so only the fields and the check boxes are refreshed here.
    QObject::connect(grid, &DataGrid::currentRowChanged, [&binder, &boxes, this](int) {
        binder.refresh();
        const int sign = cdsParm.isActive() ? cdsParm.value(u"specialSign").toInt() : 0;
        for (int i = 0; i < boxes.size(); ++i) {
            const QSignalBlocker block(boxes[i]);
            boxes[i]->setChecked((sign & admin::parmFlags()[i].bit) != 0);
        }
    });
    QObject::connect(importButton, &QToolButton::clicked, [this, &refresh] {
        importFromDb();
        refresh();
    });
    QObject::connect(withRun, &QAction::triggered, [this, &refresh] {
        runImportWizard();
        refresh();
    });
    // Does nothing to an empty or inactive cdsParm, but still refreshes.
    QObject::connect(remove, &QAction::triggered, [this, &refresh] {
        if (cdsParm.isActive() && cdsParm.recordCount() > 0)
            cdsParm.remove();
        refresh();
    });
    auto *row = buttonRow(layout);
    // Refreshes even when saveParams fails, so the form shows the state the save left behind.
    addButton(row, QStringLiteral("Ok"), [this, &dlg, &refresh, &binder] {
        if (!qv::acceptTypedValues(binder, dialogs(), &dlg))
            return;
        if (saveParams())
            dlg.accept();
        refresh();
    });
    addButton(row, QStringLiteral("Cancel"), [&dlg] { dlg.reject(); });
    refresh();
    dlg.exec();
    // The handlers above hold this function's locals.
    QObject::disconnect(grid, nullptr, nullptr, nullptr);
    grid->setDataSet(nullptr);
    // Lets the entity window redraw after the parameters have changed.
    refreshView();
}

// A three-page wizard: a test value for each parameter, the rows returned by the test run, then a
// checked list of the result's columns. Next moves forward, and on the last page its text turns to
// OK. The checked columns go to importColumns only when the wizard is accepted; a cancel returns
// false.
bool TfEntity::runImportWizard()
{
    QDialog dlg(parentWindow());
    dlg.setWindowTitle(QStringLiteral("Импорт с исполнением"));
    dlg.resize(456, 325);
    auto *layout = new QVBoxLayout(&dlg);
    auto *pages = new QStackedWidget;
    layout->addWidget(pages, 1);
    // Page 1: the parameters in colOrder order with a test value each.
    ClientDataSet tests;
    QList<qv::Field> fields = {qv::Field(QStringLiteral("parmName"), qv::FieldType::String, 30),
                               qv::Field(QStringLiteral("full_type"), qv::FieldType::String, 30),
                               qv::Field(QStringLiteral("test_value"), qv::FieldType::String, 255),
                               qv::Field(QStringLiteral("colOrder"), qv::FieldType::Integer)};
    tests.createDataSet(fields);
    {
        ClientDataSet scan;
        scan.cloneCursor(cdsParm);
        for (scan.first(); !scan.eof(); scan.next()) {
            tests.append();
            tests.setValue(u"parmName", scan.value(u"parmName"));
            tests.setValue(u"full_type", scan.value(u"full_type"));
            tests.setValue(u"colOrder", scan.value(u"colOrder"));
            tests.post();
        }
        tests.addIndex(qv::IndexDef{QStringLiteral("byOrder"), QStringLiteral("colOrder"), QString(), 0});
        tests.setIndexName(QStringLiteral("byOrder"));
        tests.mergeChangeLog();
        tests.first();
    }
    auto *testGrid = new DataGrid;
    testGrid->setColumns({column("parmName", QStringLiteral("parmName"), 120, true),
                          column("full_type", QStringLiteral("type"), 100, true),
                          column("test_value", QStringLiteral("test_value"), 150)});
    testGrid->setEditable(true);
    testGrid->setDataSet(&tests);
    pages->addWidget(testGrid);
    ClientDataSet data;
    auto *dataGrid = new DataGrid;
    pages->addWidget(dataGrid);
    auto *cols = new QListWidget;
    pages->addWidget(cols);
    auto *row = buttonRow(layout);
    QPushButton *next = nullptr;
    next = addButton(row, QStringLiteral("Next >>"), [&] {
        if (pages->currentIndex() == 0) {
            // A test value still being typed is posted before the values are read.
            if (tests.state() != qv::DataSetState::Browse)
                tests.post();
            QList<std::pair<QString, QString>> values;
            // The walk follows the byOrder index, so the values reach testArguments in colOrder
            // order.
            for (tests.first(); !tests.eof(); tests.next())
                values.push_back({tests.value(u"parmName").toString(), tests.value(u"test_value").toString()});
            QString error;
            const QString args = testArguments(values, &error);
            // An error from testArguments keeps the wizard on the first page, and so does a failed
            // testRun.
            if (!error.isEmpty()) {
                dialogs().error(dialogParent(), error);
                return;
            }
            if (!testRun(args, data))
                return;
            qv::GridColumns gc;
            for (const auto &f : data.fieldDefs())
                gc << column(f.name.toUtf8().constData(), f.name, 90, true);
            dataGrid->setColumns(gc);
            dataGrid->setDataSet(&data);
            pages->setCurrentIndex(1);
        } else if (pages->currentIndex() == 1) {
            // The list is rebuilt on every pass with each column checked; unchecking a column
            // leaves it out of the import.
            cols->clear();
            for (const auto &f : data.fieldDefs()) {
                auto *item = new QListWidgetItem(f.name, cols);
                item->setCheckState(Qt::Checked);
            }
            pages->setCurrentIndex(2);
            next->setText(QStringLiteral("Ок"));
        } else {
            dlg.accept();
        }
    });
    addButton(row, QStringLiteral("Cancel"), [&dlg] { dlg.reject(); });
    const bool ok = dlg.exec() == QDialog::Accepted;
    // tests and data are locals of this frame, so both grids let go of them first.
    testGrid->setDataSet(nullptr);
    dataGrid->setDataSet(nullptr);
    if (!ok)
        return false;
    QStringList checked;
    for (int i = 0; i < cols->count(); ++i)
        if (cols->item(i)->checkState() == Qt::Checked)
            checked << cols->item(i)->text();
    importColumns(data, checked);
    return true;
}

// Shows the entity's status groups and their statuses. loadStatuses fills two local datasets, the
// upper grid picks a group and the lower grid is filtered to that group's statuses. The window has
// only a Cancel button, and the grids are detached before the locals go.
void TfEntity::openStatusWindow()
{
    ClientDataSet groups, statuses;
    QString error;
    if (!loadStatuses(groups, statuses, &error)) {
        dialogs().error(dialogParent(), error);
        return;
    }
    QDialog dlg(parentWindow());
    dlg.setWindowTitle(QStringLiteral("Статусы сущности"));
    dlg.resize(600, 480);
    auto *layout = new QVBoxLayout(&dlg);
    qv::FieldBinder groupBinder([&groups]() -> ClientDataSet & { return groups; });
    auto *top = new QFormLayout;
    auto *gTitle = new QLineEdit;
    groupBinder.bindShown(gTitle, QStringLiteral("statusGrouppTitle"));
    top->addRow(QStringLiteral("Заголовок группы"), gTitle);
    auto *gDescr = new QLineEdit;
    groupBinder.bindShown(gDescr, QStringLiteral("statusGrouppDescr"));
    top->addRow(QStringLiteral("Описание группы"), gDescr);
    auto *parm = new QLineEdit;
    parm->setReadOnly(true);
    top->addRow(QStringLiteral("Поле обьекта"), parm);
    layout->addLayout(top);
    auto *groupGrid = new DataGrid;
    groupGrid->setColumns({column("statusGrouppTitle", QStringLiteral("заголовок группы"), 200),
                           column("img_code", QStringLiteral("иконка"), 60)});
    groupGrid->setDataSet(&groups);
    layout->addWidget(groupGrid);
    auto *panel = new TFlGrpPanel(&dlg);
    panel->Caption().setText(QStringLiteral("Набор значений"));
    auto *pl = new QVBoxLayout(panel->body());
    auto *statusGrid = new DataGrid;
    statusGrid->setColumns({column("statusSortOrder", QStringLiteral("порядок"), 60),
                            column("statusCondition", QStringLiteral("статус"), 180),
                            column("statusTitle", QStringLiteral("значение"), 120),
                            column("lineColor", QStringLiteral("иконка / цвет"), 80)});
    statusGrid->setDataSet(&statuses);
    pl->addWidget(statusGrid);
    qv::FieldBinder statusBinder([&statuses]() -> ClientDataSet & { return statuses; });
    auto *sf = new QFormLayout;
    for (const auto &[label, field] :
         {std::pair{"условие", "statusCondition"}, std::pair{"значение", "statusTitle"},
          std::pair{"подсказка", "statusHint"}, std::pair{"описание", "statusDescr"},
          std::pair{"цвет строки", "lineColor"}, std::pair{"иконка", "img_code"}}) {
        auto *e = new QLineEdit;
        statusBinder.bindShown(e, QString::fromUtf8(field));
        sf->addRow(QString::fromUtf8(label), e);
    }
    pl->addLayout(sf);
    layout->addWidget(panel, 1);
    auto *row = buttonRow(layout);
    addButton(row, QStringLiteral("Cancel"), [&dlg] { dlg.reject(); });
    // Each group shows its own statuses.
    auto follow = [&, this] {
        const QVariant id = groups.isActive() ? groups.value(u"statusGroupp_id") : QVariant();
        statuses.setFilterCallback([id](const ClientDataSet &ds) {
            return !qv::hasNoValue(id) && ds.value(u"statusGroupp_code").toInt() == id.toInt();
        });
        statuses.setFiltered(true);
        statuses.first();
        statusGrid->refresh();
        groupBinder.refresh();
        statusBinder.refresh();
        QString parmText;
        ClientDataSet scan;
        scan.cloneCursor(cdsParm);
        if (scan.locate(QStringLiteral("parm_id"), {groups.value(u"parm_code")}))
            parmText = scan.value(u"parmName").toString();
        parm->setText(parmText);
    };
    QObject::connect(groupGrid, &DataGrid::currentRowChanged, [&follow](int) { follow(); });
    QObject::connect(statusGrid, &DataGrid::currentRowChanged, [&statusBinder](int) { statusBinder.refresh(); });
    follow();
    dlg.exec();
    // The handlers capture follow and both binders, which die with this frame.
    QObject::disconnect(groupGrid, nullptr, nullptr, nullptr);
    QObject::disconnect(statusGrid, nullptr, nullptr, nullptr);
    groupGrid->setDataSet(nullptr);
    statusGrid->setDataSet(nullptr);
}

// ============================================================ TfFolder

TfFolder::TfFolder(QWidget *parent, qv::UiPrompter &prompts)
    : QDialog(parent)
    , m_prompts(prompts)
{
    setWindowTitle(QStringLiteral("Папки пользователей"));
    resize(760, 520);
    setSizeGripEnabled(true);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *bar = new QToolBar;
    // Actions 0 to 3 map in act to promote, demote, moveUp and moveDown, and index 4 posts the row
    // being edited.
    const char *captions[] = {"Уменьшить уровень", "Увеличить уровень", "Переместить вверх", "Переместить вниз"};
    for (int i = 0; i < 4; ++i)
        connect(bar->addAction(QString::fromUtf8(captions[i])), &QAction::triggered, this, [this, i] { act(i); });
    connect(bar->addAction(QStringLiteral("✓")), &QAction::triggered, this, [this] { act(4); });
    bar->setMinimumWidth(bar->sizeHint().width()); // no action hidden behind the overflow button
    left->addWidget(bar);
    m_view = new QTreeWidget;
    m_view->setColumnCount(3);
    m_view->setHeaderLabels({QStringLiteral("Папка"), QStringLiteral("Группа"), QStringLiteral("Польз")});
    m_view->header()->resizeSection(0, 165);
    m_view->header()->resizeSection(1, 50);
    m_view->header()->resizeSection(2, 50);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(m_view);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    // The binder is allocated on the heap because m_showRow keeps using it after the constructor
    // returns; it is deleted when the dialog is destroyed.
    qv::FieldBinder *binder = new qv::FieldBinder([this]() -> ClientDataSet & { return cdsFld; });
    auto *entity = new TFlGrpPanel(this);
    entity->Caption().setText(QStringLiteral(" Сущность"));
    auto *ef = new QFormLayout(entity->body());
    for (const auto &[label, field] :
         {std::pair{"Название", "entTitle"}, std::pair{"Имя", "entName"}, std::pair{"тип", "entType"},
          std::pair{"источник", "ecName"}, std::pair{"Описание", "entDescr"}}) {
        auto *e = new QLineEdit;
        binder->bindShown(e, QString::fromUtf8(field));
        ef->addRow(QString::fromUtf8(label), e);
    }
    right->addWidget(entity);
    auto *folderPanel = new TFlGrpPanel(this);
    folderPanel->Caption().setText(QStringLiteral(" Папка"));
    auto *ff = new QFormLayout(folderPanel->body());
    for (const auto &[label, field] : {std::pair{"текст папки", "folderText"}, std::pair{"название", "folderTitle"},
                                       std::pair{"описание", "folderDescr"}}) {
        auto *e = new QLineEdit;
        binder->bindText(e, QString::fromUtf8(field));
        ff->addRow(QString::fromUtf8(label), e);
    }
    auto *query = new QPlainTextEdit;
    query->setWordWrapMode(QTextOption::WordWrap);
    // m_building stops the write while m_showRow fills the memo, and nothing is written when no
    // node is current.
    connect(query, &QPlainTextEdit::textChanged, this, [this, query] {
        if (m_building || !cdsFld.isActive() || !m_current)
            return;
        if (cdsFld.state() == qv::DataSetState::Browse)
            cdsFld.edit();
        cdsFld.setValue(u"folderQuery", query->toPlainText());
    });
    ff->addRow(QStringLiteral("запрос"), query);
    auto *icon = new QPushButton(QStringLiteral("..."));
    connect(icon, &QPushButton::clicked, this, [this] { pickIcon(); });
    qv::openPickerWithKeys(icon);
    ff->addRow(QStringLiteral("иконка"), icon);
    auto *filters = new TFlGrpPanel(this);
    filters->Caption().setText(QStringLiteral("  фильтр  "));
    auto *filterForm = new QFormLayout(filters->body());
    for (const auto &[label, field] : {std::pair{"общий", "folderFilter"}, std::pair{"группы", "groupp_filter"},
                                       std::pair{"пользов", "user_filter"}}) {
        auto *e = new QLineEdit;
        binder->bindText(e, QString::fromUtf8(field));
        filterForm->addRow(QString::fromUtf8(label), e);
    }
    ff->addRow(filters);
    right->addWidget(folderPanel, 1);
    layout->addLayout(right, 1);
    m_showRow = [this, binder, query] {
        m_building = true;
        binder->refresh();
        query->setPlainText(cdsFld.isActive() && m_current ? cdsFld.value(u"folderQuery").toString() : QString());
        m_building = false;
    };
    connect(this, &QObject::destroyed, [binder] { delete binder; });
    // A new selection is refused while cdsFld is in Edit or Insert. The previous item is restored
    // with signals blocked, so this handler is not run again. Events fired while rebuild clears
    // the view are ignored.
    connect(m_view, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
        if (m_building)
            return;
        // rebuild stores each node's pointer in the item's UserRole data.
        auto *node = now ? static_cast<admin::FolderNode *>(now->data(0, Qt::UserRole).value<void *>()) : nullptr;
        if (!selectNode(node)) {
            const QSignalBlocker block(m_view);
            m_view->setCurrentItem(before);
        }
    });
}

// Reads the rows for key into cdsFld through a temporary Link, builds the tree and runs the
// dialog. Nothing opens when the catalog is empty or the read or the load fails. m_folder is held
// only for the run, so pickIcon can reach the icon editor.
void TfFolder::EditFolders(IFolder *folder, int key, admin::FolderOwner owner)
{
    m_folder = folder;
    // Closing first keeps the rows of an earlier call out of this load.
    cdsFld.close();
    admin::Link link;
    link.attach(folder);
    const QString cat = link.catalog();
    ClientDataSet reply;
    if (!cat.isEmpty() &&
        link.open(admin::foldersText(cat, key, owner), &reply) &&
        qv::loadIntoFields(cdsFld, admin::folderFields(), reply.packet()) && cdsFld.isActive()) {
        admin::IconStore::instance().loadImages(folder);
        // Maps each row's img_code to its position in the IconStore that loadImages has just
        // filled; an unknown code yields an index that rebuild does not draw.
        m_tree.build(cdsFld, [](const QVariant &code) { return admin::IconStore::instance().indexOf(code); });
        rebuild();
        selectNode(m_tree.first());
        qv::fitWindowToScreen(this);
        exec();
    }
    m_folder = nullptr;
}

// Returns false, changing nothing, while the current row is being edited or inserted; otherwise
// moves cdsFld to the node's row and shows it.
bool TfFolder::selectNode(admin::FolderNode *node)
{
    if (cdsFld.state() == qv::DataSetState::Edit || cdsFld.state() == qv::DataSetState::Insert)
        return false;
    m_current = node;
    if (node)
        cdsFld.gotoBookmark(node->row);
    if (m_showRow)
        m_showRow();
    return true;
}

// Indices 0 to 3 move the current node and rebuild only when the move applied. Any other index
// posts a pending edit and copies the posted folderText into the node, so the tree shows the new
// text. When the post fails, its error is shown instead.
void TfFolder::act(int action)
{
    bool moved = false;
    switch (action) {
    case 0: moved = m_tree.promote(m_current); break;
    case 1: moved = m_tree.demote(m_current); break;
    case 2: moved = m_tree.moveUp(m_current); break;
    case 3: moved = m_tree.moveDown(m_current); break;
    default:
        if (cdsFld.state() == qv::DataSetState::Edit || cdsFld.state() == qv::DataSetState::Insert) {
            if (!cdsFld.post())
                m_prompts.error(this, cdsFld.errorText());
            else if (m_current)
                m_current->text = cdsFld.value(u"folderText").toString();
            rebuild();
        }
        return;
    }
    if (moved)
        rebuild();
}

// Recreates every item from the nodes. m_building keeps currentItemChanged from selecting anything
// while items vanish, and the current node's new item is made current again.
void TfFolder::rebuild()
{
    m_building = true;
    m_view->setUpdatesEnabled(false);
    m_view->clear();
    QTreeWidgetItem *current = nullptr;
    const admin::IconStore &icons = admin::IconStore::instance();
    std::function<void(QTreeWidgetItem *, std::vector<std::unique_ptr<admin::FolderNode>> &)> add =
        [&](QTreeWidgetItem *parent, std::vector<std::unique_ptr<admin::FolderNode>> &level) {
            for (auto &node : level) {
                auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_view);
                item->setText(0, node->text);
                // Moves only shift unique_ptrs between vectors, so the node a stored pointer names
                // stays alive while m_tree holds it.
                item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(node.get())));
                // An index of -1, or one beyond the store's icons, leaves the item without an
                // icon.
                if (node->image >= 0 && node->image < icons.count())
                    item->setIcon(0, QIcon(QPixmap::fromImage(icons.icon(node->image))));
                if (node.get() == m_current)
                    current = item;
                add(item, node->children);
            }
        };
    add(nullptr, m_tree.roots());
    m_view->expandAll();
    // The designed width cuts the deeper folder names: the column takes what they need.
    const int designed = m_view->columnWidth(0);
    // The column keeps at least its designed width and grows when the names need more.
    m_view->resizeColumnToContents(0);
    if (m_view->columnWidth(0) < designed)
        m_view->setColumnWidth(0, designed);
    if (current)
        m_view->setCurrentItem(current);
    m_view->setUpdatesEnabled(true);
    m_building = false;
}

// On OK, the chosen img_id goes into img_code of the current folder row, entering edit mode if it
// was browsing. The node's image becomes that id's position in the IconStore.
void TfFolder::pickIcon()
{
    if (!m_current)
        return;
    TfImage2 editor(this, m_prompts);
    if (!editor.EditIcons(m_folder))
        return;
    // cdsImg's cursor is still on the row that was current when OK was pressed.
    const QVariant key = editor.cdsImg.value(u"img_id");
    if (cdsFld.state() == qv::DataSetState::Browse)
        cdsFld.edit();
    cdsFld.setValue(u"img_code", key);
    m_current->image = admin::IconStore::instance().indexOf(key);
    rebuild();
}

// ============================================================ TfImage2

TfImage2::TfImage2(QWidget *parent, qv::UiPrompter &prompts)
    : QDialog(parent)
    , m_prompts(prompts)
{
    setWindowTitle(QStringLiteral("Иконки и значки"));
    resize(625, 342);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_grid = new DataGrid;
    // Both of the first two columns show img_id: the first as a number, and the second through
    // IconCellDelegate as the picture with its position in the store.
    GridColumn icon = column("img_id", QStringLiteral("иконка"), 50, true);
    m_grid->setColumns({column("img_id", QStringLiteral("ID"), 40, true), icon,
                        column("imgGroupp", QStringLiteral("группа"), 120),
                        column("imgDescr", QStringLiteral("описание"), 200)});
    m_grid->setEditable(true);
    m_grid->view()->setItemDelegateForColumn(1, new IconCellDelegate(m_grid));
    top->addWidget(m_grid, 1);
    auto *pictures = new QVBoxLayout;
    QList<QPair<QLabel *, QString>> boxes;
    for (const auto &[label, field] : {std::pair{"16x16", "img16x16"}, std::pair{"24x24", "img24x24"},
                                       std::pair{"32x32", "img32x32"}}) {
        pictures->addWidget(new QLabel(QString::fromUtf8(label)));
        auto *box = new QPushButton;
        box->setFixedSize(40, 40);
        const QString f = QString::fromUtf8(field);
        // f is copied into the lambda, so each button loads a file into its own picture field.
        connect(box, &QPushButton::clicked, this, [this, f] { loadPicture(f.toUtf8().constData()); });
        pictures->addWidget(box);
        auto *shown = new QLabel;
        boxes << QPair<QLabel *, QString>{shown, f};
        pictures->addWidget(shown);
    }
    pictures->addStretch();
    top->addLayout(pictures);
    layout->addLayout(top, 1);
    auto *nav = new QToolBar;
    auto act = [this, nav](const QString &t, const std::function<void()> &f) {
        connect(nav->addAction(t), &QAction::triggered, this, [this, f] {
            f();
            m_grid->refresh();
            m_showRow();
        });
    };
    act(QStringLiteral("|<"), [this] { cdsImg.first(); });
    act(QStringLiteral("<"), [this] { cdsImg.prior(); });
    act(QStringLiteral(">"), [this] { cdsImg.next(); });
    act(QStringLiteral(">|"), [this] { cdsImg.last(); });
    act(QStringLiteral("+"), [this] { cdsImg.append(); });
    act(QStringLiteral("-"), [this] { cdsImg.remove(); });
    act(QStringLiteral("^"), [this] { cdsImg.edit(); });
    act(QStringLiteral("✓"), [this] { cdsImg.leaveRow(); });
    act(QStringLiteral("✗"), [this] { cdsImg.cancel(); });
    layout->addWidget(nav);
    auto *row = buttonRow(layout);
    addButton(row, QStringLiteral("Cancel"), [this] { reject(); });
    // Moves the shared store's cursor to the same row, so readers of the store see the chosen
    // icon.
    addButton(row, QStringLiteral("Ok"), [this] {
        auto &store = admin::IconStore::instance();
        store.cdsImages.gotoBookmark(cdsImg.bookmark());
        accept();
    });
    // Decodes each of the three picture fields for its label; empty or undecodable bytes give an
    // empty pixmap.
    m_showRow = [this, boxes] {
        for (const auto &[label, field] : boxes) {
            const QByteArray bytes = cdsImg.isActive() ? cdsImg.value(field).toByteArray() : QByteArray();
            label->setPixmap(QPixmap::fromImage(QImage::fromData(bytes)));
        }
    };
    connect(m_grid, &DataGrid::currentRowChanged, this, [this](int) { m_showRow(); });
}

// Loads the shared image list when it is not yet active and returns false if it still is not.
// cdsImg is a clone cursor over the store's rows. beforePost saves the row through m_link, and
// afterPost finds the row in the store, then adds its icon when the id is new or replaces it
// otherwise.
bool TfImage2::EditIcons(IFolder *folder)
{
    auto &store = admin::IconStore::instance();
    m_link.attach(folder);
    if (!store.cdsImages.isActive())
        store.loadImages(folder);
    if (!store.cdsImages.isActive()) {
        m_link.detach();
        return false;
    }
    cdsImg.cloneCursor(store.cdsImages);
    cdsImg.events().beforePost = [this](ClientDataSet &ds) { return admin::saveIcon(m_link, ds); };
    cdsImg.events().afterPost = [](ClientDataSet &ds) {
        auto &s = admin::IconStore::instance();
        s.cdsImages.gotoBookmark(ds.bookmark());
        if (s.indexOf(s.cdsImages.value(u"img_id")) < 0)
            s.addImage();
        else
            s.replaceImage();
    };
    m_grid->setDataSet(&cdsImg);
    m_showRow();
    const bool ok = exec() == QDialog::Accepted;
    m_grid->setDataSet(nullptr);
    // The link is attached to folder only while the editor runs.
    m_link.detach();
    return ok;
}

// Every close passes here, including OK, Cancel and the window's close button. With a row in Edit
// or Insert, a No answer keeps the window open.
void TfImage2::done(int result)
{
    if ((cdsImg.state() == qv::DataSetState::Edit || cdsImg.state() == qv::DataSetState::Insert) &&
        !m_prompts.question(this, QStringLiteral("Закрыть окно без сохранения?")))
        return;
    QDialog::done(result);
}

// The file's bytes go into the field unchanged; m_showRow then decodes them for display.
void TfImage2::loadPicture(const char *field)
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("Bitmaps (*.bmp);;All files (*)"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qv::UiPrompter::standard().error(this, QStringLiteral("Не удалось прочитать файл %1.").arg(path));
        return;
    }
    if (cdsImg.state() == qv::DataSetState::Browse)
        cdsImg.edit();
    cdsImg.setValue(QString::fromUtf8(field), f.readAll());
    m_showRow();
}
