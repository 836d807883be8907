/*
 * Registers gate::CreateAdoGate and gate::CreateBdeGate under the upper-case braced text of
 * GateID_Ado and GateID_Bde.
 */
#include "builtingates.h"

#include "gateregistry.h"
#include "odbcgate.h"

namespace qv {

void registerBuiltInGates(GateRegistry &registry)
{
    registry.Register(QString::fromStdString(qvGuidToText(GateID_Ado)), &gate::CreateAdoGate);
    registry.Register(QString::fromStdString(qvGuidToText(GateID_Bde)), &gate::CreateBdeGate);
}

} // namespace qv
