#pragma once
// Drives a modal window from inside its own event loop.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace qvtest {

// Finds the window being shown and hands it to the script.
inline void whenShown(const std::function<void(QWidget *)> &script)
{
    QTimer::singleShot(0, [script] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        script(w);
    });
}

} // namespace qvtest
