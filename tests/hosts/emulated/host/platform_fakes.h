// The five services of the computer as fakes: each call is recorded with its
// arguments, and the answers are the ones the test sets beforehand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host/import_stubs.h"

namespace redivu::emulated {

// A Mac library's calls map onto the same services: clock_gettime of the
// monotonic clock is the tick count, of the realtime clock the system time
// (of any other clock other_clock), CGEventSourceFlagsState the key state,
// DiscRecording's tray calls the tray command.
enum class PlatformService { tick_count, system_time, key_state, mci_command, other_clock };

struct PlatformCall {
    PlatformService service = PlatformService::tick_count;
    std::uint32_t virtual_key = 0;      // GetKeyState; the event source state on a Mac
    std::uint64_t clock_id = 0;         // clock_gettime
    std::string command;                // mciSendStringA; the tray function's name on a Mac
    bool reply_buffer_present = false;  // mciSendStringA
    std::uint32_t reply_length = 0;     // mciSendStringA
    std::uint64_t window = 0;           // mciSendStringA (a 64-bit handle on ARM64); the drive on a Mac
};

// The SYSTEMTIME record, field by field.
struct SystemTime {
    std::uint16_t year = 2026, month = 1, day_of_week = 4, day = 1;
    std::uint16_t hour = 12, minute = 0, second = 0, milliseconds = 0;
};

class PlatformFakes {
public:
    std::uint32_t tick_count = 0;
    SystemTime system_time{};
    std::uint16_t key_state = 0;   // GetKeyState's SHORT, sign-extended into EAX (w0 on ARM64)
    std::uint32_t mci_result = 0;  // what mciSendStringA reports
    std::vector<PlatformCall> calls;

    void install(ImportStubs &stubs);
};

}  // namespace redivu::emulated
