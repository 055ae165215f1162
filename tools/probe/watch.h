// --watch: reads the inputs again and again until Ctrl-C (or `refreshes`
// times, when that is not zero), or until the output cannot be written.
#pragma once

#include <ostream>

#include "tools/probe/command_line.h"
#include "tools/probe/library_calls.h"
#include "tools/probe/system/os.h"

namespace redivu::probe {

// On a terminal the view is redrawn in place with ANSI sequences and the
// cursor is shown again on the way out; elsewhere one line per refresh.
void watch_inputs(const StandardFamily &family, Snapshot snapshot, ConsoleSession &console,
                  const WatchSettings &settings, std::ostream &out);

}  // namespace redivu::probe
