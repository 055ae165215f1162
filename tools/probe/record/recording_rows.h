// The rows of a recording, as `record` writes them and as anything else that
// hands out recorded readings should: CSV (RFC 4180, UTF-8, CRLF line ends,
// one header row) or JSON Lines (one object per row, with the same fields).
//
// Each row holds the UTC time of the reading (ISO 8601 with milliseconds and
// Z), the seconds since the first deadline as measured (with microseconds),
// then one value per channel in the shortest text that reads back to the same
// double (9.600000000000001, 7.4, 1). A channel's heading is its kind, its
// number and its name: "analog-in:0 Tension", "binary-in:-3" when unnamed.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace redivu::probe {

struct RecordedChannel {
    std::string_view kind;  // the kind's name on the command line: analog-in, binary-in
    std::int32_t channel;
    std::string name;  // UTF-8
};

// `library_name`: the name's bytes as the library returned them, Windows-1252.
RecordedChannel recorded_channel(std::string_view kind, std::int32_t channel, std::string_view library_name);

struct RecordedRow {
    std::chrono::system_clock::time_point time;  // when the channels were read
    std::chrono::nanoseconds elapsed;            // since the first deadline, on the monotonic clock
    std::span<const double> values;              // one per channel, in the header's order
};

// "analog-in:0 Tension"; "analog-in:7" for a channel without a name.
std::string channel_heading(const RecordedChannel &channel);

// 2024-05-01T12:34:56.789Z (the milliseconds cut, not rounded: the text never
// names a later time than the reading's).
std::string utc_time_text(std::chrono::system_clock::time_point time);

// Seconds with six decimals: 0.100012 (cut to the microsecond).
std::string elapsed_seconds_text(std::chrono::nanoseconds elapsed);

// One CSV field, in double quotes (and its own quotes doubled) when it holds a
// comma, a double quote, a carriage return or a line feed.
std::string csv_field(std::string_view text);

// Each ends with its line break: CRLF for CSV, LF for JSON Lines.
std::string csv_header(std::span<const RecordedChannel> channels);
std::string csv_row(const RecordedRow &row);
// JSON has no NaN or infinity: those values are the strings "nan", "inf", "-inf".
std::string json_lines_row(std::span<const RecordedChannel> channels, const RecordedRow &row);

}  // namespace redivu::probe
