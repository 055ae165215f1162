/*
 * Turns the argument vector into filled-in Options with one mode, or into the text to print
 * instead. parse_command_line first has split_set_arguments take out --set and its values, then
 * lets CLI11 parse the rest, and last converts and cross-checks what was collected. Numbers stay
 * strings through CLI11 so that read_whole_number and read_double judge them, with their own
 * ranges and messages. The panel and record commands return early; view, watch, set and check
 * share the final steps. A refusal ends the parse at once, so one error is reported per run.
 */
#include "tools/probe/command_line.h"

#include <charconv>
#include <limits>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/probe/record/record_command_line.h"

namespace redivu::probe {
namespace {

constexpr char kDescription[] = "redivu-probe: loads a redivu_syst_Kv driver library and shows its apparatus.";

constexpr char kFooter[] =
    "Without a mode option the title, the detail and every named channel are shown, with\n"
    "the current value of each input. --set takes the three arguments after it as they are,\n"
    "so negative numbers need no quoting: --set analog-out 1 -inf.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  unexpected failure, e.g. the output could not be written\n"
    "  2  bad arguments (one line names the argument and what is accepted)\n"
    "  3  the library could not be loaded (its path and the system's reason are printed)\n"
    "  4  the library lacks exports (their names are printed)\n"
    "\n"
    "redivu-probe panel [--port N] [--no-browser] [LIBRARY] serves the apparatus as a page\n"
    "on 127.0.0.1 and ::1 only, prints its address (with a secret token) and opens it in\n"
    "the default browser; Ctrl-C or closing the terminal stops it.\n"
    "\n"
    "redivu-probe record [OPTIONS] [LIBRARY] reads the inputs on a fixed schedule into CSV\n"
    "or JSON Lines (redivu-probe record --help lists its options); Ctrl-C stops it.";

// Said after every refusal, on its own line.
constexpr char kHelpHint[] = "Try 'redivu-probe --help'.";

// What --set's three arguments are called in its refusals.
constexpr WriteArgumentNames kSetArgumentNames{"--set KIND", "--set CHANNEL", "--set VALUE"};

constexpr std::string_view kSetOption = "--set";
constexpr std::string_view kEndOfOptions = "--";
constexpr int kSetArgumentCount = 3;

// The largest value a 16-bit port field holds, so the cast in parse_command_line loses nothing.
constexpr std::int32_t kHighestPort = 65535;
constexpr std::int32_t kInt32Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Highest = std::numeric_limits<std::int32_t>::max();

// A user's argument in a message: quoted, and cut short when very long.
constexpr std::size_t kLongestShownArgument = 40;

// A text of 41 characters shows its first 40, then three dots and (41 characters), so a refusal
// stays short however long the argument is.
std::string quoted(std::string_view text) {
    if (text.size() <= kLongestShownArgument) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, kLongestShownArgument)) + "...' (" + std::to_string(text.size()) +
           " characters)";
}

// from_chars takes no "+": one leading plus sign is read as a user means it.
std::string_view without_plus_sign(std::string_view text) {
    // +5 becomes 5. A lone + and texts such as +-5 or ++5 keep their sign, so from_chars stops at
    // it and they are refused rather than read as -5 or 5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

// Splits off "--set KIND CHANNEL VALUE", whose three arguments are taken as
// they are: "-inf" and "-1" are values there, not options.
bool split_set_arguments(int argc, char **argv, std::vector<char *> &rest, std::vector<std::string> &set_arguments,
                         bool &set_given, std::string &error) {
    // CLI11 skips the first element as the program name, so it has to be there even when nothing
    // else is passed on.
    rest.push_back(argv[0]);
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Once -- is seen, it and all that follows go to CLI11 unchanged, so a later --set there
        // is not taken as the option.
        options_ended = options_ended || argument == kEndOfOptions;
        if (options_ended || argument != kSetOption) {
            rest.push_back(argv[i]);
            continue;
        }
        if (set_given) {
            error = "--set: given twice; accepted: one write per run";
            return false;
        }
        set_given = true;
        // The number of arguments after position i. For "redivu-probe --set analog-out 1", argc is
        // 4 and i is 1, so 2 are available and the message says got 2.
        const int available = std::min(kSetArgumentCount, argc - 1 - i);
        if (available < kSetArgumentCount) {
            error = "--set: needs KIND CHANNEL VALUE, got " + std::to_string(available) +
                    " argument(s); accepted: "
                    "--set analog-out|binary-out CHANNEL VALUE";
            return false;
        }
        set_arguments.assign(argv + i + 1, argv + i + 1 + kSetArgumentCount);
        i += kSetArgumentCount;
    }
    return true;
}

