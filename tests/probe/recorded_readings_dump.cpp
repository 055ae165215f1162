// Prints the fixed readings of the tray-recording library as JSON.
#include <cstdio>

#include "tests/probe/recorded_readings.h"

int main() {
    std::printf("{\"tick_count\": %u, \"second\": %u, \"millisecond\": %u, \"caps_lock\": %d}\n",
                probe_test::kRecordedTickCount, unsigned{probe_test::kRecordedSecond},
                unsigned{probe_test::kRecordedMillisecond}, probe_test::kRecordedCapsLock);
    return 0;
}
