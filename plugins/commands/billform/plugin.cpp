// qv_billform: the bill of lading print, one export.
#include "billdialog.h"

QV_EXPORT void BllExtExecute(int32_t Cmd, intptr_t, intptr_t, IQvUnknown *Folder, const char **)
{
    try {
        BllWindowUi ui;
        qv::bll::execute(Cmd, Folder, ui, qv::report::fontMeasurer());
    } catch (...) {
        // Nothing may cross into the caller; the print is simply not made.
    }
}
