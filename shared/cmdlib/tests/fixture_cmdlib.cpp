// A command library for tests: its entry records how it was called.
#include "fixture_cmdlib.h"

#include "qvIntrf.h"

namespace {
FixtureCommandCalls g_calls;
}

#ifndef FIXTURE_WITHOUT_ENTRY
QV_EXPORT void VslArrivalExtExecute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Folder, const char **Res)
{
    ++g_calls.count;
    g_calls.cmd = Cmd;
    g_calls.param1 = Param1;
    g_calls.param2 = Param2;
    g_calls.folder = Folder;
    g_calls.res = Res;
}
#endif

QV_EXPORT FixtureCommandCalls *FixtureCalls()
{
    return &g_calls;
}
