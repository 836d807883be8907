// qv_orderform: load order print and electronic documents, one export.
#include "orderdialog.h"

QV_EXPORT void LoadOrderExtExecute(int32_t Cmd, intptr_t, intptr_t, IQvUnknown *Folder, const char **)
{
    try {
        OrderWindowUi ui;
        const QString ini = qv::cmd::OutputFolder::hostIniPath();
        const qv::order::Environment env{ini, qv::report::fontMeasurer(), qv::order::schemaNamespace(ini)};
        qv::order::execute(Cmd, Folder, ui, env);
    } catch (...) {
        // Nothing may cross into the caller; what was written stays.
    }
}
