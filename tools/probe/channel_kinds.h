// The four kinds of channels, with the words the probe uses for each.
#pragma once

#include <span>
#include <string_view>

namespace redivu::probe {

enum class ChannelKind { analog_input, analog_output, binary_input, binary_output };

struct ChannelKindInfo {
    ChannelKind kind;
    std::string_view option_name;  // on the command line: analog-in, ...
    std::string_view heading;      // above its table
    std::string_view json_key;     // in --json output
    bool is_input;
    bool is_analog;
};

// In the order the default view shows them.
std::span<const ChannelKindInfo> channel_kinds();

// The kind whose option name is `name`, or null.
const ChannelKindInfo *find_channel_kind(std::string_view name);

}  // namespace redivu::probe
