/*
 * Turns channels and readings into the text of a recording, one whole line per call, without
 * writing it anywhere. The CSV header, the CSV rows and the JSON rows share the same heading, time
 * and elapsed helpers, so both formats carry the same fields. No state is kept between calls: the
 * caller must pass the values in the same channel order as the header.
 */
#include "tools/probe/record/recording_rows.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "tools/probe/display.h"

namespace redivu::probe {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";
constexpr char kJsonLineEnd = '\n';
constexpr std::string_view kTimeHeading = "time_utc";
constexpr std::string_view kElapsedHeading = "elapsed_s";
constexpr std::string_view kCsvQuoted = ",\"\r\n";
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr std::size_t kTimeTextRoom = 96;

// A JSON string, escaped; text that is not UTF-8 gets U+FFFD, not an exception.
std::string json_string(std::string_view text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_value(double value) {
    // Finite numbers go in bare; the others are quoted, because a bare nan or inf would make the
    // line invalid JSON.
    if (std::isfinite(value)) return format_number(value);
    return json_string(format_number(value));
}

}  // namespace

RecordedChannel recorded_channel(std::string_view kind, std::int32_t channel, std::string_view library_name) {
    // `kind` is kept as a view, so the text it points to must outlive the returned channel; the
    // name is converted into a string of its own.
    return {kind, channel, cp1252_to_utf8(library_name)};
}

std::string channel_heading(const RecordedChannel &channel) {
    std::string heading = std::string(channel.kind) + ":" + std::to_string(channel.channel);
    if (!channel.name.empty()) heading += " " + channel.name;
    return heading;
}

std::string utc_time_text(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor goes to the earlier value even before 1970, so the time of day is never negative: 1 ms
    // before the epoch gives 1969-12-31T23:59:59.999Z.
    const auto milliseconds_since_epoch = floor<milliseconds>(time);
    const auto day = floor<days>(milliseconds_since_epoch);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> clock{milliseconds_since_epoch - day};
    // Room for any values the compiler thinks the fields could hold.
    char text[kTimeTextRoom];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

std::string elapsed_seconds_text(std::chrono::nanoseconds elapsed) {
    const std::int64_t microseconds = std::chrono::floor<std::chrono::microseconds>(elapsed).count();
    const std::int64_t seconds = microseconds / kMicrosecondsPerSecond;
    const std::int64_t fraction = microseconds % kMicrosecondsPerSecond;
    // The sign is written apart because the whole seconds can be zero: -0.5 s is -500000 µs, which
    // splits into 0 and -500000 and would lose its minus in the seconds. Both parts are then
    // negated, giving -0.500000.
    const bool negative = microseconds < 0;
    char text[kTimeTextRoom];
    std::snprintf(text, sizeof text, "%s%lld.%06lld", negative ? "-" : "",
                  static_cast<long long>(negative ? -seconds : seconds),
                  static_cast<long long>(negative ? -fraction : fraction));
    return text;
}

std::string csv_field(std::string_view text) {
    // Text without any of these characters is returned unquoted; otherwise a"b becomes "a""b".
    if (text.find_first_of(kCsvQuoted) == std::string_view::npos) return std::string(text);
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + '"';
}

std::string csv_header(std::span<const RecordedChannel> channels) {
    std::string line = std::string(kTimeHeading) + "," + std::string(kElapsedHeading);
    // Headings go through csv_field because a channel name may hold a comma or a quote, which
    // would shift the columns after it.
    for (const RecordedChannel &channel : channels) line += "," + csv_field(channel_heading(channel));
    return line += kCsvLineEnd;
}

std::string csv_row(const RecordedRow &row) {
    std::string line = utc_time_text(row.time) + "," + elapsed_seconds_text(row.elapsed);
    for (const double value : row.values) line += "," + format_number(value);
    return line += kCsvLineEnd;
}

std::string json_lines_row(std::span<const RecordedChannel> channels, const RecordedRow &row) {
    // The object is joined by hand, which keeps the fields in the header's order, where a default
    // nlohmann::json object would sort its keys, and keeps the six decimals of the elapsed time.
    std::string line = "{" + json_string(kTimeHeading) + ":" + json_string(utc_time_text(row.time)) + "," +
                       json_string(kElapsedHeading) + ":" + elapsed_seconds_text(row.elapsed);
    // Stops at the shorter of the two lists, so a channel without a value is left out of the row.
    for (std::size_t i = 0; i < channels.size() && i < row.values.size(); ++i) {
        line += "," + json_string(channel_heading(channels[i])) + ":" + json_value(row.values[i]);
    }
    return line += "}" + std::string(1, kJsonLineEnd);
}

}  // namespace redivu::probe
