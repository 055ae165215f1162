// Values and texts of the fixed channels, read through every export family
// with the pointers a host binds, against the shared expectation tables.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "tests/hosts/wine/loaded_library.h"
#include "tests/support/calls/text_checks.h"
#include "tests/support/model/expectations.h"

namespace redivu::wine {
namespace {

using namespace redivu::expect;
using check::is_text;

// The value an all-double export returns for an int32 result: the 32 bits are read as unsigned
// before the conversion. So 5 stays 5.0, while -1 becomes 4294967295.0 and -2147483648 becomes
// 2147483648.0.
double widened(std::int32_t n) { return static_cast<double>(static_cast<std::uint32_t>(n)); }

// Doubles must match to the bit: EXPECT_EQ on doubles would let -0.0 pass for 0.0.
::testing::AssertionResult same_double(double found, double expected) {
    // Comparing the bits also lets a NaN match an identical NaN, which == would refuse.
    if (std::bit_cast<std::uint64_t>(found) == std::bit_cast<std::uint64_t>(expected)) {
        return ::testing::AssertionSuccess();
    }
    // Hexadecimal output shows a difference in the last bit, which the default decimal precision
    // would hide.
    return ::testing::AssertionFailure() << std::hexfloat << "found " << found << ", expected " << expected;
}

// Reads one row through six exports: the two that take an integer channel and the two that take a
// double one must give the same bits, and the two integer results are compared with the row's
// separate `rounded` value.
TEST(Values, AnalogInputDefaultRows) {
    for (std::size_t i = 0; i < std::size(kAnalogInputDefaults); ++i) {
        const AnalogInputRow &row = kAnalogInputDefaults[i];
        const double k = row.channel;
        EXPECT_TRUE(same_double(call<"stdead">(row.channel), row.value))
            << "row " << i << " stdead(" << row.channel << ")";
        EXPECT_TRUE(same_double(call<"cead">(row.channel), row.value)) << "row " << i << " cead";
        EXPECT_TRUE(same_double(call<"stdeadouble">(k), row.value)) << "row " << i << " stdeadouble";
        EXPECT_TRUE(same_double(call<"ceadouble">(k), row.value)) << "row " << i << " ceadouble";
        EXPECT_EQ(call<"stdea">(row.channel), row.rounded) << "row " << i << " stdea";
        EXPECT_EQ(call<"cea">(row.channel), row.rounded) << "row " << i << " cea";
    }
}

// One kind's name exports: the constant form and the copying forms.
struct NameExports {
    // The calling convention is part of each pointer type. On 32-bit x86 a stdcall function
    // removes its own arguments from the stack and a cdecl function leaves that to the caller, so
    // a pointer in the wrong member would unbalance the stack.
    const char *(REDIVU_STDCALL *constant)(std::int32_t);
    const char *(REDIVU_CDECL *c_copy)(std::int32_t);
    const char *(REDIVU_STDCALL *std_double_copy)(double);
    const char *(REDIVU_CDECL *c_double_copy)(double);
};

// Lets the name tests loop over kinds at run time although exported<> takes the export's name as a
// template argument. The order within each braces must follow the members of NameExports; the two
// stdcall and two cdecl pointers differ in type, so a swap does not compile on a 32-bit build.
NameExports name_exports(Kind kind) {
    switch (kind) {
        case Kind::analog_input:
            return {exported<"stdnead">(), exported<"cnead">(), exported<"stdneadouble">(), exported<"cneadouble">()};
        case Kind::analog_output:
            return {exported<"stdnsad">(), exported<"cnsad">(), exported<"stdnsadouble">(), exported<"cnsadouble">()};
        case Kind::binary_input:
            return {exported<"stdneb">(), exported<"cneb">(), exported<"stdnebdouble">(), exported<"cnebdouble">()};
        case Kind::binary_output:
            return {exported<"stdnsb">(), exported<"cnsb">(), exported<"stdnsbdouble">(), exported<"cnsbdouble">()};
    }
    // Reached only for a kind without a case above; the four pointers are then null and must not
    // be called.
    return {};
}

// Each name must read the same through the constant form and the three copying forms, and a copy
// must have an address of its own.
TEST(Values, ChannelNamesConstantAndCopied) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const NameRow &row = kNames[i];
        const NameExports names = name_exports(row.kind);
        const double k = row.channel;
        const char *constant = names.constant(row.channel);
        EXPECT_TRUE(is_text(constant, row.bytes, row.count)) << "row " << i << " constant";
        // All three copies are taken before the first is checked, so a copy must also survive the
        // calls that follow it.
        const char *copies[] = {names.c_copy(row.channel), names.std_double_copy(k), names.c_double_copy(k)};
        for (const char *copy : copies) {
            EXPECT_TRUE(is_text(copy, row.bytes, row.count)) << "row " << i;
            // On `const char *` EXPECT_NE compares addresses, not characters; the texts themselves
            // are equal here.
            EXPECT_NE(copy, constant) << "row " << i << ": a copy is handed out at the constant's address";
        }
    }
}

