#pragma once
// The shared dialogs ask a UiPrompter for their message boxes and modal runs;
// in the host those go through qv::Dialogs like every other window's, so that
// tests play the user in one place.

#include "dialogs.h"
#include "qvUiPrompter.h"

namespace qv {

class DialogsPrompter final : public UiPrompter
{
public:
    explicit DialogsPrompter(Dialogs &dialogs) : m_dialogs(dialogs) {}
    void error(QWidget *parent, const QString &text) override { m_dialogs.Error(parent, text); }
    void information(QWidget *parent, const QString &text) override { m_dialogs.Information(parent, text); }
    int exec(QDialog &dialog) override { return m_dialogs.Exec(dialog); }

private:
    Dialogs &m_dialogs;
};

} // namespace qv
