/*
 * Builds the password-change dialog and runs its OK step. PasswordChange checks the three fields
 * and builds the statement, which the navigator executes through the gate. The dialog accepts only
 * after that succeeds and the success message has been shown.
 */
#include "fchangepsw.h"

#include "qvUiPrompter.h"
#include "passwordchange.h"
#include "qvIntrf.h"
#include "qvGate.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfChangePsw::TfChangePsw(INavigator &nav, qv::UiPrompter &dialogs, QWidget *parent)
    : QDialog(parent), m_nav(nav), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("fChangePsw"));
    setWindowTitle(QStringLiteral("Смена пользовательского пароля"));
    // All three edits mask their input and get object names, so they can be looked up by name.
    auto makeEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edCurPsw = makeEdit("edCurPsw");
    edNewPsw = makeEdit("edNewPsw");
    edConfirm = makeEdit("edConfirm");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Текущий пароль"), edCurPsw);
    form->addRow(QStringLiteral("Новый пароль *"), edNewPsw);
    form->addRow(QStringLiteral("Подтверждение"), edConfirm);
    auto *buttons = new QDialogButtonBox(this);
    // ActionRole rather than AcceptRole, so clicking OK does not close the dialog by itself;
    // btnOkClick decides.
    QPushButton *ok = buttons->addButton(QStringLiteral("Ок"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    // The Cancel button's RejectRole makes the box emit rejected, which is wired to reject.
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TfChangePsw::btnOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("* длина пароля 6 и более символов"), this));
    layout->addWidget(buttons);
}

void TfChangePsw::btnOkClick()
{
    // An empty string means all checks passed; otherwise the message is shown and the dialog stays
    // open with the fields as typed.
    const QString error = qv::PasswordChange::Check(edCurPsw->text(), edNewPsw->text(), edConfirm->text());
    if (!error.isEmpty()) {
        m_dialogs.error(this, error);
        return;
    }
    // The UTF-8 bytes are held in a local so the pointer passed to OpenQuery stays valid for the
    // whole call.
    QByteArray sql = qv::PasswordChange::Statement(edCurPsw->text(), edNewPsw->text()).toUtf8();
    const char *data = nullptr;
    const char *errorText = nullptr;
    const bool ok = m_nav.OpenQuery(sql.constData(), data, errorText, gateModeExecute, true, false);
    // The statement is built from both passwords, so its bytes are overwritten with zeros as soon
    // as the call returns.
    sql.fill('\0');
    if (!ok)
        return; // the error window has shown the gate's text
    m_dialogs.information(this, qv::PasswordChange::SuccessMessage());
    // Accepting only after the message means the caller sees Accepted just for a completed change.
    accept();
}
