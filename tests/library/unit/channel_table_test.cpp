// The standard-call channel operations: every row of the four channel kinds,
// their names byte for byte and the platform calls each one makes.
#include <gtest/gtest.h>

#include "apparatus/arithmetic/conversions.h"
#include "redivu_syst_Kv.h"
#include "tests/library/unit/fake_platform_fixture.h"
#include "tests/support/calls/text_checks.h"
#include "tests/support/model/expectations.h"

namespace redivu {
namespace {

using expect::Kind;
using expect::Tray;

// Maps a channel kind to the standard-call export that names its channels, so that one loop over
// the name table can serve all four kinds. The switch has no default, which lets the compiler warn
// when a new kind lacks a case; a value outside the four gives null.
const char *constant_name(Kind kind, std::int32_t k) {
    switch (kind) {
        case Kind::analog_input: return stdnead(k);
        case Kind::analog_output: return stdnsad(k);
        case Kind::binary_input: return stdneb(k);
        case Kind::binary_output: return stdnsb(k);
    }
    return nullptr;
}

using ChannelTable = WithFakePlatform;

TEST_F(ChannelTable, NamesAreTheExactBytesWithTheirCount) {
    int row = 0;
    for (const auto &name : expect::kNames) {
        EXPECT_TRUE(check::is_text(constant_name(name.kind, name.channel), name.bytes, name.count))
            << "row " << row << ": channel " << name.channel;
        ++row;
    }
    // No reset is called here, so the test counts on starting with zeroed counters.
    EXPECT_EQ(fake_platform::calls().total(), 0) << "names reach no service";
}

TEST_F(ChannelTable, ConstantNamesStayAtOneAddress) {
    for (const auto &name : expect::kNames) {
        // On const char pointers EXPECT_EQ compares addresses, not text, which is what is wanted:
        // two calls must give the same pointer.
        EXPECT_EQ(constant_name(name.kind, name.channel), constant_name(name.kind, name.channel));
    }
    EXPECT_EQ(stddetail(), stddetail());
}

TEST_F(ChannelTable, DetailAndTitle) {
    EXPECT_TRUE(check::is_text(stddetail(), expect::kDetail.bytes, expect::kDetail.count));
    EXPECT_TRUE(check::is_text(stdtitre(), expect::kTitle.bytes, expect::kTitle.count));
}

TEST_F(ChannelTable, DefaultAnalogInputsComputeWithTheUnsignedChannel) {
    int row = 0;
    for (const auto &c : expect::kAnalogInputDefaults) {
        // The comparison is exact, with no tolerance. The channel's bit pattern is read as
        // unsigned, so -2147483648 counts as 2147483648 and gives 1.1 * 2147483648 + 3 =
        // 2362232015.8.
        EXPECT_EQ(stdead(c.channel), c.value) << "row " << row << ": channel " << c.channel;
        EXPECT_EQ(stdea(c.channel), c.rounded) << "row " << row << ": channel " << c.channel;
        ++row;
    }
    EXPECT_EQ(fake_platform::calls().total(), 0);
}

// The 32-bit counter is reinterpreted as signed before it becomes a double, so from 0x80000000 on
// the answer is negative: 0x80000001 is 2147483649 unsigned, and less 4294967296 that is
// -2147483647.
TEST_F(ChannelTable, TickCountIsReadAsSigned) {
    const struct {
        std::uint32_t tick;
        double value;
    } cases[] = {
        {0, 0.0}, {123456, 123456.0}, {0x7FFFFFFF, 2147483647.0}, {0x80000001, -2147483647.0}, {0xFFFFFFFF, -1.0},
    };
    for (const auto &c : cases) {
        fake_platform::set_tick_count(c.tick);
        EXPECT_EQ(stdead(0), c.value) << "tick " << c.tick;
    }
    // Five cases and five readings: a value kept from an earlier call would leave this count
    // short.
    EXPECT_EQ(fake_platform::calls().tick_count, 5);
}

TEST_F(ChannelTable, ClockChannelsTakeAReadingEach) {
    fake_platform::set_clock(59, 999);
    EXPECT_EQ(stdead(1), 59.0);
    EXPECT_EQ(stdead(2), 999.0);
    fake_platform::set_clock(0, 0);
    EXPECT_EQ(stdead(1), 0.0);
    EXPECT_EQ(stdead(2), 0.0);
    // Channels 1 and 2 each take their own reading, so two reads under each of two clock settings
    // make four. The equal total shows that no other service was touched.
    EXPECT_EQ(fake_platform::calls().clock_reading, 4);
    EXPECT_EQ(fake_platform::calls().total(), 4);
}

TEST_F(ChannelTable, CapsLockFeedsAnalogInput3AndBinaryInput0) {
    for (const std::int32_t state : {0, 1}) {
        fake_platform::set_caps_lock(state);
        EXPECT_EQ(stdead(3), static_cast<double>(state));
        EXPECT_EQ(stdeb(0), state);
    }
    // Two states, each read once through the analog and once through the binary input, make four
    // calls.
    EXPECT_EQ(fake_platform::calls().verrmaj, 4);
    EXPECT_EQ(fake_platform::calls().total(), 4);
}

TEST_F(ChannelTable, FixedBinaryInputs) {
    for (const auto &c : expect::kBinaryInputDefaults) {
        EXPECT_EQ(stdeb(c.channel), c.value) << "channel " << c.channel;
    }
    EXPECT_EQ(fake_platform::calls().total(), 0);
}

TEST_F(ChannelTable, AnalogOutputWrites) {
    int row = 0;
    for (const auto &c : expect::kAnalogOutputs) {
        // The log is cleared for each row, so sent_only judges this one write and not those of
        // earlier rows.
        fake_platform::reset();
        EXPECT_EQ(stdsad(c.channel, c.value), c.result) << "row " << row;
        EXPECT_TRUE(sent_only(c.tray)) << "row " << row;
        ++row;
    }
}

TEST_F(ChannelTable, AnalogOutput0ClosesForEveryNaNAndOpensForInfinity) {
    for (const auto &special : expect::kSpecialDoubles) {
        fake_platform::reset();
        const double v = double_from_bits(special.bits);
        EXPECT_EQ(stdsad(0, v), expect::kTrayChannelResult) << special.what;
        // A comparison with NaN is false, so NaN falls on the closing side, as negative infinity
        // does; positive infinity is above 0.9 and opens.
        const Tray expected = (v > 0.9) ? Tray::open : Tray::close;
        // ASSERT leaves the test when the count is wrong, so the index below never reads past an
        // empty list.
        ASSERT_EQ(fake_platform::tray_commands().size(), 1u) << special.what;
        EXPECT_EQ(fake_platform::tray_commands()[0], expected) << special.what;
    }
}

TEST_F(ChannelTable, AnalogOutputIntegerForm) {
    int row = 0;
    for (const auto &c : expect::kAnalogOutputIntegers) {
        fake_platform::reset();
        EXPECT_EQ(stdsa(c.channel, c.value), c.result) << "row " << row;
        EXPECT_TRUE(sent_only(c.tray)) << "row " << row;
        ++row;
    }
}

TEST_F(ChannelTable, BinaryOutputWrites) {
    int row = 0;
    for (const auto &c : expect::kBinaryOutputs) {
        fake_platform::reset();
        EXPECT_EQ(stdsb(c.channel, c.value), c.result) << "row " << row;
        EXPECT_TRUE(sent_only(c.tray)) << "row " << row;
        ++row;
    }
}

// The writes run without a reset between them, so their commands gather in one list. An export
// that remembered the tray's position and skipped a repeated command would give two entries
// instead of four.
TEST_F(ChannelTable, EveryTrayWriteSendsItsCommandEvenWhenRepeated) {
    stdsb(0, 1);
    stdsb(0, 1);
    stdsad(0, 0.0);
    stdsad(0, 0.0);
    const std::vector<Tray> expected = {Tray::open, Tray::open, Tray::close, Tray::close};
    // Comparing whole vectors checks the order as well as the number of commands.
    EXPECT_EQ(fake_platform::tray_commands(), expected);
}

TEST_F(ChannelTable, NamesReadAsNumbersGiveZero) {
    for (const std::int32_t k : expect::kRepresentativeChannels) {
        EXPECT_EQ(stdnea(k), 0) << "channel " << k;
    }
}

}  // namespace
}  // namespace redivu
