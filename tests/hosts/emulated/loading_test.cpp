// Loading: the entry point succeeds for the process and for a second thread,
// and the library works the same at its preferred base and at another one
// (which only works if the base relocations are complete).
#include <gtest/gtest.h>

#include <string>

#include "tests/hosts/emulated/host/guest_layout.h"
#include "tests/hosts/emulated/host_support.h"

namespace redivu::emulated {
namespace {

// The entry point's answer is compared with exactly 1, so some other nonzero value would fail
// these tests too.
constexpr std::uint32_t kTrue = 1;

TEST(Loading, EntryPointSucceedsForTheProcessAndASecondThread) {
    EmulatedHost host(REDIVU_WIN32_DLL);
    EXPECT_EQ(host.process_attach_result(), kTrue);
    // start_thread gives the new thread's index and what the entry point returned for it. The
    // index also selects the thread in machine().threads(), where 0 is the thread the process
    // started with.
    const auto [thread, attached] = host.start_thread();
    EXPECT_EQ(thread, 1);
    EXPECT_EQ(attached, kTrue);
    // Two threads with one TEB would share whatever the library keeps per thread.
    EXPECT_NE(host.machine().threads()[1].teb, host.machine().threads()[0].teb);
}

TEST(Loading, EveryExportGivesTheSameResultAtAnotherBase) {
    EmulatedHost preferred(REDIVU_WIN32_DLL);
    HostOptions moved_options;
    moved_options.base = layout::kAlternativeImageBase;
    EmulatedHost moved(REDIVU_WIN32_DLL, moved_options);
    // These two checks stop the test, because with equal bases every comparison below would pass
    // without a single relocation being tried.
    ASSERT_EQ(moved.module().base, layout::kAlternativeImageBase);
    ASSERT_NE(preferred.module().base, moved.module().base);
    EXPECT_EQ(moved.process_attach_result(), kTrue);
    // Unsigned, so a moved base below the preferred one wraps, and the eax difference below wraps
    // in the same way.
    const std::uint32_t delta = moved.module().base - preferred.module().base;
    const std::int32_t channels[] = {0, 1, 3, 5, -1};
    int row = 0;
    for (const testing::Export &signature : export_list::kExports) {
        const std::string name(signature.name);
        for (const std::int32_t channel : channels) {
            const Arguments arguments = testing::arguments_for(signature, channel, 1.0);
            const CallOutcome at_preferred = preferred.call(name, arguments);
            const CallOutcome at_moved = moved.call(name, arguments);
            // Each outcome is made comparable with the host that gave it, since a text result is
            // an address in that host's own memory.
            EXPECT_EQ(testing::comparable_result(moved, signature, at_moved),
                      testing::comparable_result(preferred, signature, at_preferred))
                << "row " << row << ": " << name << "(" << channel << ")";
            // A constant text comes back as an address inside the image, so it must move exactly
            // as far as the image did. A pointer left without its relocation would still hold the
            // preferred address and give a difference of 0.
            if (signature.result == testing::Result::constant_text) {
                EXPECT_EQ(at_moved.eax - at_preferred.eax, delta)
                    << "row " << row << ": " << name << "(" << channel << ")";
            }
            // Counts calls, not exports: with five channels, row 7 is the second export on channel
            // 3.
            ++row;
        }
    }
}

// Both calls go to one host, so the image and its memory are the same and a difference comes from
// the thread or from state the first call left behind.
TEST(Loading, ACallOnTheSecondThreadMatchesTheFirst) {
    EmulatedHost host(REDIVU_WIN32_DLL);
    const int thread = host.start_thread().first;
    CallSetup on_second;
    on_second.thread = thread;
    int row = 0;
    for (const testing::Export &signature : export_list::kExports) {
        const std::string name(signature.name);
        const Arguments arguments = testing::arguments_for(signature, 5, 1.0);
        const CallOutcome first = host.call(name, arguments);
        const CallOutcome second = host.call(name, arguments, on_second);
        EXPECT_EQ(testing::comparable_result(host, signature, second),
                  testing::comparable_result(host, signature, first))
            << "row " << row << ": " << name;
        ++row;
    }
}

}  // namespace
}  // namespace redivu::emulated
