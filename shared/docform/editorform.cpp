#include "editorform.h"

#include "qvUiPrompter.h"
#include "qvWindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

QColor readOnlyColor(const QPalette &palette)
{
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    const QColor window = palette.color(QPalette::Active, QPalette::Base);
    return QColor((face.red() + window.red()) / 2, (face.green() + window.green()) / 2,
                  (face.blue() + window.blue()) / 2);
}

void tintReadOnly(QWidget *edit)
{
    QPalette pal = edit->palette();
    const QColor c = readOnlyColor(pal);
    pal.setColor(QPalette::Base, c);
    edit->setPalette(pal);
    edit->setAutoFillBackground(true);
}

void tintTaggedEdits(QWidget *form)
{
    for (QWidget *w : form->findChildren<QWidget *>())
        if (w->property("tag").toInt() == -1 && w->property("tag").isValid())
            tintReadOnly(w);
}

// ============================================================================ FieldBinder

namespace {
// A date as users write it: "dd.mm.yyyy", with "hh:mm" when it has a time.
QString dateText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QDateTime dt = v.toDateTime();
    return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                    : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

// A long value shows its beginning.
void showText(QLineEdit *edit, const QVariant &v)
{
    if (hasNoValue(v))
        edit->setText(QString());
    else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        edit->setText(dateText(v));
    else
        edit->setText(v.toString());
    edit->setCursorPosition(0);
}

// The typed text of a date field: "dd.mm.yyyy" or "dd.mm.yyyy hh:mm"; null
// while the text is not a whole date yet.
QVariant typedDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"dd.MM.yyyy hh:mm", "d.M.yyyy h:mm", "dd.MM.yyyy", "d.M.yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return nullVariant();
}
} // namespace

FieldBinder::FieldBinder(std::function<ClientDataSet &()> data)
    : m_data(std::move(data))
{
}

void FieldBinder::write(QWidget *from, const QString &field, const QVariant &value)
{
    if (m_updating)
        return;
    ClientDataSet &ds = m_data();
    if (!ds.isActive())
        return;
    if (ds.edit())
        ds.setValue(field, value);
    // Others may have changed with it (the defaults of a new record).
    m_updating = true;
    for (const Binding &b : m_bindings)
        if (b.widget != from)
            b.show(ds.value(b.field));
    m_updating = false;
}

void FieldBinder::bindText(QLineEdit *edit, const QString &field)
{
    m_bindings.push_back({edit, field, [edit](const QVariant &v) { showText(edit, v); }});
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit, field](const QString &text) {
        const ClientDataSet &ds = m_data();
        const int at = ds.fieldIndex(field);
        const bool isDate = at >= 0 && (ds.field(at).type == FieldType::DateTime || ds.field(at).type == FieldType::Date);
        write(edit, field, text.isEmpty() ? nullVariant() : isDate ? typedDate(text) : QVariant(text));
    });
}

void FieldBinder::bindShown(QLineEdit *edit, const QString &field)
{
    edit->setReadOnly(true);
    m_bindings.push_back({edit, field, [edit](const QVariant &v) { showText(edit, v); }});
}

void FieldBinder::bindMemo(QPlainTextEdit *edit, const QString &field)
{
    m_bindings.push_back({edit, field, [edit](const QVariant &v) {
                              edit->setPlainText(hasNoValue(v) ? QString() : v.toString());
                          }});
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this, edit, field] {
        const QString text = edit->toPlainText();
        write(edit, field, text.isEmpty() ? nullVariant() : QVariant(text));
    });
}

void FieldBinder::bindCheck(QCheckBox *box, const QString &field, const QString &checked, const QString &unchecked)
{
    m_bindings.push_back({box, field, [box, checked](const QVariant &v) {
                              box->setChecked(!hasNoValue(v) && v.toString().trimmed() == checked);
                          }});
    QObject::connect(box, &QCheckBox::clicked, box, [this, box, field, checked, unchecked](bool on) {
        write(box, field, on ? checked : unchecked);
    });
}

void FieldBinder::bindChoice(QComboBox *box, const QString &field, const QList<QPair<QString, QString>> &items)
{
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    m_bindings.push_back({box, field, [box](const QVariant &v) {
                              box->setCurrentIndex(hasNoValue(v) ? -1 : box->findData(v.toString().trimmed()));
                          }});
    QObject::connect(box, &QComboBox::activated, box, [this, box, field](int index) {
        write(box, field, index < 0 ? nullVariant() : box->itemData(index));
    });
}

