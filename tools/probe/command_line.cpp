#include "tools/probe/command_line.h"

#include <CLI/CLI.hpp>

namespace redivu::probe {
namespace {

constexpr char kDescription[] =
    "redivu-probe: loads a redivu_syst_Kv driver library and shows its apparatus.";

constexpr char kFooter[] =
    "Without a mode option the title, the detail and every named channel are shown, with\n"
    "the current value of each input.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  unexpected failure\n"
    "  2  bad arguments (the usage is printed)\n"
    "  3  the library could not be loaded (its path and the system's reason are printed)\n"
    "  4  the library lacks exports (their names are printed)";

constexpr int kMaxChannelsLimit = 1 << 20;
constexpr int kLongestInterval = 24 * 60 * 60 * 1000;

}  // namespace

ParseOutcome parse_command_line(int argc, char **argv, Options &options, std::string &text) {
    CLI::App app{kDescription, "redivu-probe"};
    app.footer(kFooter);

    app.add_option("library", options.library,
                   "Path of the driver library (default: the one beside this program)");
    app.add_option("--max", options.max_channels, "List at most N channels of each kind")
        ->capture_default_str()
        ->check(CLI::Range(0, kMaxChannelsLimit));
    app.add_flag("--json", options.json, "Print JSON for scripts instead of text");

    bool watch_requested = false;
    auto *watch = app.add_flag("--watch", watch_requested, "Refresh the input values until Ctrl-C");
    int interval_ms = static_cast<int>(options.watch.interval.count());
    app.add_option("--interval", interval_ms, "Milliseconds between refreshes of --watch")
                         ->capture_default_str()
                         ->check(CLI::Range(1, kLongestInterval))
                         ->needs(watch);
    app.add_option("--count", options.watch.refreshes, "Stop --watch after N refreshes (0: never)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber)
        ->needs(watch);

    auto *set = app.add_option("--set", options.set_arguments,
                               "Write VALUE to output CHANNEL of KIND (analog-out or binary-out) "
                               "and print what the library returned")
                    ->type_name("KIND CHANNEL VALUE")
                    ->expected(3)
                    ->allow_extra_args(false);

    bool check_requested = false;
    auto *check = app.add_flag("--check", check_requested, "Look up all 44 exports and call each once with a harmless argument");
    app.add_flag("--allow-tray", options.allow_tray,
                 "Let --check write output 0 of both kinds (it drives the CD tray: value 0 closes it)")
        ->needs(check);

    watch->excludes(set)->excludes(check);
    set->excludes(check);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        text = app.help();
        return ParseOutcome::show_help;
    } catch (const CLI::ParseError &error) {
        text = std::string(error.what()) + "\n\n" + app.help();
        return ParseOutcome::bad_usage;
    }

    options.watch.interval = std::chrono::milliseconds(interval_ms);
    options.watch.json = options.json;
    if (watch_requested) options.mode = Mode::watch;
    if (!options.set_arguments.empty()) options.mode = Mode::set;
    if (check_requested) options.mode = Mode::check;
    return ParseOutcome::run;
}

}  // namespace redivu::probe
