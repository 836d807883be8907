/*
 * The log-in dialog: a name, a password, and an integrated-security box that locks both fields. It
 * also shows input-language and Caps Lock indicators read from KeyboardState. An application-wide
 * event filter, installed only while the dialog is shown, keeps those indicators current, and a
 * tooltip balloon at the password field warns on show. LoginWindowPrompt prepares the window, runs
 * it modally through the prompter and copies the entries out on accept. Errors go through the
 * shared ErrorWindow.
 */
#include "flogin.h"

#include "qvReadingOrder.h"
#include "qvUiPrompter.h"
#include "ferrormessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

namespace {
// How long the keyboard balloon stays up, in milliseconds.
constexpr int kBalloonMs = 3000;

// White bold text on the given background, so a red background flags a state.
void colourIndicator(QLabel *label, const QColor &background)
{
    label->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; background: %1; padding: 1px 3px; }")
                             .arg(background.name()));
}
} // namespace

TfLogin::TfLogin(qv::KeyboardState &keyboard, QWidget *parent) : QDialog(parent), m_keyboard(keyboard)
{
    setObjectName(QStringLiteral("fLogin"));
    setWindowTitle(QStringLiteral("Авторизация"));
    edUserName = new QComboBox(this);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edUserName->setEditable(true);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    cbIntegratedSecurity = new QCheckBox(QStringLiteral("пароль Windows"), this);
    cbIntegratedSecurity->setObjectName(QStringLiteral("cbIntegratedSecurity"));
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblLang = new QLabel(QStringLiteral("EN"), this);
    lblLang->setObjectName(QStringLiteral("lblLang"));
    lblCaps = new QLabel(QStringLiteral("Caps Lock"), this);
    lblCaps->setObjectName(QStringLiteral("lblCaps"));
    // The indicators stay hidden until UpdateIndicators has read the keyboard.
    lblLang->hide();
    lblCaps->hide();

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Пользователь:"), this), 0, 0);
    grid->addWidget(edUserName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Пароль:"), this), 1, 0);
    grid->addWidget(edPassword, 1, 1, 1, 2);
    grid->addWidget(cbIntegratedSecurity, 2, 1, 1, 2);
    auto *indicators = new QHBoxLayout;
    indicators->addWidget(lblLang);
    indicators->addWidget(lblCaps);
    indicators->addStretch();
    grid->addLayout(indicators, 3, 0, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 1, 1, 2);
    // A fixed size; SetIntegratedAllowed lowers the height to 145 when the box is hidden.
    setFixedSize(322, 173);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Toggling the box enables or disables the name and password fields at once.
    connect(cbIntegratedSecurity, &QCheckBox::toggled, this, &TfLogin::SetIntegrated);
}

void TfLogin::SetIntegratedAllowed(bool allowed)
{
    cbIntegratedSecurity->setVisible(allowed);
    if (!allowed)
        setFixedHeight(145); // the row of the box goes with it
}

void TfLogin::Prepare(const QStringList &names, bool integrated)
{
    // An empty list keeps whatever the combo already holds, such as the names from an earlier
    // attempt.
    if (!names.isEmpty()) {
        edUserName->clear();
        edUserName->addItems(names);
        edUserName->setCurrentIndex(0);
        edUserName->setEditText(names.first());
    }
    cbIntegratedSecurity->setChecked(integrated);
    // Called directly because setChecked emits toggled only when the state actually changes.
    SetIntegrated(integrated);
}

void TfLogin::SetIntegrated(bool integrated)
{
    edUserName->setEnabled(!integrated);
    edPassword->setEnabled(!integrated);
}

QString TfLogin::BalloonTitle()
{
    return QStringLiteral("Проверти режим клавиатуры");
}

// Russian with Caps On gives two lines; English with Caps Off gives an empty text, so no balloon
// is shown. The Other and Unknown languages add nothing.
QString TfLogin::BalloonText(qv::KeyboardState::Language lang, qv::KeyboardState::Caps caps)
{
    QString text;
    if (lang == qv::KeyboardState::Language::Russian)
        text = QStringLiteral("Язык ввода - РУССКИЙ");
    if (caps == qv::KeyboardState::Caps::On) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("Регистр ввода - ЗАГЛАВНЫЕ");
    }
    return text;
}

