// The focus step out of a control that keeps Tab for itself: the next (or
// previous) control of the same window that Tab would stop at, never one of
// the control's own parts, a control that cannot take the focus, nor a
// control of another window.
#include "qv/focusstep.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// first | a compound control (a frame with two fields of its own) | a
// disabled field | a hidden field | a field behind a focus proxy | last, and
// a child dialog of the window with a field of its own.
struct Window : QWidget
{
    Window()
    {
        auto *lay = new QHBoxLayout(this);
        first = add(QStringLiteral("first"));
        compound = new QWidget(this);
        compound->setObjectName(QStringLiteral("compound"));
        compound->setFocusPolicy(Qt::StrongFocus);
        auto *inner = new QHBoxLayout(compound);
        for (const char *part : {"compound, part 1", "compound, part 2"}) {
            auto *e = new QLineEdit(compound);
            e->setObjectName(QString::fromUtf8(part));
            inner->addWidget(e);
        }
        lay->addWidget(compound);
        disabled = add(QStringLiteral("disabled"));
        disabled->setEnabled(false);
        hidden = add(QStringLiteral("hidden"));
        proxied = new QWidget(this);
        proxied->setObjectName(QStringLiteral("proxied"));
        proxied->setFocusPolicy(Qt::StrongFocus);
        auto *proxyLay = new QHBoxLayout(proxied);
        proxyTarget = new QLineEdit(proxied);
        proxyTarget->setObjectName(QStringLiteral("proxy target"));
        proxyLay->addWidget(proxyTarget);
        proxied->setFocusProxy(proxyTarget);
        lay->addWidget(proxied);
        last = add(QStringLiteral("last"));
        dialog = new QDialog(this);
        auto *dialogLay = new QHBoxLayout(dialog);
        dialogLay->addWidget(new QLineEdit(dialog));
    }
    QLineEdit *add(const QString &name)
    {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        layout()->addWidget(e);
        return e;
    }
    QLineEdit *first, *disabled, *hidden, *proxyTarget, *last;
    QWidget *compound, *proxied;
    QDialog *dialog;
};

QString nameOf(QWidget *w) { return w ? w->objectName() : QStringLiteral("(none)"); }

} // namespace

TEST(FocusStep, GoesToTheControlTabWouldReachInTheSameWindow)
{
    const struct
    {
        const char *from;
        bool forward;
        const char *expected;
    } cases[] = {
        {"first", true, "compound"},
        {"compound", true, "proxy target"},   // past its own parts, the disabled and the hidden field
        {"proxy target", false, "compound, part 2"}, // back past the same, onto the last part as Shift+Tab goes
        {"compound, part 1", true, "compound, part 2"},
        {"compound", false, "first"},
        {"last", true, "first"},              // round the window, never into the dialog
        {"first", false, "last"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.forward ? " forward" : " back"));
        Window window;
        window.show();
        window.hidden->hide();
        window.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        auto *from = window.findChild<QWidget *>(QString::fromUtf8(c.from));
        ASSERT_NE(from, nullptr);
        from->setFocus();
        qv::focusNextControl(from, c.forward);
        EXPECT_EQ(nameOf(window.focusWidget()), QString::fromUtf8(c.expected));
    }
}

// A window with nothing else to go to keeps the focus where it is, and no
// control at all is no fault.
TEST(FocusStep, TheOnlyControlKeepsTheFocus)
{
    QWidget window;
    auto *lay = new QHBoxLayout(&window);
    auto *memo = new QTextEdit(&window);
    lay->addWidget(memo);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    memo->setFocus();
    for (const bool forward : {true, false}) {
        qv::focusNextControl(memo, forward);
        EXPECT_EQ(window.focusWidget(), memo);
    }
    qv::focusNextControl(nullptr, true);
}