// CLI11's own refusals name the argument and what was wrong; this adds what
// is accepted, so that every refusal has the same three parts.
std::string explain(const CLI::ParseError &error) {
    std::string_view accepted = "the usage below";
    if (dynamic_cast<const CLI::ExtrasError *>(&error) != nullptr) {
        accepted = "one LIBRARY and the options below";
    } else if (dynamic_cast<const CLI::RequiresError *>(&error) != nullptr) {
        accepted = "--interval and --count with --watch, --allow-tray with --check";
    } else if (dynamic_cast<const CLI::ExcludesError *>(&error) != nullptr) {
        accepted = "one mode per run: --watch, --set or --check";
    } else if (dynamic_cast<const CLI::ArgumentMismatch *>(&error) != nullptr) {
        accepted = "the option once, followed by its value";
    }
    return std::string(error.what()) + "; accepted: " + std::string(accepted);
}

// The help as a user reads it: each option with the name of its value, and
// nothing else after it (the ranges, defaults and companions are in each
// option's own description).
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option *option) const override {
        if (option->get_type_size() == 0) return {};
        return " " + option->get_type_name();
    }
};

}  // namespace

// Builds the shared wording of a refused value. With argument --count and text x it gives: --count
// 'x': not a whole number; accepted: a whole number from 0 to 2147483647.
std::string refusal(std::string_view argument, std::string_view text, std::string_view problem,
                    std::string_view accepted) {
    return std::string(argument) + " " + quoted(text) + ": " + std::string(problem) +
           "; accepted: " + std::string(accepted);
}

// Accepts a text only if from_chars consumes it to the end, so 12x, 1.5 and a leading space are
// refused. number is written on success only, error on failure only.
bool read_whole_number(std::string_view argument, std::string_view text, std::int32_t lowest, std::int32_t highest,
                       std::int32_t &number, std::string &error) {
    const std::string accepted = "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    const std::string_view digits = without_plus_sign(text);
    const char *end = digits.data() + digits.size();
    // 64 bits hold values just past the int32 limits, so 2147483648 is parsed and then found too
    // large by comparison instead of wrapping.
    std::int64_t wide = 0;
    const auto result = std::from_chars(digits.data(), end, wide);
    // from_chars on an empty range also stops at end. Without the second test an empty --interval
    // would count as whole with wide at 0, below the lowest 1, and be called out of range instead
    // of not a whole number.
    const bool whole = result.ptr == end && !digits.empty();
    // A number too long for 64 bits, such as 99999999999999999999, leaves wide at 0 but still
    // moves ptr past its digits. The error code is therefore needed next to the comparisons: 0
    // would pass them wherever 0 is allowed.
    if (whole && (result.ec == std::errc::result_out_of_range || wide < lowest || wide > highest)) {
        error = refusal(argument, text, "out of range", accepted);
        return false;
    }
    if (!whole || result.ec != std::errc()) {
        error = refusal(argument, text, "not a whole number", accepted);
        return false;
    }
    number = static_cast<std::int32_t>(wide);
    return true;
}

// Works as read_whole_number does, with from_chars judging the range. It ignores the locale, so
// the decimal mark is a point and 2,5 is refused at the comma.
bool read_double(std::string_view argument, std::string_view text, double &number, std::string &error) {
    constexpr std::string_view accepted =
        "a decimal number such as 2.5, -0 or 1e308 (magnitudes from 4.9e-324 to 1.7976931348623157e308), "
        "nan, inf, -inf or Infinity";
    const std::string_view digits = without_plus_sign(text);
    const char *end = digits.data() + digits.size();
    double value = 0;
    const auto result = std::from_chars(digits.data(), end, value);
    const bool whole = result.ptr == end && !digits.empty();
    if (whole && result.ec == std::errc::result_out_of_range) {
        error = refusal(argument, text, "out of the range of a double", accepted);
        return false;
    }
    if (!whole || result.ec != std::errc()) {
        error = refusal(argument, text, "not a number", accepted);
        return false;
    }
    number = value;
    return true;
}

