// A clerk who works in the form's real window, for tests driven by keys and clicks.
#pragma once

#include "fakehost.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace qvtest {

// The form's window is shown and made active, the script runs on it, and the
// window's own result is the answer of the modal run.
class WindowClerk : public ScriptedDialogs
{
public:
    std::function<void(QDialog &)> onWindow;
    int exec(QDialog &dialog) override
    {
        ++runs;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        if (onWindow)
            onWindow(dialog);
        const int result = dialog.result();
        dialog.hide();
        return result;
    }
};

} // namespace qvtest
