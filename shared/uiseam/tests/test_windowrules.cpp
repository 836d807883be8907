// What every window does as it opens: its size within the screen, its blocks
// wrapped when the screen is narrow, Tab in reading order and the focus in the
// first field, driven with real key presses.
#include "qvReadingOrder.h"
#include "qvWindowSize.h"
#include "qvWrapBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

QStringList names(const QList<QWidget *> &list)
{
    QStringList out;
    for (const QWidget *w : list)
        out << w->objectName();
    return out;
}

template <class T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A card as the forms build it: its buttons made first, below a block of
// fields on the left and a group of two more on the right.
struct Card : QDialog
{
    Card()
    {
        auto *top = new QVBoxLayout(this);
        auto *ok = named<QPushButton>(this, "ok");
        ok->setText(u("Ок"));
        auto *cancel = named<QPushButton>(this, "cancel");
        cancel->setText(u("Отмена"));
        auto *row = new QHBoxLayout;
        auto *left = new QFormLayout;
        left->addRow(u("номер"), named<QLineEdit>(this, "number"));
        left->addRow(u("дата"), named<QLineEdit>(this, "date"));
        auto *status = named<QComboBox>(this, "status");
        status->addItems({u("открыт"), u("закрыт")});
        left->addRow(u("статус"), status);
        row->addLayout(left);
        auto *group = named<QGroupBox>(this, "group");
        group->setTitle(u("накладная"));
        auto *right = new QFormLayout(group);
        right->addRow(u("вес"), named<QSpinBox>(group, "weight"));
        right->addRow(named<QCheckBox>(group, "archive"));
        row->addWidget(group);
        top->addLayout(row);
        top->addWidget(named<QLineEdit>(this, "remark"));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        top->addLayout(buttons);
    }
};

void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    // A spin box takes the keys in its own edit.
    if (f && qobject_cast<QSpinBox *>(f->parentWidget()))
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

// Contents that would like a size and can do with less (they scroll).
struct Roomy : QWidget
{
    using QWidget::QWidget;
    QSize hint{50, 20};
    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return {10, 10}; }
};

} // namespace

TEST(OpeningRules, TabGoesThroughTheFieldsAsReadThenTheButtons)
{
    Card card;
    open(card);
    const QStringList expected = {u("number"), u("date"), u("status"), u("weight"), u("archive"), u("remark"),
                                  u("ok"), u("cancel")};
    EXPECT_EQ(names(qv::readingOrder(&card)), expected);
    QStringList reached{focusName()};
    for (int i = 1; i < expected.size() + 1; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << focusName();
    }
    EXPECT_EQ(reached, expected + QStringList{u("number")});
    // Shift+Tab goes back the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focusName(), u("cancel"));
}

// A form that names the order of its fields keeps it; the fields it does not
// name keep their reading places and the buttons stay last. It opens in the
// first of its own order, and typing lands there.
TEST(OpeningRules, AFormsOwnTabOrderIsKept)
{
    Card card;
    qv::keepTabOrder({card.findChild<QComboBox *>(u("status")), card.findChild<QLineEdit *>(u("date")),
                      card.findChild<QLineEdit *>(u("number"))});
    open(card);
    const QStringList expected = {u("status"), u("date"), u("number"), u("weight"), u("archive"), u("remark"),
                                  u("ok"), u("cancel")};
    EXPECT_EQ(names(qv::tabOrder(&card)), expected);
    QStringList reached{focusName()};
    for (int i = 1; i < expected.size() + 1; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << focusName();
    }
    EXPECT_EQ(reached, expected + QStringList{u("status")});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focusName(), u("cancel"));
}

