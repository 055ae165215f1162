// `redivu-probe panel`: the apparatus in a browser page served on the user's
// own machine, until Ctrl-C or the terminal closes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/probe/library_calls.h"
#include "tools/probe/system/os.h"

namespace redivu::probe {

struct PanelSettings {
    std::uint16_t port = 0;  // 0: a free port chosen by the system
    bool open_browser = true;
};

// Serves the panel for `family`; prints its address as one line on `out`
// (then a line when it stops), its failures on `errors`. Returns the exit status.
int run_panel(const StandardFamily &family, const std::string &library, const PanelSettings &settings,
              ConsoleSession &console, std::ostream &out, std::ostream &errors);

}  // namespace redivu::probe
