/*
 * Builds the windows of the partner card, the contract cargo and service cards and the contract
 * editor on the common record and header-and-lines forms. Each constructor names and sizes its
 * window, adds titled panels and binds each edit to a field of its editor's description. Pickers
 * are looked up by the names those descriptions gave them. On the partner card, one check box per
 * role sends clicks to PartnerEditor::setRole, and refreshView then sets every box from the
 * calculated flags; m_showing is raised while it does so. The contract window fixes the tab order,
 * keeps the picker buttons off the keyboard path and gives the service-line grid its columns and
 * pickers.
 */
#include "rfforms.h"
#include "docwords.h"
#include "qvReadingOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv::words;

// ============================================================================ TfRefClient

TfRefClient::TfRefClient()
    : RecordForm(std::make_unique<PartnerEditor>())
{
    window()->setObjectName(s("TfRefClient"));
    window()->setWindowTitle(s("Карточка клиента"));
    window()->resize(621, 514);

    auto *ru = addPanel(s("Данные на русском языке"));
    addText(ru, s("наименование"), s("partner_rname"));
    addText(ru, s("краткое"), s("partner_rsname"));
    addText(ru, s("адрес краткий"), s("partner_rsaddress"));
    // The Russian full address wraps at the widget's width; the English one below does not wrap.
    addMemo(ru, s("адрес полный"), s("partner_raddress"), true);

    auto *en = addPanel(s("Данные на английском языке"));
    addText(en, s("наименование"), s("partner_ename"));
    addText(en, s("краткое"), s("partner_esname"));
    addText(en, s("адрес краткий"), s("partner_esaddress"));
    addMemo(en, s("адрес полный"), s("partner_eaddress"), false);

    auto *other = addPanel(s("Прочии сведения"));
    // The holding is chosen through the "dbeHolding" picker that partnerSpec set up, and the name
    // shown here is filled by it.
    addPicker(other, s("холдинг"), s("holding_rname"), picker(s("dbeHolding")));
    addText(other, s("ИНН"), s("partner_ITN"));
    // The save carries no accounting code: a box open to typing would lose
    // every edit made in it, so it only shows the stored code.
    qv::tintReadOnly(addShown(other, s("код 1С"), s("partner_1Cid")));
    addText(other, s("таможня"), s("partner_cstmDeptName"));
    addText(other, s("код"), s("partner_cstmDeptCode"));
    addText(other, s("ЗТК / СВХ"), s("partner_cstmStrgName"));

    auto *roles = addPanel(s("Роль клиента"));
    for (const auto &role : partner_roles::kRoles) {
        // Each box is named after its flag field, for example "icf_shipper".
        auto *box = new QCheckBox(s(role.caption), roles->body());
        box->setObjectName(s(role.flagField));
        const partner_roles::Role bit = role.bit;
        // The box's own tick is not what is kept: the editor changes the bit, then refreshView
        // sets the box from the stored flag, so a click that setRole refuses, such as one with no
        // active record, is undone on screen.
        QObject::connect(box, &QCheckBox::clicked, box, [this, bit](bool on) {
            // While refreshView is setting the boxes, a click signal leaves the record alone.
            if (!m_showing)
                editor().setRole(bit, on);
            refreshView();
        });
        formOf(roles)->addRow(QString(), box);
        m_roles.append({box, bit});
    }
    addCheck(roles, s("архив"), s("partner_archiveSign"));
}

PartnerEditor &TfRefClient::editor()
{
    // The constructor built this form on a PartnerEditor, and the static_cast relies on that.
    return static_cast<PartnerEditor &>(RecordForm::editor());
}

QPlainTextEdit *TfRefClient::addMemo(TFlGrpPanel *panel, const QString &label, const QString &field, bool wrap)
{
    auto *memo = new QPlainTextEdit(panel->body());
    memo->setObjectName(field);
    memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Tab inserts a tab character into the address instead of moving to the next box.
    memo->setTabChangesFocus(false);
    // Three lines of text with the frame and the document's margins around them.
    const int margins = int(memo->document()->documentMargin()) * 2 + memo->frameWidth() * 2;
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + margins + 4);
    binder().bindMemo(memo, field);
    formOf(panel)->addRow(label, memo);
    return memo;
}

void TfRefClient::refreshView()
{
    // The common view is refreshed first, so the flags read below come from the current record.
    EditorForm::refreshView();
    m_showing = true;
    qv::ClientDataSet &ds = editor().document();
    // Each box's role is matched to its flag field in kRoles; an inactive document leaves every
    // box clear, and only the value 1 ticks a box.
    for (const auto &[box, role] : m_roles) {
        int flag = 0;
        for (const auto &info : partner_roles::kRoles)
            if (info.bit == role && ds.isActive())
                flag = ds.value(s(info.flagField)).toInt();
        box->setChecked(flag == 1);
    }
    m_showing = false;
}

// A role without a box gives nullptr; the constructor makes a box for each of the seven roles.
QCheckBox *TfRefClient::roleBox(partner_roles::Role role) const
{
    for (const auto &[box, r] : m_roles)
        if (r == role)
            return box;
    return nullptr;
}

