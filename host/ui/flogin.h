#pragma once
// The log-in window and the prompt the start-up's log-in loop runs it through.

#include "keyboardstate.h"
#include "loginloop.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {
class UiPrompter;
class ErrorWindow;
} // namespace qv

class TfLogin : public QDialog
{
    Q_OBJECT
public:
    // keyboard must outlive the window.
    explicit TfLogin(qv::KeyboardState &keyboard, QWidget *parent = nullptr);

    // Hides the integrated-security box where the gate does not allow it.
    void SetIntegratedAllowed(bool allowed);
    // Before each attempt: the names (the first one selected) and the box's state.
    void Prepare(const QStringList &names, bool integrated);
    // The box's state decides whether name and password can be typed.
    void SetIntegrated(bool integrated);

    // The balloon's text for this keyboard state; empty when nothing is worth saying.
    static QString BalloonText(qv::KeyboardState::Language lang, qv::KeyboardState::Caps caps);
    static QString BalloonTitle();

    // Re-reads the keyboard and colours the indicators.
    void UpdateIndicators();

    QComboBox *edUserName = nullptr;
    QLineEdit *edPassword = nullptr;
    QCheckBox *cbIntegratedSecurity = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblLang = nullptr;
    QLabel *lblCaps = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBalloon();

    qv::KeyboardState &m_keyboard;
};

namespace qv {

// Runs the log-in window for the log-in loop.
class LoginWindowPrompt final : public LoginPrompt
{
public:
    LoginWindowPrompt(TfLogin &window, UiPrompter &dialogs, ErrorWindow &errors)
        : m_window(window), m_dialogs(dialogs), m_errors(errors)
    {
    }
    bool Ask(const QStringList &names, bool integrated, LoginEntry &entry) override;
    void ShowError(const QString &errorHtml) override;

private:
    TfLogin &m_window;
    UiPrompter &m_dialogs;
    ErrorWindow &m_errors;
};

} // namespace qv
