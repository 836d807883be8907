#include "builtingates.h"

#include "gateregistry.h"

namespace qv {

void registerBuiltInGates(GateRegistry &registry)
{
    (void)registry;
}

} // namespace qv
