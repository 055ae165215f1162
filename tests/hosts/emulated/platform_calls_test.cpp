// Which platform service each row reaches, how often, with which arguments,
// and how the library reads the answers the fakes give.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "tests/hosts/emulated/host_support.h"
#include "tests/support/model/expectations.h"

namespace redivu::emulated {
namespace {

// Calls exports of the emulated Win32 DLL one at a time and judges each by its CallOutcome: the
// platform calls recorded for that call and the raw bits left in eax or st0. Input tests first set
// an answer in host.platform(), such as the tick count or the key state, then call and compare
// what the export made of it. Output tests pass rows from the expect tables through expect_tray,
// which wants either one tray command or no platform call. An answer set in host.platform() holds
// until it is overwritten, so its assignment must come before the call that reads it.
constexpr std::uint32_t kVirtualKeyCapital = 0x14;
constexpr std::uint32_t kReplyLength = 127;
constexpr const char *kOpenCommand = "set CDAudio door open";
constexpr const char *kCloseCommand = "set CDAudio door closed";

// Results are compared as bit patterns, so 0.0 and -0.0 count as different and no rounding
// tolerance creeps in. Integer arguments convert to double first: bits(42) is the pattern of 42.0.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The service a live read reaches, as the fake records it.
PlatformService recorded_service(expect::Service service) {
    // Both clock services map to system_time, because the second and the millisecond are fields of
    // the same reading. Which field the library picked cannot be told here;
    // ClockChannelsReadSecondAndMillisecondOfTheirOwnReading checks that by value.
    switch (service) {
        case expect::Service::tick_count: return PlatformService::tick_count;
        case expect::Service::clock_second:
        case expect::Service::clock_millisecond: return PlatformService::system_time;
        default: return PlatformService::key_state;
    }
}

// googletest constructs the fixture anew for each test, so every test starts with its own loaded
// DLL and its own fake answers.
class PlatformCalls : public ::testing::Test {
protected:
    EmulatedHost host{REDIVU_WIN32_DLL};

