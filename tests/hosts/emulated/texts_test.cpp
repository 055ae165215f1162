// Texts as the caller receives them: constants in the library's read-only
// data, copies elsewhere with the same bytes, NUL and count, copies that stay
// intact while others are made, and no allocation for any of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "exports/text_copies.h"
#include "tests/hosts/emulated/host_support.h"
#include "tests/support/model/expectations.h"

namespace redivu::emulated {
namespace {

using testing::GuestText;
using testing::read_text;

// Calls the text exports of the emulated Win32 DLL, takes eax as a guest address and judges the
// text by where it lies and what it holds. The first tests set each constant against its copies,
// using section_at to tell read-only image data from other memory. The later ones keep the address
// of one copy and read it again while further copies are made, from two threads and through each
// copying export in turn. The last test counts heap allocations over a long run of copies.
constexpr int kFurtherCopies = 1000;
// Rounds, not single calls: each round calls all 16 copying exports, which makes 256 calls before
// the heap is measured.
constexpr int kWarmUpCalls = 16;
constexpr int kCopyCallsAfterWarmUp = 100'000;
constexpr std::uint32_t kSectionWritable = 0x80000000;

// The copies must match the constant when called with the same channel, so only exports of the
// same text belong in one entry.
struct ConstantAndCopies {
    const char *constant;
    std::vector<const char *> copies;
};
// Each constant-text export with every export that hands out a copy of it.
const ConstantAndCopies kTextExports[] = {
    {"stdnead", {"cnead", "stdneadouble", "cneadouble"}},
    {"stdnsad", {"cnsad", "stdnsa", "cnsa", "stdnsadouble", "cnsadouble"}},
    {"stdneb", {"cneb", "stdnebdouble", "cnebdouble"}},
    {"stdnsb", {"cnsb", "stdnsbdouble", "cnsbdouble"}},
    {"stddetail", {"cdetail"}},
    {"stdtitre", {"ctitre"}},
};
constexpr std::int32_t kNamedChannels[] = {0, 1, 3, 7};

// Builds the argument list from the export's own signature, so callers need not know whether it
// takes the channel as an integer or a double. A misspelt name throws here instead of
// dereferencing a null signature.
Arguments channel_arguments(const std::string &name, std::int32_t channel) {
    const export_list::Export *signature = export_list::find(name);
    if (signature == nullptr) throw std::runtime_error("no export named " + name);
    return testing::arguments_for(*signature, channel, 0.0);
}

class Texts : public ::testing::Test {
protected:
    EmulatedHost host{REDIVU_WIN32_DLL};

    // The section of the loaded image an address lies in, or nullptr.
    const PeSection *section_at(std::uint32_t address) const {
        // Unsigned arithmetic: an address below the load base wraps round to a very large offset
        // instead of going negative, so one range check per section is enough.
        const std::uint32_t rva = address - host.module().base;
        for (const PeSection &section : host.image().sections()) {
            // The end is exclusive and measured by the size in memory, so a section's zero-filled
            // tail counts as part of it.
            if (rva >= section.rva && rva < section.rva + section.virtual_size) return &section;
        }
        return nullptr;
    }

