// `record`: reads the chosen inputs on a fixed schedule and writes each row,
// whole, as soon as it is read (CSV or JSON Lines, recording_rows.h), until
// Ctrl-C, SIGTERM, SIGHUP or a closed console, or the last row --count or
// --duration asks for; then a summary on standard error. On a terminal a
// status line on standard error says how far it is.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/probe/library_calls.h"
#include "tools/probe/record/record_settings.h"
#include "tools/probe/system/os.h"

namespace redivu::probe {

// The exit status: 0 when stopped or done, 2 when the output file exists
// (and --force was not given), 1 when the rows could not be written.
int record_inputs(const StandardFamily &family, const std::string &library, std::int32_t max_channels,
                  const RecordSettings &settings, ConsoleSession &console, std::ostream &errors);

}  // namespace redivu::probe
