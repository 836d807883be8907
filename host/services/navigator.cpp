/*
 * Implements the navigator that plug-ins call. Each statement goes to the data gate, or fails
 * through noGate when there is none, and is then logged with its secrets masked, with the error
 * window shown on request. Folder calls are forwarded to FolderCalls with this navigator passed
 * along. User info and variables are read from the context, and changed variables are saved by
 * running their statements back through OpenQuery. Texts from noGate and GetUserInfo are kept in
 * members and are overwritten by the next such call.
 */
#include "navigator.h"

#include "metadata.h"
#include "sqlmask.h"
#include "uservariables.h"

int32_t TNavigator::QueryInterface(const TGUID &iid, void **obj)
{
    if (iid == IID_INavigator || iid == IID_IQvUnknown) {
        *obj = static_cast<INavigator *>(this);
        return QV_S_OK;
    }
    // The texts OpenQuery hands out are the gate's: so is the way to take them over.
    if (iid == IID_IDbGateData && m_ctx.gate)
        return m_ctx.gate->QueryInterface(iid, obj);
    *obj = nullptr;
    return QV_E_NOINTERFACE;
}

QvHandle TNavigator::GetAppHandle()
{
    // Returns 0 until a window layer has been set through the context or SetUi.
    return m_ctx.ui ? m_ctx.ui->AppHandle() : 0;
}

QvHandle TNavigator::GetMainWindow()
{
    return m_ctx.ui ? m_ctx.ui->MainWindow() : 0;
}

QString TNavigator::NoMultiRecordsetMessage()
{
    return QStringLiteral("Используемый модуль доступа к данным не поддерживает режим нескольких наборов.");
}

bool TNavigator::noGate(const char *&ErrorText)
{
    // Without a data source (the configuration names no SQL data model) every
    // statement fails plainly instead of reaching a gate that is not there.
    m_error = QStringLiteral("Нет соединения с базой данных").toUtf8();
    // The returned pointer is valid only until the next call without a gate refills m_error.
    ErrorText = m_error.constData();
    return false;
}

void TNavigator::logQuery(const char *sql, const char *error, bool showError)
{
    const QString sent = QString::fromUtf8(sql);
    const QString shown = qv::maskSecrets(sent);
    // A null or empty error logs no error and opens no window. The sent statement is passed along
    // so the masking knows which values are secret.
    const QString errorText = (error && *error) ? qv::maskSecretsInError(QString::fromUtf8(error), sent) : QString();
    m_log.AddQuery(shown, errorText);
    if (showError && !errorText.isEmpty() && m_ctx.ui)
        m_ctx.ui->ShowErrorMessage(errorText, shown);
}

bool TNavigator::OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode,
                           bool ShowError, bool)
{
    // The outputs are cleared first, so a null ErrorText reaches logQuery as "no error" unless the
    // gate or noGate sets one.
    Data = nullptr;
    ErrorText = nullptr;
    const bool ok = m_ctx.gate ? m_ctx.gate->Execute(SQL, Data, ErrorText, Mode, true) : noGate(ErrorText);
    logQuery(SQL, ErrorText, ShowError);
    return ok;
}

bool TNavigator::OpenMultiQuery(const char *SQL, const char *const *&Packets, int32_t &Count,
                                const char *&ErrorText, bool ShowError, bool)
{
    Packets = nullptr;
    Count = 0;
    ErrorText = nullptr;
    bool ok;
    if (m_ctx.gate) {
        // A gate without multi-recordset support still receives the call; the user is only warned
        // beforehand.
        if (!m_ctx.gate->SupportsMultiRecordset() && m_ctx.ui)
            m_ctx.ui->ShowError(NoMultiRecordsetMessage());
        ok = m_ctx.gate->ExecuteMulti(SQL, Packets, Count, ErrorText, true);
    } else {
        ok = noGate(ErrorText);
    }
    logQuery(SQL, ErrorText, ShowError);
    return ok;
}

bool TNavigator::OpenQueryParams(const char *SQL, const char *ParamNames, const QVariant &Params,
                                 const char *&Data, const char *&ErrorText, uint8_t Mode, bool ShowError, bool)
{
    Data = nullptr;
    ErrorText = nullptr;
    const bool ok = m_ctx.gate ? m_ctx.gate->ExecuteParams(SQL, ParamNames, Params, Data, ErrorText, Mode, true)
                               : noGate(ErrorText);
    logQuery(SQL, ErrorText, ShowError);
    return ok;
}

int32_t TNavigator::SelectFromFolder(const TGUID &EntityGUID, const TRefExecuteParam *Param, int32_t Commands,
                                     IQvExtention *Caller, const char *&Data)
{
    Data = nullptr;
    // Without folder calls the plug-in gets resUnsupported and a null Data.
    if (!m_ctx.folders)
        return resUnsupported;
    return m_ctx.folders->SelectFromFolder(*this, EntityGUID, Param, Commands, Caller, Data);
}

int32_t TNavigator::ExecFolderCommand(const TGUID &EntityGUID, int32_t Cmd, const TRefExecuteParam *Param,
                                      int32_t Commands, IQvUnknown *Caller, const char *&Data)
{
    Data = nullptr;
    if (!m_ctx.folders)
        return resUnsupported;
    return m_ctx.folders->ExecFolderCommand(*this, EntityGUID, Cmd, Param, Commands, Caller, Data);
}

const char *TNavigator::GetUserInfo(uint8_t Index)
{
    QString text;
    // With no user record, indexes up to 8 give an empty text. A failed lookup, or an index above
    // 8 with no record, leaves m_userInfo unchanged, so the previous result comes back.
    if (m_ctx.userInfo && m_ctx.userInfo->Text(Index, text))
        m_userInfo = text.toUtf8();
    else if (!m_ctx.userInfo && Index <= 8)
        m_userInfo.clear();
    return m_userInfo.constData();
}

QVariant TNavigator::GetUserVariable(const char *Name)
{
    if (!m_ctx.variables || !Name)
        return {};
    return m_ctx.variables->Get(QString::fromUtf8(Name));
}

void TNavigator::SetUserVariable(const char *Name, const QVariant &Value, bool, bool NoSave)
{
    const QString name = QString::fromUtf8(Name ? Name : "");
    QString error;
    qv::UserVariables none;
    // Without a store, a local empty one still checks the name, so a blank name is reported either
    // way.
    qv::UserVariables &vars = m_ctx.variables ? *m_ctx.variables : none;
    // No exception crosses to the plug-in: a blank name is reported here.
    if (!vars.Set(name, Value, error)) {
        if (m_ctx.ui)
            m_ctx.ui->ShowError(error);
        return;
    }
    // Only a value that reads back as valid after setting triggers a save.
    if (!NoSave && vars.Get(name).isValid())
        SaveUserVariables();
}

void TNavigator::SaveUserVariables()
{
    if (!m_ctx.variables)
        return;
    // Each statement the store builds runs through OpenQuery, so it is logged masked and its error
    // is shown. The lambda's result tells Save whether that statement succeeded.
    m_ctx.variables->Save(m_ctx.serviceDb, [this](const QString &sql) {
        const QByteArray text = sql.toUtf8();
        const char *data = nullptr;
        const char *error = nullptr;
        return OpenQuery(text.constData(), data, error, gateModeExecute, true, false);
    });
}