    void expect_tray(const CallOutcome &outcome, expect::Tray tray, const std::string &row) {
        // No tray movement means no platform call of any kind, not merely no tray command.
        if (tray == expect::Tray::none) {
            EXPECT_TRUE(outcome.platform_calls.empty()) << row << ": " << outcome.platform_calls.size() << " calls";
            return;
        }
        // Stops the helper before element 0 of an empty list is read. A fatal failure returns from
        // this helper only, so the calling test goes on with its next row.
        ASSERT_EQ(outcome.platform_calls.size(), 1u) << row;
        const PlatformCall &call = outcome.platform_calls[0];
        EXPECT_EQ(call.service, PlatformService::mci_command) << row;
        // Tray::none has already returned, so whatever is not open is expected to be the close
        // command.
        EXPECT_EQ(call.command, tray == expect::Tray::open ? kOpenCommand : kCloseCommand) << row;
        EXPECT_TRUE(call.reply_buffer_present) << row;
        EXPECT_EQ(call.reply_length, kReplyLength) << row;
        EXPECT_EQ(call.window, 0u) << row;
    }
};

TEST_F(PlatformCalls, EveryLiveReadMakesOneCallToItsService) {
    // Pairs each kind of input with the exports that read it, split by whether the channel is
    // passed as an integer or as a double. An analog row therefore makes six calls and a binary
    // row four.
    const struct {
        expect::Kind kind;
        std::vector<const char *> int_forms;
        std::vector<const char *> double_forms;
    } forms[] = {{expect::Kind::analog_input, {"stdead", "cead", "stdea", "cea"}, {"stdeadouble", "ceadouble"}},
                 {expect::Kind::binary_input, {"stdeb", "ceb"}, {"stdebdouble", "cebdouble"}}};
    int row = 0;
    for (const auto &live : expect::kLiveInputs) {
        for (const auto &form : forms) {
            if (form.kind != live.kind) continue;
            std::vector<std::pair<const char *, Arguments>> calls;
            for (const char *name : form.int_forms) calls.push_back({name, Arguments().i32(live.channel)});
            for (const char *name : form.double_forms) calls.push_back({name, Arguments().f64(live.channel)});
            for (const auto &[name, arguments] : calls) {
                const CallOutcome outcome = host.call(name, arguments);
                ASSERT_EQ(outcome.platform_calls.size(), 1u)
                    << "row " << row << ": " << name << "(" << live.channel << ")";
                EXPECT_EQ(outcome.platform_calls[0].service, recorded_service(live.service))
                    << "row " << row << ": " << name << "(" << live.channel << ")";
                // Only a key read carries a key code worth checking; the other services take none.
                if (live.service == expect::Service::caps_lock) {
                    EXPECT_EQ(outcome.platform_calls[0].virtual_key, kVirtualKeyCapital)
                        << "row " << row << ": " << name;
                }
            }
        }
        // Counts live inputs, not calls, so all the forms tried for one input share a row number
        // in the messages.
        ++row;
    }
}

// The unsigned count is read as a signed 32-bit number before it becomes a double. 0x80000001 is
// 2147483649, less 2^32 gives -2147483647; 0x7FFFFFFF is the last count that stays positive.
TEST_F(PlatformCalls, ATickCountPast2To31ReadsNegative) {
    const struct {
        std::uint32_t ticks;
        double value;
    } rows[] = {{0x80000001, -2147483647.0}, {0xFFFFFFFF, -1.0}, {0x7FFFFFFF, 2147483647.0}, {0, 0.0}, {1234, 1234.0}};
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        host.platform().tick_count = rows[row].ticks;
        for (const char *name : {"stdead", "cead"}) {
            const CallOutcome outcome = host.call(name, Arguments().i32(0));
            EXPECT_EQ(outcome.st0_bits, bits(rows[row].value))
                << "row " << row << ": " << name << " = " << outcome.st0();
        }
    }
}

TEST_F(PlatformCalls, ClockChannelsReadSecondAndMillisecondOfTheirOwnReading) {
    // In every row but the first the two fields differ, so an export that returned the wrong field
    // would fail.
    const struct { std::uint16_t second, milliseconds; } rows[] = {{0, 0}, {42, 999}, {59, 1}, {7, 500}};
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        host.platform().system_time.second = rows[row].second;
        host.platform().system_time.milliseconds = rows[row].milliseconds;
        for (const char *name : {"stdead", "cead"}) {
            const CallOutcome second = host.call(name, Arguments().i32(1));
            EXPECT_EQ(second.st0_bits, bits(rows[row].second))
                << "row " << row << ": " << name << "(1) = " << second.st0();
            const CallOutcome millisecond = host.call(name, Arguments().i32(2));
            EXPECT_EQ(millisecond.st0_bits, bits(rows[row].milliseconds))
                << "row " << row << ": " << name << "(2) = " << millisecond.st0();
            // Two calls over the pair: the millisecond is not served from the reading made for the
            // second.
            EXPECT_EQ(second.platform_calls.size() + millisecond.platform_calls.size(), 2u) << "row " << row;
        }
    }
}

TEST_F(PlatformCalls, CapsLockLooksAtTheToggleBitOnly) {
    // Bit 0 alone decides. 0x8000 has the top bit set and reads 0, 0x0001 reads 1, and 0xFF81
    // reads 1 where 0xFF80 reads 0.
    const struct {
        std::uint16_t key_state;
        std::int32_t on;
    } rows[] = {{0xFF81, 1}, {0x8001, 1}, {0x8000, 0}, {0x0001, 1}, {0x0000, 0}, {0xFF80, 0}};
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        host.platform().key_state = rows[row].key_state;
        for (const char *name : {"stdeb", "ceb"}) {
            EXPECT_EQ(static_cast<std::int32_t>(host.call(name, Arguments().i32(0)).eax), rows[row].on)
                << "row " << row << ": " << name << " with key state " << std::hex << rows[row].key_state;
        }
        // Channel 3 of the analog inputs reports the same key state, as 0.0 or 1.0 in st0 instead
        // of an integer in eax.
        for (const char *name : {"stdead", "cead"}) {
            const CallOutcome outcome = host.call(name, Arguments().i32(3));
            EXPECT_EQ(outcome.st0_bits, bits(rows[row].on)) << "row " << row << ": " << name << " = " << outcome.st0();
        }
    }
}

