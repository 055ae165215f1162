// What any export must answer, worked out from its row of the export list and
// the channel tables of expectations.h, so that a suite can check every export
// (a new one included) against values computed independently of the library.
//
// An export's name says what it does: a prefix, "std" or "c"; an operation;
// and "double" for the all-double family. The operation is "detail", "titre",
// or an optional "n" (the channel's name rather than its value), "e" or "s"
// (input or output), "a" or "b" (analog or binary) and an optional "d". The
// row's parameter and result types say how numbers cross the call:
//   - an int32 channel is used as it is; a double one is rounded to the
//     nearest int32, ties to even, INT32_MIN when it does not fit;
//   - an analog value is a double (an int32 is widened unsigned), a binary
//     value an int32 (a double is rounded as a channel is);
//   - an analog result given as an int32 is rounded likewise, a binary result
//     given as a double is widened unsigned; a name given as an int32 is the
//     name read as a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exports/export_list.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectations.h"
#include "tests/support/model/platform_readings.h"

namespace redivu::model {

enum class Operation { detail, title, name, value };

struct Expected {
    expect::Service service = expect::Service::none;  // the reading the call takes, if any
    expect::Tray tray = expect::Tray::none;           // the command it sends, if any
    std::uint64_t number_bits = 0;                    // as calls::Outcome holds numbers
    std::string_view text;                            // text results: the bytes, without the NUL
};

class ExportModel {
public:
    explicit ExportModel(const export_list::Export &row);

    // False when the name does not read as described above: the model has
    // no answer for it, and a suite must say so rather than skip it.
    bool understood() const { return understood_; }
    const export_list::Export &row() const { return *row_; }
    Operation operation() const { return operation_; }
    expect::Kind kind() const { return kind_; }

    // The channel the arguments select (channel operations only).
    std::int32_t channel(const calls::Arguments &arguments) const;

    // What the export answers for the arguments when the platform reads
    // `readings`. Rows that reach a service or the tray say so in the result.
    Expected expected(const calls::Arguments &arguments, const PlatformReadings &readings = {}) const;

private:
    const export_list::Export *row_;
    bool understood_ = false;
    Operation operation_ = Operation::value;
    expect::Kind kind_ = expect::Kind::analog_input;
};

// Whether the outcome is what the model expects: the number's bits, or the
// text's bytes, its NUL and the count before it.
bool matches(const export_list::Export &row, const calls::Outcome &got, const Expected &expected);

// Empty when the outcome is what the model expects; else what differs.
std::string mismatch(const export_list::Export &row, const calls::Outcome &got, const Expected &expected);

// A channel's name: the row of expect::kNames, else the empty text.
std::string_view name_of(expect::Kind kind, std::int32_t channel);

// The name of a live reading, for reports: "tick count", "UTC second"...
const char *service_name(expect::Service service);

}  // namespace redivu::model
