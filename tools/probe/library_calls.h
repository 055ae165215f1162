// The apparatus as the probe reaches it: the four kinds of channels, the
// standard-call exports its views use, the texts the library hands out, the
// snapshot the default view shows and the one write --set makes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "redivu_syst_Kv.h"
#include "tools/probe/system/os.h"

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

// A text handed out by the library: its bytes and the count stored before it.
struct LibraryText {
    bool is_null = false;
    std::string utf8;         // the Windows-1252 bytes converted for display
    std::size_t length = 0;   // bytes up to the NUL
    std::uint32_t count = 0;  // the 32-bit little-endian count just before the text
};

// Reads a text the library returned; a null address is reported, not followed.
LibraryText read_library_text(const char *text);

// What one call into the library gave back: a double, an int32 or a text.
using CallResult = std::variant<double, std::int32_t, LibraryText>;

inline CallResult to_call_result(double value) { return value; }
inline CallResult to_call_result(std::int32_t value) { return value; }
inline CallResult to_call_result(const char *text) { return read_library_text(text); }

// The standard-call exports the views use, bound by name. The pointer types
// come from the public header, so the calling convention is the one every
// caller gets.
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

struct ChannelRow {
    std::int32_t channel;
    std::string name;  // UTF-8
    double value = 0;  // inputs only
};

struct KindTable {
    const ChannelKindInfo *kind;
    std::vector<ChannelRow> rows;
};

// What the default view shows: the apparatus texts and, per kind, every
// named channel with the current value of the inputs.
struct Snapshot {
    std::string library;  // the path it was loaded from
    std::string title;    // UTF-8
    std::string detail;   // UTF-8
    std::vector<KindTable> tables;
};

// Where a listing of each kind's channels ends: at the first empty name (the
// default view), or only at the channel limit, named or not (the panel).
enum class ListingEnd { first_unnamed, channel_limit };

// The apparatus texts and each kind's channels from 0 upward, at most
// `max_channels` of each, ending as `end` says; the inputs are not read.
Snapshot list_channels(const StandardFamily &family, const std::string &library, std::int32_t max_channels,
                       ListingEnd end);

// Lists channels 0 upward until the first empty name, at most `max_channels`
// of each kind, and reads every input once.
Snapshot take_snapshot(const StandardFamily &family, const std::string &library, std::int32_t max_channels);

// Reads the inputs of an existing snapshot again (the names do not change).
void refresh_inputs(const StandardFamily &family, Snapshot &snapshot);

// --set: one write to an output channel through the standard-call family,
// with the arguments exactly as the command line gave them.
struct WriteRequest {
    const ChannelKindInfo *kind = nullptr;  // an output kind
    std::int32_t channel = 0;
    double analog_value = 0;        // used for analog outputs
    std::int32_t binary_value = 0;  // used for binary outputs
    std::string value_text;         // as it was typed
};

struct WriteOutcome {
    const ChannelKindInfo *kind;
    std::int32_t channel;
    std::string name;  // the channel's name, UTF-8
    std::string value_text;
    std::string function;  // the export that was called
    CallResult result;
};

WriteOutcome write_output(const StandardFamily &family, const WriteRequest &request);

}  // namespace redivu::probe
