// Threads held in the middle of making a copy (preempted, stopped at a page
// fault) while other threads go round the whole ring: no copy handed out may
// ever be written by a thread that took its slot's ticket before, and every
// copy handed out lasts the promised number of further calls.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "apparatus/texts.h"
#include "exports/text_copies.h"
#include "redivu_syst_Kv.h"
#include "tests/support/calls/text_checks.h"

namespace redivu {
namespace {

constexpr std::size_t kSlotBytes = 64;

// Makes `calls` copies of analog input 1's name; returns the last
// `kept_count` of them. Counting the calls the held thread makes once
// released, each of those copies is promised to stay intact.
std::vector<const char *> copies_made_while_held(std::uint32_t calls, std::size_t kept_count) {
    std::vector<const char *> kept(kept_count);
    for (std::uint32_t i = 0; i < calls; ++i) {
        const char *copy = cnead(1);
        if (!kept.empty()) kept[i % kept.size()] = copy;
    }
    return kept;
}

::testing::AssertionResult all_intact(const std::vector<const char *> &copies) {
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (::testing::AssertionResult intact =
                check::is_text(copies[i], texts::analog_input_1.text(), texts::analog_input_1.count);
            !intact) {
            return intact << " (copy " << i << " of the last " << copies.size() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Installs a handler for one signal for the life of the object.
class ScopedHandler {
public:
    ScopedHandler(int signal, void (*handler)(int, siginfo_t *, void *)) : signal_(signal) {
        struct sigaction action {};
        action.sa_sigaction = handler;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(signal_, &action, &previous_);
    }
    ~ScopedHandler() { sigaction(signal_, &previous_, nullptr); }
    ScopedHandler(const ScopedHandler &) = delete;
    ScopedHandler &operator=(const ScopedHandler &) = delete;

private:
    int signal_;
    struct sigaction previous_ {};
};

// --- Held at a chosen point, by a protected page ---------------------------

// A page is protected; the thread to hold faults at its first access to
// `held_from`..`held_to` and waits in the handler until released, then its
// access runs again. Any other fault (another thread reaching the page, or
// the held thread touching the page elsewhere) restores the page and goes on.
struct PageHold {
    std::uintptr_t page = 0;
    std::size_t page_size = 0;
    int restored_protection = PROT_READ;
    std::uintptr_t held_from = 0;
    std::uintptr_t held_to = 0;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
};
PageHold page_hold;
thread_local bool is_thread_to_hold = false;

void on_page_fault(int, siginfo_t *info, void *) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (is_thread_to_hold && address >= page_hold.held_from && address < page_hold.held_to && !page_hold.held.load()) {
        page_hold.held = true;
        while (!page_hold.release.load()) sched_yield();
        return;
    }
    mprotect(reinterpret_cast<void *>(page_hold.page), page_hold.page_size, page_hold.restored_protection);
}

// ThreadSanitizer runs every atomic operation inside its runtime, under locks
// of its own: a thread stopped there holds them, and the thread that should go
// on waits for it.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadsCanBeHeldInsideAtomics = false;
#else
constexpr bool kThreadsCanBeHeldInsideAtomics = true;
#endif
constexpr const char *kWhyThreadsCannotBeHeld =
    "ThreadSanitizer's atomics take its own locks: a held thread would stop the others";

std::uintptr_t page_of(std::uintptr_t address) { return address & ~(page_hold.page_size - 1); }

// Holds a thread copying `text` (`count` bytes) at the fault page_hold
// describes while this thread makes `calls_while_held` copies, then lets it go
// on. Checks that the held thread's copy and the copies made meanwhile are
// intact, and that the held thread's copy lasts the promised number of further
// calls. False when the thread ran through without faulting where it should.
bool hold_copy_and_check(const char *text, std::uint32_t count, int protection, std::uint32_t calls_while_held) {
    page_hold.held = false;
    page_hold.release = false;
    if (mprotect(reinterpret_cast<void *>(page_hold.page), page_hold.page_size, protection) != 0) {
        ADD_FAILURE() << "mprotect";
        return false;
    }
    std::atomic<bool> done{false};
    const char *held_copy = nullptr;
    std::thread held_thread([&] {
        is_thread_to_hold = true;
        held_copy = copy_text(text);
        done = true;
    });
    while (!page_hold.held && !done) sched_yield();
    std::vector<const char *> made_meanwhile;
    // The held thread makes one call, once released: the one it is in.
    if (page_hold.held) made_meanwhile = copies_made_while_held(calls_while_held, kPromisedFurtherCalls);
    page_hold.release = true;
    held_thread.join();
    mprotect(reinterpret_cast<void *>(page_hold.page), page_hold.page_size, page_hold.restored_protection);
    if (!page_hold.held) return false;
    EXPECT_TRUE(check::is_text(held_copy, text, count)) << "as handed out";
    EXPECT_TRUE(all_intact(made_meanwhile)) << "after the held thread went on";
    copies_made_while_held(kPromisedFurtherCalls, 0);
    EXPECT_TRUE(check::is_text(held_copy, text, count)) << "after " << kPromisedFurtherCalls << " further calls";
    return true;
}

// Held at its first store into the slot its ticket names (the slot's claim),
// while the other thread goes twice round the ring: once it goes on, its
// ticket is two rounds old and the slot holds a copy handed out meanwhile.
TEST(HeldCopyWriter, AtItsFirstStoreIntoItsSlot) {
    if (!kThreadsCanBeHeldInsideAtomics) GTEST_SKIP() << kWhyThreadsCannotBeHeld;
    const ScopedHandler handler(SIGSEGV, on_page_fault);
    page_hold.page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    page_hold.restored_protection = PROT_READ | PROT_WRITE;
    // Where the ring lies, from a whole round of copies: only its pages that
    // hold nothing else are protected.
    std::uintptr_t lowest = UINTPTR_MAX;
    std::uintptr_t highest = 0;
    for (std::uint32_t i = 0; i < kTextCopySlots; ++i) {
        const auto copy = reinterpret_cast<std::uintptr_t>(ctitre());
        lowest = std::min(lowest, copy);
        highest = std::max(highest, copy);
    }
    const std::uintptr_t first_whole_page = page_of(lowest - sizeof(std::uint32_t) + page_hold.page_size - 1);
    const std::uintptr_t end_of_whole_pages = page_of(highest - sizeof(std::uint32_t) + kSlotBytes);
    // The next copy takes the slot after the last one unless the ring wraps
    // there, which shows as the held thread never faulting: then try again.
    bool held = false;
    for (int attempt = 0; attempt < 4 && !held; ++attempt) {
        const char *previous = ctitre();
        const char *last = ctitre();
        std::uintptr_t slot = 0;
        for (;;) {
            slot = reinterpret_cast<std::uintptr_t>(last) - sizeof(std::uint32_t) + kSlotBytes;
            if (last - previous == static_cast<std::ptrdiff_t>(kSlotBytes) && slot >= first_whole_page &&
                slot + kSlotBytes <= end_of_whole_pages) {
                break;
            }
            previous = last;
            last = ctitre();
        }
        page_hold.page = page_of(slot);
        page_hold.held_from = slot;
        page_hold.held_to = slot + kSlotBytes;
        SCOPED_TRACE(::testing::Message() << "attempt " << attempt);
        held = hold_copy_and_check(stdtitre(), texts::title.count, PROT_READ, 2 * kTextCopySlots);
    }
    EXPECT_TRUE(held) << "no attempt held the thread in its slot";
}

// Held after claiming its slot, at its first read of the text it copies (a
// counted text on a page of its own, made unreadable), while the other thread
// goes round the ring until just before the held thread's slot comes up
// again: if it handed out its copy there, the very next copies would reach it.
TEST(HeldCopyWriter, WhileWritingItsCopy) {
    if (!kThreadsCanBeHeldInsideAtomics) GTEST_SKIP() << kWhyThreadsCannotBeHeld;
    const ScopedHandler handler(SIGSEGV, on_page_fault);
    page_hold.page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void *page = mmap(nullptr, page_hold.page_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    constexpr char kBytes[] = "texte du fil retenu";
    constexpr std::uint32_t kCount = sizeof kBytes - 1;
    std::memcpy(page, &kCount, sizeof kCount);
    std::memcpy(static_cast<char *>(page) + sizeof kCount, kBytes, sizeof kBytes);
    page_hold.page = reinterpret_cast<std::uintptr_t>(page);
    page_hold.restored_protection = PROT_READ | PROT_WRITE;
    page_hold.held_from = page_hold.page;
    page_hold.held_to = page_hold.page + page_hold.page_size;
    EXPECT_TRUE(
        hold_copy_and_check(static_cast<const char *>(page) + sizeof kCount, kCount, PROT_NONE, 2 * kTextCopySlots - 2))
        << "the thread was not held";
    munmap(page, page_hold.page_size);
}

// --- Held anywhere: a signal stops the copying thread wherever it is --------

struct SignalHold {
    std::atomic<bool> release{false};
    std::atomic<int> holds{0};
};
SignalHold signal_hold;

void on_hold_signal(int, siginfo_t *, void *) {
    ++signal_hold.holds;
    while (!signal_hold.release.load()) sched_yield();
}

TEST(HeldCopyWriter, AnywhereInTheCallWritesNoCopyHandedOutMeanwhile) {
    if (!kThreadsCanBeHeldInsideAtomics) GTEST_SKIP() << kWhyThreadsCannotBeHeld;
    constexpr int kHolds = 300;
    const ScopedHandler handler(SIGUSR1, on_hold_signal);
    constexpr long kUnlimited = LONG_MAX;
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::atomic<long> calls_allowed{kUnlimited};
    std::atomic<long> damaged{0};
    std::atomic<long> checked{0};
    std::thread copying([&] {
        for (;;) {
            while (calls >= calls_allowed) {
                if (stop) return;
                sched_yield();
            }
            if (stop) return;
            // A copy is only promised while the thread was not held between
            // the call and the check: the holder makes a whole ring of copies.
            const int holds_before = signal_hold.holds;
            const char *copy = ctitre();
            const bool intact = check::is_text(copy, texts::title.text(), texts::title.count);
            if (signal_hold.holds == holds_before) {
                ++checked;
                if (!intact) ++damaged;
            }
            ++calls;
        }
    });
    int holds_seen = 0;
    for (int i = 0; i < kHolds; ++i) {
        const long calls_before = calls;
        while (calls - calls_before < 1 + i % 7) sched_yield();  // vary where the thread stands
        signal_hold.release = false;
        const int holds_before = signal_hold.holds;
        pthread_kill(copying.native_handle(), SIGUSR1);
        while (signal_hold.holds == holds_before) sched_yield();
        ++holds_seen;
        // Once released, the thread finishes the call it was held in, makes
        // one more and waits: neither may write into a copy handed out here.
        calls_allowed = calls + 2;
        const std::vector<const char *> made_meanwhile =
            copies_made_while_held(2 * kTextCopySlots, kPromisedFurtherCalls - 1);
        signal_hold.release = true;
        while (calls < calls_allowed) sched_yield();
        EXPECT_TRUE(all_intact(made_meanwhile)) << "hold " << i;
        calls_allowed = kUnlimited;
    }
    stop = true;
    copying.join();
    EXPECT_EQ(holds_seen, kHolds);
    EXPECT_EQ(damaged, 0);
    EXPECT_GT(checked, 0);
    std::printf("%d holds; %ld of the held thread's own copies checked\n", holds_seen, checked.load());
}

}  // namespace
}  // namespace redivu
