/*
 * Declares the record subcommand's options and turns the typed text into RecordSettings.
 * add_record_command binds the options to the fields of RecordArguments; once the command line is
 * parsed, read_record_arguments checks them in turn and stops at the first refusal. Channel lists
 * and durations have parsers of their own, which calculate in 64-bit integers so that oversized
 * input is refused instead of wrapping, and which hand over a result only on success.
 */
#include "tools/probe/record/record_command_line.h"

#include <charconv>
#include <limits>
#include <set>
#include <utility>

#include <CLI/CLI.hpp>

#include "tools/probe/command_line.h"

namespace redivu::probe {
namespace {

constexpr std::string_view kChannelsAccepted =
    "KIND:N or KIND:FIRST-LAST, then more of those or N or FIRST-LAST for the same KIND, separated by commas "
    "(KIND analog-in or binary-in, N any int32), e.g. analog-in:0-4,7,binary-in:1";
constexpr std::string_view kDurationAccepted =
    "seconds above 0 with up to three decimals, at most 2147483647, e.g. 60 or 0.5";
constexpr std::string_view kFormatCsv = "csv";
constexpr std::string_view kFormatJsonLines = "jsonl";
constexpr std::string_view kStandardOutput = "-";
constexpr char kItemSeparator = ',';
constexpr char kKindSeparator = ':';
constexpr char kRangeSeparator = '-';
constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::size_t kDurationDecimals = 3;
constexpr std::int64_t kLongestDurationSeconds = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kHighestCount = std::numeric_limits<std::int32_t>::max();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A whole number with an optional sign at the start of `text`, taken off it.
bool take_int32(std::string_view &text, std::int64_t &number) {
    std::string_view digits = text;
    // from_chars takes a minus sign but not a plus, so a plus is removed by hand.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || (digits[0] == '-' && (digits.size() < 2 || !is_digit(digits[1])))) return false;
    if (digits[0] != '-' && !is_digit(digits[0])) return false;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Too many digits for 64 bits: from_chars leaves number as it was, so it is set to the largest
    // value, which the int32 check in read_range then refuses as out of range.
    if (result.ec != std::errc()) number = std::numeric_limits<std::int64_t>::max();
    // What follows the number stays in text: '0-4' leaves '-4'.
    text = digits.substr(static_cast<std::size_t>(result.ptr - digits.data()));
    return true;
}

bool in_int32(std::int64_t number) {
    return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
}

// FIRST or FIRST-LAST.
bool read_range(std::string_view text, std::int64_t &first, std::int64_t &last, std::string &problem) {
    const std::string shown(text);
    if (!take_int32(text, first)) {
        problem = "'" + shown + "' is not a channel number or range";
        return false;
    }
    last = first;
    // A dash right after the first number is the separator; one after that is a sign. So '0-4'
    // gives 0 and 4, and '-3--1' gives -3 and -1.
    if (!text.empty() && text[0] == kRangeSeparator) {
        text.remove_prefix(1);
        if (!take_int32(text, last)) {
            problem = "'" + shown + "' is not a channel number or range";
            return false;
        }
    }
    if (!text.empty()) {
        problem = "'" + shown + "' is not a channel number or range";
        return false;
    }
    if (!in_int32(first) || !in_int32(last)) {
        problem = "'" + shown + "' is out of the range of an int32";
        return false;
    }
    if (last < first) {
        problem = "the range '" + shown + "' runs backwards";
        return false;
    }
    return true;
}

}  // namespace

bool read_channel_list(std::string_view text, std::vector<ChannelSelection> &channels, std::string &error) {
    const std::string_view whole = text;
    const auto refuse = [&](const std::string &problem) {
        error = refusal("record --channels", whole, problem, kChannelsAccepted);
        return false;
    };
    // Collected apart from the caller's vector, which stays unchanged if a later item is refused.
    std::vector<ChannelSelection> chosen;
    std::set<std::pair<const ChannelKindInfo *, std::int32_t>> seen;
    // Kept from item to item, so one without a KIND takes the last one named: in 'analog-in:0-4,7'
    // the 7 is analog-in too.
    const ChannelKindInfo *kind = nullptr;
    while (true) {
        const std::size_t end = text.find(kItemSeparator);
        std::string_view item = text.substr(0, end);
        // Also catches an empty list and a leading, doubled or trailing comma: after the comma of
        // a final '7,' nothing remains, and the next item is empty.
        if (item.empty()) return refuse("an empty item");
        const std::size_t colon = item.find(kKindSeparator);
        if (colon != std::string_view::npos) {
            const std::string_view kind_name = item.substr(0, colon);
            kind = find_channel_kind(kind_name);
            if (kind == nullptr) return refuse("'" + std::string(kind_name) + "' is not a channel kind");
            if (!kind->is_input) return refuse("'" + std::string(kind_name) + "' is not an input kind");
            item.remove_prefix(colon + 1);
        } else if (kind == nullptr) {
            return refuse("no KIND before '" + std::string(item) + "'");
        }
        std::int64_t first = 0;
        std::int64_t last = 0;
        std::string problem;
        if (!read_range(item, first, last, problem)) return refuse(problem);
        // Tested before the range is expanded, so a huge range costs no memory. A range holds last
        // - first + 1 channels, hence >=: with room for 3 more, '0-2' passes (2 is below 3) and
        // '0-3' is refused.
        if (last - first >= kMaxChannelsLimit - static_cast<std::int64_t>(chosen.size())) {
            return refuse("more than " + std::to_string(kMaxChannelsLimit) + " channels");
        }
        // The counter is 64-bit so that a range ending at the highest int32 can step past it and
        // end.
        for (std::int64_t channel = first; channel <= last; ++channel) {
            const auto number = static_cast<std::int32_t>(channel);
            if (!seen.emplace(kind, number).second) {
                return refuse("'" + std::string(kind->option_name) + ":" + std::to_string(number) + "' given twice");
            }
            chosen.push_back({kind, number});
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    channels = std::move(chosen);
    return true;
}

// Works on digits, not floating point, so the milliseconds are exact: '1.125' becomes 125 plus 1 *
// 1000, which is 1125.
bool read_duration(std::string_view text, std::chrono::milliseconds &duration, std::string &error) {
    const auto refuse = [&](std::string_view problem) {
        error = refusal("record --duration", text, problem, kDurationAccepted);
        return false;
    };
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto all_digits = [](std::string_view part) {
        for (const char c : part) {
            if (!is_digit(c)) return false;
        }
        return true;
    };
    // all_digits is true for an empty part, so empty parts are tested separately. '.5', '5.', '-1'
    // and '1e3' are all refused here.
    if (whole.empty() || !all_digits(whole) || !all_digits(decimals) ||
        (point != std::string_view::npos && decimals.empty())) {
        return refuse("not a number of seconds");
    }
    if (decimals.size() > kDurationDecimals) return refuse("finer than a millisecond");
    std::int64_t seconds = 0;
    const auto read = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    if (read.ec != std::errc() || seconds > kLongestDurationSeconds) return refuse("too long");
    std::int64_t milliseconds = 0;
    // Missing decimals count as zeros: for '0.5' the value goes 5, 50, 500.
    for (std::size_t i = 0; i < kDurationDecimals; ++i) {
        milliseconds = milliseconds * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    }
    milliseconds += seconds * kMillisecondsPerSecond;
    if (milliseconds == 0) return refuse("not above 0");
    duration = std::chrono::milliseconds(milliseconds);
    return true;
}

// CLI11 writes through references when it parses, so arguments and max_text must outlive the
// parse. Numbers are bound as text, which leaves their checks and the wording of refusals to
// read_record_arguments. The option pointers kept here tell it later whether an option was typed.
void add_record_command(CLI::App &app, RecordArguments &arguments, std::string &max_text) {
    CLI::App *command = app.add_subcommand(
        "record", "Read the inputs on a fixed schedule into CSV or JSON Lines, until Ctrl-C, --count or --duration");
    arguments.command = command;
    command->add_option("--interval", arguments.interval, "Milliseconds from one row to the next (1 to 86400000)")
        ->type_name("MS")
        ->capture_default_str();
    arguments.count_option =
        command->add_option("--count", arguments.count, "Stop after the Nth row is due (0: never; up to 2147483647)")
            ->type_name("N")
            ->capture_default_str();
    arguments.duration_option =
        command
            ->add_option("--duration", arguments.duration,
                         "Stop after SECONDS (above 0, to the millisecond): the rows due before then")
            ->type_name("SECONDS");
    arguments.channels_option =
        command
            ->add_option("--channels", arguments.channels,
                         "Input channels, e.g. analog-in:0-4,binary-in:1 (default: those the default view lists)")
            ->type_name("LIST");
    command->add_option("--max", max_text, "Without --channels, at most N channels of each kind (0 to 1048576)")
        ->type_name("N");
    command->add_option("--format", arguments.format, "csv or jsonl (JSON Lines)")
        ->type_name("FORMAT")
        ->capture_default_str();
    arguments.output_option =
        command->add_option("--output", arguments.output, "Write the rows to FILE (-: standard output, the default)")
            ->type_name("FILE");
    command->add_flag("--force", arguments.force, "Replace FILE when it exists (refused otherwise)");
    arguments.library_option =
        command->add_option("library,--library", arguments.library, "Path of the driver library (as LIBRARY above)");
}

// Needs add_record_command to have run, since it follows the option pointers. settings is filled
// step by step, so after a refusal it may hold some of the new values.
bool read_record_arguments(const RecordArguments &arguments, RecordSettings &settings, std::string &error) {
    std::int32_t interval_ms = 0;
    if (!read_whole_number("record --interval", arguments.interval, 1, kLongestInterval, interval_ms, error)) {
        return false;
    }
    settings.interval = std::chrono::milliseconds(interval_ms);
    std::int32_t count = 0;
    if (!read_whole_number("record --count", arguments.count, 0, kHighestCount, count, error)) return false;
    settings.due_rows = count;
    // Asks the option, not the value, because count defaults to '0': even a typed --count 0 is
    // refused beside --duration.
    if (arguments.duration_option->count() > 0) {
        if (arguments.count_option->count() > 0) {
            error =
                "record --count: cannot be combined with --duration; accepted: one of --count N and --duration "
                "SECONDS";
            return false;
        }
        // The duration becomes a row count, rounded up. At an interval of 300 ms, 1000 ms gives
        // 1299 / 300 = 4 rows (at 0, 300, 600 and 900), while 900 ms gives 3, as the row due at
        // 900 is left out. A duration is at least 1 ms, so the result is never 0, which would mean
        // no limit.
        std::chrono::milliseconds duration{};
        if (!read_duration(arguments.duration, duration, error)) return false;
        // The deadlines 0, interval, ... that fall before the end.
        settings.due_rows = (duration.count() + interval_ms - 1) / interval_ms;
    }
    // Without the option the list is not touched; record_inputs takes an empty one to mean the
    // inputs of a snapshot.
    if (arguments.channels_option->count() > 0 && !read_channel_list(arguments.channels, settings.channels, error)) {
        return false;
    }
    if (arguments.format == kFormatCsv) {
        settings.format = RecordFormat::csv;
    } else if (arguments.format == kFormatJsonLines) {
        settings.format = RecordFormat::json_lines;
    } else {
        error = refusal("record --format", arguments.format, "not a format", "csv or jsonl");
        return false;
    }
    // An empty settings.output means standard output, so an empty path let through here would send
    // the rows there.
    if (arguments.output.empty()) {
        error = refusal("record --output", arguments.output, "an empty path",
                        "the path of a new file, or - (standard output)");
        return false;
    }
    settings.output = arguments.output == kStandardOutput ? std::string() : arguments.output;
    settings.force = arguments.force;
    return true;
}

}  // namespace redivu::probe
