// The probe's command line: its options, the numbers a user types, and the
// exit statuses (documented in docs/probe.md and in --help).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/probe/library_calls.h"
#include "tools/probe/record/record_settings.h"

namespace redivu::probe {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,           // anything unexpected, e.g. output could not be written
    kExitUsage = 2,             // bad arguments: one line says which and why, then where the help is
    kExitLibraryNotLoaded = 3,  // the system refused to load the library
    kExitExportsMissing = 4,    // the library lacks exports the request needs
};

inline constexpr std::int32_t kDefaultMaxChannels = 16;
inline constexpr std::chrono::milliseconds kDefaultWatchInterval{100};
// The most channels of each kind a view lists (--max), and the longest
// interval between readings (--interval of --watch and record), in ms.
inline constexpr std::int32_t kMaxChannelsLimit = 1 << 20;
inline constexpr std::int32_t kLongestInterval = 24 * 60 * 60 * 1000;

enum class Mode { view, watch, set, check, panel, record };

struct WatchSettings {
    std::chrono::milliseconds interval = kDefaultWatchInterval;
    std::int32_t refreshes = 0;  // 0: until interrupted
    bool json = false;
};

struct PanelOptions {
    std::uint16_t port = 0;  // 0: a free one
    bool open_browser = true;
};

struct Options {
    std::string library;  // empty: the library beside the program
    std::int32_t max_channels = kDefaultMaxChannels;
    Mode mode = Mode::view;
    bool json = false;
    bool allow_tray = false;
    WatchSettings watch;
    WriteRequest write;     // --set
    PanelOptions panel;     // the panel command
    RecordSettings record;  // the record command
};

enum class ParseOutcome {
    run,        // `options` is filled in
    show_help,  // `text` is the help
    bad_usage,  // `text` is one line naming the argument and what is accepted, then where the help is
};

ParseOutcome parse_command_line(int argc, char **argv, Options &options, std::string &text);

// One line naming `argument` (its `text` quoted, cut short when very long),
// what was wrong and what is accepted.
std::string refusal(std::string_view argument, std::string_view text, std::string_view problem,
                    std::string_view accepted);

// Readers of the numbers a user types, exactly as the library takes them:
// nothing is rounded, wrapped or clamped. Each returns false with `error` set
// to one line naming `argument`, what was wrong and what is accepted.
bool read_whole_number(std::string_view argument, std::string_view text, std::int32_t lowest, std::int32_t highest,
                       std::int32_t &number, std::string &error);
// Any double: decimal or exponent notation, nan, inf, -inf, Infinity, -0.
bool read_double(std::string_view argument, std::string_view text, double &number, std::string &error);

// What the three parts of a write are called where they were typed: the
// command line's "--set VALUE", the panel's "value".
struct WriteArgumentNames {
    std::string_view kind;
    std::string_view channel;
    std::string_view value;
};

// The KIND CHANNEL VALUE of a write (--set, or a write from the panel's page),
// each refusal naming the part as `names` calls it.
bool read_write_request(std::string_view kind, std::string_view channel, std::string_view value,
                        const WriteArgumentNames &names, WriteRequest &request, std::string &error);

}  // namespace redivu::probe