// Checks kind, channel and value in that order and stops at the first refusal, by which time
// request may be partly filled; use it only when true is returned.
bool read_write_request(std::string_view kind, std::string_view channel, std::string_view value,
                        const WriteArgumentNames &names, WriteRequest &request, std::string &error) {
    request.kind = find_channel_kind(kind);
    // The null test must come first, since is_input is read through the pointer.
    if (request.kind == nullptr || request.kind->is_input) {
        error = refusal(names.kind, kind, request.kind == nullptr ? "not a channel kind" : "not an output kind",
                        "analog-out or binary-out");
        return false;
    }
    if (!read_whole_number(names.channel, channel, kInt32Lowest, kInt32Highest, request.channel, error)) {
        return false;
    }
    // The kind picks the reader and the field that is set: 2.5 is accepted for analog-out, but for
    // binary-out it is refused as not a whole number. Any int32 passes for binary-out, not just 0
    // and 1.
    const bool value_read = request.kind->is_analog ? read_double(names.value, value, request.analog_value, error)
                                                    : read_whole_number(names.value, value, kInt32Lowest, kInt32Highest,
                                                                        request.binary_value, error);
    if (!value_read) return false;
    request.value_text = value;
    return true;
}

// options must arrive holding its defaults: they seed the number texts below and remain for what
// the user does not give. It is complete only when the outcome is run; text is set only for the
// other two outcomes.
ParseOutcome parse_command_line(int argc, char **argv, Options &options, std::string &text) {
    CLI::App app{kDescription, "redivu-probe"};
    app.footer(kFooter);
    // A path such as /home/me/redivu_syst_Kv.dll is a path on every system,
    // not a Windows-style option (CLI11's default on Windows).
    app.allow_windows_style_options(false);
    app.formatter(std::make_shared<HelpFormatter>());

    auto *library =
        app.add_option("LIBRARY", options.library, "Path of the driver library (default: the one beside this program)")
            ->type_name("");
    // CLI11 overwrites this text if --max is given; otherwise the default goes through the same
    // range check as a typed value.
    std::string max_text = std::to_string(options.max_channels);
    app.add_option("--max", max_text, "List at most N channels of each kind (0 to 1048576; 16 by default)")
        ->type_name("N");
    app.add_flag("--json", options.json, "Print JSON for scripts instead of text");

    bool watch_requested = false;
    auto *watch = app.add_flag("--watch", watch_requested, "Refresh the input values until Ctrl-C");
    std::string interval_text = std::to_string(options.watch.interval.count());
    app.add_option("--interval", interval_text,
                   "With --watch: milliseconds between refreshes (1 to 86400000; 100 by default)")
        ->type_name("MS")
        ->needs(watch);
    std::string count_text = std::to_string(options.watch.refreshes);
    app.add_option("--count", count_text,
                   "With --watch: stop after N refreshes (0, the default: never; up to 2147483647)")
        ->type_name("N")
        ->needs(watch);

    // Listed for the help only: split_set_arguments takes --set and its three
    // arguments off first.
    std::string set_listed;
    std::vector<std::string> set_arguments;
    app.add_option(std::string(kSetOption), set_listed,
                   "Write VALUE to output CHANNEL of KIND (analog-out or binary-out) "
                   "and print what the library returned")
        ->type_name("KIND CHANNEL VALUE");

    bool check_requested = false;
    auto *check =
        app.add_flag("--check", check_requested, "Look up all 44 exports and call each once with a harmless argument");
    app.add_flag("--allow-tray", options.allow_tray,
                 "With --check: let it write output 0 of both kinds (it drives the CD tray: value 0 closes it)")
        ->needs(check);
    // CLI11 applies this in both directions. split_set_arguments takes --set out before CLI11
    // runs, so its conflicts are tested by hand further down.
    watch->excludes(check);

    auto *panel = app.add_subcommand("panel", "Serve the apparatus as a page in the browser, until Ctrl-C");
    std::string port_text = std::to_string(options.panel.port);
    panel->add_option("--port", port_text, "Port on 127.0.0.1 and ::1 (0, the default: a free one; up to 65535)")
        ->type_name("N");
    bool no_browser = false;
    panel->add_flag("--no-browser", no_browser, "Print the address only, open no browser");
    std::string panel_library;
    // Accepts the path by position or as --library. It has its own string so that a path before
    // panel and one after it can be told apart, and refused when both are given.
    auto *panel_library_option =
        panel->add_option("LIBRARY,--library", panel_library, "Path of the driver library (as LIBRARY above)")
            ->type_name("PATH");

    RecordArguments record_arguments;
    // CLI11 keeps references to these locals, so they must outlive app.parse. The record branch
    // reads --max from the same max_text.
    add_record_command(app, record_arguments, max_text);

    const auto refuse = [&](const std::string &error) {
        text = error + "\n" + kHelpHint + "\n";
        return ParseOutcome::bad_usage;
    };

    std::vector<char *> rest;
    bool set_given = false;
    std::string error;
    // Has to precede app.parse, which would take a value such as -inf for an option.
    if (!split_set_arguments(argc, argv, rest, set_arguments, set_given, error)) return refuse(error);
    try {
        app.parse(static_cast<int>(rest.size()), rest.data());
    } catch (const CLI::CallForHelp &) {
        // CallForHelp is itself a ParseError, so it has to be caught first. After a command name,
        // help() gives that command's help.
        text = app.help();
        return ParseOutcome::show_help;
    } catch (const CLI::ParseError &parse_error) {
        return refuse(explain(parse_error));
    }

    // An empty options.library means the library beside the program, so an explicit empty argument
    // would silently select that one. count() tells given from absent.
    if (library->count() > 0 && options.library.empty()) {
        return refuse(refusal("LIBRARY", options.library, "an empty path",
                              "the path of a library, or no argument for the one beside the program"));
    }
    if (panel->parsed()) {
        if (set_given || watch_requested || check_requested || options.json) {
            return refuse(
                "panel: cannot be combined with --set, --watch, --check or --json; accepted: one mode per run");
        }
        if (panel_library_option->count() > 0) {
            if (library->count() > 0) {
                return refuse(
                    refusal("panel LIBRARY", panel_library, "a second library", "one library, before or after panel"));
            }
            if (panel_library.empty()) {
                return refuse(refusal("panel LIBRARY", panel_library, "an empty path",
                                      "the path of a library, or none for the one beside the program"));
            }
            options.library = panel_library;
        }
        std::int32_t port = 0;
        if (!read_whole_number("panel --port", port_text, 0, kHighestPort, port, error)) return refuse(error);
        options.panel.port = static_cast<std::uint16_t>(port);
        options.panel.open_browser = !no_browser;
        options.mode = Mode::panel;
        return ParseOutcome::run;
    }
    if (record_arguments.command->parsed()) {
        if (set_given || watch_requested || check_requested || options.json) {
            return refuse(
                "record: cannot be combined with --set, --watch, --check or --json; accepted: one mode per run");
        }
        if (record_arguments.library_option->count() > 0) {
            if (library->count() > 0) {
                return refuse(refusal("record LIBRARY", record_arguments.library, "a second library",
                                      "one library, before or after record"));
            }
            if (record_arguments.library.empty()) {
                return refuse(refusal("record LIBRARY", record_arguments.library, "an empty path",
                                      "the path of a library, or none for the one beside the program"));
            }
            options.library = record_arguments.library;
        }
        // The || stops at the first failure, so error describes that one argument.
        if (!read_whole_number("--max", max_text, 0, kMaxChannelsLimit, options.max_channels, error) ||
            !read_record_arguments(record_arguments, options.record, error)) {
            return refuse(error);
        }
        options.mode = Mode::record;
        return ParseOutcome::run;
    }
    if (set_given && (watch_requested || check_requested)) {
        return refuse("--set: cannot be combined with --watch or --check; accepted: one mode per run");
    }
    std::int32_t interval_ms = 0;
    if (!read_whole_number("--max", max_text, 0, kMaxChannelsLimit, options.max_channels, error) ||
        !read_whole_number("--interval", interval_text, 1, kLongestInterval, interval_ms, error) ||
        !read_whole_number("--count", count_text, 0, kInt32Highest, options.watch.refreshes, error)) {
        return refuse(error);
    }
    // set_given together with a successful split guarantees exactly three strings here.
    if (set_given && !read_write_request(set_arguments[0], set_arguments[1], set_arguments[2], kSetArgumentNames,
                                         options.write, error)) {
        return refuse(error);
    }

    options.watch.interval = std::chrono::milliseconds(interval_ms);
    options.watch.json = options.json;
    // At most one of these is true by now: CLI11 has refused --watch with --check, and --set with
    // either was refused above. With none, options.mode keeps the caller's value, view by default.
    if (watch_requested) options.mode = Mode::watch;
    if (set_given) options.mode = Mode::set;
    if (check_requested) options.mode = Mode::check;
    return ParseOutcome::run;
}

}  // namespace redivu::probe
