// A platform layer for tests: fixed readings, and tray commands appended as
// words ("open", "close") to the file named by REDIVU_TRAY_LOG instead of
// reaching a drive. Linked into a build of the library that tests may write
// output 0 of, to see whether and what a caller sends to the tray.
#include <cstdio>
#include <cstdlib>

#include "apparatus/platform/platform.h"
#include "tests/probe/recorded_readings.h"

namespace redivu::platform {
namespace {

void record(const char *command) {
    const char *path = std::getenv("REDIVU_TRAY_LOG");
    if (path == nullptr) return;
    if (std::FILE *log = std::fopen(path, "a")) {
        std::fprintf(log, "%s\n", command);
        std::fclose(log);
    }
}

}  // namespace

std::uint32_t tick_count() { return probe_test::kRecordedTickCount; }
ClockReading clock_reading() { return {probe_test::kRecordedSecond, probe_test::kRecordedMillisecond}; }
std::int32_t verrmaj() { return probe_test::kRecordedCapsLock; }
void ouvrecd() { record("open"); }
void fermecd() { record("close"); }

}  // namespace redivu::platform
