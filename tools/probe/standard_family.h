// The standard-call exports the probe's views use, bound by name from a
// loaded library. The pointer types come from the public header, so the
// calling convention is the one every caller gets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "redivu_syst_Kv.h"
#include "tools/probe/channel_kinds.h"
#include "tools/probe/dynamic_library.h"

namespace redivu::probe {

struct StandardFamily {
    decltype(&::stdtitre) title = nullptr;
    decltype(&::stddetail) detail = nullptr;
    decltype(&::stdnead) analog_input_name = nullptr;
    decltype(&::stdnsad) analog_output_name = nullptr;
    decltype(&::stdneb) binary_input_name = nullptr;
    decltype(&::stdnsb) binary_output_name = nullptr;
    decltype(&::stdead) read_analog_input = nullptr;
    decltype(&::stdeb) read_binary_input = nullptr;
    decltype(&::stdsad) write_analog_output = nullptr;
    decltype(&::stdsb) write_binary_output = nullptr;

    // The name export of a kind.
    const char *name(ChannelKind kind, std::int32_t channel) const;
    // Reads an input channel as a double (binary values are exact).
    double read(ChannelKind kind, std::int32_t channel) const;
};

// Binds every function of the family; the names that could not be found are
// returned in `missing` (empty on success).
StandardFamily bind_standard_family(const DynamicLibrary &library, std::vector<std::string> &missing);

}  // namespace redivu::probe
