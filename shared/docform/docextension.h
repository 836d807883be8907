#pragma once
// The IQvExtention side of every document editor: the status answer, the
// commands New, Edit, Copy and Delete over a DocumentEditor, and the packet of
// saved or dropped keys handed back to the folder.

#include "doceditor.h"
#include "qvUiPrompter.h"
#include "qvIntrf.h"

#include <QByteArray>

namespace qv {

class DocExtension : public IQvExtention
{
public:
    int32_t QueryInterface(const TGUID &iid, void **obj) override;
    // The form lives as long as its plug-in; counting changes nothing.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetHandle() override { return windowHandle(); }
    int32_t Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res) override;

    const TExtentionStatus &status() const { return m_status; }

    // Replaces the prompter of the window's modal run and questions (tests
    // script the user through it).
    void setDialogs(UiPrompter *dialogs) { m_override = dialogs; }
    UiPrompter &dialogs() { return m_override ? *m_override : ownDialogs(); }

    virtual DocumentEditor &docEditor() = 0;

protected:
    virtual UiPrompter &ownDialogs() = 0;
    // The window the form's messages belong to (none without a window).
    virtual QWidget *dialogParent() { return nullptr; }
    // Shows the form modally through dialogs(); true when it closed with OK.
    virtual bool runWindow() = 0;
    // The window's handle once the window exists, else 0.
    virtual QvHandle windowHandle() { return 0; }
    // The datasets are ready for a modal run (New, Edit or Copy): the window shows them.
    virtual void aboutToShow(int32_t cmd) {}
    // Commands a form offers besides the common ones, for a selection of count
    // rows (-1: no selection).
    virtual int32_t extraCommands(int count) { return 0; }
    // A command the common ones do not cover, with the arguments of Execute and
    // the held folder; resUnsupported unless the form serves it.
    virtual int32_t otherCommand(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res)
    {
        return resUnsupported;
    }

private:
    int32_t dispatch(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res);
    int32_t runModal(int32_t cmd, const char *&res);
    int32_t answerKeys(int32_t code, const char *&res);

    TExtentionStatus m_status{};
    QByteArray m_result;
    UiPrompter *m_override = nullptr;
};

} // namespace qv
