#include "rfforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The date stands for "no date" in a date edit.
const QDate kNoDate(1899, 12, 30);

} // namespace

// ============================================================================ TfRefClient

TfRefClient::TfRefClient()
{
    window()->setObjectName(s("TfRefClient"));
    window()->setWindowTitle(s("Карточка клиента"));
    window()->resize(621, 514);

    auto *ru = addPanel(s("Данные на русском языке"));
    addText(ru, s("наименование"), s("partner_rname"));
    addText(ru, s("краткое"), s("partner_rsname"));
    addText(ru, s("адрес краткий"), s("partner_rsaddress"));
    addMemo(ru, s("адрес полный"), s("partner_raddress"), true);

    auto *en = addPanel(s("Данные на английском языке"));
    addText(en, s("наименование"), s("partner_ename"));
    addText(en, s("краткое"), s("partner_esname"));
    addText(en, s("адрес краткий"), s("partner_esaddress"));
    addMemo(en, s("адрес полный"), s("partner_eaddress"), false);

    auto *other = addPanel(s("Прочии сведения"));
    addPicker(other, s("холдинг"), s("holding_rname"), m_editor.desc().pickers.first());
    addText(other, s("ИНН"), s("partner_ITN"));
    // The save carries no accounting code: a box open to typing would lose
    // every edit made in it, so it only shows the stored code.
    qv::tintReadOnly(addShown(other, s("код 1С"), s("partner_1Cid")));
    addText(other, s("таможня"), s("partner_cstmDeptName"));
    addText(other, s("код"), s("partner_cstmDeptCode"));
    addText(other, s("ЗТК / СВХ"), s("partner_cstmStrgName"));

    auto *roles = addPanel(s("Роль клиента"));
    for (const auto &role : partner_roles::kRoles) {
        auto *box = new QCheckBox(s(role.caption), roles->body());
        box->setObjectName(s(role.flagField));
        const partner_roles::Role bit = role.bit;
        QObject::connect(box, &QCheckBox::clicked, box, [this, bit](bool on) {
            if (!m_showing)
                m_editor.setRole(bit, on);
            refreshView();
        });
        formOf(roles)->addRow(QString(), box);
        m_roles.append({box, bit});
    }
    addCheck(roles, s("архив"), s("partner_archiveSign"));
}

QPlainTextEdit *TfRefClient::addMemo(TFlGrpPanel *panel, const QString &label, const QString &field, bool wrap)
{
    auto *memo = new QPlainTextEdit(panel->body());
    memo->setObjectName(field);
    memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memo->setTabChangesFocus(false);
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 12);
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this, memo, field] {
        if (m_showing)
            return;
        qv::ClientDataSet &ds = m_editor.document();
        if (!ds.isActive() || !ds.edit())
            return;
        const QString text = memo->toPlainText();
        ds.setValue(field, text.isEmpty() ? qv::nullVariant() : QVariant(text));
    });
    formOf(panel)->addRow(label, memo);
    m_memos.append({memo, field});
    return memo;
}

void TfRefClient::refreshView()
{
    EditorForm::refreshView();
    m_showing = true;
    qv::ClientDataSet &ds = m_editor.document();
    for (const auto &[box, role] : m_roles) {
        int flag = 0;
        for (const auto &info : partner_roles::kRoles)
            if (info.bit == role && ds.isActive())
                flag = ds.value(s(info.flagField)).toInt();
        box->setChecked(flag == 1);
    }
    for (const auto &[memo, field] : m_memos) {
        const QVariant v = ds.isActive() ? ds.value(field) : QVariant();
        const QString text = qv::hasNoValue(v) ? QString() : v.toString();
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    }
    m_showing = false;
}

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
{
    window()->setObjectName(s("TfAgreement"));
    window()->setWindowTitle(s("Договор"));
    window()->setMinimumWidth(592);

    auto *general = addPanel(s("Общие сведения"));
    QLineEdit *number = addText(general, s("&номер"), s("agrNumber"));
    m_date = new QDateEdit(general->body());
    m_date->setObjectName(s("agrStartDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(s("dd.MM.yyyy"));
    m_date->setMinimumDate(kNoDate);
    m_date->setSpecialValueText(s(" "));
    m_date->setDate(kNoDate);
    QObject::connect(m_date, &QDateEdit::dateChanged, m_date, [this](const QDate &date) {
        if (m_showing)
            return;
        qv::ClientDataSet &ds = m_editor.document();
        if (!ds.isActive() || !ds.edit())
            return;
        ds.setValue(s("agrStartDate"), date == kNoDate ? qv::nullVariant() : QVariant(QDateTime(date, QTime(0, 0))));
    });
    formOf(general)->addRow(s("&дата"), m_date);
    QComboBox *status = addChoice(general, s("статус"), s("agrStatus"), roadfreight::statusChoices());
    status->setObjectName(s("cmbStatus"));
    const auto &pickers = m_editor.headerSpec().pickers;
    QLineEdit *client = addPicker(general, s("&клиент"), s("client_rname"), pickers.at(0));
    QLineEdit *executor = addPicker(general, s("&контрагент"), s("executor_rname"), pickers.at(1));
    QWidget::setTabOrder(status, client);
    QWidget::setTabOrder(client, number);
    QWidget::setTabOrder(number, m_date);
    QWidget::setTabOrder(m_date, executor);

    auto *lines = addPanel(s("Список услуг"));
    m_grid = new qv::DataGrid(lines->body());
    m_grid->setObjectName(s("dbgServices"));
    m_grid->setEditable(true);
    auto column = [](const char *field, const char *title, bool readOnly, bool button) {
        qv::GridColumn c;
        c.fieldName = s(field);
        c.title = s(title);
        c.readOnly = readOnly;
        c.editButton = button;
        c.autoFit = true;
        return c;
    };
    qv::GridColumn remark = column("agrService_rem", "примечание", false, false);
    remark.visible = false;
    m_grid->setColumns({column("service_rname", "наименование услуги", true, true),
                        column("comerCargo_name", "груз по договору|наименование", true, true),
                        column("comerCargo_nativeCode", "груз по договору|код", true, false),
                        column("serviceAmount", "обьем услуги", false, false), remark});
    m_grid->setDataSet(&m_editor.items());
    QObject::connect(m_grid, &qv::DataGrid::dataSetError, window(), [this](const QString &text) { dialogs().showError(text); });
    QObject::connect(m_grid, &qv::DataGrid::editButtonClicked, window(), [this](const QString &field) { gridButton(field); });
    formOf(lines)->addRow(m_grid);
    lines->setAutoSize(false);
    lines->setMinimumHeight(220);
}

void TfAgreement::gridButton(const QString &fieldName)
{
    if (fieldName == QLatin1String("service_rname")) {
        if (m_editor.pickLine(roadfreight::servicePicker(), this) != resOk)
            return;
    } else if (fieldName == QLatin1String("comerCargo_name")) {
        m_editor.pickLine(roadfreight::cargoPicker(), this);
    }
    refreshView();
}

void TfAgreement::refreshView()
{
    EditorForm::refreshView();
    m_showing = true;
    qv::ClientDataSet &ds = m_editor.document();
    const QVariant v = ds.isActive() ? ds.value(s("agrStartDate")) : QVariant();
    m_date->setDate(qv::hasNoValue(v) ? kNoDate : v.toDateTime().date());
    m_showing = false;
    if (m_grid)
        m_grid->refresh();
}
