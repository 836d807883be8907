/*
 * Tests the log-in window and log-in loop with a fake gate and keyboard. ScriptedDialogs stands in
 * for the user: each modal run calls its script, which reads or edits the dialog and returns a
 * result. The tests check which dialogs were shown and in what order, what the fields held each
 * time the window asked, what the gate received, and how the indicators and focus follow the
 * keyboard.
 */
#include "fakegate.h"
#include "ferrormessage.h"
#include "flogin.h"
#include "scripteddialogs.h"
#include "startupconfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <QtTest/QTest>

#include <gtest/gtest.h>

using Lang = qv::KeyboardState::Language;
using Caps = qv::KeyboardState::Caps;

class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureApp(); }
};

TEST_F(LoginTest, ThreeFailedLoginsShowThreeErrorsThenDeny)
{
    FakeGate gate;
    // The fake gate fails three connects, so each attempt ends in an error dialog and the loop
    // ends in a refusal.
    gate.connectFailures = 3;
    TLoginInfo info{};
    gate.SetLoginInfo(&info);
    qv::StartupConfig config;
    config.userNames = QStringList{QStringLiteral("oper"), QStringLiteral("admin")};

    FakeKeyboard keyboard;
    TfLogin window(keyboard);
    ScriptedDialogs dialogs;
    QStringList namesAtAsk, passwordsAtAsk;
    QList<bool> sqlPageVisible;
    qv::ErrorWindow errors(dialogs);
    dialogs.onExec = [&](QDialog &d) {
        if (auto *login = qobject_cast<TfLogin *>(&d)) {
            namesAtAsk << login->edUserName->currentText();
            passwordsAtAsk << login->edPassword->text();
            // The password is typed only at the first ask, but the name is changed to "someone" at
            // every ask. The expected values show that the name returns to the first configured
            // one and the password is kept between attempts.
            if (namesAtAsk.size() == 1)
                login->edPassword->setText(QStringLiteral("wrong"));
            login->edUserName->setEditText(QStringLiteral("someone"));
            return int(QDialog::Accepted);
        }
        if (auto *error = qobject_cast<TfErrorMessage *>(&d))
            sqlPageVisible << error->pcError->isTabVisible(1);
        return int(QDialog::Rejected);
    };
    qv::LoginWindowPrompt prompt(window, dialogs, errors);
    const qv::LoginResult r = qv::LoginLoop::Run(gate, info, config, prompt);

    EXPECT_EQ(r.outcome, qv::LoginResult::Denied);
    EXPECT_EQ(r.error, QStringLiteral("В доступе отказано."));
    EXPECT_EQ(dialogs.shown, (QStringList{"fLogin", "fErrorMessage", "fLogin", "fErrorMessage", "fLogin", "fErrorMessage"}));
    // The first configured name again at each attempt; the password as typed.
    EXPECT_EQ(namesAtAsk, (QStringList{"oper", "oper", "oper"}));
    EXPECT_EQ(passwordsAtAsk, (QStringList{"", "wrong", "wrong"}));
    // The gate saw "wrong" three times, so the password kept in the window is sent again after
    // each failure.
    EXPECT_EQ(gate.passwordsSeen, (QStringList{"wrong", "wrong", "wrong"}));
    EXPECT_EQ(sqlPageVisible, (QList<bool>{false, false, false}));
    EXPECT_EQ(QString::fromUtf8(info.Password), QString()); // wiped after Connect
}

TEST_F(LoginTest, CancelEndsTheLoop)
{
    FakeGate gate;
    TLoginInfo info{};
    FakeKeyboard keyboard;
    TfLogin window(keyboard);
    ScriptedDialogs dialogs;
    qv::ErrorWindow errors(dialogs);
    qv::LoginWindowPrompt prompt(window, dialogs, errors);
    // The default script rejects every dialog, so the first log-in window ends the loop with no
    // connect made.
    const qv::LoginResult r = qv::LoginLoop::Run(gate, info, qv::StartupConfig(), prompt);
    EXPECT_EQ(r.outcome, qv::LoginResult::Cancelled);
    EXPECT_EQ(dialogs.shown, QStringList{"fLogin"});
    EXPECT_FALSE(gate.IsConnected());
}

