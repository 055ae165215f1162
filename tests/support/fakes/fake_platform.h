// The one stand-in for the computer's services (apparatus/platform/platform.h)
// in every suite that links the library's code: the readings answer what the
// test sets, and every call is counted, so the channel logic can be checked
// without a clock, a keyboard or a CD drive. No tray command ever reaches a
// drive: each is counted, kept in order (unless turned off) and, when asked,
// appended as a word to a log file.
//
// Every function may be called from any thread. Counts and readings are
// atomic; the ordered tray log takes a lock, so a test that sends millions of
// commands from many threads turns it off and reads the counts.
#pragma once

#include <cstdint>
#include <vector>

#include "apparatus/platform/platform.h"
#include "tests/support/model/expectations.h"
#include "tests/support/model/platform_readings.h"

namespace redivu::fake_platform {

struct CallCounts {
    std::int64_t tick_count = 0;
    std::int64_t clock_reading = 0;
    std::int64_t verrmaj = 0;
    std::int64_t open = 0;
    std::int64_t close = 0;

    std::int64_t total() const { return tick_count + clock_reading + verrmaj + open + close; }
};

// Readings back to zero, every call forgotten; the tray settings stay.
void reset();

void set_readings(const PlatformReadings &readings);
void set_tick_count(std::uint32_t milliseconds);
void set_clock(std::uint16_t second, std::uint16_t millisecond);
void set_caps_lock(std::int32_t state);
PlatformReadings readings();

CallCounts calls();

// Tray commands in the order they were sent, while the order is kept (the
// default).
std::vector<expect::Tray> tray_commands();
void keep_tray_order(bool keep);

// Appends "open" or "close" and a newline to the file named by the variable
// `environment_variable` (read at each command; no file while it is unset).
// `environment_variable` must outlive every call. nullptr stops the log.
void log_tray_commands_to_file_named_by(const char *environment_variable);

}  // namespace redivu::fake_platform
