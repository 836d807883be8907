// The user's and the entity's cards: on every "..." that Tab stops at, Enter,
// keypad Enter, Space and F4 press the button (its list's command) and never
// the card's "Ok", so that nothing is saved.
#include "fakehost.h"
#include "forms.h"
#include "modalscript.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

} // namespace

TEST(AdminPickerKeys, EnterSpaceAndF4OnAFocusedEllipsisPressItAndSaveNothing)
{
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    folder.catalog = "service";
    auto keys = [&](QDialog *window, int expected) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QWidget *w = window;
        int buttons = 0;
        for (QToolButton *b : w->findChildren<QToolButton *>()) {
            if (b->text() != u("...") || !b->isVisible() || !(b->focusPolicy() & Qt::TabFocus))
                continue;
            ++buttons;
            // The key is watched, not the list behind the button.
            QObject::disconnect(b, &QToolButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(b, &QToolButton::clicked);
            const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
                {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_F4, Qt::NoModifier}};
            for (const auto &[k, mods] : keys) {
                b->setFocus();
                ASSERT_EQ(QApplication::focusWidget(), b);
                QTest::keyClick(b, k, mods);
                EXPECT_TRUE(window->isVisible()) << "key " << int(k);
                EXPECT_NE(window->result(), int(QDialog::Accepted)) << "key " << int(k);
            }
            EXPECT_EQ(clicks.size(), 4);
        }
        EXPECT_EQ(buttons, expected);
    };
    auto check = [&](QWidget *w, int expected) {
        keys(static_cast<QDialog *>(w), expected);
        static_cast<QDialog *>(w)->reject(); // whatever was found: the card never waits
    };
    const char *res = nullptr;
    TfUser user;
    whenShown([&](QWidget *w) { check(w, 2); });
    EXPECT_NE(user.Execute(cmdDocNew, 0, 0, &folder, res), resChanged);
    TfEntity entity;
    whenShown([&](QWidget *w) { check(w, 3); });
    EXPECT_NE(entity.Execute(cmdDocNew, 0, 0, &folder, res), resChanged);
    EXPECT_TRUE(nav.statements.filter(u("_write"), Qt::CaseInsensitive).isEmpty()) << nav.statements.join(u("\n")).toStdString();
}
