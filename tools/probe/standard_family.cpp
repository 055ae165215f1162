/*
 * Looks the exports up by name and calls them by channel kind. bind_standard_family fills the
 * table of function pointers, and name and read pick the pointer that fits a kind without testing
 * it for null. A caller must therefore see missing empty before using the family, and keep the
 * library loaded as long as it does.
 */
#include "tools/probe/standard_family.h"

namespace redivu::probe {
namespace {

template <typename Function>
void bind(const DynamicLibrary &library, const char *name, Function &slot, std::vector<std::string> &missing) {
    void *address = library.symbol(name);
    // A failed lookup leaves the slot at nullptr and binding goes on, so one pass collects every
    // absent name.
    if (address == nullptr) {
        missing.emplace_back(name);
        return;
    }
    slot = reinterpret_cast<Function>(address);
}

}  // namespace

StandardFamily bind_standard_family(const DynamicLibrary &library, std::vector<std::string> &missing) {
    StandardFamily family;
    bind(library, "stdtitre", family.title, missing);
    bind(library, "stddetail", family.detail, missing);
    bind(library, "stdnead", family.analog_input_name, missing);
    bind(library, "stdnsad", family.analog_output_name, missing);
    bind(library, "stdneb", family.binary_input_name, missing);
    bind(library, "stdnsb", family.binary_output_name, missing);
    bind(library, "stdead", family.read_analog_input, missing);
    bind(library, "stdeb", family.read_binary_input, missing);
    bind(library, "stdsad", family.write_analog_output, missing);
    bind(library, "stdsb", family.write_binary_output, missing);
    return family;
}

const char *StandardFamily::name(ChannelKind kind, std::int32_t channel) const {
    switch (kind) {
        case ChannelKind::analog_input: return analog_input_name(channel);
        case ChannelKind::analog_output: return analog_output_name(channel);
        case ChannelKind::binary_input: return binary_input_name(channel);
        case ChannelKind::binary_output: return binary_output_name(channel);
    }
    return nullptr;
}

double StandardFamily::read(ChannelKind kind, std::int32_t channel) const {
    // Every kind but analog_input goes to the binary read, so only input kinds may be passed;
    // refresh_inputs filters for that.
    return kind == ChannelKind::analog_input ? read_analog_input(channel)
                                             : static_cast<double>(read_binary_input(channel));
}

}  // namespace redivu::probe
