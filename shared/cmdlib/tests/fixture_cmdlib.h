#pragma once
// What the test command library saw of its calls.
#include <cstdint>

class IQvUnknown;

struct FixtureCommandCalls
{
    int count = 0;
    int32_t cmd = 0;
    intptr_t param1 = 0;
    intptr_t param2 = 0;
    IQvUnknown *folder = nullptr;
    const char **res = nullptr;
};

using TFixtureCalls = FixtureCommandCalls *(*)();
