/*
 * Answers the platform functions from values a test sets and counts each call. The setters in
 * fake_platform write the atomics that the functions in platform read, so the two halves meet only
 * in the variables at the top. Tray commands go through record_tray, which counts first and then,
 * if asked, keeps the order and writes the log file.
 */
#include "tests/support/fakes/fake_platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace redivu {
namespace {

// Every object here is constant-initialised, so a library that sets the fake
// up from a static initialiser of its own finds it ready.
std::atomic<std::uint32_t> tick_answer{0};
std::atomic<std::uint16_t> second_answer{0};
std::atomic<std::uint16_t> millisecond_answer{0};
std::atomic<std::int32_t> caps_lock_answer{0};

std::atomic<std::int64_t> tick_calls{0};
std::atomic<std::int64_t> clock_calls{0};
std::atomic<std::int64_t> verrmaj_calls{0};
std::atomic<std::int64_t> open_calls{0};
std::atomic<std::int64_t> close_calls{0};

std::atomic<bool> keeping_order{true};
// Holds the caller's pointer, not a copy of the name; null means no log file.
std::atomic<const char *> log_variable{nullptr};
std::mutex tray_mutex;
std::vector<expect::Tray> tray_log;

const char *word_of(expect::Tray command) { return command == expect::Tray::open ? "open" : "close"; }

// Called with tray_mutex held, so words from different threads do not mix. The file is opened and
// closed for each command, so a reader finds the word once the command has returned. An unset
// variable or a file that does not open drops the word silently.
void append_to_log_file(expect::Tray command) {
    const char *variable = log_variable.load();
    if (variable == nullptr) return;
    const char *path = std::getenv(variable);
    if (path == nullptr) return;
    if (std::FILE *log = std::fopen(path, "a")) {
        std::fprintf(log, "%s\n", word_of(command));
        std::fclose(log);
    }
}

void record_tray(expect::Tray command, std::atomic<std::int64_t> &count) {
    count.fetch_add(1, std::memory_order_relaxed);
    // With neither the order nor the log wanted, a command costs one atomic add and takes no lock.
    if (!keeping_order.load(std::memory_order_relaxed) && log_variable.load() == nullptr) return;
    const std::lock_guard<std::mutex> lock(tray_mutex);
    // Asked again because the log alone may have brought the command this far.
    if (keeping_order.load(std::memory_order_relaxed)) tray_log.push_back(command);
    append_to_log_file(command);
}

}  // namespace

namespace platform {

std::uint32_t tick_count() {
    tick_calls.fetch_add(1, std::memory_order_relaxed);
    return tick_answer.load(std::memory_order_relaxed);
}

ClockReading clock_reading() {
    clock_calls.fetch_add(1, std::memory_order_relaxed);
    return {second_answer.load(std::memory_order_relaxed), millisecond_answer.load(std::memory_order_relaxed)};
}

std::int32_t verrmaj() {
    verrmaj_calls.fetch_add(1, std::memory_order_relaxed);
    return caps_lock_answer.load(std::memory_order_relaxed);
}

void ouvrecd() { record_tray(expect::Tray::open, open_calls); }
void fermecd() { record_tray(expect::Tray::close, close_calls); }

}  // namespace platform

namespace fake_platform {

void reset() {
    set_readings({});
    tick_calls = 0;
    clock_calls = 0;
    verrmaj_calls = 0;
    open_calls = 0;
    close_calls = 0;
    // The lock covers the ordered log alone. The counters above go to zero one by one, so the
    // reset is a single step only while no other thread makes calls.
    const std::lock_guard<std::mutex> lock(tray_mutex);
    tray_log.clear();
}

void set_readings(const PlatformReadings &readings) {
    tick_answer = readings.tick_count;
    second_answer = readings.second;
    millisecond_answer = readings.millisecond;
    caps_lock_answer = readings.caps_lock;
}

void set_tick_count(std::uint32_t milliseconds) { tick_answer = milliseconds; }

void set_clock(std::uint16_t second, std::uint16_t millisecond) {
    // These are two separate stores: a reading taken between them pairs the new second with the
    // old millisecond.
    second_answer = second;
    millisecond_answer = millisecond;
}

void set_caps_lock(std::int32_t state) { caps_lock_answer = state; }

PlatformReadings readings() { return {tick_answer, second_answer, millisecond_answer, caps_lock_answer}; }

CallCounts calls() {
    CallCounts counts;
    counts.tick_count = tick_calls;
    counts.clock_reading = clock_calls;
    counts.verrmaj = verrmaj_calls;
    counts.open = open_calls;
    counts.close = close_calls;
    return counts;
}

std::vector<expect::Tray> tray_commands() {
    const std::lock_guard<std::mutex> lock(tray_mutex);
    return tray_log;
}

// Turning the order off keeps the commands already stored; reset clears them.
void keep_tray_order(bool keep) { keeping_order = keep; }

void log_tray_commands_to_file_named_by(const char *environment_variable) { log_variable = environment_variable; }

}  // namespace fake_platform
}  // namespace redivu