void TfLogin::UpdateIndicators()
{
    // An unremarkable state uses the button face colour; red marks the Russian layout and Caps On.
    const QColor face = palette().color(QPalette::Button);
    switch (m_keyboard.InputLanguage()) {
    case qv::KeyboardState::Language::English:
        lblLang->setText(QStringLiteral("EN"));
        colourIndicator(lblLang, face);
        lblLang->show();
        break;
    case qv::KeyboardState::Language::Russian:
        lblLang->setText(QStringLiteral("RU"));
        colourIndicator(lblLang, Qt::red);
        lblLang->show();
        break;
    case qv::KeyboardState::Language::Other:
        break; // the indicator keeps what it showed
    case qv::KeyboardState::Language::Unknown:
        lblLang->hide();
        break;
    }
    switch (m_keyboard.CapsLock()) {
    case qv::KeyboardState::Caps::On:
        colourIndicator(lblCaps, Qt::red);
        lblCaps->show();
        break;
    case qv::KeyboardState::Caps::Off:
        colourIndicator(lblCaps, face);
        lblCaps->show();
        break;
    case qv::KeyboardState::Caps::Unknown:
        lblCaps->hide();
        break;
    }
}

void TfLogin::showBalloon()
{
    const QString text = BalloonText(m_keyboard.InputLanguage(), m_keyboard.CapsLock());
    if (text.isEmpty())
        return;
    // Anchored 5 pixels inside the password field's bottom-right corner, in the global coordinates
    // QToolTip expects.
    const QPoint corner = edPassword->mapToGlobal(QPoint(edPassword->width() - 5, edPassword->height() - 5));
    // Both parts are escaped and line breaks become <br>, because the tooltip text is rendered as
    // rich text.
    const QString html = QStringLiteral("<b>%1</b><br>%2").arg(BalloonTitle().toHtmlEscaped(),
                                                               text.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                                            QLatin1String("<br>")));
    QToolTip::showText(corner, html, edPassword, QRect(), kBalloonMs);
}

void TfLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With the name already there, what the user types first is the password.
    // The mark keeps the program's opening rule, which runs again once the
    // window is shown, from taking the focus back to the first field.
    QWidget *first = nullptr;
    // If the name is disabled and the password field is not usable either, nothing gets focus.
    if (edPassword->isEnabled() && !edUserName->currentText().isEmpty())
        first = edPassword;
    else if (edUserName->isEnabled())
        first = edUserName;
    if (first) {
        qv::setOpeningFocus(first);
        first->setFocus(Qt::OtherFocusReason);
    }
    // Keys released anywhere in the window (and the layout switch that comes
    // with them) re-colour the indicators.
    qApp->installEventFilter(this);
    // The indicators and balloon reflect the keyboard as it is when the window appears.
    UpdateIndicators();
    showBalloon();
}

void TfLogin::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    // The balloon goes away with the window.
    QToolTip::hideText();
    QDialog::hideEvent(event);
}

bool TfLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts only to events on this dialog or its child widgets; events for other windows pass
    // untouched, and the base result is returned so nothing is swallowed.
    if ((event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyboardLayoutChange) && watched->isWidgetType()
        && (watched == this || isAncestorOf(static_cast<QWidget *>(watched))))
        UpdateIndicators();
    return QDialog::eventFilter(watched, event);
}

namespace qv {

bool LoginWindowPrompt::Ask(const QStringList &names, bool integrated, LoginEntry &entry)
{
    m_window.Prepare(names, integrated);
    // Cancel, closing the window, or any other non-Accepted result returns false and leaves entry
    // untouched.
    if (m_dialogs.exec(m_window) != QDialog::Accepted)
        return false;
    // The editable combo's text, so a typed name counts even when it is not in the list.
    entry.userName = m_window.edUserName->currentText();
    entry.password = m_window.edPassword->text();
    entry.integrated = m_window.cbIntegratedSecurity->isChecked();
    return true;
}

void LoginWindowPrompt::ShowError(const QString &errorHtml)
{
    // Log-in errors carry no statement, so the SQL tab stays hidden.
    m_errors.Show(errorHtml, QString());
}

} // namespace qv
