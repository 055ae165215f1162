/*
 * Runs one recording from start to summary: settles the channel list, opens the output, then loops
 * over waiting for a deadline, reading the channels, formatting the row and writing it.
 * RecordSchedule supplies the deadlines and counts late and missed rows, while DeadlineTimer only
 * sleeps, so the loop checks the clock itself. The channel list is fixed before the first row,
 * which keeps the columns the same throughout. Status and messages go to the error stream, apart
 * from the rows.
 */
#include "tools/probe/record/record_command.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/probe/command_line.h"
#include "tools/probe/record/record_clock.h"
#include "tools/probe/record/record_output.h"
#include "tools/probe/record/record_schedule.h"
#include "tools/probe/record/recording_rows.h"

namespace redivu::probe {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kProgram[] = "redivu-probe";
constexpr char kStandardOutputName[] = "standard output";
// How long a wait goes without looking at the interrupt flag and the status line.
constexpr std::chrono::milliseconds kLongestWaitSlice{50};
// The status line is redrawn at most 4 times a second.
constexpr std::chrono::milliseconds kStatusRedraw{250};

// The two vectors run in parallel: headings[i] labels the value read through selections[i], so an
// entry added to one needs its partner at the same position in the other.
struct Channels {
    std::vector<RecordedChannel> headings;
    std::vector<ChannelSelection> selections;
};

Channels chosen_channels(const StandardFamily &family, const std::string &library, std::int32_t max_channels,
                         const RecordSettings &settings) {
    Channels channels;
    // With no --channels, the inputs are those a single snapshot lists; kinds that are not inputs
    // are passed over.
    if (settings.channels.empty()) {
        const Snapshot snapshot = take_snapshot(family, library, max_channels);
        for (const KindTable &table : snapshot.tables) {
            if (!table.kind->is_input) continue;
            for (const ChannelRow &row : table.rows) {
                channels.headings.push_back({table.kind->option_name, row.channel, row.name});
                channels.selections.push_back({table.kind, row.channel});
            }
        }
        return channels;
    }
    channels.selections = settings.channels;
    for (const ChannelSelection &selection : settings.channels) {
        const LibraryText name = read_library_text(family.name(selection.kind->kind, selection.channel));
        channels.headings.push_back({selection.kind->option_name, selection.channel, name.utf8});
    }
    return channels;
}

std::string milliseconds_text(std::chrono::nanoseconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", std::chrono::duration<double, std::milli>(duration).count());
    return text;
}

std::string seconds_text(std::chrono::nanoseconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", std::chrono::duration<double>(duration).count());
    return text;
}

std::string counts_text(const RecordSchedule &schedule, std::int64_t rows) {
    return std::to_string(rows) + " rows, " + std::to_string(schedule.late_rows()) + " late, " +
           std::to_string(schedule.missed_rows()) + " missed";
}

// One line on standard error, drawn over itself with a carriage return.
class StatusLine {
public:
    StatusLine(bool shown, std::ostream &errors) : shown_(shown), errors_(errors) {}

    void update(Clock::time_point now, Clock::time_point start, const RecordSchedule &schedule, std::int64_t rows) {
        if (!shown_ || now - drawn_at_ < kStatusRedraw) return;
        drawn_at_ = now;
        draw("recording: " + counts_text(schedule, rows) + ", " + seconds_text(now - start));
    }

    // Drawing an empty text blanks the line and sets width_ to 0, so a second call writes nothing.
    void clear() {
        if (shown_ && width_ != 0) draw("");
    }

private:
    // Spaces cover what is left of a longer previous text: after 40 characters, a text of 35 gets
    // 5 spaces. The sizes are unsigned, so they are compared first; a plain subtraction could
    // wrap.
    void draw(const std::string &text) {
        errors_ << '\r' << text << std::string(width_ > text.size() ? width_ - text.size() : 0, ' ') << '\r'
                << std::flush;
        width_ = text.size();
    }

    bool shown_;
    std::ostream &errors_;
    Clock::time_point drawn_at_{};
    std::size_t width_ = 0;
};

}  // namespace

int record_inputs(const StandardFamily &family, const std::string &library, std::int32_t max_channels,
                  const RecordSettings &settings, ConsoleSession &console, std::ostream &errors) {
    const Channels channels = chosen_channels(family, library, max_channels, settings);
    const std::string output_name = settings.output.empty() ? kStandardOutputName : settings.output;
    RecordOutput::Opened opened = RecordOutput::Opened::failed;
    std::string reason;
    auto output = RecordOutput::open(settings.output, settings.force, opened, reason);
    if (opened == RecordOutput::Opened::exists) {
        errors << kProgram << ": "
               << refusal("record --output", settings.output, "the file exists (left as it is)",
                          "a new file, or --force to replace it")
               << '\n';
        return kExitUsage;
    }
    if (!output) {
        errors << kProgram << ": cannot create " << output_name << ": " << reason << '\n';
        return kExitFailure;
    }
    console.catch_interrupts();
    std::int64_t rows_written = 0;
    // Captures by reference, so the message shows the reason and the row count as they stand when
    // it is called.
    const auto write_failed = [&] {
        errors << kProgram << ": cannot write " << output_name << ": " << reason << "; " << rows_written
               << " row(s) written before, which stay\n";
        console.stopped();
        return kExitFailure;
    };
    if (settings.format == RecordFormat::csv && !output->write(csv_header(channels.headings), reason)) {
        return write_failed();
    }

    // Hidden when the rows themselves go to a terminal, where the redraws would mix with them.
    StatusLine status(standard_error_is_terminal() && !output->is_terminal(), errors);
    DeadlineTimer timer;
    std::vector<double> values(channels.selections.size());
    const Clock::time_point start = Clock::now();
    RecordSchedule schedule(start, settings.interval, settings.due_rows);
    Clock::time_point now = start;
    while (!schedule.finished()) {
        const Clock::time_point deadline = schedule.next_deadline();
        // Sleeps in slices of at most 50 ms: for a deadline 120 ms away it wakes at about 50, 100
        // and 120. The clock is read again after each sleep because the timer may return early.
        // Unless interrupted, the loop ends with now at or past the deadline.
        for (now = Clock::now(); now < deadline && !console.interrupted(); now = Clock::now()) {
            timer.sleep_until(std::min(deadline, now + kLongestWaitSlice));
            status.update(Clock::now(), start, schedule, rows_written);
        }
        if (console.interrupted()) break;
        // Wall time dates the row; the elapsed time comes from the steady clock, which a change of
        // the system time does not move.
        const auto time = std::chrono::system_clock::now();
        if (!schedule.take(now)) break;
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = family.read(channels.selections[i].kind->kind, channels.selections[i].channel);
        }
        const RecordedRow row{time, now - start, values};
        const std::string text =
            settings.format == RecordFormat::csv ? csv_row(row) : json_lines_row(channels.headings, row);
        if (!output->write(text, reason)) {
            // Blanks the status line first so that the error message does not land on top of it.
            status.clear();
            return write_failed();
        }
        // Counted only once the whole row is written, so a failed row is not in the total.
        ++rows_written;
        status.update(Clock::now(), start, schedule, rows_written);
    }
    const Clock::time_point end = Clock::now();
    // Closes the output before the summary is printed; end was taken earlier, so closing is not
    // part of the reported time.
    output.reset();
    status.clear();
    errors << kProgram << ": recorded " << counts_text(schedule, rows_written) << " in " << seconds_text(end - start)
           << " to " << output_name << "; largest lateness " << milliseconds_text(schedule.largest_lateness()) << '\n';
    console.stopped();
    return kExitSuccess;
}

}  // namespace redivu::probe