// ============================================================================ the two small cards

TfRefCmrCargo::TfRefCmrCargo()
    : RecordForm(roadfreight::cmrCargoSpec())
{
    window()->setObjectName(s("TfRefCmrCargo"));
    window()->setWindowTitle(s("Договорные грузы"));
    window()->resize(476, 296);
    auto *ru = addPanel(s("Наименование русское"));
    addText(ru, s("краткое"), s("comerCargo_rshort"));
    addText(ru, s("полное"), s("comerCargo_rname"));
    auto *en = addPanel(s("Наименование английское"));
    addText(en, s("краткое"), s("comerCargo_eshort"));
    addText(en, s("полное"), s("comerCargo_ename"));
    auto *other = addPanel(s("Прочии данные"));
    addText(other, s("код"), s("comerCargo_nativeCode"));
    addCheck(other, s("архив"), s("archive_sign"));
    // The stretch takes the spare height below the panels.
    body()->addStretch(1);
}

TfRefCmrService::TfRefCmrService()
    : RecordForm(roadfreight::cmrServiceSpec())
{
    window()->setObjectName(s("TfRefCmrService"));
    window()->setWindowTitle(s("Справочник услуг"));
    window()->resize(468, 262);
    auto *ru = addPanel(s("Наименование русское"));
    addText(ru, s("краткое"), s("service_rshort"));
    addText(ru, s("полное"), s("service_rname"));
    auto *en = addPanel(s("Наименование английское"));
    addText(en, s("краткое"), s("service_eshort"));
    addText(en, s("полное"), s("service_ename"));
    auto *other = addPanel(s("Прочии данные"));
    addText(other, s("код"), s("service_nCode"));
    setFixedDialog();
}

// ============================================================================ TfAgreement

TfAgreement::TfAgreement()
    : HeaderItemsForm(std::make_unique<AgreementEditor>())
{
    window()->setObjectName(s("TfAgreement"));
    window()->setWindowTitle(s("Договор"));
    window()->setMinimumWidth(592);

    auto *general = addPanel(s("Общие сведения"));
    // The & marks the letter of each label's keyboard shortcut.
    QLineEdit *number = addText(general, s("&номер"), s("agrNumber"));
    m_date = addDate(general, s("&дата"), s("agrStartDate"));
    // The drop-down shows the captions and stores the status value that goes with each, in
    // statusChoices order.
    QComboBox *status = addChoice(general, s("статус"), s("agrStatus"), roadfreight::statusChoices());
    status->setObjectName(s("cmbStatus"));
    QLineEdit *client = addPicker(general, s("&клиент"), s("client_rname"), picker(s("dbeClient")));
    QLineEdit *executor = addPicker(general, s("&контрагент"), s("executor_rname"), picker(s("dbeExecutor")));
    // The order a contract is entered in: status and client, then number and
    // date, then the counterparty; the form opens in the status. The ellipsis
    // buttons belong to their edits: the keyboard passes them by.
    for (const char *button : {"dbeClientButton", "dbeExecutorButton"})
        window()->findChild<QToolButton *>(s(button))->setFocusPolicy(Qt::NoFocus);
    qv::keepTabOrder({status, client, number, m_date, executor});

    auto *lines = addPanel(s("Список услуг"));
    // Every column fits its width automatically; readOnly and an ellipsis button are chosen per
    // column.
    auto column = [](const char *field, const char *title, bool readOnly, bool button, int width) {
        qv::GridColumn c;
        c.fieldName = s(field);
        c.title = s(title);
        c.readOnly = readOnly;
        c.editButton = button;
        c.autoFit = true;
        c.width = width;
        return c;
    };
    // The remark column is hidden, but agrService_rem is still in the line's save parameters.
    qv::GridColumn remark = column("agrService_rem", "примечание", false, false, 120);
    remark.visible = false;
    // The service and cargo names are read-only with an ellipsis: they change only through their
    // pickers. The cargo code has no button and is filled by the cargo picker.
    qv::DataGrid *grid = addItemsGrid({column("service_rname", "наименование услуги", true, true, 220),
                                       column("comerCargo_name", "груз по договору|наименование", true, true, 160),
                                       column("comerCargo_nativeCode", "груз по договору|код", true, false, 80),
                                       column("serviceAmount", "обьем услуги", false, false, 90), remark},
                                      lines);
    grid->setObjectName(s("dbgServices"));
    grid->setAutoFitColumns(true);
    // The pickers are attached by the column's field name, so each ellipsis opens its own book.
    setItemPicker(s("service_rname"), roadfreight::servicePicker());
    setItemPicker(s("comerCargo_name"), roadfreight::cargoPicker());
}

AgreementEditor &TfAgreement::editor()
{
    // The constructor built this form on an AgreementEditor, and the static_cast relies on that.
    return static_cast<AgreementEditor &>(HeaderItemsForm::editor());
}

void TfAgreement::gridButton(const QString &fieldName)
{
    // Runs the same action as the ellipsis button of that column, without a click.
    itemButton(fieldName);
}
