// Keys as the user presses them: to whatever has the focus, so that a test
// walks a window the way a clerk does and never hands a key to a widget the
// focus is not on.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv::testing {

inline void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, mods);
}

inline void typeText(const QString &text)
{
    for (QChar ch : text) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, ch.toLatin1());
    }
}

} // namespace qv::testing
