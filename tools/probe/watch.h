// --watch: reads the inputs again and again until Ctrl-C (or `refreshes`
// times, when that is not zero).
#pragma once

#include <chrono>
#include <ostream>

#include "tools/probe/console.h"
#include "tools/probe/snapshot.h"
#include "tools/probe/standard_family.h"

namespace redivu::probe {

inline constexpr std::chrono::milliseconds kDefaultWatchInterval{100};

struct WatchSettings {
    std::chrono::milliseconds interval = kDefaultWatchInterval;
    long refreshes = 0;  // 0: until interrupted
    bool json = false;
};

// On a terminal the view is redrawn in place with ANSI sequences and the
// cursor is shown again on the way out; elsewhere one line per refresh.
void watch_inputs(const StandardFamily &family, Snapshot snapshot, ConsoleSession &console,
                  const WatchSettings &settings, std::ostream &out);

}  // namespace redivu::probe
