// The probe's command line.
#pragma once

#include <string>
#include <vector>

#include "tools/probe/watch.h"

namespace redivu::probe {

enum class Mode { view, watch, set, check };

struct Options {
    std::string library;  // empty: the library beside the program
    int max_channels = kDefaultMaxChannels;
    Mode mode = Mode::view;
    bool json = false;
    bool allow_tray = false;
    WatchSettings watch;
    std::vector<std::string> set_arguments;  // KIND CHANNEL VALUE
};

enum class ParseOutcome {
    run,         // `options` is filled in
    show_help,   // `text` is the help
    bad_usage,   // `text` is the error followed by the usage
};

ParseOutcome parse_command_line(int argc, char **argv, Options &options, std::string &text);

}  // namespace redivu::probe
