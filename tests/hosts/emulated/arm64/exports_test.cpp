// Every export of the ARM64 DLL over the channel and value tables of
// tests/support, at the preferred base and relocated above 4 GiB: the result
// the expectation model works out, the one platform service it reads with the
// arguments Windows takes, the tray command it sends, and every register the
// ARM64 convention has a function preserve (x18, x19 to x28, fp, sp, d8 to d15).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hosts/emulated/arm64/host_support.h"

namespace redivu::emulated::arm64 {
namespace {

using expect::Service;
using expect::Tray;

constexpr std::uint64_t kRelocatedBase = 0x00007FF612340000;
constexpr std::uint32_t kMciSuccess = 0;

PlatformService recorded_service(Service service) {
    switch (service) {
        case Service::tick_count: return PlatformService::tick_count;
        case Service::clock_second:
        case Service::clock_millisecond: return PlatformService::system_time;
        case Service::caps_lock:
        case Service::none: break;
    }
    return PlatformService::key_state;
}

// Windows' reading: the service the row reads, and GetKeyState of Caps Lock.
void check_reading(const PlatformCall &reading, const model::Expected &expected, std::vector<std::string> &findings) {
    if (reading.service != recorded_service(expected.service)) findings.push_back("another service read");
    if (reading.service == PlatformService::key_state && reading.virtual_key != kVirtualKeyCapital)
        findings.push_back("GetKeyState of key " + std::to_string(reading.virtual_key));
}

// Windows' tray command: the MCI string, a reply buffer of its length, no window to notify.
void check_command(const PlatformCall &command, const model::Expected &expected, std::vector<std::string> &findings) {
    const std::string wanted = expected.tray == Tray::open ? kOpenCommand : kCloseCommand;
    if (command.command != wanted) findings.push_back("command \"" + command.command + "\"");
    if (!command.reply_buffer_present) findings.push_back("no reply buffer");
    if (command.reply_length != kReplyLength)
        findings.push_back("reply length " + std::to_string(command.reply_length));
    if (command.window != 0) findings.push_back("a window to notify");
}

class Arm64EveryExport : public ::testing::TestWithParam<std::uint64_t> {
protected:
    void SetUp() override { skip_without_dll(); }
};

TEST_P(Arm64EveryExport, AnswersReadsAndSendsAsTheModelOfItsRowSaysAndPreservesRegisters) {
    HostOptions options;
    options.base = GetParam();
    EmulatedHost host(REDIVU_WIN_ARM64_DLL, options);
    const std::vector<calls::Arguments> sets = calls::channel_argument_sets(kValuesWritten, kValuesWritten);
    for (const Export &row : export_list::kExports) {
        const model::ExportModel model(row);
        ASSERT_TRUE(model.understood()) << "the expectation model has no reading of the name " << row.name;
        for (const PlatformReadings &readings : {kReadings, PlatformReadings{7, 0, 999, 0}}) {
            set_readings(host.platform(), readings);
            host.platform().mci_result = kMciSuccess;
            for (std::size_t index = 0; index < sets.size(); ++index) {
                const calls::Arguments &arguments = sets[index];
                const std::string call = "set " + std::to_string(index) + ": " + calls::describe(row, arguments);
                const model::Expected expected = model.expected(arguments, readings);
                const Arm64Outcome outcome = host.call_arm64(std::string(row.name), arguments_of(row, arguments));
                EXPECT_EQ(mismatch(host, row, outcome, expected), "") << call;
                for (const std::string &finding : call_findings(outcome, expected, check_reading, check_command))
                    ADD_FAILURE() << call << ": " << finding;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, Arm64EveryExport, ::testing::Values(std::uint64_t{0}, kRelocatedBase),
                         [](const ::testing::TestParamInfo<std::uint64_t> &param_info) {
                             return std::string(param_info.param == 0 ? "PreferredBase" : "RelocatedAbove4GiB");
                         });

class Arm64LiveChannels : public ::testing::Test {
protected:
    void SetUp() override { skip_without_dll(); }
};

// Caps Lock is the toggle bit of GetKeyState's SHORT alone: whatever the key's
// down bit and whatever the stub leaves in the upper half of x0.
TEST_F(Arm64LiveChannels, CapsLockIsTheLowBitOfGetKeyStateOnly) {
    EmulatedHost host(REDIVU_WIN_ARM64_DLL);
    struct Case {
        std::uint16_t key_state;
        std::int32_t caps_lock;
    };
    for (const Case c : {Case{0x0000, 0}, Case{0x0001, 1}, Case{0xFF80, 0}, Case{0xFF81, 1}, Case{0x8000, 0},
                         Case{0x8001, 1}, Case{0xFFFE, 0}, Case{0x7FFF, 1}}) {
        host.platform().key_state = c.key_state;
        const Arm64Outcome outcome = host.call_arm64("stdeb", RegisterArguments().i32(0));
        EXPECT_EQ(outcome.w0(), c.caps_lock) << std::hex << c.key_state;
        ASSERT_EQ(outcome.platform_calls.size(), 1u);
        EXPECT_EQ(outcome.platform_calls[0].virtual_key, kVirtualKeyCapital);
    }
}

TEST_F(Arm64LiveChannels, EachClockChannelReadsTheSystemTimeOncePerCall) {
    EmulatedHost host(REDIVU_WIN_ARM64_DLL);
    host.platform().system_time.second = 59;
    host.platform().system_time.milliseconds = 998;
    for (const std::int32_t channel : {1, 2}) {
        const Arm64Outcome outcome = host.call_arm64("stdead", RegisterArguments().i32(channel));
        EXPECT_EQ(outcome.d0(), channel == 1 ? 59.0 : 998.0);
        ASSERT_EQ(outcome.platform_calls.size(), 1u) << channel;
        EXPECT_EQ(outcome.platform_calls[0].service, PlatformService::system_time) << channel;
    }
}

}  // namespace
}  // namespace redivu::emulated::arm64
