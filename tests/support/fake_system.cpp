/*
 * A smaller set of platform functions that answer from atomics set through the fake namespace.
 * Readings and clock calls have counters, but tray commands live only in tray_log, from which
 * calls() derives its open and close counts. It defines the same platform functions as
 * fake_platform.cpp, so a program can link only one of the two.
 */
#include "tests/support/fake_system.h"

#include <atomic>
#include <mutex>

namespace redivu {
namespace {

std::atomic<std::uint32_t> tick_answer{0};
std::atomic<std::uint16_t> second_answer{0};
std::atomic<std::uint16_t> millisecond_answer{0};
std::atomic<std::int32_t> caps_lock_answer{0};

std::atomic<int> tick_calls{0};
std::atomic<int> clock_calls{0};
std::atomic<int> verrmaj_calls{0};

std::mutex tray_mutex;
std::vector<expect::Tray> tray_log;

void log_tray(expect::Tray command) {
    const std::lock_guard<std::mutex> lock(tray_mutex);
    tray_log.push_back(command);
}

}  // namespace

namespace platform {

std::uint32_t tick_count() {
    ++tick_calls;
    return tick_answer;
}

ClockReading clock_reading() {
    ++clock_calls;
    return {second_answer, millisecond_answer};
}

std::int32_t verrmaj() {
    ++verrmaj_calls;
    return caps_lock_answer;
}

void ouvrecd() { log_tray(expect::Tray::open); }
void fermecd() { log_tray(expect::Tray::close); }

}  // namespace platform

namespace fake {

void reset() {
    tick_answer = 0;
    second_answer = 0;
    millisecond_answer = 0;
    caps_lock_answer = 0;
    tick_calls = 0;
    clock_calls = 0;
    verrmaj_calls = 0;
    // Emptying the log also brings the open and close counts back to zero, as they have no
    // counters.
    const std::lock_guard<std::mutex> lock(tray_mutex);
    tray_log.clear();
}

void set_tick_count(std::uint32_t milliseconds) { tick_answer = milliseconds; }

void set_clock(std::uint16_t second, std::uint16_t millisecond) {
    second_answer = second;
    millisecond_answer = millisecond;
}

void set_caps_lock(std::int32_t state) { caps_lock_answer = state; }

CallCounts calls() {
    CallCounts counts;
    counts.tick_count = tick_calls;
    counts.clock_reading = clock_calls;
    counts.verrmaj = verrmaj_calls;
    // Held through the loop, because a push_back from another thread could reallocate the vector
    // being read. A log of open, close, open gives open 2 and close 1.
    const std::lock_guard<std::mutex> lock(tray_mutex);
    for (const expect::Tray command : tray_log) {
        if (command == expect::Tray::open) ++counts.open;
        if (command == expect::Tray::close) ++counts.close;
    }
    return counts;
}

std::vector<expect::Tray> tray_commands() {
    const std::lock_guard<std::mutex> lock(tray_mutex);
    // The copy is made before the lock is released, so the caller can read it while commands go on
    // arriving.
    return tray_log;
}

}  // namespace fake
}  // namespace redivu
