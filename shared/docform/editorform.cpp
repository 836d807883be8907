#include "editorform.h"

#include "fieldtext.h"
#include "qv/pickerkeys.h"
#include "qv/typedtext.h"
#include "qvReadingOrder.h"
#include "qvUiPrompter.h"
#include "qvWindowSize.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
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
// A long value shows its beginning.
void showText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

// Both without a value, or equal.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return hasNoValue(a) ? hasNoValue(b) : !hasNoValue(b) && a == b;
}

} // namespace

FieldBinder::FieldBinder(std::function<ClientDataSet &()> data)
    : m_data(std::move(data))
{
}

const Field *FieldBinder::fieldDef(const QString &name)
{
    for (const Field &f : m_data().fieldDefs())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString FieldBinder::captionOf(QWidget *widget, const QString &field) const
{
    const QString given = m_typed.value(widget).caption;
    if (!given.isEmpty())
        return given;
    // The label a form layout made for the edit (or for the row holding it).
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (QWidget *top = w->window())
            for (QLabel *label : top->findChildren<QLabel *>())
                if (label->buddy() == w && !label->text().isEmpty())
                    return QString(label->text()).remove(u'&');
    if (!widget->toolTip().isEmpty())
        return widget->toolTip();
    return field;
}

bool FieldBinder::write(QWidget *from, const QString &field, const QVariant &value)
{
    if (m_updating)
        return true;
    ClientDataSet &ds = m_data();
    if (!ds.isActive())
        return true;
    const QVariant before = ds.value(field);
    const bool ok = ds.edit() && ds.setValue(field, value);
    if (ok) {
        m_refused.remove(from);
        m_refusedOver.remove(from);
    } else {
        m_refused.insert(from, refusalNaming(ds.errorText(), field, captionOf(from, field)));
        m_refusedOver.insert(from, before);
    }
    // Others may have changed with it (the defaults of a new record); a text
    // still waiting to be mended stays as typed.
    m_updating = true;
    for (const Binding &b : m_bindings)
        if (b.widget != from && !m_refused.contains(b.widget))
            b.show(ds.value(b.field));
    m_updating = false;
    return ok;
}

void FieldBinder::writeText(QLineEdit *edit, const QString &field, const QString &text)
{
    if (m_updating || !m_data().isActive())
        return;
    const Field *def = fieldDef(field);
    if (!def) {
        write(edit, field, text.isEmpty() ? nullVariant() : QVariant(text));
        return;
    }
    QString error;
    const QVariant value = parseFieldText(*def, text, m_typed.value(edit).withTime, captionOf(edit, field), &error);
    if (!error.isEmpty()) {
        refuse(edit, field, error);
        return;
    }
    write(edit, field, value);
}

void FieldBinder::bindText(QLineEdit *edit, const QString &field, const QString &caption, bool withTime)
{
    m_typed.insert(edit, {caption, withTime});
    m_bindings.push_back({edit, field, [this, edit, field, withTime](const QVariant &v) {
                              const Field *def = fieldDef(field);
                              showText(edit, def ? fieldText(*def, v, withTime) : hasNoValue(v) ? QString() : v.toString());
                          }});
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [this, edit, field](const QString &text) { writeText(edit, field, text); });
}

void FieldBinder::type(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    for (const Binding &b : m_bindings)
        if (b.widget == edit)
            writeText(edit, b.field, text);
}

void FieldBinder::bindShown(QLineEdit *edit, const QString &field, bool withTime)
{
    edit->setReadOnly(true);
    m_bindings.push_back({edit, field, [this, edit, field, withTime](const QVariant &v) {
                              const Field *def = fieldDef(field);
                              showText(edit, def ? fieldText(*def, v, withTime) : hasNoValue(v) ? QString() : v.toString());
                          }});
}

