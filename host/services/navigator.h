#pragma once
// The navigator plug-ins and folders call: statements through the data gate,
// logged and, on request, shown in the error window; the user's record and
// variables. The main window owns one and gives it the windows it needs
// through NavigatorUi; folder pickers and folder commands come through
// FolderCalls (the folder model answers them through qv::FolderServices).

#include "qvGate.h"
#include "qvIntrf.h"
#include "querylog.h"

#include <QByteArray>
#include <QString>

struct TUserInfo;

namespace qv {

class UserVariables;

// What the navigator asks of the windows. Implementations may run a modal loop.
class NavigatorUi
{
public:
    virtual ~NavigatorUi() = default;
    virtual QvHandle AppHandle() = 0;
    virtual QvHandle MainWindow() = 0; // 0 when there is none
    // The error window with the gate's HTML and, when not empty, the statement.
    virtual void ShowErrorMessage(const QString &html, const QString &sql) = 0;
    // The application's error message box.
    virtual void ShowError(const QString &text) = 0;
};

// Pickers and commands on other entities' folders.
class FolderCalls
{
public:
    virtual ~FolderCalls() = default;
    virtual int32_t SelectFromFolder(INavigator &nav, const TGUID &EntityGUID, const TRefExecuteParam *Param,
                                     int32_t Commands, IQvExtention *Caller, const char *&Data) = 0;
    virtual int32_t ExecFolderCommand(INavigator &nav, const TGUID &EntityGUID, int32_t Cmd,
                                      const TRefExecuteParam *Param, int32_t Commands, IQvUnknown *Caller,
                                      const char *&Data) = 0;
};

// Everything the navigator reads; every pointer may be null (no gate and no
// metadata when the configuration's data model is not SQL) and must outlive it.
struct NavigatorContext {
    IDbGate *gate = nullptr;
    const TUserInfo *userInfo = nullptr;
    UserVariables *variables = nullptr;
    QString serviceDb; // catalog of the user variables' save procedure
    NavigatorUi *ui = nullptr;
    FolderCalls *folders = nullptr;
};

} // namespace qv

class TNavigator final : public INavigator
{
public:
    explicit TNavigator(qv::NavigatorContext context) : m_ctx(std::move(context)) {}

    void SetUi(qv::NavigatorUi *ui) { m_ctx.ui = ui; }
    void SetFolderCalls(qv::FolderCalls *folders) { m_ctx.folders = folders; }

    int32_t QueryInterface(const TGUID &iid, void **obj) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

    QvHandle GetAppHandle() override;
    QvHandle GetMainWindow() override;
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool ShowError,
                   bool Reserved) override;
    bool OpenMultiQuery(const char *SQL, const char *const *&Packets, int32_t &Count, const char *&ErrorText,
                        bool ShowError, bool Reserved) override;
    bool OpenQueryParams(const char *SQL, const char *ParamNames, const QVariant &Params, const char *&Data,
                         const char *&ErrorText, uint8_t Mode, bool ShowError, bool Reserved) override;
    int32_t SelectFromFolder(const TGUID &EntityGUID, const TRefExecuteParam *Param, int32_t Commands,
                             IQvExtention *Caller, const char *&Data) override;
    int32_t ExecFolderCommand(const TGUID &EntityGUID, int32_t Cmd, const TRefExecuteParam *Param,
                              int32_t Commands, IQvUnknown *Caller, const char *&Data) override;
    const char *GetUserInfo(uint8_t Index) override;
    QVariant GetUserVariable(const char *Name) override;
    void SetUserVariable(const char *Name, const QVariant &Value, bool Reserved, bool NoSave) override;

    // Sends every user variable changed since it was last saved.
    void SaveUserVariables();

    // The statements sent, as they may be shown (secrets masked).
    const TQueryLog &QueryLog() const { return m_log; }

    static QString NoMultiRecordsetMessage();

private:
    bool noGate(const char *&ErrorText);
    void logQuery(const char *sql, const char *error, bool showError);

    qv::NavigatorContext m_ctx;
    TQueryLog m_log;
    QByteArray m_userInfo;
    QByteArray m_error;
};
