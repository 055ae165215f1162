// The probe's command line: its options, the numbers a user types, and the
// exit statuses (documented in docs/probe.md and in --help).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/probe/library_calls.h"

namespace redivu::probe {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,           // anything unexpected, e.g. output could not be written
    kExitUsage = 2,             // bad arguments: one line says which and why, then the usage
    kExitLibraryNotLoaded = 3,  // the system refused to load the library
    kExitExportsMissing = 4,    // the library lacks exports the request needs
};

inline constexpr std::int32_t kDefaultMaxChannels = 16;
inline constexpr std::chrono::milliseconds kDefaultWatchInterval{100};

enum class Mode { view, watch, set, check, panel };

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
    WriteRequest write;  // --set
    PanelOptions panel;  // the panel command
};

enum class ParseOutcome {
    run,        // `options` is filled in
    show_help,  // `text` is the help
    bad_usage,  // `text` is one line naming the argument and what is accepted, then the usage
};

ParseOutcome parse_command_line(int argc, char **argv, Options &options, std::string &text);

// Readers of the numbers a user types, exactly as the library takes them:
// nothing is rounded, wrapped or clamped. Each returns false with `error` set
// to one line naming `argument`, what was wrong and what is accepted.
bool read_whole_number(std::string_view argument, std::string_view text, std::int32_t lowest, std::int32_t highest,
                       std::int32_t &number, std::string &error);
// Any double: decimal or exponent notation, nan, inf, -inf, Infinity, -0.
bool read_double(std::string_view argument, std::string_view text, double &number, std::string &error);

// KIND CHANNEL VALUE of --set.
bool read_write_request(std::string_view kind, std::string_view channel, std::string_view value, WriteRequest &request,
                        std::string &error);

}  // namespace redivu::probe
