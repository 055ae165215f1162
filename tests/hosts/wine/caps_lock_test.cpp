// The Caps Lock channels follow the key: the test presses it with SendInput
// until the thread's toggle state is on, checks both channels in every form,
// turns it off and checks again, then leaves it as it found it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "tests/hosts/wine/loaded_library.h"

namespace redivu::wine {
namespace {

constexpr int kMostPresses = 8;
constexpr DWORD kSettleMs = 20;

bool caps_lock_on() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

// The thread's key state moves on as it takes its input messages.
void take_messages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void press_caps_lock() {
    INPUT strokes[2] = {};
    strokes[0].type = INPUT_KEYBOARD;
    strokes[0].ki.wVk = VK_CAPITAL;
    strokes[1] = strokes[0];
    strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, strokes, sizeof(INPUT)), 2u) << "SendInput error " << GetLastError();
}

// Presses the key until the toggle state is `on`; the number of presses, or
// -1 when it never got there. The server may remember a state other than the
// one a new process reads first, so the state is driven, never assumed.
int drive_caps_lock(bool on) {
    for (int presses = 0; presses <= kMostPresses; ++presses) {
        take_messages();
        if (caps_lock_on() == on) return presses;
        press_caps_lock();
        Sleep(kSettleMs);
    }
    return -1;
}

void expect_channels(int expected, const char *when) {
    const double as_double = expected;
    EXPECT_EQ(call<"stdead">(3), as_double) << when << ": stdead(3)";
    EXPECT_EQ(call<"cead">(3), as_double) << when << ": cead(3)";
    EXPECT_EQ(call<"stdeadouble">(3.0), as_double) << when << ": stdeadouble(3)";
    EXPECT_EQ(call<"ceadouble">(3.0), as_double) << when << ": ceadouble(3)";
    EXPECT_EQ(call<"stdea">(3), expected) << when << ": stdea(3)";
    EXPECT_EQ(call<"cea">(3), expected) << when << ": cea(3)";
    EXPECT_EQ(call<"stdeb">(0), expected) << when << ": stdeb(0)";
    EXPECT_EQ(call<"ceb">(0), expected) << when << ": ceb(0)";
    EXPECT_EQ(call<"stdebdouble">(0.0), as_double) << when << ": stdebdouble(0)";
    EXPECT_EQ(call<"cebdouble">(0.0), as_double) << when << ": cebdouble(0)";
    // Channel numbers that round to 0 read the key too.
    EXPECT_EQ(call<"stdebdouble">(0.5), as_double) << when << ": stdebdouble(0.5)";
}

TEST(CapsLock, ChannelsFollowTheKeyOnAndOff) {
    take_messages();
    const bool found_on = caps_lock_on();
    expect_channels(found_on ? 1 : 0, "as found");

    const int presses_on = drive_caps_lock(true);
    ASSERT_GE(presses_on, 0) << "Caps Lock did not come on after " << kMostPresses << " presses";
    expect_channels(1, "on");

    const int presses_off = drive_caps_lock(false);
    ASSERT_GE(presses_off, 0) << "Caps Lock did not go off after " << kMostPresses << " presses";
    expect_channels(0, "off");

    const int presses_back = drive_caps_lock(found_on);
    ASSERT_GE(presses_back, 0) << "Caps Lock could not be put back";
    std::printf(
        "Caps Lock: found %s; on after %d press(es), channels 1; off after %d, channels 0; "
        "restored with %d\n",
        found_on ? "on" : "off", presses_on, presses_off, presses_back);
}

}  // namespace
}  // namespace redivu::wine
