// The five services of the computer as fakes: each call is recorded with its
// arguments, and the answers are the ones the test sets beforehand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/emulated/host/import_stubs.h"

namespace redivu::emulated {

enum class PlatformService { tick_count, system_time, key_state, mci_command };

struct PlatformCall {
    PlatformService service = PlatformService::tick_count;
    std::uint32_t virtual_key = 0;      // GetKeyState
    std::string command;                // mciSendStringA
    bool reply_buffer_present = false;  // mciSendStringA
    std::uint32_t reply_length = 0;     // mciSendStringA
    std::uint64_t window = 0;           // mciSendStringA (a 64-bit handle on ARM64)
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
