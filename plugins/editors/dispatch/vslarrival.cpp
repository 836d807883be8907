/*
 * Describes the vessel-call record and builds a dialog over it. arrivalSpec gives the editor its
 * key, its three stored procedures, the field list, the save parameters, the fields a copy empties
 * and four pickers, and ArrivalEditor is built from that description. TfVslArrival lays out two
 * panels of edits bound to those fields. In the flag edit and the two agent edits, the Delete key
 * runs the matching clear method of the editor through runCommand. The form chains a fixed tab
 * order over its edits. The save-to-file command goes to the entry point of an external command
 * library: the one given with setCommandLibrary if there is one, otherwise the shared one.
 */
#include "vslarrival.h"
#include "qvReadingOrder.h"

#include "arrivalStatus.h"
#include "docwords.h"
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

using namespace qv::words;

namespace dispatch {

RecordSpec arrivalSpec()
{
    RecordSpec desc;
    desc.keyField = s("arrival_id");
    desc.getProc = s("dspVesselArrival_get");
    desc.saveProc = s("dspVesselArrival_save");
    desc.dropProc = s("dspVesselArrival_drop");
    // flag_a2code is the only field built directly as a fixed-width field of two characters; num,
    // str and when cover the rest, and str takes the maximum length.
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
    // The third argument is empty here and for the flag, while both agent pickers pass "agent_role
    // = 1" in that place.
    PickerSpec vessel{s("dbeVehicleR"), DocID_Vehicles, QString(), s("vehicle_ename"),
                      {{s("vehicle_ename"), s("vehicle_ename")}, {s("vehicle_rname"), s("vehicle_rname")}}};
    PickerSpec flag{s("dbeFlag"), DocID_Countries, QString(), s("flag_a2code"),
                    {{s("country_a2id"), s("flag_a2code")},
                     {s("country_rname"), s("flag_rname")},
                     {s("country_ename"), s("flag_ename")}}};
    // The import and export agent pickers share the document type, filter and caption; they differ
    // only in their object name and in the record fields on their side.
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
    // TfVslArrival asks for each picker by the first string of its spec, such as dbeFlag.
    desc.pickers = {vessel, flag, impAgent, expAgent};
    return desc;
}

// Keeps the order of the arrivalStatuses table and pairs each caption with its value as decimal
// text, so a value of 3 is stored as "3". An empty table gives an empty list.
QList<QPair<QString, QString>> statusChoices()
{
    QList<QPair<QString, QString>> out;
    for (const TArrivalStatusInfo &st : arrivalStatuses)
        out.push_back({s(st.caption), QString::number(st.value)});
    return out;
}

qv::CommandLibrary &arrivalCommands()
{
    // A function-local static is built on the first call and then shared by every form that was
    // given no library of its own; C++11 makes that first construction happen once even across
    // threads.
    static qv::CommandLibrary lib(s("qv_arrivalcmd.dll"), "VslArrivalExtExecute");
    return lib;
}

// ============================================================================ ArrivalEditor

ArrivalEditor::ArrivalEditor()
    : RecordEditor(arrivalSpec())
{
}

// After the shape check, the single value is read as a 64-bit integer. A value that does not
// convert, such as text or null, fails, and so does 0. Any other number, including a negative one,
// counts as a successful drop.
bool ArrivalEditor::dropReplyOk(qv::ClientDataSet &reply)
{
    if (!reply.isActive() || reply.fieldCount() != 1 || reply.recordCount() != 1)
        return false;
    // Moves to the only row before reading, so the result does not depend on where the cursor was
    // left.
    reply.first();
    bool ok = false;
    const qlonglong result = reply.value(0).toLongLong(&ok);
    return ok && result != 0;
}

// Puts the open record into edit state and then sets each named field to null in list order. It
// stops at the first field that refuses: fields before it stay cleared and the record stays in
// edit. With no open record it returns false, and an empty list returns true after only entering
// edit.
bool ArrivalEditor::clearFields(std::initializer_list<const char *> list)
{
    if (!m_doc.isActive() || !m_doc.edit())
        return false;
    for (const char *name : list)
        if (!m_doc.setValue(s(name), qv::nullVariant()))
            return false;
    return true;
}

// Each method empties the code and both names of one reference together, so when every step
// succeeds no name is left next to an empty code.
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
    // Only a Delete press with no modifier is caught; Shift+Delete, Ctrl+Delete and every other
    // event go on to the base filter. Returning true keeps the key from the edit, so the edit's
    // own deletion of text never runs.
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
    : RecordForm(std::make_unique<dispatch::ArrivalEditor>())
{
    window()->setObjectName(s("TfVslArrival"));
    window()->setWindowTitle(s("Судозаход"));
    // Sizes are in pixels: the window opens wider than its minimum width.
    window()->setMinimumWidth(482);
    window()->resize(586, 400);

    auto *vessel = addPanel(s("Судно"));
    m_vehicleR = addPicker(vessel, s("&наименование русское"), s("vehicle_rname"), picker(s("dbeVehicleR")), true);
    // The English name edit is renamed here so that tabOrder can find it by this object name.
    addText(vessel, s("&наименование англий"), s("vehicle_ename"))->setObjectName(s("dbeVehicleE"));

    auto *call = addPanel(s("Данные по судозаходу"));
    // The owner is a two-line memo rather than a line edit, so it is built, bound and added to the
    // panel's form layout by hand.
    m_owner = new QPlainTextEdit(call->body());
    m_owner->setObjectName(s("dbeVehicleOwner"));
    // With false, Qt lets a Tab press insert a tab character in the memo instead of moving focus.
    m_owner->setTabChangesFocus(false);
    m_owner->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The height holds exactly two text lines. For example, a line spacing of 16, a document
    // margin of 4 and a frame width of 1 give 16*2 + (4*2 + 1*2) + 4 = 46 pixels.
    const int margins = int(m_owner->document()->documentMargin()) * 2 + m_owner->frameWidth() * 2;
    m_owner->setFixedHeight(m_owner->fontMetrics().lineSpacing() * 2 + margins + 4);
    // Only the English owner name has an edit here; vehicleOwner_code and vehicleOwner_rname are
    // saved but not shown on this form.
    binder().bindMemo(m_owner, s("vehicleOwner_ename"));
    formOf(call)->addRow(s("судовладелец"), m_owner);

    m_flag = addPicker(call, s("флаг"), s("flag_ename"), picker(s("dbeFlag")));
    // The filter's parent is the edit it watches, so it is deleted along with the edit. The bool
    // that clearFlag returns is ignored.
    m_flag->installEventFilter(new DeleteKeyFilter(m_flag, [this] { runCommand([this] { editor().clearFlag(); }); }));
    addText(call, s("капитан"), s("driverName"));

    m_impAgent = addPicker(call, s("агент на приходе"), s("impAgent_ename"), picker(s("dbeImpAgent")), true);
    m_impAgent->installEventFilter(new DeleteKeyFilter(m_impAgent, [this] { runCommand([this] { editor().clearImpAgent(); }); }));
    m_expAgent = addPicker(call, s("агент на отходе"), s("expAgent_ename"), picker(s("dbeExpAgent")), true);
    m_expAgent->installEventFilter(new DeleteKeyFilter(m_expAgent, [this] { runCommand([this] { editor().clearExpAgent(); }); }));

    addDate(call, s("дата прихода"), s("arive_date"), true);
    addDate(call, s("дата ген. акта"), s("genAct_date"), false);
    addText(call, s("имп. парох. дело №"), s("impFolderNumber"));
    addDate(call, s("дата отхода"), s("sailing_date"), true);
    addDate(call, s("дата манифеста"), s("manifest_date"), false);
    addText(call, s("эксп. парох. дело №"), s("expFolderNumber"));
    // The combo's object name is what tabOrder uses to find it.
    auto *status = addChoice(call, s("статус"), s("arrivalStatus"), dispatch::statusChoices());
    status->setObjectName(s("dbcArrivalStatus"));

    // The ellipsis buttons belong to their edits: the keyboard passes them by.
    for (QToolButton *button : window()->findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::NoFocus);
    // The window keeps this order when it opens, too.
    const QList<QWidget *> order = tabOrder();
    // Links each widget to the next one, so n widgets make n-1 links and the status combo ends the
    // chain.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    qv::keepTabOrder(order);
    setFixedDialog();
}

// The downcast has no runtime check. It holds because the constructor hands RecordForm an
// ArrivalEditor.
dispatch::ArrivalEditor &TfVslArrival::editor()
{
    return static_cast<dispatch::ArrivalEditor &>(RecordForm::editor());
}

// The order follows the layout from top to bottom. Edits built by addText and addDate are found
// under their field name as object name, except the English vessel name, which was renamed. A name
// with no matching child puts a null in the list.
QList<QWidget *> TfVslArrival::tabOrder() const
{
    QList<QWidget *> order{m_vehicleR, window()->findChild<QLineEdit *>(s("dbeVehicleE")), m_owner, m_flag,
                           window()->findChild<QLineEdit *>(s("driverName")), m_impAgent, m_expAgent};
    // The dates come in pairs, matching the layout: arrival and general act before the import file
    // number, then sailing and manifest before the export file number.
    for (const char *name : {"arive_date", "genAct_date"})
        order << dateEdit(s(name));
    order << window()->findChild<QLineEdit *>(s("impFolderNumber"));
    for (const char *name : {"sailing_date", "manifest_date"})
        order << dateEdit(s(name));
    order << window()->findChild<QLineEdit *>(s("expFolderNumber"))
          << window()->findChild<QComboBox *>(s("dbcArrivalStatus"));
    return order;
}

// Returns null when no QLineEdit child carries the field name as its object name.
QLineEdit *TfVslArrival::dateEdit(const QString &field) const
{
    return window()->findChild<QLineEdit *>(field);
}

// Offers save-to-file when count is 1 or more; 0 or a negative count offers nothing.
int32_t TfVslArrival::extraCommands(int count)
{
    return count >= 1 ? cmdDocSaveToFile : 0;
}

int32_t TfVslArrival::otherCommand(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res)
{
    if (cmd != cmdDocSaveToFile)
        return resUnsupported;
    // A library set with setCommandLibrary takes the place of the shared one.
    qv::CommandLibrary &lib = m_commands ? *m_commands : dispatch::arrivalCommands();
    // The library acts on the selected calls; what it does it reports itself.
    if (TExtExecute entry = lib.entry(); entry && editor().selectionOpen())
        entry(cmd, param1, param2, folder, &res);
    // Once the command is save-to-file, the result is resOk even when the entry did not resolve,
    // or no selection was open and nothing was called.
    return resOk;
}
