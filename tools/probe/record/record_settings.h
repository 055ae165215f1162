// What `record` is asked to do: the schedule, the channels, the format and
// where the rows go (read from the command line by record_command_line.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/probe/library_calls.h"

namespace redivu::probe {

inline constexpr std::chrono::milliseconds kDefaultRecordInterval{100};

enum class RecordFormat { csv, json_lines };

struct ChannelSelection {
    const ChannelKindInfo *kind;  // an input kind
    std::int32_t channel;
};

struct RecordSettings {
    std::chrono::milliseconds interval = kDefaultRecordInterval;
    // The rows due: 0 until stopped; from --count, or from --duration (the
    // deadlines that fall before its end).
    std::int64_t due_rows = 0;
    // Empty: the inputs the default view lists (up to the first empty name, --max of each kind).
    std::vector<ChannelSelection> channels;
    RecordFormat format = RecordFormat::csv;
    std::string output;  // UTF-8 path; empty: standard output
    bool force = false;  // replace an existing file
};

}  // namespace redivu::probe