// Only the analog output kind has these two further copying exports, which NameExports does not
// hold. The three pointers are fetched before any check, so the first copy must still be intact
// after the second is handed out.
TEST(Values, AnalogOutputNameCopiesOfTheIntegerForms) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const NameRow &row = kNames[i];
        if (row.kind != Kind::analog_output) continue;
        const char *constant = call<"stdnsad">(row.channel);
        const char *copy = call<"stdnsa">(row.channel);
        const char *copy_of_copy = call<"cnsa">(row.channel);
        EXPECT_TRUE(is_text(copy, row.bytes, row.count)) << "row " << i << " stdnsa";
        EXPECT_TRUE(is_text(copy_of_copy, row.bytes, row.count)) << "row " << i << " cnsa";
        EXPECT_NE(copy, constant) << "row " << i;
        // Two successive copies of one name must not share a buffer, or the later call would
        // overwrite what the earlier caller still reads.
        EXPECT_NE(copy_of_copy, copy) << "row " << i;
    }
}

// No channel name starts with a number, so reading one as a number gives 0.
TEST(Values, NamesReadAsNumbers) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const NameRow &row = kNames[i];
        if (row.kind != Kind::analog_input) continue;
        const char first = row.bytes[0];
        // Guards the expected 0 below: a name such as "12 V" would read as 12. ASSERT ends the
        // whole test at the first such name, so the rows after it are not checked.
        ASSERT_FALSE((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.')
            << "row " << i << " starts like a number; give it its expected value";
        EXPECT_EQ(call<"stdnea">(row.channel), 0) << "row " << i << " stdnea(" << row.channel << ")";
        EXPECT_EQ(call<"cnea">(row.channel), 0) << "row " << i << " cnea(" << row.channel << ")";
    }
}

// The std forms are compared by content only, the c forms by content and address: they must return
// the same bytes from a different place.
TEST(Values, DetailAndTitle) {
    EXPECT_TRUE(is_text(call<"stddetail">(), kDetail.bytes, kDetail.count));
    EXPECT_TRUE(is_text(call<"stdtitre">(), kTitle.bytes, kTitle.count));
    const char *detail_copy = call<"cdetail">();
    const char *title_copy = call<"ctitre">();
    EXPECT_TRUE(is_text(detail_copy, kDetail.bytes, kDetail.count));
    EXPECT_TRUE(is_text(title_copy, kTitle.bytes, kTitle.count));
    // Calls the std form again for its address; the copy must differ from it, not merely hold the
    // right text.
    EXPECT_NE(detail_copy, call<"stddetail">());
    EXPECT_NE(title_copy, call<"stdtitre">());
}

