/*
 * Keeps the words and flags of each channel kind in one constant table; the span and the pointers
 * handed out refer straight into it, so they stay valid for the whole run.
 */
#include "tools/probe/channel_kinds.h"

namespace redivu::probe {
namespace {

// The two flags at the end of a row are is_input, then is_analog.
constexpr ChannelKindInfo kChannelKinds[] = {
    {ChannelKind::analog_input, "analog-in", "Analog inputs", "analog_inputs", true, true},
    {ChannelKind::analog_output, "analog-out", "Analog outputs", "analog_outputs", false, true},
    {ChannelKind::binary_input, "binary-in", "Binary inputs", "binary_inputs", true, false},
    {ChannelKind::binary_output, "binary-out", "Binary outputs", "binary_outputs", false, false},
};

}  // namespace

std::span<const ChannelKindInfo> channel_kinds() { return kChannelKinds; }

const ChannelKindInfo *find_channel_kind(std::string_view name) {
    for (const ChannelKindInfo &info : kChannelKinds) {
        if (info.option_name == name) return &info;
    }
    return nullptr;
}

}  // namespace redivu::probe