void FieldBinder::bindMemo(QPlainTextEdit *memo, const QString &field)
{
    leaveWithControlTab(memo);
    m_bindings.push_back({memo, field, [memo](const QVariant &v) {
                              const QString text = hasNoValue(v) ? QString() : v.toString();
                              if (memo->toPlainText() != text)
                                  memo->setPlainText(text);
                          }});
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this, memo, field] {
        if (m_updating || !m_data().isActive())
            return;
        const QString text = memo->toPlainText();
        const Field *def = fieldDef(field);
        // A memo keeps what its field holds; the rest would be lost without a word.
        if (def && isTextType(def->type) && def->size > 0 && text.size() > def->size) {
            refuse(memo, field, textLongerRefusal(captionOf(memo, field), def->size));
            return;
        }
        write(memo, field, text.isEmpty() ? nullVariant() : QVariant(text));
    });
}

bool FieldBinder::firstRefused(QWidget **widget, QString *message) const
{
    ClientDataSet &ds = m_data();
    // Only a record being written must hold its required values (a new
    // record nobody typed into is not written at all).
    const bool writing = ds.isActive() && (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert);
    for (const Binding &b : m_bindings) {
        const auto it = m_refused.constFind(b.widget);
        if (it != m_refused.constEnd()) {
            *widget = b.widget;
            *message = it.value();
            return true;
        }
        // The dataset would refuse the post naming the field as it is stored;
        // the clerk knows it by its label.
        const int f = writing ? ds.fieldIndex(b.field) : -1;
        if (f >= 0 && ds.field(f).required && hasNoValue(ds.value(f))) {
            *widget = b.widget;
            *message = QStringLiteral("Поле «%1» должно иметь значение.").arg(captionOf(b.widget, b.field));
            return true;
        }
    }
    return false;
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

void FieldBinder::refuse(QWidget *widget, const QString &field, const QString &message)
{
    m_refused.insert(widget, message);
    ClientDataSet &ds = m_data();
    m_refusedOver.insert(widget, ds.isActive() ? ds.value(field) : QVariant());
}

void FieldBinder::refresh()
{
    ClientDataSet &ds = m_data();
    m_updating = true;
    for (const Binding &b : m_bindings) {
        const QVariant value = ds.isActive() ? ds.value(b.field) : QVariant();
        const auto over = m_refusedOver.constFind(b.widget);
        if (over != m_refusedOver.constEnd() && sameValue(over.value(), value))
            continue; // still to be mended: the clerk's text stays in sight
        m_refused.remove(b.widget);
        m_refusedOver.remove(b.widget);
        b.show(value);
    }
    m_updating = false;
}

void FieldBinder::reset()
{
    m_refused.clear();
    m_refusedOver.clear();
    refresh();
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

QSize BodyScrollArea::sizeHint() const
{
    const int frame = frameWidth() * 2;
    return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
}

QSize BodyScrollArea::minimumSizeHint() const
{
    // Narrower than its contents it scrolls sideways; lower, it scrolls down.
    const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
    return QSize(content.width() + frameWidth() * 2, qMin(content.height(), 120));
}

BodyScrollArea::BodyScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Tab goes from the last button to the first field, not to the area around them.
    setFocusPolicy(Qt::NoFocus);
}

EditorWindow::EditorWindow(std::function<bool()> mayClose)
    : m_mayClose(std::move(mayClose))
{
}

void EditorWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter in a grid commits the cell (its editor has seen the key already)
    // and stays there: pressing the form's "Ок" would save and close it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget())
            if (qobject_cast<QAbstractItemView *>(w)) {
                event->accept();
                return;
            }
    QDialog::keyPressEvent(event);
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

    // Every way of closing (the buttons, Esc, the window's close box) takes
    // what an open cell editor holds first, as a click on "Отмена" does by
    // taking the focus: the close question then sees the unsaved line. A cell
    // the dataset refused keeps the window open, its message shown.
    m_window = std::make_unique<EditorWindow>(
        [this] { return commitCellEdits() && docEditor().closeQuery(dialogs(), m_window.get()); });
    auto *top = new QVBoxLayout(m_window.get());
    // The panels scroll when the screen has less room than they need; the
    // buttons below them stay in sight.
    auto *scroll = new BodyScrollArea(m_window.get());
    scroll->setObjectName(QStringLiteral("formBody"));
    auto *content = new QWidget(scroll);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    top->addWidget(scroll, 1);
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
        if (!editsAccepted())
            return;
        const auto close = docEditor().pressOk(dialogs(), m_window.get());
        refreshView();
        if (close == DocumentEditor::Close::Ok)
            m_window->accept();
    });
    QObject::connect(m_apply, &QPushButton::clicked, m_window.get(), [this] {
        if (!editsAccepted())
            return;
        docEditor().pressApply(dialogs(), m_window.get());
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

namespace {

// Presses the field's "…" for its picker key, and keeps the key named in the
// field's tooltip, whatever tooltip the form gives the field after this.
class PickerKey : public QObject
{
public:
    PickerKey(QLineEdit *edit, QAbstractButton *button)
        : QObject(edit)
        , m_button(button)
    {
        nameKey(edit);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::KeyPress && isPickerKey(*static_cast<QKeyEvent *>(event))) {
            if (m_button && m_button->isEnabled() && m_button->isVisible())
                m_button->click();
            return true;
        }
        if (event->type() == QEvent::Show || event->type() == QEvent::ToolTip)
            nameKey(edit);
        return false;
    }

private:
    static void nameKey(QLineEdit *edit)
    {
        const QString tip = edit->toolTip();
        if (!tip.endsWith(kPickerKeyHint))
            edit->setToolTip(tip.isEmpty() ? kPickerKeyHint : tip + u'\n' + kPickerKeyHint);
    }

    QPointer<QAbstractButton> m_button;
};

} // namespace

void attachPickerKey(QLineEdit *edit, QAbstractButton *button)
{
    edit->installEventFilter(new PickerKey(edit, button));
    openPickerWithKeys(button);
}

bool acceptTypedValues(const FieldBinder &binder, UiPrompter &dialogs, QWidget *parent)
{
    QWidget *edit = nullptr;
    QString message;
    if (!binder.firstRefused(&edit, &message))
        return true;
    dialogs.error(parent, message);
    edit->setFocus();
    return false;
}

bool EditorForm::typedValuesAccepted()
{
    return acceptTypedValues(m_binder, dialogs(), window());
}

void EditorForm::refreshView()
{
    m_binder.refresh();
}

bool EditorForm::commitCellEdits()
{
    // A "…" button takes no focus on a click, so an open cell editor is still
    // open when its command runs: the refresh after it would throw the typed
    // text away unseen.
    if (!m_window)
        return true;
    for (DataGrid *grid : m_window->findChildren<DataGrid *>())
        if (!grid->commitCellEdit())
            return false;
    return true;
}

bool EditorForm::editsAccepted()
{
    return commitCellEdits() && typedValuesAccepted();
}

bool EditorForm::runCommand(const std::function<void()> &command)
{
    if (!editsAccepted())
        return false;
    command();
    refreshView();
    return true;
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

void EditorForm::fitEditsToTexts()
{
    const QScreen *screen = m_window->screen();
    const int widest = screen ? screen->availableGeometry().width() / 2 : 600;
    for (QLineEdit *edit : m_window->findChildren<QLineEdit *>()) {
        // The width the form gave the edit itself stays its least.
        if (!edit->property("qvOwnMinWidth").isValid())
            edit->setProperty("qvOwnMinWidth", edit->minimumWidth());
        const int own = edit->property("qvOwnMinWidth").toInt();
        const QMargins m = edit->textMargins();
        const int frame = edit->minimumSizeHint().width() - edit->fontMetrics().maxWidth();
        const int need = edit->text().isEmpty()
                             ? 0
                             : edit->fontMetrics().horizontalAdvance(edit->text()) + m.left() + m.right() + qMax(frame, 6) + 4;
        edit->setMinimumWidth(qMax(own, qMin(need, widest)));
    }
}

void EditorForm::aboutToShow(int32_t)
{
    if (!m_window)
        return;
    m_binder.reset();
    refreshView();
    fitEditsToTexts();
    // A panel that sizes itself keeps the height of its contents; when the
    // window has less, the panels scroll rather than squeeze their fields.
    for (TCustomFlGrpPanel *panel : m_window->findChildren<TCustomFlGrpPanel *>())
        if (panel->AutoSize() && !panel->Collapsed() && (panel->Align() == alTop || panel->Align() == alBottom))
            panel->setMinimumHeight(panel->sizeHint().height());
    // The size the form was drawn at is where it starts; the window grows to
    // what its texts and grids need, as far as the screen allows.
    fitWindowToScreen(m_window.get(), WindowPlace::Centre);
    // Each opening starts in the field the form names, else in its first one
    // (never where the last opening left off).
    if (m_firstFocus)
        m_firstFocus->setFocus();
    else if (QWidget *last = m_window->focusWidget())
        last->clearFocus();
}

void EditorForm::setFirstFocus(QWidget *widget)
{
    m_firstFocus = widget;
    setOpeningFocus(widget);
}

UiPrompter &EditorForm::ownDialogs()
{
    return UiPrompter::standard();
}

QWidget *EditorForm::dialogParent()
{
    return m_window.get();
}

bool EditorForm::runWindow()
{
    return m_window && dialogs().exec(*m_window) == QDialog::Accepted;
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

QLineEdit *EditorForm::addText(TFlGrpPanel *panel, const QString &label, const QString &field)
{
    auto *edit = new QLineEdit(panel->body());
    edit->setObjectName(field);
    m_binder.bindText(edit, field, QString(label).remove(u'&'));
    formOf(panel)->addRow(label, edit);
    return edit;
}

QLineEdit *EditorForm::addDate(TFlGrpPanel *panel, const QString &label, const QString &field, bool withTime)
{
    auto *row = new QWidget(panel->body());
    auto *edit = addDateEdit(row, field, withTime, QString(label).remove(u'&'));
    formOf(panel)->addRow(label, row);
    if (auto *caption = qobject_cast<QLabel *>(formOf(panel)->labelForField(row)))
        caption->setBuddy(edit);
    return edit;
}

QLineEdit *EditorForm::addDateEdit(QWidget *row, const QString &field, bool withTime, const QString &caption)
{
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(field);
    edit->setPlaceholderText(withTime ? QStringLiteral("дд.мм.гггг чч:мм") : QStringLiteral("дд.мм.гггг"));
    const QString longest = QStringLiteral("00.00.0000") + (withTime ? QStringLiteral(" 00:00") : QString());
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(longest + QStringLiteral("00")) + 12);
    m_binder.bindText(edit, field, caption, withTime);
    auto *button = new QToolButton(row);
    button->setObjectName(field + QStringLiteral("Calendar"));
    button->setText(QStringLiteral("…"));
    button->setToolTip(QStringLiteral("Календарь"));
    button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(edit, 1);
    lay->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, edit, [this, edit, withTime] { openCalendar(edit, withTime); });
    return edit;
}

QCalendarWidget *EditorForm::openCalendar(QLineEdit *edit, bool withTime)
{
    // Opens on the date in the edit, or on today when it holds none.
    const QString typed = edit->text().trimmed();
    QDateTime current = typedDateTime(typed);
    if (!current.isValid())
        current = QDateTime(QDate::fromString(typed.left(10), dateFormat(false)), QTime(0, 0), Qt::UTC);
    auto *popup = new QFrame(edit, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    auto *lay = new QVBoxLayout(popup);
    lay->setContentsMargins(1, 1, 1, 1);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    calendar->setSelectedDate(current.date().isValid() ? current.date() : QDate::currentDate());
    lay->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, popup, [this, edit, popup, current, withTime](QDate date) {
        // The time typed before stays with the new date.
        const QTime time = withTime && current.isValid() ? current.time() : QTime(0, 0);
        m_binder.type(edit, QDateTime(date, time, Qt::UTC).toString(dateFormat(withTime)));
        popup->close();
        edit->setFocus();
    });
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, &QCalendarWidget::activated);
    popup->move(edit->mapToGlobal(QPoint(0, edit->height())));
    popup->show();
    calendar->setFocus();
    return calendar;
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

QLineEdit *EditorForm::addPicker(TFlGrpPanel *panel, const QString &label, const QString &field, const PickerSpec &picker,
                                 bool editable)
{
    auto *row = new QWidget(panel->body());
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(picker.name);
    if (editable) {
        m_binder.bindText(edit, field, QString(label).remove(u'&'));
    } else {
        m_binder.bindShown(edit, field);
    }
    auto *button = new QToolButton(row);
    button->setObjectName(picker.name + QStringLiteral("Button"));
    button->setText(QStringLiteral("…"));
    lay->addWidget(edit, 1);
    lay->addWidget(button);
    const PickerSpec copy = picker;
    QObject::connect(button, &QToolButton::clicked, m_window.get(),
                     [this, copy] { runCommand([this, copy] { docEditor().pick(copy, this); }); });
    attachPickerKey(edit, button);
    formOf(panel)->addRow(label, row);
    // The label's accelerator goes to the edit, not to the row around it.
    if (auto *caption = qobject_cast<QLabel *>(formOf(panel)->labelForField(row)))
        caption->setBuddy(edit);
    return edit;
}

// ============================================================================ RecordForm

RecordForm::RecordForm(RecordSpec desc)
    : m_editor(std::make_unique<RecordEditor>(std::move(desc)))
{
}

RecordForm::RecordForm(std::unique_ptr<RecordEditor> editor)
    : m_editor(std::move(editor))
{
}

const PickerSpec &EditorForm::picker(const QString &name)
{
    for (const PickerSpec &p : docEditor().pickers())
        if (p.name == name)
            return p;
    static const PickerSpec none;
    return none;
}

// ============================================================================ HeaderItemsForm

int gridHeightForRows(const DataGrid *grid, int rows)
{
    const QFontMetrics fm(grid->font());
    // Title lines (two for a grouped title), the rows, the footer and frames.
    const int line = fm.height() + 8;
    return line * 2 + rows * line + line + 24;
}

HeaderItemsForm::HeaderItemsForm(RecordSpec header, ItemSpec items)
    : m_editor(std::make_unique<HeaderItemsEditor>(std::move(header), std::move(items)))
{
}

HeaderItemsForm::HeaderItemsForm(std::unique_ptr<HeaderItemsEditor> editor)
    : m_editor(std::move(editor))
{
}

DataGrid *HeaderItemsForm::makeItemsGrid(const GridColumns &columns, QWidget *parent)
{
    m_grid = new DataGrid(parent);
    m_grid->setObjectName(QStringLiteral("grdItems"));
    m_grid->setEditable(true);
    m_grid->setColumns(columns);
    m_grid->setDataSet(&m_editor->items());
    m_grid->setMinimumHeight(gridHeightForRows(m_grid, 5));
    // Ins, and Down under the last line, add lines by the document's rules
    // (numbered lines make room for the new one).
    m_grid->setRowAdder([this](bool atEnd) { return atEnd ? m_editor->appendItem() : m_editor->insertItem(); });
    QObject::connect(m_grid, &DataGrid::dataSetError, window(), [this](const QString &text) { dialogs().error(window(), text); });
    QObject::connect(m_grid, &DataGrid::editButtonClicked, window(), [this](const QString &field) { itemButton(field); });
    return m_grid;
}

DataGrid *HeaderItemsForm::addItemsGrid(const GridColumns &columns, TFlGrpPanel *panel)
{
    makeItemsGrid(columns, panel ? panel->body() : window());
    if (panel) {
        // The panel gives the grid whatever height the window has to spare.
        panel->setAutoSize(false);
        panel->setAlign(alClient);
        formOf(panel)->addRow(m_grid);
        formOf(panel)->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        body()->setStretchFactor(panel, 1);
    } else {
        body()->addWidget(m_grid, 1);
    }
    return m_grid;
}

void HeaderItemsForm::setItemPicker(const QString &column, const PickerSpec &picker)
{
    setItemButton(column, [this, picker] { m_editor->pickItem(picker, this); });
}

void HeaderItemsForm::setItemButton(const QString &column, std::function<void()> action)
{
    for (auto &[name, held] : m_itemButtons)
        if (name == column) {
            held = std::move(action);
            return;
        }
    m_itemButtons.append({column, std::move(action)});
}

void HeaderItemsForm::itemButton(const QString &column)
{
    for (const auto &[name, action] : m_itemButtons)
        if (name == column) {
            runCommand(action);
            return;
        }
}

void HeaderItemsForm::refreshView()
{
    EditorForm::refreshView();
    if (m_grid)
        m_grid->refresh();
}

} // namespace qv
