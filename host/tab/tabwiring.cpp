/*
 * Plugs folder pages into the main window. The factory makes pages in Page mode. The picker runner
 * wraps a Picker-mode page in a modal dialog run through the context's prompter. The folder calls
 * forward to the folder services without using the navigator argument.
 */
#include "tabwiring.h"

#include "qvUiPrompter.h"
#include "tablogic.h"

#include <QDialog>
#include <QVBoxLayout>

namespace qv {

TabPage *TfTabFactory::CreatePage(int allowedCommands, QWidget *parent)
{
    return new TfTab(m_ctx, allowedCommands, TfTab::Page, parent);
}

PickerRunner::Result TfTabPickerRunner::run(TFolder &folder, int32_t commands, QvHandle callerHandle)
{
    QDialog window;
    window.setObjectName(QStringLiteral("fTabPicker"));
    window.setWindowTitle(QStringLiteral("Справочник"));
    window.resize(DesignedSize());
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new TfTab(m_ctx, commands, TfTab::Picker, &window);
    layout->addWidget(tab);
    // The page ends the dialog by itself: pickerDone(true) accepts it and false rejects it.
    QObject::connect(tab, &TfTab::pickerDone, &window, [&window](bool ok) { ok ? window.accept() : window.reject(); });

    // A positive handle is taken as the caller's QWidget, whose global top-left and size give the
    // rectangle. Any other handle keeps the dialog at its designed size.
    if (callerHandle > 0) {
        const auto *caller = reinterpret_cast<const QWidget *>(callerHandle);
        const QRect callerRect(caller->mapToGlobal(QPoint(0, 0)), caller->size());
        window.setGeometry(pickerGeometry(window.geometry(), callerRect));
    }
    // The folder is shown only after the geometry is set.
    tab->Init(&folder, false);

    // Run through the context's prompter rather than QDialog::exec, so tests can play the dialog.
    const bool accepted = m_ctx.dialogs->exec(window) == QDialog::Accepted;
    Result result;
    result.accepted = accepted;
    // The current folder is taken before ShowFolder(nullptr) below.
    result.current = FolderRef(tab->CurrentFolder());
    // The page stores the user's view into the folder as it closes.
    tab->ShowFolder(nullptr);
    return result;
}

int32_t FolderServicesCalls::SelectFromFolder(INavigator &, const TGUID &EntityGUID, const TRefExecuteParam *Param,
                                              int32_t Commands, IQvExtention *Caller, const char *&Data)
{
    return m_services.SelectFromFolder(EntityGUID, Param, Commands, Caller, Data);
}

int32_t FolderServicesCalls::ExecFolderCommand(INavigator &, const TGUID &EntityGUID, int32_t Cmd,
                                               const TRefExecuteParam *Param, int32_t Commands, IQvUnknown *Caller,
                                               const char *&Data)
{
    return m_services.ExecFolderCommand(EntityGUID, Cmd, Param, Commands, Caller, Data);
}

} // namespace qv
