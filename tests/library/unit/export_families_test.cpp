// The C-call and all-double families, each checked as a definition over the
// standard-call family: same results, conversions at the boundary, copies
// where the standard-call form gives a constant.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "apparatus/arithmetic/conversions.h"
#include "redivu_syst_Kv.h"
#include "tests/library/unit/fake_platform_fixture.h"
#include "tests/support/calls/text_checks.h"
#include "tests/support/model/expectations.h"

namespace redivu {
namespace {

using expect::Tray;
using NameFunction = std::function<const char *(std::int32_t)>;

using ExportFamilies = WithFakePlatform;

// A copy holds the bytes and count of its source and never lies at its address.
::testing::AssertionResult is_copy_of(const char *copy, const char *source) {
    // The length is read from the count stored in front of the text, so the source must be a text
    // of that layout; a plain C string has no such count.
    const std::uint32_t count = check::count_before(source);
    auto same = check::is_text(copy, source, count);
    // A difference in content is returned first, with its own message; the addresses are compared
    // only once the texts agree.
    if (!same) return same;
    if (copy == source) return ::testing::AssertionFailure() << "copy at the constant's address";
    return ::testing::AssertionSuccess();
}

TEST_F(ExportFamilies, CallFormsGiveTheStandardResults) {
    // Fixed readings let the two calls of each pair below see the same platform, so live channels
    // can be compared as strictly as computed ones.
    fake_platform::set_tick_count(0x80000001);
    fake_platform::set_clock(42, 517);
    fake_platform::set_caps_lock(1);
    for (const std::int32_t k : expect::kRepresentativeChannels) {
        EXPECT_EQ(cead(k), stdead(k)) << k;
        EXPECT_EQ(cea(k), stdea(k)) << k;
        EXPECT_EQ(cnea(k), stdnea(k)) << k;
        EXPECT_EQ(ceb(k), stdeb(k)) << k;
        if (k != 0) {  // output 0 drives the tray; see the write tests
            // 2.5 lies halfway between two integers and -7 is negative, so a form that rounds the
            // value or mishandles its sign would tend to part from the standard one.
            EXPECT_EQ(csad(k, 2.5), stdsad(k, 2.5)) << k;
            EXPECT_EQ(csa(k, -7), stdsa(k, -7)) << k;
            EXPECT_EQ(csb(k, -7), stdsb(k, -7)) << k;
        }
    }
    // Writes to channels other than 0 must leave the tray alone; leaving out channel 0 above is
    // what makes the empty list the right answer.
    EXPECT_TRUE(fake_platform::tray_commands().empty());
}

TEST_F(ExportFamilies, CallFormTextsAreCopies) {
    // Pairs each copying export with the one that gives the constant. stdnsa belongs here although
    // it is a standard-call form: it too returns a copy, and like cnsa its source is the text of
    // stdnsad.
    const struct {
        const char *what;
        NameFunction copying;
        NameFunction constant;
    } forms[] = {
        {"cnead", cnead, stdnead}, {"cnsad", cnsad, stdnsad}, {"cneb", cneb, stdneb},
        {"cnsb", cnsb, stdnsb},    {"cnsa", cnsa, stdnsad},   {"stdnsa", stdnsa, stdnsad},
    };
    for (const auto &form : forms) {
        for (const std::int32_t k : expect::kRepresentativeChannels) {
            EXPECT_TRUE(is_copy_of(form.copying(k), form.constant(k))) << form.what << "(" << k << ")";
        }
    }
    EXPECT_TRUE(is_copy_of(cdetail(), stddetail()));
    EXPECT_TRUE(is_copy_of(ctitre(), stdtitre()));
}

TEST_F(ExportFamilies, CallFormWritesSendTheSameCommands) {
    EXPECT_EQ(csa(0, 1), 4);
    EXPECT_EQ(csb(0, 1), 1);
    EXPECT_EQ(csad(0, 0.5), expect::kTrayChannelResult);
    // The binary output gives back the value written, but only opened the tray for 1 above; 2
    // closes it. The analog output differs, as it opens for anything over 0.9.
    EXPECT_EQ(csb(0, 2), 2);
    const std::vector<Tray> expected = {Tray::open, Tray::open, Tray::close, Tray::close};
    EXPECT_EQ(fake_platform::tray_commands(), expected);
}

TEST_F(ExportFamilies, AllDoubleFormsRoundTheChannel) {
    fake_platform::set_tick_count(1234);
    fake_platform::set_clock(7, 8);
    fake_platform::set_caps_lock(1);
    int row = 0;
    for (const auto &c : expect::kDoubleChannels) {
        // The table states which integer channel each double must select, and the int32 exports
        // called with it supply the expected answers.
        const std::int32_t k = c.selects;
        EXPECT_EQ(stdeadouble(c.channel), stdead(k)) << "row " << row;
        EXPECT_EQ(ceadouble(c.channel), stdead(k)) << "row " << row;
        // The int32 result is widened as unsigned, so a result of -1 would have to come back as
        // 4294967295.0 and not as -1.0.
        EXPECT_EQ(stdebdouble(c.channel), widen_unsigned(stdeb(k))) << "row " << row;
        EXPECT_EQ(cebdouble(c.channel), widen_unsigned(stdeb(k))) << "row " << row;
        const struct {
            const char *what;
            const char *copy;
            const char *constant;
        } names[] = {
            {"stdneadouble", stdneadouble(c.channel), stdnead(k)}, {"cneadouble", cneadouble(c.channel), stdnead(k)},
            {"stdnsadouble", stdnsadouble(c.channel), stdnsad(k)}, {"cnsadouble", cnsadouble(c.channel), stdnsad(k)},
            {"stdnebdouble", stdnebdouble(c.channel), stdneb(k)},  {"cnebdouble", cnebdouble(c.channel), stdneb(k)},
            {"stdnsbdouble", stdnsbdouble(c.channel), stdnsb(k)},  {"cnsbdouble", cnsbdouble(c.channel), stdnsb(k)},
        };
        for (const auto &name : names) {
            EXPECT_TRUE(is_copy_of(name.copy, name.constant)) << "row " << row << ": " << name.what;
        }
        ++row;
    }
}

TEST_F(ExportFamilies, AllDoubleChannelsThatDoNotFitTakeTheDefaultRow) {
    // A double that does not fit converts to -2147483648, whose pattern is 2147483648 unsigned,
    // and the default row gives 1.1 * 2147483648 + 3 = 2362232015.8.
    constexpr double kDefaultRowOfInt32Min = 2362232015.8;
    for (const auto &special : expect::kSpecialDoubles) {
        const double k = double_from_bits(special.bits);
        EXPECT_EQ(stdeadouble(k), kDefaultRowOfInt32Min) << special.what;
        EXPECT_EQ(ceadouble(k), kDefaultRowOfInt32Min) << special.what;
        EXPECT_EQ(stdebdouble(k), 0.0) << special.what;
        EXPECT_TRUE(check::is_text(cneadouble(k), "", 0)) << special.what;
    }
    // A finite number beyond int32 takes the same path as NaN and the infinities.
    EXPECT_EQ(stdeadouble(1e10), kDefaultRowOfInt32Min);
    // Shows that a failed conversion never lands on a live channel, as it would if it gave 0.
    EXPECT_EQ(fake_platform::calls().total(), 0);
}

TEST_F(ExportFamilies, AllDoubleAnalogWritesPassTheValueUnrounded) {
    int row = 0;
    for (const auto &c : expect::kAnalogOutputs) {
        for (const auto form : {stdsadouble, csadouble}) {
            // Each form starts from a cleared log, so the second cannot pass on a command sent by
            // the first.
            fake_platform::reset();
            EXPECT_EQ(form(c.channel, c.value), c.result) << "row " << row;
            EXPECT_TRUE(sent_only(c.tray)) << "row " << row;
        }
        ++row;
    }
    fake_platform::reset();
    // 0.95 is above the 0.9 threshold and must open the tray; cutting it down to a whole number
    // would give 0 and close it.
    EXPECT_EQ(stdsadouble(0.0, 0.95), expect::kTrayChannelResult);
    EXPECT_EQ(fake_platform::tray_commands(), std::vector<Tray>{Tray::open});
}

TEST_F(ExportFamilies, AllDoubleBinaryWritesRoundBothArguments) {
    int row = 0;
    for (const auto &c : expect::kBinaryOutputDoubles) {
        for (const auto form : {stdsbdouble, csbdouble}) {
            fake_platform::reset();
            EXPECT_EQ(form(c.channel, c.value), c.result) << "row " << row;
            EXPECT_TRUE(sent_only(c.tray)) << "row " << row;
        }
        ++row;
    }
}

TEST_F(ExportFamilies, EveryReadReachesItsServiceOnce) {
    // Each entry names the counter its call must raise, as a pointer to member, so one loop can
    // check them all. The fractional channels test rounding as well: 0.5 is a tie and goes to the
    // even 0, which reads the caps lock, and -0.4 rounds to 0, which reads the tick count.
    const struct {
        const char *what;
        std::function<void()> call;
        std::int64_t fake_platform::CallCounts::*service;
    } reads[] = {
        {"stdead(0)", [] { stdead(0); }, &fake_platform::CallCounts::tick_count},
        {"cead(1)", [] { cead(1); }, &fake_platform::CallCounts::clock_reading},
        {"cea(2)", [] { cea(2); }, &fake_platform::CallCounts::clock_reading},
        {"ceadouble(3)", [] { ceadouble(3.0); }, &fake_platform::CallCounts::verrmaj},
        {"ceb(0)", [] { ceb(0); }, &fake_platform::CallCounts::verrmaj},
        {"stdebdouble(0.5)", [] { stdebdouble(0.5); }, &fake_platform::CallCounts::verrmaj},
        {"stdeadouble(-0.4)", [] { stdeadouble(-0.4); }, &fake_platform::CallCounts::tick_count},
    };
    for (const auto &read : reads) {
        fake_platform::reset();
        read.call();
        const fake_platform::CallCounts counts = fake_platform::calls();
        EXPECT_EQ(counts.*read.service, 1) << read.what;
        // With the expected counter at 1, a total of 1 rules out a call to any other counted
        // service.
        EXPECT_EQ(counts.total(), 1) << read.what;
    }
}

}  // namespace
}  // namespace redivu