    // Makes a fresh call each time. For a copying export that means a new copy, so a test that
    // wants to look at an old copy again must keep its address and use read_text.
    GuestText text_of(const std::string &name, std::int32_t channel) {
        return read_text(host, host.call(name, channel_arguments(name, channel)).eax);
    }
};

TEST_F(Texts, ConstantsLiveInReadOnlyDataAndStayPut) {
    int row = 0;
    for (const auto &exports : kTextExports) {
        for (const std::int32_t channel : kNamedChannels) {
            const GuestText text = text_of(exports.constant, channel);
            const PeSection *section = section_at(text.address);
            // Fatal, because the section is dereferenced below.
            ASSERT_NE(section, nullptr) << "row " << row << ": " << exports.constant << "(" << channel << ") at "
                                        << std::hex << text.address;
            EXPECT_EQ(text.count, text.bytes.size())
                << "row " << row << ": " << exports.constant << "(" << channel << ")";
            // A host that writes through a constant must fault, not change it.
            EXPECT_EQ(section->characteristics & kSectionWritable, 0u)
                << "row " << row << ": " << exports.constant << "(" << channel << ") lies in writable "
                << section->name;
            // A second call with the same channel must give the same address, so a host may hold
            // on to the pointer.
            const GuestText again = text_of(exports.constant, channel);
            EXPECT_EQ(again.address, text.address) << "row " << row << ": a constant moved";
            ++row;
        }
    }
}

TEST_F(Texts, CopiesHaveTheConstantsBytesNulAndCountElsewhere) {
    int row = 0;
    for (const auto &exports : kTextExports) {
        for (const std::int32_t channel : kNamedChannels) {
            const GuestText constant = text_of(exports.constant, channel);
            for (const char *name : exports.copies) {
                const GuestText copy = text_of(name, channel);
                EXPECT_NE(copy.address, constant.address) << "row " << row << ": " << name << "(" << channel << ")";
                EXPECT_EQ(copy.bytes, constant.bytes) << "row " << row << ": " << name << "(" << channel << ")";
                EXPECT_EQ(copy.count, constant.count) << "row " << row << ": " << name << "(" << channel << ")";
                const PeSection *section = section_at(copy.address);
                // A copy may lie outside the image altogether, where section_at finds nothing, or
                // in a writable section. Only a read-only section is refused.
                EXPECT_TRUE(section == nullptr || (section->characteristics & kSectionWritable) != 0)
                    << "row " << row << ": " << name << " returned read-only data";
                ++row;
            }
        }
    }
}

// Same export, same channel, same bytes: even then the second call must hand out another address.
TEST_F(Texts, ACopyIsNotReturnedTwice) {
    const GuestText first = text_of("cdetail", 0);
    const GuestText second = text_of("cdetail", 0);
    EXPECT_NE(first.address, second.address);
    EXPECT_EQ(first.bytes, second.bytes);
}

// Who makes the further copies: thread 0, thread 1, or both in turn.
enum class CopyingThreads { first, second, alternating };

class CopyLifetime : public ::testing::TestWithParam<CopyingThreads> {};

TEST_P(CopyLifetime, ACopyStaysIntactAfterAThousandFurtherCopies) {
    EmulatedHost host(REDIVU_WIN32_DLL);
    const auto [second_thread, attached] = host.start_thread();
    ASSERT_EQ(attached, 1u);
    // The copy under test is made once, before the loop, and its contents are recorded at once so
    // there is something to compare with afterwards.
    const std::uint32_t kept = host.call("cnead", Arguments().i32(3)).eax;
    const GuestText before = read_text(host, kept);
    const char *copiers[] = {"cdetail", "cnsb", "stdnsadouble"};
    for (int i = 0; i < kFurtherCopies; ++i) {
        CallSetup setup;
        switch (GetParam()) {
            case CopyingThreads::first: setup.thread = 0; break;
            case CopyingThreads::second: setup.thread = second_thread; break;
            case CopyingThreads::alternating: setup.thread = i % 2 == 0 ? 0 : second_thread; break;
        }
        // Three copiers against two alternating threads repeat every six calls, so each copier
        // runs on both: cdetail on thread 0 at i = 0 and on the second thread at i = 3.
        const std::string name = copiers[i % std::size(copiers)];
        const std::uint32_t copy = host.call(name, channel_arguments(name, 1), setup).eax;
        // Stops at the first call that returns the kept address. The comparison after the loop
        // covers the other case, a kept copy overwritten without its address being returned.
        ASSERT_NE(copy, kept) << "copy " << i << " by " << name << " reused the kept copy";
    }
    const GuestText after = read_text(host, kept);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.count, before.count);
}

// googletest accepts only letters, digits and underscores in these names, so the enumerators are
// spelled out.
std::string copying_threads_name(const ::testing::TestParamInfo<CopyingThreads> &param_info) {
    switch (param_info.param) {
        case CopyingThreads::first: return "FirstThread";
        case CopyingThreads::second: return "SecondThread";
        case CopyingThreads::alternating: return "Alternating";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Threads, CopyLifetime,
                         ::testing::Values(CopyingThreads::first, CopyingThreads::second, CopyingThreads::alternating),
                         copying_threads_name);

// As a host counts: take a copy, call one copy-returning export again and
// again, read the first copy. It must be intact after the promised number of
// calls, whichever export made them; how long it lasted is printed.
TEST_F(Texts, EveryCopyReturningExportLeavesACopyIntactForThePromisedCalls) {
    int exports_checked = 0;
    for (const export_list::Export &e : export_list::kExports) {
        if (e.result != export_list::Result::text_copy) continue;
        const std::string name(e.name);
        // A new copy is kept for each export, so calls made while checking the previous one do not
        // count against it.
        const GuestText kept = text_of("cnead", 3);
        const Arguments arguments = channel_arguments(name, 1);
        std::uint32_t survived = 0;
        // The slot count bounds the loop, so it ends even if the copy is never overwritten.
        while (survived < kTextCopySlots) {
            host.call(name, arguments);
            // Reads by address, without a call that would make another copy. The break comes
            // before the increment: if the third call spoils the copy, survived stays at 2.
            if (read_text(host, kept.address).bytes != kept.bytes) break;
            ++survived;
        }
        std::printf("%-14s a copy survived %u further calls\n", name.c_str(), survived);
        EXPECT_GE(survived, kPromisedFurtherCalls) << name;
        ++exports_checked;
    }
    // Matches the 16 copying exports in kTextExports (3 + 5 + 3 + 3 + 1 + 1), and fails if the
    // filter above skipped any of them or matched nothing.
    EXPECT_EQ(exports_checked, 16) << "every export that returns a copy";
}

TEST_F(Texts, NoAllocationAfterWarmUpOverAHundredThousandCopies) {
    std::vector<std::string> copying;
    for (const auto &exports : kTextExports)
        copying.insert(copying.end(), exports.copies.begin(), exports.copies.end());
    for (int i = 0; i < kWarmUpCalls; ++i) {
        for (const std::string &name : copying) host.call(name, channel_arguments(name, 0));
    }
    // Taken after the warm-up, so memory set up by the first calls is not counted.
    const std::uint64_t live_before = host.heap().live_bytes();
    std::uint64_t allocations = 0;
    for (int i = 0; i < kCopyCallsAfterWarmUp; ++i) {
        const std::string &name = copying[static_cast<std::size_t>(i) % copying.size()];
        // There are 16 names, a multiple of four, so each keeps one channel throughout: name 5
        // gets channel 1 at i = 5 and again at i = 21.
        allocations += host.call(name, channel_arguments(name, i % 4)).allocations;
    }
    EXPECT_EQ(allocations, 0u);
    // The sum above catches a block allocated and freed within a call; this catches any net change
    // in what the heap holds.
    EXPECT_EQ(host.heap().live_bytes(), live_before);
}

}  // namespace
}  // namespace redivu::emulated
