// The all-double forms: channel numbers and binary values rounded to the
// nearest integer (ties to even), binary results widened unsigned, analog
// values passed unchanged; each row through the std and the c form.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "tests/hosts/emulated/host_support.h"
#include "tests/support/model/expectations.h"

namespace redivu::emulated {
namespace {

using testing::read_text;

// Used wherever a double result is checked, so that a wrong sign of zero or a differing last bit
// fails, which a comparison by value or with a tolerance could let through.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// An int32 pattern read as unsigned, as a double.
double widened(std::int32_t n) { return static_cast<double>(static_cast<std::uint32_t>(n)); }

// Linear search giving the first row for the channel, as a pointer into the table itself, so
// nothing has to be freed. The result is null when the table has no such row, and callers must
// check it before use.
const expect::AnalogInputRow *analog_default(std::int32_t channel) {
    for (const auto &row : expect::kAnalogInputDefaults) {
        if (row.channel == channel) return &row;
    }
    return nullptr;
}

// Both keys are needed because one channel number can have a name under several kinds. Null when
// no row has both, as with analog_default.
const expect::NameRow *name_row(expect::Kind kind, std::int32_t channel) {
    for (const auto &row : expect::kNames) {
        if (row.kind == kind && row.channel == channel) return &row;
    }
    return nullptr;
}

class DoubleForms : public ::testing::Test {
protected:
    // Built anew for each test and shared by all calls inside it.
    EmulatedHost host{REDIVU_WIN32_DLL};
};

TEST_F(DoubleForms, AnalogInputDefaultRowsWithTheChannelAsADouble) {
    int row = 0;
    for (const auto &expected : expect::kAnalogInputDefaults) {
        for (const char *name : {"stdeadouble", "ceadouble"}) {
            // The table keeps the channel as an int32. Every int32 is exactly representable as a
            // double, so this conversion loses nothing and the row's expected value still applies.
            const CallOutcome outcome = host.call(name, Arguments().f64(expected.channel));
            EXPECT_EQ(outcome.st0_bits, bits(expected.value))
                << "row " << row << ": " << name << "(" << expected.channel << ") = " << outcome.st0();
        }
        ++row;
    }
}

TEST_F(DoubleForms, UnfitChannelsSelectTheDefaultRowOfInt32Min) {
    // A value that cannot be converted to int32 becomes the smallest one on x86, so every special
    // double should land on this one row. It is looked up once, before the loop.
    const expect::AnalogInputRow *expected = analog_default(expect::kInt32Min);
    // Has to be the fatal form: the pointer is dereferenced below, and a null one would crash the
    // run instead of failing this test.
    ASSERT_NE(expected, nullptr);
    int row = 0;
    for (const auto &special : expect::kSpecialDoubles) {
        for (const char *name : {"stdeadouble", "ceadouble"}) {
            // Passed as raw bits so that the exact pattern reaches the callee, including those of
            // NaNs. The failure message uses the row's description because such a value may not
            // print usefully.
            const CallOutcome outcome = host.call(name, Arguments().f64_bits(special.bits));
            EXPECT_EQ(outcome.st0_bits, bits(expected->value))
                << "row " << row << ": " << name << "(" << special.what << ") = " << outcome.st0();
        }
        ++row;
    }
}

TEST_F(DoubleForms, ChannelsRoundToNearestTiesToEven) {
    int row = 0;
    for (const auto &channel : expect::kDoubleChannels) {
        // The name serves as a probe for the channel chosen: the table says which integer the
        // double should select, and the text returned must be that channel's. With ties to even,
        // 2.5 selects channel 2 and 3.5 selects channel 4.
        const expect::NameRow *expected = name_row(expect::Kind::analog_input, channel.selects);
        // Stops the whole test at the first row whose selected channel has no analog input name,
        // since there would be nothing to compare with.
        ASSERT_NE(expected, nullptr) << "row " << row;
        for (const char *name : {"stdneadouble", "cneadouble"}) {
            const auto text = read_text(host, host.call(name, Arguments().f64(channel.channel)).eax);
            EXPECT_EQ(text.bytes, expected->bytes) << "row " << row << ": " << name << "(" << channel.channel << ")";
            EXPECT_EQ(text.count, expected->count) << "row " << row << ": " << name << "(" << channel.channel << ")";
        }
        ++row;
    }
}

TEST_F(DoubleForms, NamesOfEveryKind) {
    // Pairs the two all-double forms of each kind. Unlike the integer-channel name exports, each
    // kind has exactly one std and one c form here.
    const struct {
        expect::Kind kind;
        const char *std_form;
        const char *c_form;
    } forms[] = {{expect::Kind::analog_input, "stdneadouble", "cneadouble"},
                 {expect::Kind::analog_output, "stdnsadouble", "cnsadouble"},
                 {expect::Kind::binary_input, "stdnebdouble", "cnebdouble"},
                 {expect::Kind::binary_output, "stdnsbdouble", "cnsbdouble"}};
    int row = 0;
    for (const auto &expected : expect::kNames) {
        for (const auto &form : forms) {
            // Each row of kNames runs through the forms of its own kind only, which makes two
            // calls a row.
            if (form.kind != expected.kind) continue;
            for (const char *name : {form.std_form, form.c_form}) {
                // The argument is a double but the answer is still a guest address in eax, so the
                // text is read back through the host as for the integer forms.
                const auto text = read_text(host, host.call(name, Arguments().f64(expected.channel)).eax);
                EXPECT_EQ(text.bytes, expected.bytes)
                    << "row " << row << ": " << name << "(" << expected.channel << ")";
                EXPECT_EQ(text.count, expected.count)
                    << "row " << row << ": " << name << "(" << expected.channel << ")";
            }
        }
        ++row;
    }
}

TEST_F(DoubleForms, AnalogOutputValuesPassUnrounded) {
    int row = 0;
    for (const auto &expected : expect::kAnalogOutputs) {
        for (const char *name : {"stdsadouble", "csadouble"}) {
            // Only the channel is subject to rounding. The value is compared through the bits of
            // the result, so a callee that rounded it to an integer would fail on rows with a
            // fractional value.
            const CallOutcome outcome = host.call(name, Arguments().f64(expected.channel).f64(expected.value));
            EXPECT_EQ(outcome.st0_bits, bits(expected.result))
                << "row " << row << ": " << name << "(" << expected.channel << ", " << expected.value
                << ") = " << outcome.st0();
        }
        ++row;
    }
}

TEST_F(DoubleForms, BinaryInputsWidenedUnsigned) {
    int row = 0;
    for (const auto &expected : expect::kBinaryInputDefaults) {
        for (const char *name : {"stdebdouble", "cebdouble"}) {
            const CallOutcome outcome = host.call(name, Arguments().f64(expected.channel));
            // The table holds the int32 that the integer forms return, so it is widened here to
            // what the double form should give. An entry of -1 has the pattern 0xFFFFFFFF and is
            // expected as 4294967295.0, not -1.0.
            EXPECT_EQ(outcome.st0_bits, bits(widened(expected.value)))
                << "row " << row << ": " << name << "(" << expected.channel << ") = " << outcome.st0();
        }
        ++row;
    }
}

TEST_F(DoubleForms, BinaryOutputsRoundBothArgumentsAndWidenTheResult) {
    int row = 0;
    for (const auto &expected : expect::kBinaryOutputDoubles) {
        for (const char *name : {"stdsbdouble", "csbdouble"}) {
            const CallOutcome outcome = host.call(name, Arguments().f64(expected.channel).f64(expected.value));
            // No widening on this side: this table already stores its results as doubles, in
            // contrast to the binary input rows above.
            EXPECT_EQ(outcome.st0_bits, bits(expected.result))
                << "row " << row << ": " << name << "(" << expected.channel << ", " << expected.value
                << ") = " << outcome.st0();
        }
        ++row;
    }
}

TEST_F(DoubleForms, BinaryOutputValuesRoundLikeTheConversionTable) {
    // Channel 1 returns the rounded value unchanged, so the table of the
    // conversion itself shows through (widened unsigned).
    constexpr double kPlainBinaryOutput = 1.0;
    // Rows are those of the conversion table, with the channel held fixed, so a failure points at
    // the value argument and not at the choice of channel.
    int row = 0;
    for (const auto &expected : expect::kToInt32) {
        for (const char *name : {"stdsbdouble", "csbdouble"}) {
            const CallOutcome outcome = host.call(name, Arguments().f64(kPlainBinaryOutput).f64(expected.x));
            // The conversion table gives a signed int32, while the export returns it widened. For
            // x = -1.0 the rounded value is -1, and the double expected in ST0 is 4294967295.0.
            EXPECT_EQ(outcome.st0_bits, bits(widened(expected.expected)))
                << "row " << row << ": " << name << "(1, " << expected.x << ") = " << outcome.st0();
        }
        ++row;
    }
}

}  // namespace
}  // namespace redivu::emulated
