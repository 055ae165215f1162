// The live channels of the Mac library on each slice, service by service as a
// Mac gives them: Caps Lock is the alpha-shift bit of CoreGraphics' HID
// system event flags whatever the other bits, and 0 when CoreGraphics cannot
// be loaded; the framework is looked up once, not on every poll (dlopen takes
// dyld's lock); each clock value is one fresh clock_gettime of the realtime
// clock, milliseconds dropped below, not rounded; the tick count is the
// monotonic clock's milliseconds cut to 32 bits; the tray calls go to the
// first drive DiscRecording lists, the device array is released, and nothing
// is called when there is no drive or no DiscRecording.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/hosts/emulated/macos/host_support.h"

namespace redivu::emulated::mac {
namespace {

using expect::Service;
using expect::Tray;

// An export and the arguments that make it take a reading or send a tray command.
struct FoundCall {
    // Points into export_list::kExports, so it stays valid after find_call returns. The loop there
    // must keep taking rows by reference, or this would point at a dead copy.
    const Export *row;
    calls::Arguments arguments;
};

// Asks the expectation model, not the library, about each export with each argument set and
// returns the first pair that matches, so the tests need not name an export. Service and tray must
// both match: a tray command is found with Service::none, a reading with Tray::none. Callers must
// check for an empty result, which means the tables hold no such call.
std::optional<FoundCall> find_call(Service service, Tray tray) {
    const std::vector<calls::Arguments> sets =
        calls::channel_argument_sets(arm64::kValuesWritten, arm64::kValuesWritten);
    for (const Export &row : export_list::kExports) {
        const model::ExportModel model(row);
        for (const calls::Arguments &arguments : sets) {
            const model::Expected expected = model.expected(arguments, arm64::kReadings);
            if (expected.service == service && expected.tray == tray) return FoundCall{&row, arguments};
        }
    }
    return std::nullopt;
}

// A FoundCall holds nothing tied to a host, so one search can serve several hosts, as the tray
// tests do.
MacOutcome run(EmulatedHost &host, const FoundCall &found) {
    return mac::call(host, std::string(found.row->name), arguments_of(*found.row, found.arguments));
}

// Matches a whole entry, not a part of it, and says nothing of how often or in what order entries
// came. The const_cast only lets darwin() be reached from a const host; the log is read, not
// changed.
bool logged(const EmulatedHost &host, const std::string &text) {
    const std::vector<DarwinLogEntry> &log = const_cast<EmulatedHost &>(host).darwin().log;
    return std::any_of(log.begin(), log.end(), [&](const DarwinLogEntry &entry) { return entry.text == text; });
}

std::size_t lookups(EmulatedHost &host) {
    return static_cast<std::size_t>(
        std::count_if(host.darwin().log.begin(), host.darwin().log.end(), [](const DarwinLogEntry &entry) {
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // leaves out entries merely containing the word.
            return entry.text.rfind("dlopen", 0) == 0 || entry.text.rfind("dlsym", 0) == 0;
        }));
}

class MacLiveChannels : public MacSliceTest {};

TEST_P(MacLiveChannels, CapsLockIsTheAlphaShiftBitWhateverTheOtherFlagBits) {
    EmulatedHost host = load(GetParam());
    struct Case {
        std::uint64_t other_flags;
        std::uint16_t caps_lock;
    };
    // No row sets bit 16 (0x10000), the alpha-shift bit, in the other flags; caps_lock alone
    // decides it. 0xFFFFFFFFFFFEFFFF is every bit but that one, 0x8000 and 0x20000 are its
    // neighbours, and the last two rows fill one half of the 64 bits each. Code that tested the
    // flags for nonzero, or used the wrong mask, would fail on one of these.
    const Case cases[] = {
        {0, 0},      {0, 1},     {0xFFFFFFFFFFFEFFFF, 0}, {0xFFFFFFFFFFFEFFFF, 1}, {0x20000, 0},
        {0x8000, 1}, {0x100, 0}, {0x8000000000000000, 1}, {0x00000000FFFEFFFF, 0}, {0xFFFFFFFF00000000, 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The host is kept from row to row, so both values are set each time.
        host.darwin().other_event_flags = cases[i].other_flags;
        host.platform().key_state = cases[i].caps_lock;
        const MacOutcome outcome = mac::call(host, "stdeb", RegisterArguments().i32(0));
        EXPECT_EQ(outcome.int32(), cases[i].caps_lock)
            << "row " << i << ": flags 0x" << std::hex << cases[i].other_flags << ", got " << std::dec
            << outcome.int32();
        // Stops the test here because the next lines index the first platform call.
        ASSERT_EQ(outcome.platform_calls.size(), 1u) << "row " << i;
        EXPECT_EQ(outcome.platform_calls[0].service, PlatformService::key_state) << "row " << i;
        EXPECT_EQ(outcome.platform_calls[0].virtual_key, darwin::kHidSystemState) << "row " << i;
    }
}

TEST_P(MacLiveChannels, CoreGraphicsIsLookedUpOnceNotOnEveryPoll) {
    EmulatedHost host = load(GetParam());
    host.platform().key_state = 1;
    mac::call(host, "stdeb", RegisterArguments().i32(0));
    // Taken after the first poll, which may do the lookup itself. Comparing with this count, not a
    // fixed number, leaves the library free to look up as many symbols as it needs, provided it
    // does so once.
    const std::size_t after_first = lookups(host);
    EXPECT_TRUE(logged(host, std::string("dlopen ") + darwin::kCoreGraphics));
    EXPECT_TRUE(logged(host, "dlsym CoreGraphics CGEventSourceFlagsState"));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(mac::call(host, "stdeb", RegisterArguments().i32(0)).int32(), 1) << i;
    EXPECT_EQ(lookups(host), after_first) << "polls after the first looked the framework up again";
}

TEST_P(MacLiveChannels, CapsLockIsZeroAndNothingIsCalledWithoutCoreGraphics) {
    HostOptions options;
    // Built by hand because load() takes only a slice and a base and cannot leave a framework out.
    options.macho_slice = GetParam().cpu;
    options.missing_frameworks = {darwin::kCoreGraphics};
    EmulatedHost host(library_path(), options);
    // Caps Lock is on, so a result of 0 can come only from the missing framework and not from the
    // reading.
    host.platform().key_state = 1;
    // Polled more than once because later polls take the path after a failed lookup, which must
    // not end in a call through a null pointer.
    for (int i = 0; i < 3; ++i) {
        const MacOutcome outcome = mac::call(host, "stdeb", RegisterArguments().i32(0));
        EXPECT_EQ(outcome.int32(), 0) << i;
        EXPECT_TRUE(outcome.platform_calls.empty()) << i;
    }
}

TEST_P(MacLiveChannels, EachClockValueIsOneRealtimeReadingWithMillisecondsDroppedNotRounded) {
    EmulatedHost host = load(GetParam());
    struct Case {
        std::uint16_t second, millisecond;
        std::uint64_t sub_millisecond_nanoseconds;
    };
    // In the first row the clock stands at 998.999999 ms, where rounding would give 999 instead of
    // 998. In the third, 999.999999 ms would round to 1000, outside the range of a millisecond
    // field. The last row sits on the exact half, which must still give 0.
    const Case cases[] = {{59, 998, 999999}, {0, 0, 0}, {0, 999, 999999}, {30, 500, 1}, {59, 0, 500000}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        host.platform().system_time.second = cases[i].second;
        host.platform().system_time.milliseconds = cases[i].millisecond;
        host.darwin().sub_millisecond_nanoseconds = cases[i].sub_millisecond_nanoseconds;
        for (const std::int32_t channel : {1, 2}) {
            const MacOutcome outcome = mac::call(host, "stdead", RegisterArguments().i32(channel));
            // Channel 1 is the second and channel 2 the millisecond. Both are small whole numbers,
            // which a double holds exactly, so the results are compared without a tolerance.
            const double wanted = channel == 1 ? cases[i].second : cases[i].millisecond;
            EXPECT_EQ(outcome.real(), wanted) << "row " << i << ", channel " << channel << ": got " << outcome.real();
            ASSERT_EQ(outcome.platform_calls.size(), 1u) << "row " << i << ", channel " << channel;
            EXPECT_EQ(outcome.platform_calls[0].service, PlatformService::system_time) << "row " << i;
            EXPECT_EQ(outcome.platform_calls[0].clock_id, darwin::kClockRealtime) << "row " << i;
        }
    }
}

TEST_P(MacLiveChannels, TheTickCountIsTheMonotonicClockInMillisecondsCutTo32Bits) {
    const std::optional<FoundCall> found = find_call(Service::tick_count, Tray::none);
    ASSERT_TRUE(found) << "no row of the tables reads the tick count";
    EmulatedHost host = load(GetParam());
    const model::ExportModel model(*found->row);
    struct Case {
        std::uint32_t tick_count;
        std::uint64_t wraps;
    };
    // The wraps put the clock past 32 bits: 7 with one wrap is 4294967303 ms, whose low 32 bits
    // are 7 again. 0x7FFFFFFF and 0x80000001 lie on either side of the sign bit, and 0xFFFFFFFF is
    // the last value before the count starts over.
    const Case cases[] = {{0, 0}, {7, 1}, {0x7FFFFFFF, 2}, {0x80000001, 3}, {0xFFFFFFFF, 0xFFFF}, {1000, 5}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        host.platform().tick_count = cases[i].tick_count;
        host.darwin().monotonic_wraps = cases[i].wraps;
        // The model is given the tick count without the wraps, so an export that let the upper
        // bits through would not match it.
        const PlatformReadings readings{cases[i].tick_count, 0, 0, 0};
        const MacOutcome outcome = run(host, *found);
        EXPECT_EQ(mismatch(host, *found->row, outcome, model.expected(found->arguments, readings)), "")
            << "row " << i << ": " << calls::describe(*found->row, found->arguments) << " with tick count "
            << cases[i].tick_count;
        ASSERT_EQ(outcome.platform_calls.size(), 1u) << "row " << i;
        EXPECT_EQ(outcome.platform_calls[0].clock_id, darwin::kClockMonotonic) << "row " << i;
    }
}

struct TrayCase {
    const char *name;
    Tray tray;
    const char *function;
};
constexpr TrayCase kTrayCases[] = {{"Open", Tray::open, darwin::kOpenTray}, {"Close", Tray::close, darwin::kCloseTray}};

TEST_P(MacLiveChannels, TrayCallsGoToTheFirstDriveAndTheDeviceArrayIsReleased) {
    for (const TrayCase &tray : kTrayCases) {
        const std::optional<FoundCall> found = find_call(Service::none, tray.tray);
        ASSERT_TRUE(found) << "no row of the tables sends " << tray.name;
        // Three drives must still give a single tray call, on the first device.
        for (const std::uint32_t drives : {1u, 3u}) {
            // A new host for each count starts with an empty log; otherwise the entries of an
            // earlier run would satisfy the checks below.
            EmulatedHost host = load(GetParam());
            host.darwin().drive_count = drives;
            const MacOutcome outcome = run(host, *found);
            ASSERT_EQ(outcome.platform_calls.size(), 1u) << tray.name << " with " << drives << " drives";
            EXPECT_EQ(outcome.platform_calls[0].command, tray.function) << tray.name;
            EXPECT_EQ(outcome.platform_calls[0].window, darwin::kFirstDevice) << tray.name << " with " << drives;
            EXPECT_TRUE(logged(host, "DRCopyDeviceArray")) << tray.name;
            EXPECT_TRUE(logged(host, "CFRelease array")) << tray.name;
            // Checked besides the log entry, since one logged release does not show that every
            // copied array was released.
            EXPECT_EQ(host.darwin().arrays_outstanding, 0) << tray.name << ": the device array leaked";
        }
    }
}

TEST_P(MacLiveChannels, NothingIsSentWithoutADriveOrWithoutDiscRecording) {
    for (const TrayCase &tray : kTrayCases) {
        const std::optional<FoundCall> found = find_call(Service::none, tray.tray);
        ASSERT_TRUE(found);
        {
            EmulatedHost host = load(GetParam());
            // DiscRecording is present here, so the library can still be handed an array with
            // nothing in it, and that array has to be released like a full one.
            host.darwin().drive_count = 0;
            const MacOutcome outcome = run(host, *found);
            EXPECT_TRUE(outcome.platform_calls.empty()) << tray.name << " with no drive";
            EXPECT_EQ(host.darwin().arrays_outstanding, 0) << tray.name << ": the empty array leaked";
        }
        // CoreFoundation is in the list because CFRelease comes from it: without it a copied
        // device array could not be given back, so no tray call may be made at all.
        for (const char *missing : {darwin::kDiscRecording, darwin::kCoreFoundation}) {
            HostOptions options;
            options.macho_slice = GetParam().cpu;
            options.missing_frameworks = {missing};
            EmulatedHost host(library_path(), options);
            const MacOutcome outcome = run(host, *found);
            EXPECT_TRUE(outcome.platform_calls.empty()) << tray.name << " without " << missing;
            // Fails only when an array was copied and is still held. Giving up before the copy
            // passes, and so does copying and then releasing.
            EXPECT_FALSE(logged(host, "DRCopyDeviceArray") && host.darwin().arrays_outstanding != 0)
                << tray.name << " without " << missing << ": an array copied and not released";
        }
    }
}

// slice_name makes the test names end in Arm64 or X86_64 instead of an index.
INSTANTIATE_TEST_SUITE_P(Slices, MacLiveChannels, ::testing::ValuesIn(kSlices), slice_name);

}  // namespace
}  // namespace redivu::emulated::mac
