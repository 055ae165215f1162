// The expectation model that the list-driven suites check every export
// against, held to the values of expectations.h, which were worked out by
// hand: if the model and the tables part, the model is wrong.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

#include "tests/support/model/expectation_model.h"
#include "tests/support/model/integer_model.h"

namespace redivu {
namespace {

using export_list::Parameter;
using export_list::Result;
using expect::Kind;
using model::ExportModel;
using model::Operation;

// Calls check(model) for every export the model reads as `operation` on `kind`.
void for_each_export(Operation operation, Kind kind, const std::function<void(const ExportModel &)> &check) {
    // Counts the exports that reach the check, because a loop that matched nothing would otherwise
    // pass in silence.
    int found = 0;
    for (const export_list::Export &row : export_list::kExports) {
        const ExportModel model(row);
        // Names the model cannot read are skipped here without a failure; ReadsEveryExportName is
        // the test that reports them.
        if (!model.understood() || model.operation() != operation || model.kind() != kind) continue;
        ++found;
        check(model);
    }
    EXPECT_GT(found, 0) << "no export reads as this operation";
}

// Fills the channel in both forms, so an export selects the same channel whether its parameter is
// int32 or double: k = 3 becomes {3, 3.0}. An int32 converts to double exactly. The value argument
// may be left out for exports that take a channel alone.
calls::Arguments channel_and_value(std::int32_t k, calls::Argument value = {}) {
    return {calls::Argument{k, static_cast<double>(k)}, value};
}

// Reads the second parameter, so it is meant for the output exports, which take a value after the
// channel.
bool real_value(const ExportModel &m) { return m.row().parameters[1] == Parameter::real; }

// Two overloads bring results into the form of number_bits, chosen by the static type of the
// argument. Comparing patterns also tells 0.0 from -0.0.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }
// Going through uint32 keeps the upper half zero: -1 becomes 0x00000000FFFFFFFF, where a direct
// conversion would extend the sign into all 64 bits.
std::uint64_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

TEST(ExpectationModel, IntegerRoundingAsTheTable) {
    int index = 0;
    for (const expect::ToInt32Row &row : expect::kToInt32) {
        EXPECT_EQ(model::model_to_int32(row.x), row.expected) << "row " << index << ": x = " << row.x;
        ++index;
    }
    for (const expect::SpecialBitsRow &special : expect::kSpecialDoubles) {
        EXPECT_EQ(model::model_to_int32(std::bit_cast<double>(special.bits)), expect::kInt32Min) << special.what;
    }
    for (const expect::WidenRow &row : expect::kWidenUnsigned) {
        EXPECT_EQ(bits(model::model_widen_unsigned(row.n)), bits(row.expected)) << "n = " << row.n;
    }
}

TEST(ExpectationModel, ReadsEveryExportName) {
    for (const export_list::Export &row : export_list::kExports) {
        // The checks by operation skip names that are not understood, so without this test a new
        // export with an unreadable name would go unnoticed by them.
        EXPECT_TRUE(ExportModel(row).understood()) << row.name;
    }
}

TEST(ExpectationModel, NamesAsTheNameTable) {
    for (const Kind kind : {Kind::analog_input, Kind::analog_output, Kind::binary_input, Kind::binary_output}) {
        for_each_export(Operation::name, kind, [](const ExportModel &m) {
            int index = 0;
            for (const expect::NameRow &row : expect::kNames) {
                // Rows of other kinds are passed over before the index is stepped, so the row
                // number in a message counts within this kind only.
                if (row.kind != m.kind()) continue;
                const model::Expected e = m.expected(channel_and_value(row.channel));
                const std::string text(e.text);
                // Some name exports return an int32 instead of a text; for these the model must
                // answer zero whatever the channel's name is.
                if (m.row().result == Result::int32) {
                    EXPECT_EQ(e.number_bits, 0u) << m.row().name << " row " << index;
                } else {
                    // Building the string from pointer and count compares the full length, so a
                    // zero byte inside a name would not cut the comparison short.
                    EXPECT_EQ(text, std::string(row.bytes, row.count)) << m.row().name << " row " << index;
                }
                ++index;
            }
        });
    }
}

TEST(ExpectationModel, DefaultAnalogInputsAsTheTable) {
    for_each_export(Operation::value, Kind::analog_input, [](const ExportModel &m) {
        int index = 0;
        for (const expect::AnalogInputRow &row : expect::kAnalogInputDefaults) {
            // Each branch converts to bits before the choice is made. Choosing between the double
            // and the int32 first would turn both into double and give the wrong pattern for
            // integer exports.
            const std::uint64_t wanted = m.row().result == Result::real ? bits(row.value) : bits(row.rounded);
            EXPECT_EQ(m.expected(channel_and_value(row.channel)).number_bits, wanted)
                << m.row().name << " row " << index << ": channel " << row.channel;
            ++index;
        }
    });
}

TEST(ExpectationModel, LiveInputsReachTheirService) {
    for (const expect::LiveInputRow &row : expect::kLiveInputs) {
        // The loop over exports sits inside the loop over rows, so each live row must find at
        // least one export of its kind. Only the service is compared, since no platform readings
        // are passed to the model.
        for_each_export(Operation::value, row.kind, [&row](const ExportModel &m) {
            EXPECT_EQ(m.expected(channel_and_value(row.channel)).service, row.service)
                << m.row().name << "(" << row.channel << ")";
        });
    }
}

TEST(ExpectationModel, BinaryInputsAsTheTable) {
    for_each_export(Operation::value, Kind::binary_input, [](const ExportModel &m) {
        for (const expect::BinaryInputRow &row : expect::kBinaryInputDefaults) {
            const model::Expected e = m.expected(channel_and_value(row.channel));
            // An export returning double must give the same number in double form: 1 is
            // 0x3FF0000000000000 there, but plain 1 for an int32 result.
            const std::uint64_t wanted =
                m.row().result == Result::real ? bits(static_cast<double>(row.value)) : bits(row.value);
            EXPECT_EQ(e.number_bits, wanted) << m.row().name << "(" << row.channel << ")";
        }
    });
}

TEST(ExpectationModel, AnalogOutputsAsTheTables) {
    for_each_export(Operation::value, Kind::analog_output, [](const ExportModel &m) {
        int index = 0;
        if (real_value(m)) {
            for (const expect::AnalogOutputRow &row : expect::kAnalogOutputs) {
                // The int32 half is left at 0, so a model that read the wrong half would miss the
                // rows with other values.
                const model::Expected e = m.expected(channel_and_value(row.channel, {0, row.value}));
                EXPECT_EQ(e.number_bits, bits(row.result)) << m.row().name << " row " << index;
                EXPECT_EQ(e.tray, row.tray) << m.row().name << " row " << index;
                ++index;
            }
            // Leaves the lambda for this export only; for_each_export goes on to the next one.
            return;
        }
        for (const expect::AnalogOutputIntegerRow &row : expect::kAnalogOutputIntegers) {
            const model::Expected e = m.expected(channel_and_value(row.channel, {row.value, 0.0}));
            EXPECT_EQ(e.number_bits, bits(row.result)) << m.row().name << " row " << index;
            EXPECT_EQ(e.tray, row.tray) << m.row().name << " row " << index;
            ++index;
        }
    });
}

TEST(ExpectationModel, BinaryOutputsAsTheTables) {
    for_each_export(Operation::value, Kind::binary_output, [](const ExportModel &m) {
        int index = 0;
        if (real_value(m)) {
            for (const expect::BinaryOutputDoubleRow &row : expect::kBinaryOutputDoubles) {
                // The arguments are built by hand because this table's channels are doubles, which
                // the int32 parameter of channel_and_value could not carry unrounded.
                const calls::Arguments a{calls::Argument{0, row.channel}, calls::Argument{0, row.value}};
                const model::Expected e = m.expected(a);
                EXPECT_EQ(e.number_bits, bits(row.result)) << m.row().name << " row " << index;
                EXPECT_EQ(e.tray, row.tray) << m.row().name << " row " << index;
                ++index;
            }
            return;
        }
        for (const expect::BinaryOutputRow &row : expect::kBinaryOutputs) {
            const model::Expected e = m.expected(channel_and_value(row.channel, {row.value, 0.0}));
            EXPECT_EQ(e.number_bits, bits(row.result)) << m.row().name << " row " << index;
            EXPECT_EQ(e.tray, row.tray) << m.row().name << " row " << index;
            ++index;
        }
    });
}

TEST(ExpectationModel, DoubleChannelsSelectAsTheTable) {
    int index = 0;
    for (const export_list::Export &row : export_list::kExports) {
        const ExportModel m(row);
        // The count is tested first, so parameters[0] is read only for exports that have a
        // parameter.
        if (row.parameter_count == 0 || row.parameters[0] != Parameter::real) continue;
        for (const expect::DoubleChannelRow &c : expect::kDoubleChannels) {
            // Checks the channel selection alone, apart from what the selected row then answers.
            EXPECT_EQ(m.channel({calls::Argument{0, c.channel}, {}}), c.selects) << row.name << " row " << index;
        }
        ++index;
    }
    // Fails when no export takes a double channel, in which case the loop would have compared
    // nothing.
    EXPECT_GT(index, 0);
}

}  // namespace
}  // namespace redivu
