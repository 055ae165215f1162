// Results of the standard-call and C-call families on the rows of the shared
// expectation tables; each row is tried through both twins.
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/hosts/emulated/host_support.h"
#include "tests/support/model/expectations.h"

namespace redivu::emulated {
namespace {

using testing::read_text;

// Equality on the bit pattern is stricter than == on doubles: 0.0 and -0.0 compare equal as values
// but have different bits, and a NaN would not even equal itself. The tables' doubles go through
// here before they are compared with st0_bits.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// GoogleTest builds a new fixture object for each test, so each test starts with its own host and
// loaded DLL. Within one test every row and both twins share that host, so whatever a call leaves
// behind in the library is still there for the next one.
class ChannelResults : public ::testing::Test {
protected:
    EmulatedHost host{REDIVU_WIN32_DLL};
};

TEST_F(ChannelResults, AnalogInputDefaultRowsReadAndRounded) {
    // The counter follows the table, so the number in a failure message is the zero-based index of
    // the offending row. EXPECT does not stop the test, so one run reports every row that differs.
    int row = 0;
    for (const auto &expected : expect::kAnalogInputDefaults) {
        // These two exports return the double itself in ST0, while the pair further down returns
        // the rounded integer in eax. Both pairs are held to the same table row, which carries
        // value and rounded side by side.
        for (const char *name : {"stdead", "cead"}) {
            const CallOutcome outcome = host.call(name, Arguments().i32(expected.channel));
            EXPECT_EQ(outcome.st0_bits, bits(expected.value))
                << "row " << row << ": " << name << "(" << expected.channel << ") = " << outcome.st0();
        }
        for (const char *name : {"stdea", "cea"}) {
            // The register is reinterpreted as signed before the comparison, so 0xFFFFFFFF counts
            // as -1 and matches a negative table entry.
            const auto actual = static_cast<std::int32_t>(host.call(name, Arguments().i32(expected.channel)).eax);
            EXPECT_EQ(actual, expected.rounded) << "row " << row << ": " << name << "(" << expected.channel << ")";
        }
        ++row;
    }
}

TEST_F(ChannelResults, AnalogOutputWritesWithADouble) {
    int row = 0;
    for (const auto &expected : expect::kAnalogOutputs) {
        for (const char *name : {"stdsad", "csad"}) {
            // The order of the chained calls is the order of the export's parameters: the channel
            // as an int32 first, then the value as a double.
            const CallOutcome outcome = host.call(name, Arguments().i32(expected.channel).f64(expected.value));
            EXPECT_EQ(outcome.st0_bits, bits(expected.result))
                << "row " << row << ": " << name << "(" << expected.channel << ", " << expected.value
                << ") = " << outcome.st0();
        }
        ++row;
    }
}

TEST_F(ChannelResults, AnalogOutputWritesWithAnInteger) {
    int row = 0;
    for (const auto &expected : expect::kAnalogOutputIntegers) {
        for (const char *name : {"stdsa", "csa"}) {
            // Here the value goes in as an int32 and the answer comes back in eax, so this test
            // needs its own table with integer results instead of the one used for doubles.
            const auto actual =
                static_cast<std::int32_t>(host.call(name, Arguments().i32(expected.channel).i32(expected.value)).eax);
            EXPECT_EQ(actual, expected.result)
                << "row " << row << ": " << name << "(" << expected.channel << ", " << expected.value << ")";
        }
        ++row;
    }
}

TEST_F(ChannelResults, BinaryInputDefaultRows) {
    int row = 0;
    for (const auto &expected : expect::kBinaryInputDefaults) {
        for (const char *name : {"stdeb", "ceb"}) {
            const auto actual = static_cast<std::int32_t>(host.call(name, Arguments().i32(expected.channel)).eax);
            EXPECT_EQ(actual, expected.value) << "row " << row << ": " << name << "(" << expected.channel << ")";
        }
        ++row;
    }
}

TEST_F(ChannelResults, BinaryOutputWrites) {
    int row = 0;
    for (const auto &expected : expect::kBinaryOutputs) {
        for (const char *name : {"stdsb", "csb"}) {
            // The result is compared with a column of its own, not with the value passed in, since
            // what a write returns may differ from its argument.
            const auto actual =
                static_cast<std::int32_t>(host.call(name, Arguments().i32(expected.channel).i32(expected.value)).eax);
            EXPECT_EQ(actual, expected.result)
                << "row " << row << ": " << name << "(" << expected.channel << ", " << expected.value << ")";
        }
        ++row;
    }
}

// The name exports of each kind: the constant form and every copying form.
struct NameExports {
    // Selects the rows of kNames that these exports are tried on. An entry with the wrong kind
    // would be compared with the names of another kind of channel.
    expect::Kind kind;
    const char *constant;
    std::vector<const char *> copies;
};
// The analog output entry has three copying forms and the others one, so an analog output row
// makes four calls and a row of another kind makes two. A new name export has to be added here to
// be covered by the test below.
const NameExports kNameExports[] = {
    {expect::Kind::analog_input, "stdnead", {"cnead"}},
    {expect::Kind::analog_output, "stdnsad", {"cnsad", "stdnsa", "cnsa"}},
    {expect::Kind::binary_input, "stdneb", {"cneb"}},
    {expect::Kind::binary_output, "stdnsb", {"cnsb"}},
};

TEST_F(ChannelResults, NamesByteForByteWithTheirCount) {
    int row = 0;
    for (const auto &expected : expect::kNames) {
        for (const NameExports &exports : kNameExports) {
            // kNames mixes the kinds, and a channel number alone does not say which name is meant,
            // so a row goes only to the exports of its own kind.
            if (exports.kind != expected.kind) continue;
            // Works on a copy of the list, so that adding the constant form leaves the shared
            // table untouched for later rows.
            std::vector<const char *> names = exports.copies;
            names.push_back(exports.constant);
            for (const char *name : names) {
                // What eax holds is an address in the emulated machine, not a pointer this process
                // can follow, so the text has to be read through the host.
                const auto text = read_text(host, host.call(name, Arguments().i32(expected.channel)).eax);
                EXPECT_EQ(text.bytes, expected.bytes)
                    << "row " << row << ": " << name << "(" << expected.channel << ")";
                // The count is checked apart from the bytes, because a text can be right up to its
                // end and still carry a wrong length.
                EXPECT_EQ(text.count, expected.count)
                    << "row " << row << ": " << name << "(" << expected.channel << ")";
            }
        }
        ++row;
    }
}

TEST_F(ChannelResults, AnalogInputNamesReadAsNumbers) {
    // The names are read as numbers the way the C library reads them in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    // Counts only the analog input rows, since the increment is skipped for other kinds. A row
    // number reported here is therefore not an index into the whole of kNames.
    int row = 0;
    for (const auto &expected : expect::kNames) {
        if (expected.kind != expect::Kind::analog_input) continue;
        // The expected number is derived from the name itself, not from a table. strtod stops at
        // the first character that cannot belong to a number and gives 0 when the text does not
        // start with one.
        const double number = std::strtod(expected.bytes, nullptr);
        // nearbyint follows the current rounding mode, by default to nearest with ties to even:
        // 2.5 gives 2 and 3.5 gives 4. The rounded number must fit an int32 for the cast to be
        // defined.
        const auto rounded = static_cast<std::int32_t>(std::nearbyint(number));
        for (const char *name : {"stdnea", "cnea"}) {
            const auto actual = static_cast<std::int32_t>(host.call(name, Arguments().i32(expected.channel)).eax);
            EXPECT_EQ(actual, rounded) << "row " << row << ": " << name << "(" << expected.channel << ")";
        }
        ++row;
    }
}

TEST_F(ChannelResults, DetailAndTitleInBothFamilies) {
    const struct {
        const char *name;
        expect::ApparatusText expected;
    } rows[] = {{"stddetail", expect::kDetail},
                {"cdetail", expect::kDetail},
                {"stdtitre", expect::kTitle},
                {"ctitre", expect::kTitle}};
    // The bound comes from the array, so a row added above is run without further change.
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        // These exports take no channel, hence the empty argument list.
        const auto text = read_text(host, host.call(rows[row].name, Arguments()).eax);
        EXPECT_EQ(text.bytes, rows[row].expected.bytes) << "row " << row << ": " << rows[row].name;
        EXPECT_EQ(text.count, rows[row].expected.count) << "row " << row << ": " << rows[row].name;
    }
}

}  // namespace
}  // namespace redivu::emulated
