// Text copies (exports/text_copies.h): their lifetime in the ring, their
// bounded memory without allocation, and their independence across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "apparatus/texts.h"
#include "exports/text_copies.h"
#include "redivu_syst_Kv.h"
#include "tests/support/calls/text_checks.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation the test program makes through operator new.
void *operator new(std::size_t size) {
    ++allocations;
    if (void *p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// GCC pairs the free() below with the malloc() it cannot see through the
// replaced operator new and warns of a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace redivu {
namespace {

TEST(TextCopies, StayIntactUntilTheRingComesRound) {
    const char *kept = copy_text(texts::analog_input_3.text());
    for (std::uint32_t i = 0; i + 1 < kTextCopySlots; ++i) copy_text(texts::title.text());
    EXPECT_TRUE(check::is_text(kept, texts::analog_input_3.text(), texts::analog_input_3.count))
        << "a copy must survive " << kTextCopySlots - 1 << " further copies";
    copy_text(texts::title.text());
    EXPECT_TRUE(check::is_text(kept, texts::title.text(), texts::title.count))
        << "the ring has " << kTextCopySlots << " slots, so the next copy reuses this one";
}

TEST(TextCopies, UseBoundedMemoryAndNeverAllocate) {
    std::vector<const char *> addresses;
    addresses.reserve(8 * kTextCopySlots);
    const long allocations_before = allocations;
    for (std::uint32_t i = 0; i < 4 * kTextCopySlots; ++i) {
        addresses.push_back(cnead(3));
        addresses.push_back(cnsa(0));
    }
    EXPECT_EQ(allocations - allocations_before, 0) << "copies must not allocate";
    const std::set<const char *> distinct(addresses.begin(), addresses.end());
    EXPECT_EQ(distinct.size(), kTextCopySlots) << "copies cycle through a fixed ring";
}

TEST(TextCopies, CopiesOfCopiesAndEmptyTexts) {
    const char *empty = cnsa(5);
    EXPECT_TRUE(check::is_text(empty, "", 0));
    // cnsa hands on the copy its twin made: one fresh slot per call.
    const char *first = cnsa(0);
    const char *second = cnsa(0);
    EXPECT_NE(second, first);
    EXPECT_NE(second, stdnsad(0));
    EXPECT_TRUE(check::is_text(first, "sortie CD O/1", 13));
    EXPECT_TRUE(check::is_text(second, "sortie CD O/1", 13));
}

TEST(TextCopies, OutliveFurtherCopiesMadeByAnotherThread) {
    const char *kept = cnead(3);
    std::thread other([] {
        for (std::uint32_t i = 0; i + 1 < kTextCopySlots; ++i) ctitre();
    });
    other.join();
    EXPECT_TRUE(check::is_text(kept, texts::analog_input_3.text(), texts::analog_input_3.count));
}

// A copy is only promised to last until the ring comes round. With more
// threads than cores a thread can be descheduled between its call and its
// check while the others make thousands of copies, so each check counts only
// when the copies finished around it, plus those still in flight, stay below
// the ring's size; the others are skipped and counted.
TEST(TextCopies, ThreadsCopyingAtOnceEachGetIntactCopies) {
    constexpr int kThreads = 8;
    constexpr int kCopiesPerThread = 20000;
    std::atomic<std::uint32_t> copies_finished{0};
    std::atomic<int> damaged{0};
    std::atomic<int> checked{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::int32_t k = t % 4;
            const char *expected = stdnead(k);
            const std::uint32_t count = check::count_before(expected);
            for (int i = 0; i < kCopiesPerThread; ++i) {
                const std::uint32_t before = copies_finished.load();
                const bool intact = check::is_text(cnead(k), expected, count);
                const std::uint32_t after = ++copies_finished;
                if (after - before + kThreads < kTextCopySlots) {
                    ++checked;
                    if (!intact) ++damaged;
                }
            }
        });
    }
    for (auto &thread : threads) thread.join();
    EXPECT_EQ(damaged, 0);
    EXPECT_GT(checked, kThreads * kCopiesPerThread / 2) << "too few checks were meaningful";
}

}  // namespace
}  // namespace redivu
