#include "vslarrival.h"

#include "arrivalStatus.h"
#include "uDocID.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using qv::Field;
using qv::FieldType;
using qv::PickerSpec;
using qv::RecordSpec;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
Field str(const char *name, int size) { return Field(s(name), FieldType::String, size); }
Field num(const char *name) { return Field(s(name), FieldType::Integer); }
Field when(const char *name) { return Field(s(name), FieldType::DateTime); }
QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << s(n);
    return out;
}

const char *const kDateFormat = "dd/MM/yyyy";
const char *const kDateTimeFormat = "dd/MM/yyyy HH:mm";

} // namespace

namespace dispatch {

RecordSpec arrivalSpec()
{
    RecordSpec desc;
    desc.keyField = s("arrival_id");
    desc.getProc = s("dspVesselArrival_get");
    desc.saveProc = s("dspVesselArrival_save");
    desc.dropProc = s("dspVesselArrival_drop");
    desc.fields = {num("arrival_id"),
                   num("arrivalStatus"),
                   Field(s("flag_a2code"), FieldType::FixedChar, 2),
                   str("flag_rname", 100),
                   str("flag_ename", 100),
                   str("vehicle_ename", 30),
                   str("vehicle_rname", 30),
                   when("arive_date"),
                   when("sailing_date"),
                   when("manifest_date"),
                   when("genAct_date"),
                   str("driverName", 100),
                   num("vehicleOwner_code"),
                   str("vehicleOwner_ename", 100),
                   str("vehicleOwner_rname", 100),
                   num("expAgent_code"),
                   str("expAgent_ename", 100),
                   str("expAgent_rname", 100),
                   num("impAgent_code"),
                   str("impAgent_ename", 100),
                   str("impAgent_rname", 100),
                   str("expFolderNumber", 15),
                   str("impFolderNumber", 15)};
    // The flag's names are shown only; the database takes them from the country.
    desc.saveParams = names({"arrival_id", "arrivalStatus", "flag_a2code", "vehicle_ename", "vehicle_rname",
                             "arive_date", "sailing_date", "manifest_date", "genAct_date", "driverName",
                             "vehicleOwner_code", "vehicleOwner_ename", "vehicleOwner_rname", "expAgent_code",
                             "expAgent_ename", "expAgent_rname", "impAgent_code", "impAgent_ename", "impAgent_rname",
                             "expFolderNumber", "impFolderNumber"});
    // A copy is the next call of the same vessel: its dates and files are its own.
    desc.copyClears = names({"arive_date", "sailing_date", "manifest_date", "genAct_date", "impFolderNumber",
                             "expFolderNumber"});
    PickerSpec vessel{s("dbeVehicleR"), DocID_Vehicles, QString(), s("vehicle_ename"),
                      {{s("vehicle_ename"), s("vehicle_ename")}, {s("vehicle_rname"), s("vehicle_rname")}}};
    PickerSpec flag{s("dbeFlag"), DocID_Countries, QString(), s("flag_a2code"),
                    {{s("country_a2id"), s("flag_a2code")},
                     {s("country_rname"), s("flag_rname")},
                     {s("country_ename"), s("flag_ename")}}};
    PickerSpec impAgent{s("dbeImpAgent"), DocID_Partners, s("agent_role = 1"), s("impAgent_code"),
                        {{s("partner_id"), s("impAgent_code")},
                         {s("partner_ename"), s("impAgent_ename")},
                         {s("partner_ename"), s("impAgent_rname")}},
                        s("Агент")};
    PickerSpec expAgent{s("dbeExpAgent"), DocID_Partners, s("agent_role = 1"), s("expAgent_code"),
                        {{s("partner_id"), s("expAgent_code")},
                         {s("partner_ename"), s("expAgent_ename")},
                         {s("partner_ename"), s("expAgent_rname")}},
                        s("Агент")};
    desc.pickers = {vessel, flag, impAgent, expAgent};
    return desc;
}

QList<QPair<QString, QString>> statusChoices()
{
    QList<QPair<QString, QString>> out;
    for (const TArrivalStatusInfo &st : arrivalStatuses)
        out.push_back({s(st.caption), QString::number(st.value)});
    return out;
}

QString dateEditMask(bool withTime)
{
    // Optional digits: a blank or half-typed date still ends the editing, and
    // parseDateText decides what it is.
    return withTime ? s("00/00/0000 00:00;_") : s("00/00/0000;_");
}

QVariant parseDateText(const QString &text, bool withTime, bool *ok)
{
    QString digits = text;
    digits.remove(u'_').remove(u'/').remove(u':').remove(u' ');
    if (digits.isEmpty()) {
        *ok = true;
        return qv::nullVariant();
    }
    const QString trimmed = text.trimmed();
    if (withTime) {
        const QDateTime dt = QDateTime::fromString(trimmed, s(kDateTimeFormat));
        if (dt.isValid()) {
            *ok = true;
            return dt;
        }
        // A date typed without its time stands for midnight.
        const QString datePart = trimmed.left(10);
        QString rest = trimmed.mid(10);
        rest.remove(u'_').remove(u':').remove(u' ');
        const QDate d = QDate::fromString(datePart, s(kDateFormat));
        if (d.isValid() && rest.isEmpty()) {
            *ok = true;
            return QDateTime(d, QTime(0, 0));
        }
        *ok = false;
        return {};
    }
    const QDate d = QDate::fromString(trimmed.left(10), s(kDateFormat));
    *ok = d.isValid() && trimmed.size() <= 10;
    return *ok ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

QString dateText(const QVariant &value, bool withTime)
{
    if (qv::hasNoValue(value))
        return QString();
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return QString();
    return dt.toString(s(withTime ? kDateTimeFormat : kDateFormat));
}

qv::CommandLibrary &arrivalCommands()
{
    static qv::CommandLibrary lib(s("qv_arrivalcmd.dll"), "VslArrivalExtExecute");
    return lib;
}

// ============================================================================ ArrivalEditor

ArrivalEditor::ArrivalEditor()
    : RecordEditor(arrivalSpec())
{
}

bool ArrivalEditor::dropDocument()
{
    const QString key = selectedKeyLiteral();
    if (key == QLatin1String("null"))
        return false;
    const QString sql = m_sql.call(m_spec.dropProc, s(" @arrival_id =") + key);
    QByteArray reply;
    if (!m_sql.open(sql, &reply))
        return false;
    m_buffer.close();
    if (!m_buffer.loadPacket(reply) || m_buffer.fieldCount() != 1 || m_buffer.recordCount() != 1)
        return false;
    m_buffer.first();
    bool ok = false;
    const qlonglong result = m_buffer.value(0).toLongLong(&ok);
    if (!ok || result == 0)
        return false;
    return recordKey(m_selected.value(m_keyField));
}

bool ArrivalEditor::clearFields(std::initializer_list<const char *> list)
{
    if (!m_doc.isActive() || !m_doc.edit())
        return false;
    for (const char *name : list)
        if (!m_doc.setValue(s(name), qv::nullVariant()))
            return false;
    return true;
}

bool ArrivalEditor::clearFlag() { return clearFields({"flag_a2code", "flag_rname", "flag_ename"}); }
bool ArrivalEditor::clearImpAgent() { return clearFields({"impAgent_code", "impAgent_ename", "impAgent_rname"}); }
bool ArrivalEditor::clearExpAgent() { return clearFields({"expAgent_code", "expAgent_rname", "expAgent_ename"}); }

} // namespace dispatch

// ============================================================================ TfVslArrival

namespace {

// Runs an action instead of the Delete key in one edit.
class DeleteKeyFilter : public QObject
{
public:
    DeleteKeyFilter(QObject *parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
            && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

TfVslArrival::TfVslArrival()
{
    window()->setObjectName(s("TfVslArrival"));
    window()->setWindowTitle(s("Судозаход"));
    window()->setMinimumWidth(482);
    window()->resize(586, 400);

    auto *vessel = addPanel(s("Судно"));
    m_vehicleR = new QLineEdit(vessel->body());
    m_vehicleR->setMaxLength(30);
    binder().bindText(m_vehicleR, s("vehicle_rname"));
    addPickerEdit(vessel, s("&наименование русское"), m_vehicleR, picker(s("dbeVehicleR")));
    addText(vessel, s("&наименование англий"), s("vehicle_ename"))->setObjectName(s("dbeVehicleE"));

    auto *call = addPanel(s("Данные по судозаходу"));
    m_owner = new QPlainTextEdit(call->body());
    m_owner->setObjectName(s("dbeVehicleOwner"));
    m_owner->setTabChangesFocus(false);
    m_owner->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_owner->setFixedHeight(m_owner->fontMetrics().lineSpacing() * 2 + 12);
    QObject::connect(m_owner, &QPlainTextEdit::textChanged, m_owner, [this] {
        if (m_showing)
            return;
        qv::ClientDataSet &doc = m_editor.document();
        if (!doc.isActive() || !doc.edit())
            return;
        const QString text = m_owner->toPlainText();
        doc.setValue(s("vehicleOwner_ename"), text.isEmpty() ? qv::nullVariant() : QVariant(text.left(100)));
    });
    formOf(call)->addRow(s("судовладелец"), m_owner);

    m_flag = addPicker(call, s("флаг"), s("flag_ename"), picker(s("dbeFlag")));
    m_flag->installEventFilter(new DeleteKeyFilter(m_flag, [this] {
        m_editor.clearFlag();
        refreshView();
    }));
    addText(call, s("капитан"), s("driverName"));

    m_impAgent = new QLineEdit(call->body());
    m_impAgent->setMaxLength(100);
    binder().bindText(m_impAgent, s("impAgent_ename"));
    addPickerEdit(call, s("агент на приходе"), m_impAgent, picker(s("dbeImpAgent")));
    m_impAgent->installEventFilter(new DeleteKeyFilter(m_impAgent, [this] {
        m_editor.clearImpAgent();
        refreshView();
    }));
    m_expAgent = new QLineEdit(call->body());
    m_expAgent->setMaxLength(100);
    binder().bindText(m_expAgent, s("expAgent_ename"));
    addPickerEdit(call, s("агент на отходе"), m_expAgent, picker(s("dbeExpAgent")));
    m_expAgent->installEventFilter(new DeleteKeyFilter(m_expAgent, [this] {
        m_editor.clearExpAgent();
        refreshView();
    }));

    addDate(call, s("дата прихода"), s("arive_date"), true);
    addDate(call, s("дата ген. акта"), s("genAct_date"), false);
    addText(call, s("имп. парох. дело №"), s("impFolderNumber"));
    addDate(call, s("дата отхода"), s("sailing_date"), true);
    addDate(call, s("дата манифеста"), s("manifest_date"), false);
    addText(call, s("эксп. парох. дело №"), s("expFolderNumber"));
    auto *status = addChoice(call, s("статус"), s("arrivalStatus"), dispatch::statusChoices());
    status->setObjectName(s("dbcArrivalStatus"));

    // The ellipsis buttons belong to their edits: the keyboard passes them by.
    for (QToolButton *button : window()->findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::NoFocus);
    const QList<QWidget *> order = tabOrder();
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFixedDialog();
}

QList<QWidget *> TfVslArrival::tabOrder() const
{
    QList<QWidget *> order{m_vehicleR, window()->findChild<QLineEdit *>(s("dbeVehicleE")), m_owner, m_flag,
                           window()->findChild<QLineEdit *>(s("driverName")), m_impAgent, m_expAgent};
    for (const char *name : {"arive_date", "genAct_date"})
        order << dateEdit(s(name));
    order << window()->findChild<QLineEdit *>(s("impFolderNumber"));
    for (const char *name : {"sailing_date", "manifest_date"})
        order << dateEdit(s(name));
    order << window()->findChild<QLineEdit *>(s("expFolderNumber"))
          << window()->findChild<QComboBox *>(s("dbcArrivalStatus"));
    return order;
}

const PickerSpec &TfVslArrival::picker(const QString &name) const
{
    for (const PickerSpec &p : m_editor.desc().pickers)
        if (p.name == name)
            return p;
    static const PickerSpec none;
    return none;
}

QWidget *TfVslArrival::addPickerEdit(TFlGrpPanel *panel, const QString &label, QLineEdit *edit, const PickerSpec &desc)
{
    auto *row = new QWidget(panel->body());
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    edit->setParent(row);
    edit->setObjectName(desc.name);
    auto *button = new QToolButton(row);
    button->setObjectName(desc.name + s("Button"));
    button->setText(s("…"));
    lay->addWidget(edit, 1);
    lay->addWidget(button);
    const PickerSpec copy = desc;
    QObject::connect(button, &QToolButton::clicked, window(), [this, copy] {
        m_editor.pick(copy, this);
        refreshView();
    });
    formOf(panel)->addRow(label, row);
    // The label's accelerator goes to the edit, not to the row around it.
    if (auto *caption = qobject_cast<QLabel *>(formOf(panel)->labelForField(row)))
        caption->setBuddy(edit);
    return row;
}

QLineEdit *TfVslArrival::addDate(TFlGrpPanel *panel, const QString &label, const QString &field, bool withTime)
{
    auto *edit = new QLineEdit(panel->body());
    edit->setObjectName(field);
    edit->setInputMask(dispatch::dateEditMask(withTime));
    m_dates.push_back({edit, field, withTime});
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, edit, field, withTime] {
        writeDate(edit, field, withTime);
    });
    formOf(panel)->addRow(label, edit);
    return edit;
}

void TfVslArrival::writeDate(QLineEdit *edit, const QString &field, bool withTime)
{
    if (m_showing)
        return;
    qv::ClientDataSet &doc = m_editor.document();
    if (!doc.isActive())
        return;
    bool ok = false;
    const QVariant value = dispatch::parseDateText(edit->text(), withTime, &ok);
    if (!ok) {
        dialogs().showError(s("Неверная дата: ") + edit->text());
        refreshView();
        return;
    }
    const QVariant current = doc.isEmpty() ? qv::nullVariant() : doc.value(field);
    if (qv::hasNoValue(value) && qv::hasNoValue(current))
        return;
    if (!qv::hasNoValue(value) && !qv::hasNoValue(current) && value.toDateTime() == current.toDateTime())
        return;
    if (doc.edit())
        doc.setValue(field, value);
}

QLineEdit *TfVslArrival::dateEdit(const QString &field) const
{
    for (const DateBinding &d : m_dates)
        if (d.field == field)
            return d.edit;
    return nullptr;
}

void TfVslArrival::refreshView()
{
    EditorForm::refreshView();
    m_showing = true;
    qv::ClientDataSet &doc = m_editor.document();
    const bool has = doc.isActive() && !doc.isEmpty();
    const QVariant owner = has ? doc.value(s("vehicleOwner_ename")) : QVariant();
    m_owner->setPlainText(qv::hasNoValue(owner) ? QString() : owner.toString());
    for (const DateBinding &d : m_dates)
        d.edit->setText(dispatch::dateText(has ? doc.value(d.field) : QVariant(), d.withTime));
    m_showing = false;
}

int32_t TfVslArrival::extraCommands(int count)
{
    return count >= 1 ? cmdDocSaveToFile : 0;
}

int32_t TfVslArrival::otherCommand(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res)
{
    if (cmd != cmdDocSaveToFile)
        return resUnsupported;
    qv::CommandLibrary &lib = m_commands ? *m_commands : dispatch::arrivalCommands();
    // The library acts on the selected calls; what it does it reports itself.
    if (TExtExecute entry = lib.entry(); entry && m_editor.selectionOpen())
        entry(cmd, param1, param2, folder, &res);
    return resOk;
}
