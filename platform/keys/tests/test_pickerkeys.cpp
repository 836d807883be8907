// A picker's "…" button that holds the focus opens its picker with Enter,
// Space and the picker key, and never lets Enter press the window's default
// "Ок"; Enter in a field still presses "Ок".
#include "qv/pickerkeys.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

struct Card : QDialog
{
    explicit Card(bool pushButton)
    {
        auto *lay = new QHBoxLayout(this);
        field = new QLineEdit(this);
        if (pushButton) {
            picker = new QPushButton(QStringLiteral("..."), this);
        } else {
            auto *tool = new QToolButton(this);
            tool->setText(QStringLiteral("…"));
            picker = tool;
        }
        qv::openPickerWithKeys(picker);
        ok = new QPushButton(QStringLiteral("Ок"), this);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        lay->addWidget(field);
        lay->addWidget(picker);
        lay->addWidget(ok);
    }
    QLineEdit *field;
    QAbstractButton *picker;
    QPushButton *ok;
};

} // namespace

TEST(PickerKeys, AFocusedEllipsisOpensItsPickerAndNeverPressesOk)
{
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
        {"F4", Qt::Key_F4, Qt::NoModifier},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
    };
    for (const bool pushButton : {false, true})
    for (const auto &k : keys) {
        SCOPED_TRACE(std::string(pushButton ? "push button, " : "tool button, ") + k.name);
        Card card(pushButton);
        QSignalSpy picks(card.picker, &QAbstractButton::clicked);
        QSignalSpy saves(card.ok, &QAbstractButton::clicked);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        card.activateWindow();
        // Tab from the field reaches the button, as a clerk gets there.
        card.field->setFocus();
        QTest::keyClick(card.field, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), card.picker);
        QTest::keyClick(card.picker, k.key, k.mods);
        EXPECT_EQ(picks.count(), 1);
        EXPECT_EQ(saves.count(), 0);
        EXPECT_TRUE(card.isVisible());
        EXPECT_NE(card.result(), int(QDialog::Accepted));
    }
}

// The legitimate path: Enter in a field presses the window's "Ок".
TEST(PickerKeys, EnterInAFieldStillPressesOk)
{
    Card card(false);
    QSignalSpy picks(card.picker, &QAbstractButton::clicked);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    card.activateWindow();
    card.field->setFocus();
    QTest::keyClick(card.field, Qt::Key_Return);
    EXPECT_EQ(card.result(), int(QDialog::Accepted));
    EXPECT_EQ(picks.count(), 0);
}
