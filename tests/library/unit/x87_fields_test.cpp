// The x87 field masks the suites compare through, on both conventions of the
// reserved bits: stored as zeros (older CPU emulators) and as ones (real x87
// processors; qemu-i386 7.2).
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/floating_point/x87_fields.h"

namespace redivu {
namespace {

constexpr std::uint32_t kReservedHalfAsOnes = 0xFFFF0000;
constexpr std::uint16_t kControlReservedBits = 0xE0C0;

struct ControlCase {
    std::uint16_t loaded;  // what FLDCW was given
    std::uint16_t expected;
};

// Defined bits pass unchanged whatever the reserved ones hold.
// Laid out by hand: one case a line, so that each note stays with its case.
// clang-format off
constexpr ControlCase kControlCases[] = {
    {0x027F, 0x023F},  // the Windows default
    {0x037F, 0x033F},  // the Linux default
    {0x1332, 0x1332},  // single precision, round down, some exceptions unmasked
    {0x0F7F, 0x0F3F},
    {0x007F, 0x003F},
    {0x0000, 0x0000},
    {0xFFFF, 0x1F3F},
};
// clang-format on

TEST(X87Fields, ControlWordKeepsItsDefinedBitsOnBothConventions) {
    for (std::size_t i = 0; i < std::size(kControlCases); ++i) {
        const ControlCase &c = kControlCases[i];
        const std::uint32_t as_zeros = c.loaded & x87::kControlDefinedBits;
        const std::uint32_t as_ones = kReservedHalfAsOnes | c.loaded | kControlReservedBits;
        EXPECT_EQ(x87::control_bits(as_zeros), c.expected) << "row " << i << ": reserved as zeros";
        EXPECT_EQ(x87::control_bits(as_ones), c.expected) << "row " << i << ": reserved as ones";
        EXPECT_EQ(x87::control_bits(c.loaded), c.expected) << "row " << i << ": as loaded";
    }
}

// Real hardware: FLDCW 0x1332 then FNSTCW gives 0x1372.
TEST(X87Fields, ControlWordAsRealHardwareStoresItEqualsWhatWasLoaded) {
    EXPECT_EQ(x87::control_bits(0x1372), x87::control_bits(0x1332));
}

struct TagCase {
    std::uint16_t tags;
    bool all_empty;
    bool all_empty_but_register_7;
    unsigned tag_of_register_7;
};

constexpr TagCase kTagCases[] = {
    {0xFFFF, true, true, 3},    // empty stack
    {0x3FFF, false, true, 0},   // one valid value in register 7
    {0x7FFF, false, true, 1},   // one zero in register 7
    {0xBFFF, false, true, 2},   // one special value in register 7
    {0x0FFF, false, false, 0},  // registers 6 and 7 in use
    {0xFFFC, false, false, 3},  // register 0 in use
};

TEST(X87Fields, TagWordReadsTheSameOnBothConventions) {
    for (std::size_t i = 0; i < std::size(kTagCases); ++i) {
        const TagCase &c = kTagCases[i];
        for (const std::uint32_t upper : {std::uint32_t{0}, kReservedHalfAsOnes}) {
            const std::uint32_t stored = upper | c.tags;
            EXPECT_EQ(x87::tag_word(stored), c.tags) << "row " << i << ", upper half " << upper;
            EXPECT_EQ(x87::all_empty(stored), c.all_empty) << "row " << i << ", upper half " << upper;
            EXPECT_EQ(x87::all_empty_but(stored, 7), c.all_empty_but_register_7)
                << "row " << i << ", upper half " << upper;
            EXPECT_EQ(x87::tag_of(stored, 7), c.tag_of_register_7) << "row " << i << ", upper half " << upper;
        }
    }
}

struct StatusCase {
    std::uint16_t status;
    unsigned top;
};

// Laid out by hand: one case a line, so that each note stays with its case.
// clang-format off
constexpr StatusCase kStatusCases[] = {
    {0x0000, 0},
    {0x3800, 7},
    {0x3841, 7},  // with the stack-fault and invalid flags
    {0x0800, 1},
    {0xC7FF, 0},  // every bit but TOP set
};
// clang-format on

TEST(X87Fields, StatusWordTopReadsTheSameOnBothConventions) {
    for (std::size_t i = 0; i < std::size(kStatusCases); ++i) {
        const StatusCase &c = kStatusCases[i];
        for (const std::uint32_t upper : {std::uint32_t{0}, kReservedHalfAsOnes}) {
            EXPECT_EQ(x87::top_of(upper | c.status), c.top) << "row " << i << ", upper half " << upper;
            EXPECT_EQ(x87::status_word(upper | c.status), c.status) << "row " << i << ", upper half " << upper;
        }
    }
}

}  // namespace
}  // namespace redivu
