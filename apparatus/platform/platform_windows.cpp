// The five services on Windows, from kernel32, user32 and winmm.
#include "apparatus/platform/platform.h"

#include <windows.h>
#include <mmsystem.h>

namespace redivu::platform {
namespace {

constexpr int kReplyCapacity = 128;
constexpr UINT kReplyLength = 127;

// The reply and the result code are of no use to any caller: the write that
// sends the command returns its row's value whatever happens to the tray.
void send_tray_command(const char *command) {
    char reply[kReplyCapacity] = {};
    mciSendStringA(command, reply, kReplyLength, nullptr);
}

}  // namespace

std::uint32_t tick_count() { return GetTickCount(); }

ClockReading clock_reading() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return {now.wSecond, now.wMilliseconds};
}

std::int32_t verrmaj() { return GetKeyState(VK_CAPITAL) & 1; }

void ouvrecd() { send_tray_command("set CDAudio door open"); }
void fermecd() { send_tray_command("set CDAudio door closed"); }

}  // namespace redivu::platform
