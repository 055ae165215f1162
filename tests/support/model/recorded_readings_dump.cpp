// Prints the fixed readings of the tray-recording library as JSON.
#include <cstdio>

#include "tests/support/model/recorded_readings.h"

int main() {
    using redivu::recorded::kReadings;
    std::printf("{\"tick_count\": %u, \"second\": %u, \"millisecond\": %u, \"caps_lock\": %d}\n", kReadings.tick_count,
                unsigned{kReadings.second}, unsigned{kReadings.millisecond}, kReadings.caps_lock);
    return 0;
}
