// Every export of the export list, called through its address over the fake
// platform, answers what the expectation model works out from its row: the
// value or text, the one reading it takes and the tray command it sends. An
// export added to the list is covered here without an edit.
#include <gtest/gtest.h>

#include <vector>

#include "tests/library/unit/fake_platform_fixture.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectation_model.h"

namespace redivu {
namespace {

using expect::Service;
using expect::Tray;

constexpr PlatformReadings kReadings{0x80000001, 42, 517, 1};

// Values written on every channel: each opens or closes the tray one way
// (as an int32 and as a double), 0.9 itself closes it, and one does not fit
// an int32.
constexpr calls::Argument kValuesWritten[] = {{1, 1.0}, {0, 0.5}, {2, 0.95}, {-1, -5.0}, {5, 1.4}, {3, 0.9}, {7, 3e9}};

std::int64_t reads_of(const fake_platform::CallCounts &counts, Service service) {
    switch (service) {
        case Service::tick_count: return counts.tick_count;
        case Service::clock_second:
        case Service::clock_millisecond: return counts.clock_reading;
        case Service::caps_lock: return counts.verrmaj;
        case Service::none: break;
    }
    return 0;
}

std::vector<Tray> commands_of(Tray tray) { return tray == Tray::none ? std::vector<Tray>{} : std::vector<Tray>{tray}; }

using EveryExport = WithFakePlatform;

TEST_F(EveryExport, AnswersAsTheModelOfItsRowSays) {
    const std::vector<calls::Arguments> sets = calls::channel_argument_sets(kValuesWritten, kValuesWritten);
    for (const calls::ResolvedExport &resolved : calls::resolve_in_this_program()) {
        const export_list::Export &row = *resolved.row;
        ASSERT_NE(resolved.address, nullptr) << row.name << " is not found by name in this program";
        const model::ExportModel model(row);
        ASSERT_TRUE(model.understood()) << "the expectation model has no reading of the name " << row.name;
        int index = 0;
        for (const calls::Arguments &arguments : sets) {
            fake_platform::reset();
            fake_platform::set_readings(kReadings);
            const model::Expected expected = model.expected(arguments, kReadings);
            const calls::Outcome got = calls::call(row, resolved.address, arguments);
            const fake_platform::CallCounts counts = fake_platform::calls();
            const std::string call = "set " + std::to_string(index) + ": " + calls::describe(row, arguments);
            EXPECT_EQ(model::mismatch(row, got, expected), "") << call;
            EXPECT_EQ(reads_of(counts, expected.service), expected.service == Service::none ? 0 : 1) << call;
            EXPECT_EQ(counts.tick_count + counts.clock_reading + counts.verrmaj, reads_of(counts, expected.service))
                << call << ": a reading it does not need";
            EXPECT_EQ(fake_platform::tray_commands(), commands_of(expected.tray)) << call;
            ++index;
        }
    }
}

}  // namespace
}  // namespace redivu
