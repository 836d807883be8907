#pragma once
// The folder pages plugged into the main window: the page factory, the
// picker window for SelectFromFolder and the navigator's way to the folder
// services.

#include "fldtab.h"
#include "folderservices.h"
#include "navigator.h"

namespace qv {

class TfTabFactory final : public TabPageFactory
{
public:
    explicit TfTabFactory(const TabContext &context) : m_ctx(context) {}
    TabPage *CreatePage(int allowedCommands, QWidget *parent) override;

private:
    const TabContext &m_ctx;
};

// Shows a folder page as a modal picker window over the calling plug-in window.
class TfTabPickerRunner final : public PickerRunner
{
public:
    explicit TfTabPickerRunner(const TabContext &context) : m_ctx(context) {}
    Result run(TFolder &folder, int32_t commands, QvHandle callerHandle) override;

    // The picker window's size before it is placed over its caller.
    static QSize DesignedSize() { return {640, 480}; }

private:
    const TabContext &m_ctx;
};

// The navigator's folder calls answered by the folder services.
class FolderServicesCalls final : public FolderCalls
{
public:
    explicit FolderServicesCalls(FolderServices &services) : m_services(services) {}
    int32_t SelectFromFolder(INavigator &nav, const TGUID &EntityGUID, const TRefExecuteParam *Param,
                             int32_t Commands, IQvExtention *Caller, const char *&Data) override;
    int32_t ExecFolderCommand(INavigator &nav, const TGUID &EntityGUID, int32_t Cmd, const TRefExecuteParam *Param,
                              int32_t Commands, IQvUnknown *Caller, const char *&Data) override;

private:
    FolderServices &m_services;
};

} // namespace qv