// Writes each row four times in succession, so the result must depend neither on the export used
// nor on the same write having just been made. Rows with a tray effect are not skipped.
TEST(Values, AnalogOutputWrites) {
    for (std::size_t i = 0; i < std::size(kAnalogOutputs); ++i) {
        const AnalogOutputRow &row = kAnalogOutputs[i];
        const double k = row.channel;
        EXPECT_TRUE(same_double(call<"stdsad">(row.channel, row.value), row.result)) << "row " << i << " stdsad";
        EXPECT_TRUE(same_double(call<"csad">(row.channel, row.value), row.result)) << "row " << i << " csad";
        EXPECT_TRUE(same_double(call<"stdsadouble">(k, row.value), row.result)) << "row " << i << " stdsadouble";
        EXPECT_TRUE(same_double(call<"csadouble">(k, row.value), row.result)) << "row " << i << " csadouble";
    }
}

// The integer forms have a table of their own, whose results are integers, so a plain EXPECT_EQ is
// exact here.
TEST(Values, AnalogOutputIntegerWrites) {
    for (std::size_t i = 0; i < std::size(kAnalogOutputIntegers); ++i) {
        const AnalogOutputIntegerRow &row = kAnalogOutputIntegers[i];
        EXPECT_EQ(call<"stdsa">(row.channel, row.value), row.result) << "row " << i << " stdsa";
        EXPECT_EQ(call<"csa">(row.channel, row.value), row.result) << "row " << i << " csa";
    }
}

// The integer forms return the row's value as it is, the all-double forms the same 32 bits read as
// unsigned: a row value of -1 must come back as 4294967295.0 from stdebdouble and cebdouble.
TEST(Values, BinaryInputDefaultRows) {
    for (std::size_t i = 0; i < std::size(kBinaryInputDefaults); ++i) {
        const BinaryInputRow &row = kBinaryInputDefaults[i];
        const double k = row.channel;
        EXPECT_EQ(call<"stdeb">(row.channel), row.value) << "row " << i << " stdeb";
        EXPECT_EQ(call<"ceb">(row.channel), row.value) << "row " << i << " ceb";
        EXPECT_TRUE(same_double(call<"stdebdouble">(k), widened(row.value))) << "row " << i << " stdebdouble";
        EXPECT_TRUE(same_double(call<"cebdouble">(k), widened(row.value))) << "row " << i << " cebdouble";
    }
}

// Feeds the same channel and value to the integer and the all-double forms. Both must reach the
// same int32 result, which the double forms then return widened.
TEST(Values, BinaryOutputWrites) {
    for (std::size_t i = 0; i < std::size(kBinaryOutputs); ++i) {
        const BinaryOutputRow &row = kBinaryOutputs[i];
        EXPECT_EQ(call<"stdsb">(row.channel, row.value), row.result) << "row " << i << " stdsb";
        EXPECT_EQ(call<"csb">(row.channel, row.value), row.result) << "row " << i << " csb";
        const double k = row.channel;
        const double v = row.value;
        EXPECT_TRUE(same_double(call<"stdsbdouble">(k, v), widened(row.result))) << "row " << i << " stdsbdouble";
        EXPECT_TRUE(same_double(call<"csbdouble">(k, v), widened(row.result))) << "row " << i << " csbdouble";
    }
}

// Here the table states the double that comes back, so `row.result` is compared directly; passing
// it through widened() as in the test above would convert it twice.
TEST(Values, BinaryOutputDoubleWrites) {
    for (std::size_t i = 0; i < std::size(kBinaryOutputDoubles); ++i) {
        const BinaryOutputDoubleRow &row = kBinaryOutputDoubles[i];
        EXPECT_TRUE(same_double(call<"stdsbdouble">(row.channel, row.value), row.result))
            << "row " << i << " stdsbdouble";
        EXPECT_TRUE(same_double(call<"csbdouble">(row.channel, row.value), row.result)) << "row " << i << " csbdouble";
    }
}

// Binary output 4 has no effect and returns its value: its all-double forms
// show the rounding of a double to int32 and the unsigned widening back.
constexpr double kPlainBinaryOutput = 4.0;

