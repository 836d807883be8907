#pragma once
// A document form opened as the user gets it (New, or Edit of the row the
// folder has selected), with its window checked at its opening size: the
// layout and keyboard problems (testing/layoutcheck.h; the focus in
// the form's first field), and a picture of it kept
// under the build folder for a person to look at.

#include "editorform.h"
#include "fakehost.h"
#include "layoutcheck.h"

namespace qvtest {

// tabOrder: the object names Tab must walk one after the other, where the
// window's order is laid down (empty: only the order the form keeps).
inline QStringList openedWindowProblems(qv::EditorForm &form, IFolder *folder, int cmd, const QString &name,
                                        const QStringList &tabOrder = {})
{
    ScriptedDialogs user;
    QStringList problems;
    bool shown = false;
    user.script = [&] {
        shown = true;
        problems = qv::testing::checkWindowAtOpeningSize(form.window(), name, 5, true, tabOrder);
        form.window()->hide();
        return false;
    };
    user.answers = {true, true};
    form.setDialogs(&user);
    const char *res = nullptr;
    form.Execute(cmd, 0, 0, folder, res);
    form.setDialogs(nullptr);
    if (!shown)
        problems << QStringLiteral("the window was not opened");
    return problems;
}

} // namespace qvtest
