// The live channels against the running system: each reading is bracketed by
// the same service read by the test just before and just after the call.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/hosts/wine/loaded_library.h"
#include "tests/support/model/expectations.h"

namespace redivu::wine {
namespace {

using expect::kLiveInputs;
using expect::Kind;
using expect::Service;

// Wine moves its tick count on in steps of about 16 ms; the library and the
// test read the same counter, one step is allowed either way all the same.
constexpr std::int32_t kTickStepMs = 16;
constexpr int kRoundsPerForm = 50;
constexpr int kSecondsPerMinute = 60;
constexpr int kMillisecondsPerSecond = 1000;

struct LiveForm {
    std::string name;
    std::function<double()> read;
};

// Every export form that reads the given analog input, as doubles.
std::vector<LiveForm> analog_input_forms(std::int32_t k) {
    const double kd = k;
    return {
        {"stdead", [k] { return call<"stdead">(k); }},
        {"cead", [k] { return call<"cead">(k); }},
        {"stdeadouble", [kd] { return call<"stdeadouble">(kd); }},
        {"ceadouble", [kd] { return call<"ceadouble">(kd); }},
        {"stdea", [k] { return static_cast<double>(call<"stdea">(k)); }},
        {"cea", [k] { return static_cast<double>(call<"cea">(k)); }},
    };
}

std::int64_t milliseconds_of(const SYSTEMTIME &time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    constexpr std::int64_t kHundredNanosecondsPerMs = 10000;
    return ((static_cast<std::int64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime) / kHundredNanosecondsPerMs;
}

// `value` could have been read at some moment between the two readings:
// counting forward from `before` modulo `period`, it is reached no later
// than `after` is.
bool within_cyclic_bracket(double value, int before, int after, std::int64_t span_ms, int unit_ms, int period) {
    if (value != static_cast<int>(value) || value < 0 || value >= period) return false;
    const int from_before = (static_cast<int>(value) - before + period) % period;
    const int to_after = (after - before + period) % period;
    const bool span_wraps = span_ms >= static_cast<std::int64_t>(unit_ms) * period;
    return span_wraps || from_before <= to_after;
}

TEST(LiveChannels, TickCountBetweenTheTicksAroundIt) {
    for (const LiveForm &form : analog_input_forms(0)) {
        std::int32_t widest_bracket = 0;
        for (int round = 0; round < kRoundsPerForm; ++round) {
            const auto before = static_cast<std::int32_t>(GetTickCount());
            const double value = form.read();
            const auto after = static_cast<std::int32_t>(GetTickCount());
            const auto read = static_cast<std::int32_t>(value);
            EXPECT_EQ(static_cast<double>(read), value) << form.name << " round " << round;
            EXPECT_GE(read, before - kTickStepMs) << form.name << " round " << round;
            EXPECT_LE(read, after + kTickStepMs) << form.name << " round " << round;
            widest_bracket = std::max(widest_bracket, after - before);
            if (round % 10 == 9) Sleep(3);
        }
        std::printf("tick count: %-11s %d readings within their GetTickCount bracket (widest %d ms)\n",
                    form.name.c_str(), kRoundsPerForm, widest_bracket);
    }
}

void check_clock_channel(std::int32_t k, WORD SYSTEMTIME::*field, int unit_ms, int period, const char *what) {
    for (const LiveForm &form : analog_input_forms(k)) {
        int straddled = 0;
        for (int round = 0; round < kRoundsPerForm; ++round) {
            SYSTEMTIME before{}, after{};
            GetSystemTime(&before);
            const double value = form.read();
            GetSystemTime(&after);
            const std::int64_t span = milliseconds_of(after) - milliseconds_of(before);
            if (before.*field != after.*field) ++straddled;
            EXPECT_TRUE(within_cyclic_bracket(value, before.*field, after.*field, span, unit_ms, period))
                << form.name << " round " << round << ": read " << value << ", clock " << before.*field
                << " before and " << after.*field << " after";
            if (round % 10 == 9) Sleep(7);
        }
        std::printf("%s: %-11s %d readings within their GetSystemTime bracket (%d across a boundary)\n", what,
                    form.name.c_str(), kRoundsPerForm, straddled);
    }
}

TEST(LiveChannels, SecondOfTheMinuteBetweenTheClockReadingsAroundIt) {
    check_clock_channel(1, &SYSTEMTIME::wSecond, kMillisecondsPerSecond, kSecondsPerMinute, "UTC second");
}

TEST(LiveChannels, MillisecondBetweenTheClockReadingsAroundIt) {
    check_clock_channel(2, &SYSTEMTIME::wMilliseconds, 1, kMillisecondsPerSecond, "UTC millisecond");
}

TEST(LiveChannels, TheSharedTableNamesTheServicesTested) {
    // The rows above follow the shared table of live inputs; a new live row
    // there needs a check here.
    for (std::size_t i = 0; i < std::size(kLiveInputs); ++i) {
        const auto &row = kLiveInputs[i];
        const bool tested =
            (row.kind == Kind::analog_input && row.channel == 0 && row.service == Service::tick_count) ||
            (row.kind == Kind::analog_input && row.channel == 1 && row.service == Service::clock_second) ||
            (row.kind == Kind::analog_input && row.channel == 2 && row.service == Service::clock_millisecond) ||
            (row.kind == Kind::analog_input && row.channel == 3 && row.service == Service::caps_lock) ||
            (row.kind == Kind::binary_input && row.channel == 0 && row.service == Service::caps_lock);
        EXPECT_TRUE(tested) << "row " << i << " channel " << row.channel;
    }
}

}  // namespace
}  // namespace redivu::wine
