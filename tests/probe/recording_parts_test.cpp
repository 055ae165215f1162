// The rows of a recording on their own: the time and elapsed texts, CSV
// quoting, headings decoded from Windows-1252, and values that read back to
// the same double. The files as a whole are parsed back by Python's csv and
// json modules in test_probe_record.py.
#include <gtest/gtest.h>
#include <time.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/probe/record/record_command_line.h"
#include "tools/probe/record/record_schedule.h"
#include "tools/probe/record/recording_rows.h"

namespace redivu::probe {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::system_clock;

// The C library's own calendar is the independent reference.
std::string gmtime_text(std::int64_t seconds, int milliseconds_part) {
    const time_t whole = static_cast<time_t>(seconds);
    tm parts{};
    // gmtime_r fills the caller's struct and works in UTC, so the machine's time zone cannot shift
    // the reference text.
    gmtime_r(&whole, &parts);
    char date[64];
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &parts);
    char text[80];
    // strftime has no field for fractions of a second, so the milliseconds are added here, padded
    // to three digits: 1 becomes ".001Z".
    std::snprintf(text, sizeof text, "%s.%03dZ", date, milliseconds_part);
    return text;
}

TEST(RecordingRows, UtcTimeAsTheCLibraryHasIt) {
    // The epoch, a leap day, the last millisecond of a year, after 2038, a
    // century that is no leap year.
    const std::int64_t seconds_table[] = {0, 951782400, 1709164800, 1735689599, 2147483648, 4107542399, 4102444800};
    const int millisecond_table[] = {0, 1, 999};
    for (const std::int64_t seconds : seconds_table) {
        for (const int part : millisecond_table) {
            const system_clock::time_point time{std::chrono::seconds(seconds) + milliseconds(part)};
            EXPECT_EQ(utc_time_text(time), gmtime_text(seconds, part)) << seconds << " s " << part << " ms";
        }
    }
}

TEST(RecordingRows, TimesAreCutNotRoundedToTheMillisecond) {
    // One microsecond short of the new year. Rounding to the nearest millisecond would carry
    // through every field and give 2025-01-01T00:00:00.000Z, a time that had not yet come.
    const system_clock::time_point almost{std::chrono::seconds(1735689599) + std::chrono::microseconds(999999)};
    EXPECT_EQ(utc_time_text(almost), "2024-12-31T23:59:59.999Z");
}

