/*
 * Turns the library's exports into the data the probe shows. bind_standard_family fills a set of
 * function pointers, list_channels uses them to collect names, refresh_inputs fills in the values,
 * and write_output makes a single write. Texts from the library pass through read_library_text,
 * which converts them to UTF-8. The pointers are called without a null check, so a family may be
 * used only when binding reported nothing missing.
 */
#include "tools/probe/library_calls.h"

#include <cstring>

#include "tools/probe/display.h"

namespace redivu::probe {
namespace {

// The two flags are is_input and is_analog: the first decides whether refresh_inputs reads a kind,
// the second which export write_output calls. Snapshot tables point into this array, whose static
// storage keeps those pointers valid.
constexpr ChannelKindInfo kChannelKinds[] = {
    {ChannelKind::analog_input, "analog-in", "Analog inputs", "analog_inputs", true, true},
    {ChannelKind::analog_output, "analog-out", "Analog outputs", "analog_outputs", false, true},
    {ChannelKind::binary_input, "binary-in", "Binary inputs", "binary_inputs", true, false},
    {ChannelKind::binary_output, "binary-out", "Binary outputs", "binary_outputs", false, false},
};

// The slot's own type, deduced from the argument, gives the function type to cast to. A missing
// export leaves the slot untouched and does not stop the binding, so one pass collects all the
// missing names.
template <typename Function>
void bind(const DynamicLibrary &library, const char *name, Function &slot, std::vector<std::string> &missing) {
    void *address = library.symbol(name);
    if (address == nullptr) {
        missing.emplace_back(name);
        return;
    }
    slot = reinterpret_cast<Function>(address);
}

}  // namespace

std::span<const ChannelKindInfo> channel_kinds() { return kChannelKinds; }

const ChannelKindInfo *find_channel_kind(std::string_view name) {
    for (const ChannelKindInfo &info : kChannelKinds) {
        if (info.option_name == name) return &info;
    }
    return nullptr;
}

// For any address but null, the four bytes before the text must be readable, even when the text is
// empty. The length and the stored count are obtained separately and are not compared here.
LibraryText read_library_text(const char *text) {
    LibraryText result;
    if (text == nullptr) {
        result.is_null = true;
        return result;
    }
    result.length = std::strlen(text);
    result.utf8 = cp1252_to_utf8(std::string_view(text, result.length));
    unsigned char count_bytes[sizeof(std::uint32_t)];
    std::memcpy(count_bytes, text - sizeof count_bytes, sizeof count_bytes);
    // Shifting the bytes together gives the same count whatever the host's byte order: 05 00 00 00
    // gives 5.
    for (std::size_t i = 0; i < sizeof count_bytes; ++i) {
        result.count |= static_cast<std::uint32_t>(count_bytes[i]) << (8 * i);
    }
    return result;
}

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
    // Reached only for a value outside the enumerators; read_library_text accepts the null.
    return nullptr;
}

// Every kind but analog_input goes to the binary read, so callers must pass input kinds only. A
// double holds any 32-bit integer exactly.
double StandardFamily::read(ChannelKind kind, std::int32_t channel) const {
    return kind == ChannelKind::analog_input ? read_analog_input(channel)
                                             : static_cast<double>(read_binary_input(channel));
}

Snapshot list_channels(const StandardFamily &family, const std::string &library, std::int32_t max_channels,
                       ListingEnd end) {
    Snapshot snapshot;
    snapshot.library = library;
    snapshot.title = read_library_text(family.title()).utf8;
    snapshot.detail = read_library_text(family.detail()).utf8;
    for (const ChannelKindInfo &kind : channel_kinds()) {
        KindTable table{&kind, {}};
        for (std::int32_t channel = 0; channel < max_channels; ++channel) {
            const LibraryText name = read_library_text(family.name(kind.kind, channel));
            // A null name also has length 0 and ends the listing. If channels 0 and 1 have names
            // and 2 has none, first_unnamed keeps two rows, while channel_limit goes on to
            // max_channels - 1.
            if (end == ListingEnd::first_unnamed && name.length == 0) break;
            table.rows.push_back({channel, name.utf8, 0.0});
        }
        snapshot.tables.push_back(std::move(table));
    }
    return snapshot;
}

Snapshot take_snapshot(const StandardFamily &family, const std::string &library, std::int32_t max_channels) {
    Snapshot snapshot = list_channels(family, library, max_channels, ListingEnd::first_unnamed);
    refresh_inputs(family, snapshot);
    return snapshot;
}

void refresh_inputs(const StandardFamily &family, Snapshot &snapshot) {
    for (KindTable &table : snapshot.tables) {
        // Output rows keep the 0.0 that list_channels gave them.
        if (!table.kind->is_input) continue;
        for (ChannelRow &row : table.rows) row.value = family.read(table.kind->kind, row.channel);
    }
}

// The request's kind must be set and be an output kind, since only is_analog is looked at here.
// The channel's name is fetched before the write is made.
WriteOutcome write_output(const StandardFamily &family, const WriteRequest &request) {
    WriteOutcome outcome;
    outcome.kind = request.kind;
    outcome.channel = request.channel;
    outcome.name = read_library_text(family.name(request.kind->kind, request.channel)).utf8;
    outcome.value_text = request.value_text;
    if (request.kind->is_analog) {
        outcome.function = "stdsad";
        outcome.result = family.write_analog_output(request.channel, request.analog_value);
    } else {
        outcome.function = "stdsb";
        outcome.result = family.write_binary_output(request.channel, request.binary_value);
    }
    return outcome;
}

}  // namespace redivu::probe
