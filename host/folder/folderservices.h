#pragma once
// The navigator's folder services apart from windows: choosing rows of an
// entity in a picker (SelectFromFolder) and running a document command on an
// entity (ExecFolderCommand). The main window owns one and answers
// INavigator's two calls through it; the picker window itself comes from a
// PickerRunner that the folder page provides.

#include "folder.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qv {

class PickerRunner
{
public:
    struct Result {
        bool accepted = false; // closed with OK
        // The picker's current folder when it closed, held past the window's end;
        // none: the folder given to run.
        FolderRef current;
    };
    // Shows a modal picker over folder (the picker works on a copy of it).
    // commands: the allowed-commands mask; callerHandle: the calling plug-in
    // window (a QWidget*), 0 when none. The picker sizes itself over it.
    virtual Result run(TFolder &folder, int32_t commands, QvHandle callerHandle) = 0;

protected:
    ~PickerRunner() = default;
};

class FolderServices
{
public:
    FolderServices(const FolderEnvironment &env, PickerRunner *picker) : m_env(env), m_picker(picker) {}
    ~FolderServices();
    FolderServices(const FolderServices &) = delete;
    FolderServices &operator=(const FolderServices &) = delete;

    void SetPickerRunner(PickerRunner *picker) { m_picker = picker; }

    // data: the selection packet on resOk, nullptr otherwise; valid until the next call of either.
    int32_t SelectFromFolder(const TGUID &entityGuid, const TRefExecuteParam *param, int32_t commands,
                             IQvExtention *caller, const char *&data);
    // data: the folder's selection packet on exactly resChanged, nullptr otherwise.
    int32_t ExecFolderCommand(const TGUID &entityGuid, int32_t cmd, const TRefExecuteParam *param, int32_t commands,
                              IQvUnknown *caller, const char *&data);

    // The picker folders kept between calls, one per entity GUID.
    int PickerFolderCount() const { return int(m_pickers.size()); }
    TFolder *PickerFolder(const QString &guidText) const;

private:
    const FolderEnvironment &m_env;
    PickerRunner *m_picker;
    QList<QPair<QString, FolderRef>> m_pickers;
    QByteArray m_result;
};

} // namespace qv