// Elapsed time is also cut rather than rounded, here to six decimals, and the decimals are written
// even when they are all zero.
TEST(RecordingRows, ElapsedSecondsWithMicroseconds) {
    struct Case {
        nanoseconds elapsed;
        const char *text;
    };
    // 999 ns is still "0.000000" and 100,012,999 ns loses its last 999 ns. The 5,000 ns after a
    // whole day checks that the zeros leading the fraction are kept. The hundred years come to
    // 3,153,600,000 s, more than an int32 of seconds holds, while their nanoseconds still fit in
    // 64 bits.
    const Case cases[] = {
        {nanoseconds(0), "0.000000"},
        {nanoseconds(999), "0.000000"},
        {nanoseconds(1000), "0.000001"},
        {nanoseconds(100'012'999), "0.100012"},
        {std::chrono::seconds(86400) + nanoseconds(5'000), "86400.000005"},
        {std::chrono::hours(24 * 365 * 100), "3153600000.000000"},
    };
    for (const Case &c : cases) EXPECT_EQ(elapsed_seconds_text(c.elapsed), c.text) << c.elapsed.count();
}

TEST(RecordingRows, CsvFieldsQuotedOnlyWhereRfc4180NeedsIt) {
    struct Case {
        const char *text;
        const char *field;
    };
    // A comma, a quote, a line feed or a carriage return each force quoting by itself, and a quote
    // inside is doubled, so a lone quote becomes four characters. Spaces, an empty text and UTF-8
    // bytes above 0x7F leave the field as it is.
    const Case cases[] = {
        {"", ""},
        {"plain words", "plain words"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"\"", "\"\"\"\""},
        {"Temp\xC3\xA9rature", "Temp\xC3\xA9rature"},
    };
    for (const Case &c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(RecordingRows, HeadingsNameKindNumberAndTheDecodedName) {
    struct Case {
        const char *kind;
        std::int32_t channel;
        std::string library_name;  // Windows-1252
        const char *heading;       // UTF-8
    };
    // 0xE9 has the same number in Unicode, but 0x80, 0x93 and 0x94 are the euro sign and curly
    // quotes only in Windows-1252. Decoding them as Latin-1 would yield control characters, so the
    // second row tells the two apart. An empty name must leave no trailing space after the number.
    const Case cases[] = {
        {"analog-in", 0, "Temp\xE9rature", "analog-in:0 Temp\xC3\xA9rature"},
        {"binary-in", 1, "\x80 \x93x\x94", "binary-in:1 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        {"analog-in", -7, "", "analog-in:-7"},
        {"binary-in", std::numeric_limits<std::int32_t>::min(), "", "binary-in:-2147483648"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(channel_heading(recorded_channel(c.kind, c.channel, c.library_name)), c.heading);
    }
}

TEST(RecordingRows, CsvHeaderAndRow) {
    const std::vector<RecordedChannel> channels = {recorded_channel("analog-in", 0, "U, mesur\xE9"),
                                                   recorded_channel("binary-in", 3, "")};
    // The comma in the library's name makes the whole heading one quoted field, kind and number
    // included; the heading without a name stays bare. Header and rows both end in CRLF.
    EXPECT_EQ(csv_header(channels), "time_utc,elapsed_s,\"analog-in:0 U, mesur\xC3\xA9\",binary-in:3\r\n");
    const double values[] = {9.600000000000001, 1};
    const RecordedRow row{system_clock::time_point{std::chrono::seconds(1700000000) + milliseconds(42)},
                          nanoseconds(1'500'000), values};
    // 1,500,000 ns is 0.001500 s. The double keeps all its digits, and the whole value 1 is
    // written without a decimal point.
    EXPECT_EQ(csv_row(row), "2023-11-14T22:13:20.042Z,0.001500,9.600000000000001,1\r\n");
}

// Headings become the object's keys, so quotes in a channel's name have to be escaped. The line
// ends in a single line feed, unlike the CSV rows.
TEST(RecordingRows, JsonLinesRowHasTheSameFields) {
    const std::vector<RecordedChannel> channels = {
        recorded_channel("analog-in", 0, "\"quoted\""), recorded_channel("analog-in", 1, ""),
        recorded_channel("analog-in", 2, ""), recorded_channel("binary-in", -1, "")};
    // JSON has no number for NaN or the infinities, so these are expected as the strings "nan" and
    // "-inf", while finite values stay bare numbers.
    const double values[] = {7.4, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                             0};
    const RecordedRow row{system_clock::time_point{}, nanoseconds(0), values};
    EXPECT_EQ(json_lines_row(channels, row),
              "{\"time_utc\":\"1970-01-01T00:00:00.000Z\",\"elapsed_s\":0.000000,"
              "\"analog-in:0 \\\"quoted\\\"\":7.4,\"analog-in:1\":\"nan\",\"analog-in:2\":\"-inf\","
              "\"binary-in:-1\":0}\n");
}

TEST(RecordingRows, ValuesReadBackToTheSameDouble) {
    // Values that a fixed number of digits would spoil: 0.1 + 0.2 is not the double nearest 0.3,
    // 5e-324 is the smallest subnormal, and max is the largest finite double.
    const double values[] = {
        0.1 + 0.2, 7.4, 1, -0.0, 5e-324, std::numeric_limits<double>::max(), 4724464027.5, 1e300, -123456789.123456789};
    for (const double value : values) {
        const double one[] = {value};
        const std::string line = csv_row({system_clock::time_point{}, nanoseconds(0), one});
        // The value is the last field, between the final comma and the CRLF. The 3 taken off the
        // length stands for the comma, the carriage return and the line feed: "a,7.4\r\n" has size
        // 7 and its comma at 1, which leaves 3 characters.
        const std::string text = line.substr(line.rfind(',') + 1, line.size() - line.rfind(',') - 3);
        double back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        // from_chars stops at the first character it cannot use, so the pointer must reach the end
        // to prove that the whole field is a number.
        EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(back, value) << text;
        // -0.0 == 0.0 holds, so the comparison above would not notice a lost minus sign.
        EXPECT_EQ(std::signbit(back), std::signbit(value)) << text;
    }
}

// The schedule at wake-up times made up here, on a clock of its own.
struct Wake {
    double at_intervals;  // since the start, in intervals
    bool taken;
    std::int64_t row_index;
    double lateness_intervals;
    std::int64_t late, missed;  // counts so far
};

TEST(RecordSchedule, LateRowsCountedMissedDeadlinesSkipped) {
    const std::chrono::milliseconds interval{10};  // late above 1 ms
    struct Case {
        const char *what;
        std::int64_t due_rows;
        std::vector<Wake> wakes;
    };
    // A row is missed once its deadline is more than one interval past. Waking at 3.5 after row 0,
    // rows 1 and 2 are 2.5 and 1.5 intervals past and are skipped, while row 3 is 0.5 past and is
    // taken as late. With three due rows, a wake at 10 counts only rows 1 and 2 as missed, since
    // no row after index 2 was due.
    const std::vector<Case> cases = {
        {"on time", 0, {{0, true, 0, 0, 0, 0}, {1, true, 1, 0, 0, 0}, {2, true, 2, 0, 0, 0}}},
        {"late within a tenth, then beyond", 0, {{0.1, true, 0, 0.1, 0, 0}, {1.15, true, 1, 0.15, 1, 0}}},
        {"late by a whole interval: read, not missed", 0, {{0, true, 0, 0, 0, 0}, {2, true, 1, 1, 1, 0}}},
        {"past by more than an interval: skipped",
         0,
         {{0, true, 0, 0, 0, 0}, {3.5, true, 3, 0.5, 1, 2}, {4, true, 4, 0, 1, 2}}},
        {"a long stop", 0, {{0, true, 0, 0, 0, 0}, {100.25, true, 100, 0.25, 1, 99}, {101, true, 101, 0, 1, 99}}},
        {"the last due rows missed", 3, {{0, true, 0, 0, 0, 0}, {10, false, 0, 0, 0, 2}}},
    };
    for (const Case &c : cases) {
        const RecordSchedule::Clock::time_point start{std::chrono::hours(1)};
        RecordSchedule schedule(start, interval, c.due_rows);
        for (const Wake &wake : c.wakes) {
            // A double times a duration gives fractional milliseconds, cast to nanoseconds for the
            // clock: 1.15 intervals of 10 ms is 11.5 ms.
            const auto now = start + std::chrono::duration_cast<std::chrono::nanoseconds>(wake.at_intervals * interval);
            // Checks the table itself: each made-up wake has to come at or after the deadline the
            // schedule is waiting for, as a real caller's would.
            ASSERT_GE(now, schedule.next_deadline()) << c.what;
            ASSERT_EQ(schedule.take(now), wake.taken) << c.what << " at " << wake.at_intervals;
            if (wake.taken) {
                EXPECT_EQ(schedule.row_index(), wake.row_index) << c.what << " at " << wake.at_intervals;
                EXPECT_EQ(schedule.lateness(),
                          std::chrono::duration_cast<std::chrono::nanoseconds>(wake.lateness_intervals * interval))
                    << c.what << " at " << wake.at_intervals;
            }
            EXPECT_EQ(schedule.late_rows(), wake.late) << c.what << " at " << wake.at_intervals;
            EXPECT_EQ(schedule.missed_rows(), wake.missed) << c.what << " at " << wake.at_intervals;
        }
        // Zero due rows means a recording without an end, so only a schedule with a limit is
        // expected to finish.
        if (c.due_rows != 0) {
            EXPECT_TRUE(schedule.finished()) << c.what;
        }
    }
}

TEST(RecordSchedule, DeadlinesNeverDriftWithLateWakes) {
    const std::chrono::milliseconds interval{5};
    const RecordSchedule::Clock::time_point start{};
    RecordSchedule schedule(start, interval, 0);
    for (int row = 0; row < 100000; ++row) {
        // Each wake 0.9 intervals late: a sleep of one interval after each
        // row would be 90 s behind by the end.
        ASSERT_TRUE(schedule.take(schedule.next_deadline() + interval * 9 / 10));
    }
    // Deadlines are counted from the start and not from the last wake, so after 100,000 rows of 5
    // ms the next one is exactly 500 s in. Every wake was less than an interval late, so none of
    // the rows may count as missed.
    EXPECT_EQ(schedule.next_deadline(), start + 100000 * interval);
    EXPECT_EQ(schedule.missed_rows(), 0);
    EXPECT_EQ(schedule.rows(), 100000);
    EXPECT_EQ(schedule.largest_lateness(), interval * 9 / 10);
}

TEST(RecordSchedule, LateThresholdIsATenthOfTheIntervalAtMostAMillisecond) {
    // The two limits meet at 10 ms, where a tenth of the interval is exactly 1 ms. Below that the
    // tenth applies, and above it the threshold stays at 1 ms, even for an interval of a whole
    // day.
    const std::pair<std::chrono::milliseconds, std::chrono::nanoseconds> cases[] = {
        {std::chrono::milliseconds(1), std::chrono::microseconds(100)},
        {std::chrono::milliseconds(5), std::chrono::microseconds(500)},
        {std::chrono::milliseconds(10), std::chrono::milliseconds(1)},
        {std::chrono::milliseconds(86400000), std::chrono::milliseconds(1)},
    };
    for (const auto &[interval, threshold] : cases) {
        EXPECT_EQ(RecordSchedule({}, interval, 0).late_threshold(), threshold) << interval.count();
    }
}

TEST(RecordChannelList, ReadInOrderWithRangesAndNegativeNumbers) {
    struct Case {
        const char *text;
        std::vector<std::pair<const char *, std::int32_t>> channels;
    };
    // A kind holds for the numbers after it until another kind is named. In "-2--1" the first
    // minus is a sign, the second marks the range and the third is a sign again, giving -2 and -1.
    // Both ends of the int32 range are accepted, and the same number under two kinds is two
    // channels.
    const Case cases[] = {
        {"analog-in:0-2", {{"analog-in", 0}, {"analog-in", 1}, {"analog-in", 2}}},
        {"binary-in:1,analog-in:4", {{"binary-in", 1}, {"analog-in", 4}}},
        {"analog-in:-2--1,7,+9", {{"analog-in", -2}, {"analog-in", -1}, {"analog-in", 7}, {"analog-in", 9}}},
        {"binary-in:-2147483648,2147483647,analog-in:2147483647",
         {{"binary-in", -2147483648}, {"binary-in", 2147483647}, {"analog-in", 2147483647}}},
        {"analog-in:5,binary-in:5", {{"analog-in", 5}, {"binary-in", 5}}},
    };
    for (const Case &c : cases) {
        std::vector<ChannelSelection> channels;
        std::string error;
        ASSERT_TRUE(read_channel_list(c.text, channels, error)) << c.text << ": " << error;
        // Stops the test on a wrong count, because the loop below indexes the expected list by the
        // position in the list that was read.
        ASSERT_EQ(channels.size(), c.channels.size()) << c.text;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            EXPECT_EQ(channels[i].kind->option_name, c.channels[i].first) << c.text << " #" << i;
            EXPECT_EQ(channels[i].channel, c.channels[i].second) << c.text << " #" << i;
        }
    }
}

TEST(RecordDuration, MillisecondsExactly) {
    // The text is in seconds. Leading zeros do not change the base and trailing ones add nothing,
    // so "007.10" is 7100 ms. The largest case, 2147483647 s, needs more than 32 bits once it is
    // in milliseconds.
    const std::pair<const char *, std::int64_t> cases[] = {
        {"1", 1000},      {"0.5", 500}, {"0.001", 1}, {"1.125", 1125}, {"60", 60000}, {"2147483647", 2147483647000},
        {"007.10", 7100},
    };
    for (const auto &[text, expected_ms] : cases) {
        std::chrono::milliseconds duration{};
        std::string error;
        ASSERT_TRUE(read_duration(text, duration, error)) << text << ": " << error;
        EXPECT_EQ(duration.count(), expected_ms) << text;
    }
}

}  // namespace
}  // namespace redivu::probe