void FieldBinder::refresh()
{
    ClientDataSet &ds = m_data();
    m_updating = true;
    for (const Binding &b : m_bindings)
        b.show(ds.isActive() ? ds.value(b.field) : QVariant());
    m_updating = false;
}

// ============================================================================ EditorForm

// Live forms of this library; their windows are dropped before the application object goes.
struct FormRegistry
{
    static std::vector<EditorForm *> &forms()
    {
        static std::vector<EditorForm *> list;
        return list;
    }
    static void dropWindows()
    {
        for (EditorForm *form : forms())
            form->dropWindow();
    }
};

EditorWindow::EditorWindow(std::function<bool()> mayClose)
    : m_mayClose(std::move(mayClose))
{
}

void EditorWindow::done(int result)
{
    if (m_mayClose && !m_mayClose())
        return;
    QDialog::done(result);
}

EditorForm::EditorForm()
    : m_binder([this]() -> ClientDataSet & { return docEditor().document(); })
{
    if (FormRegistry::forms().empty())
        qAddPostRoutine(&FormRegistry::dropWindows);
    FormRegistry::forms().push_back(this);

    m_window = std::make_unique<EditorWindow>([this] { return docEditor().closeQuery(dialogs()); });
    auto *top = new QVBoxLayout(m_window.get());
    m_body = new QVBoxLayout;
    top->addLayout(m_body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("Ок"), m_window.get());
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_apply = new QPushButton(QStringLiteral("Применить"), m_window.get());
    m_apply->setObjectName(QStringLiteral("btnApply"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"), m_window.get());
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);

    QObject::connect(m_ok, &QPushButton::clicked, m_window.get(), [this] {
        const auto close = docEditor().pressOk(dialogs());
        refreshView();
        if (close == DocumentEditor::Close::Ok)
            m_window->accept();
    });
    QObject::connect(m_apply, &QPushButton::clicked, m_window.get(), [this] {
        docEditor().pressApply(dialogs());
        refreshView();
    });
    QObject::connect(m_cancel, &QPushButton::clicked, m_window.get(), &QDialog::reject);
}

EditorForm::~EditorForm()
{
    auto &list = FormRegistry::forms();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    dropWindow();
}

void EditorForm::dropWindow()
{
    // A window left over once the application is gone is not touched: Qt has
    // already taken down what it would need to go away cleanly.
    if (QCoreApplication::instance())
        m_window.reset();
    else
        (void)m_window.release();
}

void EditorForm::refreshView()
{
    m_binder.refresh();
}

void EditorForm::setFixedDialog()
{
    m_window->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QvHandle EditorForm::windowHandle()
{
    return m_window && m_window->internalWinId() ? reinterpret_cast<QvHandle>(static_cast<QWidget *>(m_window.get()))
                                                 : 0;
}

void EditorForm::aboutToShow(int32_t)
{
    if (!m_window)
        return;
    refreshView();
    qv::fitWindowToScreen(m_window.get());
    if (const QScreen *screen = m_window->screen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    if (m_firstFocus)
        m_firstFocus->setFocus();
}

bool EditorForm::runModal()
{
    return m_window && UiPrompter::standard().exec(*m_window) == QDialog::Accepted;
}

bool EditorForm::confirm(const QString &question)
{
    QMessageBox box(QMessageBox::Question, m_window ? m_window->windowTitle() : QString(), question,
                    QMessageBox::Yes | QMessageBox::No, m_window.get());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void EditorForm::showError(const QString &text)
{
    UiPrompter::standard().error(m_window.get(), text);
}

void EditorForm::showInfo(const QString &text)
{
    UiPrompter::standard().information(m_window.get(), text);
}

TFlGrpPanel *EditorForm::addPanel(const QString &caption)
{
    auto *panel = new TFlGrpPanel(m_window.get());
    panel->Caption().setText(caption);
    panel->setAlign(alTop);
    panel->setAutoSize(true);
    new QFormLayout(panel->body());
    m_body->addWidget(panel);
    return panel;
}

QFormLayout *EditorForm::formOf(TFlGrpPanel *panel)
{
    // A form may put the rows of a tall panel inside a scrolling area of its body.
    if (auto *form = qobject_cast<QFormLayout *>(panel->body()->layout()))
        return form;
    return panel->body()->findChild<QFormLayout *>();
}

void EditorForm::fieldLength(QLineEdit *edit, const QString &field)
{
    for (const Field &f : docEditor().document().fieldDefs())
        if (f.name.compare(field, Qt::CaseInsensitive) == 0 && isTextType(f.type) && f.size > 0)
            edit->setMaxLength(f.size);
}

QLineEdit *EditorForm::addText(TFlGrpPanel *panel, const QString &label, const QString &field)
{
    auto *edit = new QLineEdit(panel->body());
    edit->setObjectName(field);
    fieldLength(edit, field);
    m_binder.bindText(edit, field);
    formOf(panel)->addRow(label, edit);
    return edit;
}

QPlainTextEdit *EditorForm::addMemo(TFlGrpPanel *panel, const QString &label, const QString &field, int lines)
{
    auto *edit = new QPlainTextEdit(panel->body());
    edit->setObjectName(field);
    edit->setTabChangesFocus(true);
    const QFontMetrics fm(edit->font());
    edit->setMinimumHeight(fm.lineSpacing() * lines + 2 * (edit->frameWidth() + int(edit->document()->documentMargin())));
    edit->setMaximumHeight(edit->minimumHeight());
    m_binder.bindMemo(edit, field);
    formOf(panel)->addRow(label, edit);
    return edit;
}

QLineEdit *EditorForm::addShown(TFlGrpPanel *panel, const QString &label, const QString &field)
{
    auto *edit = new QLineEdit(panel->body());
    edit->setObjectName(field);
    m_binder.bindShown(edit, field);
    formOf(panel)->addRow(label, edit);
    return edit;
}

QCheckBox *EditorForm::addCheck(TFlGrpPanel *panel, const QString &label, const QString &field, const QString &checked,
                                const QString &unchecked)
{
    auto *box = new QCheckBox(label, panel->body());
    box->setObjectName(field);
    m_binder.bindCheck(box, field, checked, unchecked);
    formOf(panel)->addRow(QString(), box);
    return box;
}

QComboBox *EditorForm::addChoice(TFlGrpPanel *panel, const QString &label, const QString &field,
                                 const QList<QPair<QString, QString>> &items)
{
    auto *box = new QComboBox(panel->body());
    box->setObjectName(field);
    m_binder.bindChoice(box, field, items);
    formOf(panel)->addRow(label, box);
    return box;
}

QLineEdit *EditorForm::addPicker(TFlGrpPanel *panel, const QString &label, const QString &field, const PickerSpec &picker)
{
    auto *row = new QWidget(panel->body());
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(picker.name);
    m_binder.bindShown(edit, field);
    auto *button = new QToolButton(row);
    button->setObjectName(picker.name + QStringLiteral("Button"));
    button->setText(QStringLiteral("…"));
    lay->addWidget(edit, 1);
    lay->addWidget(button);
    const PickerSpec copy = picker;
    QObject::connect(button, &QToolButton::clicked, m_window.get(), [this, copy] {
        docEditor().pick(copy, this);
        refreshView();
    });
    formOf(panel)->addRow(label, row);
    return edit;
}

// ============================================================================ RecordForm

RecordForm::RecordForm(RecordSpec desc)
    : m_editor(std::move(desc))
{
}

const PickerSpec &RecordForm::picker(const QString &name) const
{
    for (const PickerSpec &p : m_editor.desc().pickers)
        if (p.name == name)
            return p;
    static const PickerSpec none;
    return none;
}

// ============================================================================ HeaderItemsForm

HeaderItemsForm::HeaderItemsForm(RecordSpec header, ItemSpec items)
    : m_editor(std::move(header), std::move(items))
{
}

DataGrid *HeaderItemsForm::addItemsGrid(const GridColumns &columns)
{
    m_grid = new DataGrid(window());
    m_grid->setObjectName(QStringLiteral("grdItems"));
    m_grid->setEditable(true);
    m_grid->setColumns(columns);
    m_grid->setDataSet(&m_editor.items());
    QObject::connect(m_grid, &DataGrid::dataSetError, window(), [this](const QString &text) { dialogs().showError(text); });
    body()->addWidget(m_grid, 1);
    return m_grid;
}

void HeaderItemsForm::refreshView()
{
    EditorForm::refreshView();
    if (m_grid)
        m_grid->refresh();
}

} // namespace qv
