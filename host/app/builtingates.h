#pragma once
// The data gates compiled into qvhost, found by their GUID text when the
// configuration names no gate library.

namespace qv {
class GateRegistry;

void registerBuiltInGates(GateRegistry &registry);

} // namespace qv