// Sends x in as the value to write and reads the converted number from the result. For example, x
// = -1.0 becomes the int32 -1 and must return as 4294967295.0, which is why the expected int32
// goes through widened().
TEST(Values, RoundingToInt32SeenThroughABinaryOutput) {
    for (std::size_t i = 0; i < std::size(kToInt32); ++i) {
        const ToInt32Row &row = kToInt32[i];
        EXPECT_TRUE(same_double(call<"stdsbdouble">(kPlainBinaryOutput, row.x), widened(row.expected)))
            << "row " << i << std::hexfloat << " x = " << row.x;
        EXPECT_TRUE(same_double(call<"csbdouble">(kPlainBinaryOutput, row.x), widened(row.expected)))
            << "row " << i << std::hexfloat << " x = " << row.x;
    }
    // The table holds these values as bit patterns, and bit_cast passes them on unaltered. Each
    // must convert to kInt32Min and so return as its unsigned reading.
    for (std::size_t i = 0; i < std::size(kSpecialDoubles); ++i) {
        const double x = std::bit_cast<double>(kSpecialDoubles[i].bits);
        EXPECT_TRUE(same_double(call<"stdsbdouble">(kPlainBinaryOutput, x), widened(kInt32Min)))
            << "row " << i << " " << kSpecialDoubles[i].what;
        EXPECT_TRUE(same_double(call<"csbdouble">(kPlainBinaryOutput, x), widened(kInt32Min)))
            << "row " << i << " " << kSpecialDoubles[i].what;
    }
}

// Takes the expected double from the table instead of computing it with widened(), so the widening
// is checked without relying on that helper.
TEST(Values, UnsignedWideningSeenThroughABinaryOutput) {
    for (std::size_t i = 0; i < std::size(kWidenUnsigned); ++i) {
        const WidenRow &row = kWidenUnsigned[i];
        const double v = row.n;
        EXPECT_TRUE(same_double(call<"stdsbdouble">(kPlainBinaryOutput, v), row.expected))
            << "row " << i << " n = " << row.n;
        EXPECT_TRUE(same_double(call<"csbdouble">(kPlainBinaryOutput, v), row.expected))
            << "row " << i << " n = " << row.n;
    }
}

// Checks which row a double channel number selects, not what the row contains: the reference is
// the library's own result for the integer channel `row.selects`. The contents are checked against
// the tables in the tests above.
TEST(Values, DoubleChannelNumbersSelectTheirRow) {
    for (std::size_t i = 0; i < std::size(kDoubleChannels); ++i) {
        const DoubleChannelRow &row = kDoubleChannels[i];
        for (Kind kind : {Kind::analog_input, Kind::analog_output, Kind::binary_input, Kind::binary_output}) {
            const NameExports names = name_exports(kind);
            // The constant form takes an integer, so no conversion from double is involved in the
            // reference text.
            const char *selected = names.constant(row.selects);
            const std::uint32_t count = check::count_before(selected);
            EXPECT_TRUE(is_text(names.std_double_copy(row.channel), selected, count))
                << "row " << i << " kind " << static_cast<int>(kind) << " channel " << row.channel;
            EXPECT_TRUE(is_text(names.c_double_copy(row.channel), selected, count))
                << "row " << i << " kind " << static_cast<int>(kind) << " channel " << row.channel;
        }
    }
    // As channel numbers, the special doubles must act like the integer channel kInt32Min. For
    // analog inputs the integer export supplies the reference; for binary inputs the result must
    // be 0.0, and same_double would reject -0.0.
    for (std::size_t i = 0; i < std::size(kSpecialDoubles); ++i) {
        const double k = std::bit_cast<double>(kSpecialDoubles[i].bits);
        EXPECT_TRUE(same_double(call<"stdeadouble">(k), call<"stdead">(kInt32Min)))
            << "row " << i << " " << kSpecialDoubles[i].what;
        EXPECT_TRUE(same_double(call<"ceadouble">(k), call<"stdead">(kInt32Min)))
            << "row " << i << " " << kSpecialDoubles[i].what;
        EXPECT_TRUE(same_double(call<"stdebdouble">(k), 0.0)) << "row " << i << " " << kSpecialDoubles[i].what;
        EXPECT_TRUE(same_double(call<"cebdouble">(k), 0.0)) << "row " << i << " " << kSpecialDoubles[i].what;
    }
}

}  // namespace
}  // namespace redivu::wine
