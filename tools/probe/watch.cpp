/*
 * Repeats the reading of the inputs and shows each result. watch_inputs picks between two loops of
 * the same shape: one redraws the full view over itself, the other appends a line per refresh.
 * Each pass refreshes the snapshot, writes, flushes, then waits.
 */
#include "tools/probe/watch.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/probe/report.h"

namespace redivu::probe {
namespace {

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kClearLine[] = "\x1b[2K";

std::string cursor_up(std::size_t lines) { return "\x1b[" + std::to_string(lines) + "A\r"; }

// Shows the cursor again however the loop ends.
class HiddenCursor {
public:
    explicit HiddenCursor(std::ostream &out) : out_(out) { out_ << kHideCursor << std::flush; }
    HiddenCursor(const HiddenCursor &) = delete;
    HiddenCursor &operator=(const HiddenCursor &) = delete;
    ~HiddenCursor() { out_ << kShowCursor << std::flush; }

private:
    std::ostream &out_;
};

void watch_in_place(const StandardFamily &family, Snapshot &snapshot, ConsoleSession &console,
                    const WatchSettings &settings, std::ostream &out) {
    const HiddenCursor cursor(out);
    std::size_t drawn_lines = 0;
    for (std::int64_t refresh = 1; !console.interrupted() && out.good(); ++refresh) {
        refresh_inputs(family, snapshot);
        const std::vector<std::string> lines = render_view(snapshot);
        // Nothing is drawn yet on the first pass. Later the cursor sits below the previous view,
        // so after 12 lines it goes up 12.
        if (drawn_lines != 0) out << cursor_up(drawn_lines);
        // Clearing first removes the tail of a longer earlier value.
        for (const std::string &line : lines) out << kClearLine << line << '\n';
        out << std::flush;
        drawn_lines = lines.size();
        // refresh counts from 1, so a setting of 0 never matches and the loop goes on. The test
        // comes before the wait, so no pause follows the last refresh.
        if (refresh == settings.refreshes || !console.wait_unless_interrupted(settings.interval)) break;
    }
}

void watch_as_lines(const StandardFamily &family, Snapshot &snapshot, ConsoleSession &console,
                    const WatchSettings &settings, std::ostream &out) {
    for (std::int64_t refresh = 1; !console.interrupted() && out.good(); ++refresh) {
        refresh_inputs(family, snapshot);
        out << (settings.json ? json_inputs_line(snapshot) : render_inputs_line(snapshot)) << '\n' << std::flush;
        if (refresh == settings.refreshes || !console.wait_unless_interrupted(settings.interval)) break;
    }
}

}  // namespace

void watch_inputs(const StandardFamily &family, Snapshot snapshot, ConsoleSession &console,
                  const WatchSettings &settings, std::ostream &out) {
    // Must come before the loops: under the default handling Ctrl-C would end the process without
    // running destructors, leaving the cursor hidden.
    console.catch_interrupts();
    if (console.output_is_terminal() && !settings.json) {
        watch_in_place(family, snapshot, console, settings, out);
    } else {
        watch_as_lines(family, snapshot, console, settings, out);
    }
}

}  // namespace redivu::probe
