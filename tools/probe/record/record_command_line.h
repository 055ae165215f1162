// The `record` command's arguments: the subcommand added to the probe's
// command line, and its arguments read into RecordSettings or refused in one
// line (in the form every refusal of the probe has).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/probe/record/record_settings.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace redivu::probe {

// The arguments as they were typed.
struct RecordArguments {
    CLI::App *command = nullptr;
    std::string interval = std::to_string(kDefaultRecordInterval.count());
    std::string count = "0";
    std::string duration;
    std::string channels;
    std::string format = "csv";
    std::string output = "-";
    std::string library;
    bool force = false;
    CLI::Option *count_option = nullptr;
    CLI::Option *duration_option = nullptr;
    CLI::Option *channels_option = nullptr;
    CLI::Option *output_option = nullptr;
    CLI::Option *library_option = nullptr;
};

// Adds `record` to `app`; its --max writes to `max_text`, the probe's own --max.
void add_record_command(CLI::App &app, RecordArguments &arguments, std::string &max_text);

// Reads the typed arguments; false with `error` set to one line.
bool read_record_arguments(const RecordArguments &arguments, RecordSettings &settings, std::string &error);

// --channels: KIND:N, KIND:FIRST-LAST, or N and FIRST-LAST after an item with a
// KIND, separated by commas: analog-in:0-4,7,binary-in:-3. Input kinds only,
// any int32, each channel once.
bool read_channel_list(std::string_view text, std::vector<ChannelSelection> &channels, std::string &error);

// --duration: seconds above 0, with up to three decimals (60, 0.5, 1.125).
bool read_duration(std::string_view text, std::chrono::milliseconds &duration, std::string &error);

}  // namespace redivu::probe