TEST(OpeningRules, WhatIsTypedFirstLandsInTheFirstEditableField)
{
    struct Case {
        const char *what;
        std::function<void(Card &)> prepare;
        const char *focused;
    };
    const Case cases[] = {
        {"a plain card", [](Card &) {}, "number"},
        {"a read-only number",
         [](Card &c) { c.findChild<QLineEdit *>(u("number"))->setReadOnly(true); },
         "date"},
        {"the form names its field", [](Card &c) { qv::setOpeningFocus(c.findChild<QLineEdit *>(u("remark"))); },
         "remark"},
        {"the form put the focus into a field itself",
         [](Card &c) { c.findChild<QLineEdit *>(u("date"))->setFocus(); },
         "date"},
        {"the focus left on a button",
         [](Card &c) { c.findChild<QPushButton *>(u("cancel"))->setFocus(); },
         "number"},
    };
    for (const Case &c : cases) {
        Card card;
        c.prepare(card);
        open(card);
        EXPECT_EQ(focusName(), u(c.focused)) << c.what;
        if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
            QTest::keyClicks(QApplication::focusWidget(), u("15/2026"));
            EXPECT_EQ(edit->text(), u("15/2026")) << c.what;
        }
    }
}

TEST(OpeningRules, AWindowWithoutFieldsKeepsItsFocus)
{
    QDialog d;
    auto *lay = new QHBoxLayout(&d);
    auto *yes = named<QPushButton>(&d, "yes");
    auto *no = named<QPushButton>(&d, "no");
    lay->addWidget(yes);
    lay->addWidget(no);
    no->setFocus();
    open(d);
    EXPECT_EQ(focusName(), u("no"));
    EXPECT_EQ(qv::openingFocus(&d), nullptr);
}

TEST(WindowSize, BlocksWrapOnlyWhenTheScreenIsTooNarrow)
{
    const int room = qv::screenRoom(nullptr).width();
    for (int blockWidth : {room / 4, room * 2 / 3}) {
        QDialog d;
        auto *lay = new QVBoxLayout(&d);
        auto *box = new qv::WrapBox(&d);
        lay->addWidget(box);
        auto *a = named<QLineEdit>(&d, "a");
        auto *b = named<QLineEdit>(&d, "b");
        a->setMinimumWidth(blockWidth);
        b->setMinimumWidth(blockWidth);
        box->addBlock(a, 1);
        box->addBlock(b);
        qv::fitWindowToScreen(&d);
        d.show();
        QApplication::processEvents();
        const bool tooWide = 2 * blockWidth > room - 40;
        EXPECT_EQ(box->wrapped(), tooWide) << blockWidth;
        EXPECT_EQ(b->y() > a->y(), tooWide) << blockWidth;
        EXPECT_TRUE(qv::screenRoom(&d).contains(d.geometry())) << blockWidth;
    }
}

TEST(WindowSize, DesignedSizeGrowsToTheLayoutWithinTheScreenAndStartsAgainAtEachOpening)
{
    const QRect room = qv::screenRoom(nullptr);
    QDialog d;
    auto *lay = new QVBoxLayout(&d);
    auto *edit = new Roomy(&d);
    lay->addWidget(edit);
    d.resize(300, 200);
    qv::fitWindowToScreen(&d, qv::WindowPlace::Centre);
    EXPECT_EQ(d.size(), QSize(300, 200));
    EXPECT_EQ(d.geometry().center(), room.center());
    // Grown to what the contents would like, never beyond the screen.
    edit->hint = QSize(room.width() / 2, 250);
    edit->updateGeometry();
    qv::fitWindowToScreen(&d);
    EXPECT_GT(d.width(), room.width() / 2);
    EXPECT_GT(d.height(), 250);
    edit->hint = room.size() * 2;
    edit->updateGeometry();
    qv::fitWindowToScreen(&d);
    EXPECT_EQ(d.size(), room.size());
    // Back to the designed size once the contents are small again.
    edit->hint = QSize(50, 20);
    edit->updateGeometry();
    qv::fitWindowToScreen(&d);
    EXPECT_EQ(d.size(), QSize(300, 200));
    EXPECT_TRUE(room.contains(d.geometry()));
}