TEST_F(LoginTest, IntegratedSecurityHiddenButChecked)
{
    FakeKeyboard keyboard;
    TfLogin window(keyboard);
    window.SetIntegratedAllowed(false);
    // The log-in option is not allowed, so its check box is hidden; passing true still checks it,
    // and the name and password fields are disabled while it is checked.
    window.Prepare({QStringLiteral("oper")}, true);
    window.show();
    EXPECT_FALSE(window.cbIntegratedSecurity->isVisible());
    EXPECT_TRUE(window.cbIntegratedSecurity->isChecked());
    EXPECT_FALSE(window.edUserName->isEnabled());
    EXPECT_FALSE(window.edPassword->isEnabled());
    window.cbIntegratedSecurity->setChecked(false);
    EXPECT_TRUE(window.edPassword->isEnabled());
}

TEST_F(LoginTest, BalloonText)
{
    // English with Caps Lock off, and both states Unknown, give no text. Russian and Caps Lock On
    // each add a line, Russian first.
    EXPECT_EQ(TfLogin::BalloonText(Lang::English, Caps::Off), QString());
    EXPECT_EQ(TfLogin::BalloonText(Lang::Unknown, Caps::Unknown), QString());
    EXPECT_EQ(TfLogin::BalloonText(Lang::Russian, Caps::Off), QStringLiteral("Язык ввода - РУССКИЙ"));
    EXPECT_EQ(TfLogin::BalloonText(Lang::English, Caps::On), QStringLiteral("Регистр ввода - ЗАГЛАВНЫЕ"));
    EXPECT_EQ(TfLogin::BalloonText(Lang::Russian, Caps::On),
              QStringLiteral("Язык ввода - РУССКИЙ\nРегистр ввода - ЗАГЛАВНЫЕ"));
}

TEST_F(LoginTest, IndicatorsFollowTheKeyboard)
{
    FakeKeyboard keyboard;
    TfLogin window(keyboard);
    window.show();
    // A fake keyboard that reports Unknown for both leaves the indicators hidden.
    EXPECT_FALSE(window.lblLang->isVisible()); // the platform cannot tell
    EXPECT_FALSE(window.lblCaps->isVisible());
    keyboard.lang = Lang::Russian;
    keyboard.caps = Caps::On;
    // The indicators are read only when UpdateIndicators is called, so the test calls it after
    // each change to the fake keyboard.
    window.UpdateIndicators();
    EXPECT_EQ(window.lblLang->text(), QStringLiteral("RU"));
    EXPECT_TRUE(window.lblLang->styleSheet().contains("#ff0000"));
    EXPECT_TRUE(window.lblCaps->isVisible());
    EXPECT_TRUE(window.lblCaps->styleSheet().contains("#ff0000"));
    keyboard.lang = Lang::English;
    keyboard.caps = Caps::Off;
    window.UpdateIndicators();
    EXPECT_EQ(window.lblLang->text(), QStringLiteral("EN"));
    EXPECT_FALSE(window.lblCaps->styleSheet().contains("#ff0000"));
}

TEST_F(LoginTest, TypingGoesToThePasswordWhenTheNameIsThereAndToTheNameWhenItIsNot)
{
    struct Case {
        QStringList names;
        const char *typedInto;
    };
    // With a name given, focus starts in the password field; with no names, typing goes into the
    // name field and the password stays empty.
    const Case cases[] = {{{QStringLiteral("operator")}, "edPassword"}, {{}, "edUserName"}};
    for (const Case &c : cases) {
        FakeKeyboard keyboard;
        TfLogin window(keyboard);
        window.Prepare(c.names, false);
        window.show();
        window.activateWindow();
        // Key clicks go to the focus widget, so the window must be active before typing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
        if (QLatin1String(c.typedInto) == QLatin1String("edPassword")) {
            EXPECT_EQ(window.edPassword->text(), QStringLiteral("secret"));
            EXPECT_EQ(window.edUserName->currentText(), QStringLiteral("operator"));
        } else {
            EXPECT_EQ(window.edUserName->currentText(), QStringLiteral("secret"));
            EXPECT_TRUE(window.edPassword->text().isEmpty());
        }
        window.hide();
    }
}
