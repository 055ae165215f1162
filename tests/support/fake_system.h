// A stand-in for the computer's services: returns values the test chooses and
// records every call, so the channel logic can be checked without a clock,
// a keyboard or a CD drive. Safe to call from several threads.
#pragma once

#include <cstdint>
#include <vector>

#include "apparatus/platform/platform.h"
#include "tests/support/expectations.h"

namespace redivu::fake {

struct CallCounts {
    int tick_count = 0;
    int clock_reading = 0;
    int verrmaj = 0;
    int open = 0;
    int close = 0;

    int total() const { return tick_count + clock_reading + verrmaj + open + close; }
};

// Puts the answers back to zero and forgets every call.
void reset();

void set_tick_count(std::uint32_t milliseconds);
void set_clock(std::uint16_t second, std::uint16_t millisecond);
void set_caps_lock(std::int32_t state);

CallCounts calls();
// Tray commands in the order they were sent.
std::vector<expect::Tray> tray_commands();

}  // namespace redivu::fake