// The value is a double in all four exports; only the channel changes type, integer in the first
// pair and double in the second. Both pairs must act alike on the same row.
TEST_F(PlatformCalls, AnalogOutputWritesSendOneCommandOrNone) {
    int row = 0;
    for (const auto &expected : expect::kAnalogOutputs) {
        for (const char *name : {"stdsad", "csad"}) {
            expect_tray(host.call(name, Arguments().i32(expected.channel).f64(expected.value)), expected.tray,
                        "row " + std::to_string(row) + ": " + name);
        }
        for (const char *name : {"stdsadouble", "csadouble"}) {
            expect_tray(host.call(name, Arguments().f64(expected.channel).f64(expected.value)), expected.tray,
                        "row " + std::to_string(row) + ": " + name);
        }
        ++row;
    }
}

TEST_F(PlatformCalls, IntegerAnalogOutputWritesSendOneCommandOrNone) {
    int row = 0;
    for (const auto &expected : expect::kAnalogOutputIntegers) {
        for (const char *name : {"stdsa", "csa"}) {
            expect_tray(host.call(name, Arguments().i32(expected.channel).i32(expected.value)), expected.tray,
                        "row " + std::to_string(row) + ": " + name);
        }
        ++row;
    }
}

TEST_F(PlatformCalls, BinaryOutputWritesSendOneCommandOrNone) {
    int row = 0;
    for (const auto &expected : expect::kBinaryOutputs) {
        for (const char *name : {"stdsb", "csb"}) {
            expect_tray(host.call(name, Arguments().i32(expected.channel).i32(expected.value)), expected.tray,
                        "row " + std::to_string(row) + ": " + name);
        }
        ++row;
    }
    // Numbering starts again for the second table; the "double row" prefix keeps its messages
    // apart from those of the first.
    row = 0;
    for (const auto &expected : expect::kBinaryOutputDoubles) {
        for (const char *name : {"stdsbdouble", "csbdouble"}) {
            expect_tray(host.call(name, Arguments().f64(expected.channel).f64(expected.value)), expected.tray,
                        "double row " + std::to_string(row) + ": " + name);
        }
        ++row;
    }
}

TEST_F(PlatformCalls, AFailingCommandChangesNoResult) {
    constexpr std::uint32_t kDeviceNotReady = 0x114;
    // Set before both calls, so each write meets the error. The expected results are the ordinary
    // ones: the caller gets no sign of the failure through the return value.
    host.platform().mci_result = kDeviceNotReady;
    EXPECT_EQ(host.call("stdsb", Arguments().i32(0).i32(1)).eax, 1u);
    EXPECT_EQ(host.call("stdsad", Arguments().i32(0).f64(1.0)).st0_bits, bits(expect::kTrayChannelResult));
}

TEST_F(PlatformCalls, RowsWithoutEffectCallNoService) {
    // Channels 0 to 3 are left out because the tests above reach a service through them. The
    // extremes and -1 cover channel numbers no table would hold.
    const std::int32_t quiet_channels[] = {4, 5, 7, 10, -1, expect::kInt32Min, expect::kInt32Max};
    int row = 0;
    for (const testing::Export &signature : export_list::kExports) {
        for (const std::int32_t channel : quiet_channels) {
            // Arguments are built from each export's signature, so one loop can call exports with
            // different parameter lists.
            const CallOutcome outcome =
                host.call(std::string(signature.name), testing::arguments_for(signature, channel, 1.0));
            EXPECT_TRUE(outcome.platform_calls.empty())
                << "row " << row << ": " << signature.name << "(" << channel << ") made "
                << outcome.platform_calls.size() << " platform calls";
            // Counts export and channel pairs, seven to an export. Row 15 is thus the third export
            // in the list (15 / 7 = 2, counted from zero) with channel 5 (remainder 1).
            ++row;
        }
    }
}

// Repeating an identical write must not be optimised away: the second call sends its own open
// command, although the tray was just told to open.
TEST_F(PlatformCalls, TwoWritesSendTwoCommands) {
    const CallOutcome first = host.call("stdsb", Arguments().i32(0).i32(1));
    const CallOutcome second = host.call("stdsb", Arguments().i32(0).i32(1));
    expect_tray(first, expect::Tray::open, "first");
    expect_tray(second, expect::Tray::open, "second");
}

}  // namespace
}  // namespace redivu::emulated
