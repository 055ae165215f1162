// Every export of the Mac library, on each slice, over the channel and value
// tables of tests/support, at the default load address and above 4 GiB: the
// result the expectation model works out, the one reading of the right
// service (clock_gettime of the monotonic clock for the tick count, of the
// realtime clock for the UTC clock, the HID system state's event flags for
// Caps Lock), the tray call on the first drive, nothing else, and every
// register the slice's convention has a function preserve (arm64: x18, which
// Apple reserves, x19 to x28, fp, sp, d8 to d15; x86_64: rbx, rbp, r12 to r15, rsp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hosts/emulated/macos/host_support.h"

namespace redivu::emulated::mac {
namespace {

using expect::Service;
using expect::Tray;

struct Placement {
    Slice slice;
    std::uint64_t base;
    const char *name;
};
constexpr Placement kPlacements[] = {
    {kSlices[0], 0, "Arm64_DefaultAddress"},
    {kSlices[0], kHighBase, "Arm64_Above4GiB"},
    {kSlices[1], 0, "X86_64_DefaultAddress"},
    {kSlices[1], kHighBase, "X86_64_Above4GiB"},
};

// The Mac's reading: the clock each service reads, Caps Lock from the event flags.
void check_reading(const PlatformCall &reading, const model::Expected &expected, std::vector<std::string> &findings) {
    switch (expected.service) {
        case Service::tick_count:
            if (reading.service != PlatformService::tick_count || reading.clock_id != darwin::kClockMonotonic)
                findings.push_back("the tick count not read from the monotonic clock");
            break;
        case Service::clock_second:
        case Service::clock_millisecond:
            if (reading.service != PlatformService::system_time || reading.clock_id != darwin::kClockRealtime)
                findings.push_back("the UTC clock not read from the realtime clock");
            break;
        case Service::caps_lock:
            if (reading.service != PlatformService::key_state)
                findings.push_back("Caps Lock not read from the event flags");
            if (reading.virtual_key != darwin::kHidSystemState)
                findings.push_back("event flags of source state " + std::to_string(reading.virtual_key));
            break;
        case Service::none: break;
    }
}

// The Mac's tray call: the DiscRecording function on the first drive.
void check_command(const PlatformCall &command, const model::Expected &expected, std::vector<std::string> &findings) {
    const std::string wanted = expected.tray == Tray::open ? darwin::kOpenTray : darwin::kCloseTray;
    if (command.command != wanted) findings.push_back("tray call " + command.command);
    if (command.window != darwin::kFirstDevice) findings.push_back("the tray call not on the first drive");
}

class MacEveryExport : public ::testing::TestWithParam<Placement> {
protected:
    void SetUp() override { skip_without_library(); }
};

TEST_P(MacEveryExport, AnswersReadsAndSendsAsTheModelOfItsRowSaysAndPreservesRegisters) {
    EmulatedHost host = load(GetParam().slice, GetParam().base);
    const std::vector<calls::Arguments> sets =
        calls::channel_argument_sets(arm64::kValuesWritten, arm64::kValuesWritten);
    for (const Export &row : export_list::kExports) {
        const model::ExportModel model(row);
        ASSERT_TRUE(model.understood()) << "the expectation model has no reading of the name " << row.name;
        for (const PlatformReadings &readings : {arm64::kReadings, PlatformReadings{7, 0, 999, 0}}) {
            set_readings(host, readings);
            for (std::size_t index = 0; index < sets.size(); ++index) {
                const calls::Arguments &arguments = sets[index];
                const std::string call = "set " + std::to_string(index) + ": " + calls::describe(row, arguments);
                const model::Expected expected = model.expected(arguments, readings);
                const MacOutcome outcome = mac::call(host, std::string(row.name), arguments_of(row, arguments));
                EXPECT_EQ(mismatch(host, row, outcome, expected), "") << call;
                for (const std::string &finding : call_findings(outcome, expected, check_reading, check_command))
                    ADD_FAILURE() << call << ": " << finding;
            }
        }
    }
    EXPECT_EQ(host.darwin().arrays_outstanding, 0) << "device arrays copied and never released";
}

INSTANTIATE_TEST_SUITE_P(Placements, MacEveryExport, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement> &placement) {
                             return std::string(placement.param.name);
                         });

}  // namespace
}  // namespace redivu::emulated::mac
