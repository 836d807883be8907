#pragma once
// The editors whose fields open a picker with a "…" button, one entry a
// window, named as the test cases that walk them are.

#include "../shipping/forms.h"
#include "customs.h"
#include "refbooks.h"
#include "rfforms.h"
#include "uRecAct.h"
#include "vslarrival.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace qvtest {

struct PickerWindow
{
    const char *name;
    std::function<std::unique_ptr<qv::EditorForm>()> make;
};

// Every editor with a "…" field.
inline std::vector<PickerWindow> pickerWindows()
{
    return {
        {"Declaration", [] { return std::make_unique<TfGTD>(); }},
        {"Contract", [] { return std::make_unique<TfAgreement>(); }},
        {"VesselCall", [] { return std::make_unique<TfVslArrival>(); }},
        {"ReceivingAct", [] { return std::make_unique<TfRecAct>(); }},
        {"LoadInstruction", [] { return std::make_unique<TfLoadInstr>(); }},
        {"LoadOrder", [] { return std::make_unique<TfLoadOrder>(); }},
        {"Bill", [] { return std::make_unique<TfExpBll>(); }},
        {"UnderloadList", [] { return std::make_unique<TfUL_list>(); }},
        {"Partner", [] { return std::make_unique<TfRefClient>(); }},
        {"StoragePlace", [] { return std::make_unique<TfStPlace>(); }},
        {"DockPlace", [] { return std::make_unique<TfDockPlace>(); }},
        {"RefStorage", [] { return std::make_unique<TfRefStorage>(); }},
    };
}

// Every editor whose "…" buttons are Tab stops. The contract's and the vessel
// call's are passed by in the Tab order: their fields open the pickers with F4.
inline std::vector<PickerWindow> ellipsisTabStopWindows()
{
    std::vector<PickerWindow> out;
    for (const PickerWindow &w : pickerWindows())
        if (std::strcmp(w.name, "Contract") != 0 && std::strcmp(w.name, "VesselCall") != 0)
            out.push_back(w);
    return out;
}

} // namespace qvtest
