// Lists of calls over all 44 exports, for the suites that call every export
// through the observer: hostile arguments for the floating-point checks, quiet
// ones for the threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/hosts/wine/observed_call.h"

namespace redivu::wine {

struct PlannedCall {
    const Export *row;
    Argument first;
    Argument second;
    bool live;        // reads a channel fed by the clock, the tick count or the key
    bool sends_tray;  // may send a tray command
};

std::string describe(const PlannedCall &call);

// Every export with arguments that include all the hostile doubles.
std::vector<PlannedCall> hostile_calls();

// Every export with arguments that select neither a live channel nor the
// tray, so each call gives the same result every time on every thread.
std::vector<PlannedCall> repeatable_calls();

}  // namespace redivu::wine
