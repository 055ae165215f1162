/*
 * Predicts what a library export must answer and compares that with what a call gave back. The
 * ExportModel constructor turns an export's name into an operation and a channel kind, and checks
 * them against the row's signature. expected() then works out the text or number bits, the service
 * consulted and the tray movement, from the call's arguments and from readings the caller
 * supplies. matches() compares an outcome with that prediction bit for bit, and mismatch() puts a
 * difference into words. An ExportModel keeps a pointer to its row, so the row must outlive it.
 */
#include "tests/support/model/expectation_model.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <iterator>
#include <utility>

#include "tests/support/calls/text_count.h"
#include "tests/support/model/integer_model.h"

namespace redivu::model {
namespace {

using export_list::Parameter;
using export_list::returns_text;
using export_list::Result;
using expect::Kind;
using expect::Service;
using expect::Tray;

constexpr std::string_view kStandardPrefix = "std";
constexpr std::string_view kCPrefix = "c";
constexpr std::string_view kAllDoubleSuffix = "double";
constexpr std::string_view kDetailStem = "detail";
constexpr std::string_view kTitleStem = "titre";

// The defaults of the channel table, for the channels without a row of their own.
constexpr double kAnalogInputFactor = 1.1;
constexpr double kAnalogInputOffset = 3.0;
constexpr double kAnalogOutputFactor = 2.0;
constexpr std::int32_t kBinaryInputOne = 1;  // binary input 1 reads 1, the others 0
constexpr double kAnalogOutputOne = 1.0;     // analog output 1 answers 1.0
constexpr double kTrayOpensAbove = 0.9;      // analog output 0 opens for values above this
constexpr std::int32_t kTrayOpenValue = 1;   // binary output 0 opens for this value

// The channels that have a name; every other channel's name is "".
constexpr auto kNamedChannels = [] {
    // The bounds start inverted so that the first named row replaces both. Without a named row
    // they stay inverted and name_of() finds every channel out of range.
    std::int32_t low = INT32_MAX;
    std::int32_t high = INT32_MIN;
    for (const expect::NameRow &row : expect::kNames) {
        if (row.count == 0) continue;
        low = std::min(low, row.channel);
        high = std::max(high, row.channel);
    }
    return std::pair{low, high};
}();

// Every name reads as the number 0: none starts with what a number starts with.
constexpr bool starts_like_a_number(const char *bytes) {
    const char c = bytes[0];
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ' ' || c == '\t';
}
// expected() answers 0 for a name returned as a number, which holds only while this assertion
// does.
static_assert(std::none_of(std::begin(expect::kNames), std::end(expect::kNames),
                           [](const expect::NameRow &row) { return starts_like_a_number(row.bytes); }),
              "a name that reads as a number other than 0 needs a number reader here");

// Reads the 32 bits as unsigned: -1 becomes 4294967295.0.
double widened(std::int32_t n) { return static_cast<double>(static_cast<std::uint32_t>(n)); }

std::uint64_t bits_of_number(double value) { return std::bit_cast<std::uint64_t>(value); }
// Going through uint32 keeps the upper half zero: -1 gives 0x00000000FFFFFFFF. Sign extension
// would set those bits and upset the 64-bit comparison in matches().
std::uint64_t bits_of_number(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// A result in the channel's own type (double for analog, int32 for binary),
// given in the row's result type.
std::uint64_t as_result(const export_list::Export &row, double value) {
    // Rounds to nearest with ties to even, so 2.5 gives 2 in an int32 row; a real row keeps the
    // double's exact bits.
    return row.result == Result::int32 ? bits_of_number(model_to_int32(value)) : bits_of_number(value);
}
std::uint64_t as_result(const export_list::Export &row, std::int32_t value) {
    // A negative binary result in a real row comes out as its unsigned value, -1 as 4294967295.0.
    return row.result == Result::real ? bits_of_number(widened(value)) : bits_of_number(value);
}

bool is_input(Kind kind) { return kind == Kind::analog_input || kind == Kind::binary_input; }

// An input takes the channel alone, an output the channel and the value to write; kind is ignored
// for the other operations.
std::size_t parameters_needed(Operation operation, Kind kind) {
    switch (operation) {
        case Operation::detail:
        case Operation::title: return 0;
        case Operation::name: return 1;
        case Operation::value: break;
    }
    return is_input(kind) ? 1 : 2;
}

}  // namespace

// Peels the name from both ends: "cnead" loses the prefix "c", then the "n" that marks a name,
// then the final "d", leaving "ea". An early return skips the assignment to understood_ at the
// end, which is made only once the whole name has been recognised.
ExportModel::ExportModel(const export_list::Export &row) : row_(&row) {
    std::string_view stem = row.name;
    if (stem.starts_with(kStandardPrefix)) {
        stem.remove_prefix(kStandardPrefix.size());
    } else if (stem.starts_with(kCPrefix)) {
        stem.remove_prefix(kCPrefix.size());
    } else {
        return;
    }
    if (row.family == export_list::Family::all_double) {
        if (!stem.ends_with(kAllDoubleSuffix)) return;
        stem.remove_suffix(kAllDoubleSuffix.size());
    }

    // Whole stems are compared before any single letter is stripped, so these two never reach the
    // channel-kind parsing.
    if (stem == kDetailStem) {
        operation_ = Operation::detail;
    } else if (stem == kTitleStem) {
        operation_ = Operation::title;
    } else {
        operation_ = Operation::value;
        if (stem.starts_with('n')) {
            operation_ = Operation::name;
            stem.remove_prefix(1);
        }
        if (stem.ends_with('d')) stem.remove_suffix(1);
        if (stem == "ea") {
            kind_ = Kind::analog_input;
        } else if (stem == "sa") {
            kind_ = Kind::analog_output;
        } else if (stem == "eb") {
            kind_ = Kind::binary_input;
        } else if (stem == "sb") {
            kind_ = Kind::binary_output;
        } else {
            return;
        }
    }
    // A value must come back as a number, detail and title as text; a name may be text or int32,
    // but not a double.
    bool result_fits = !returns_text(row);
    switch (operation_) {
        case Operation::detail:
        case Operation::title: result_fits = returns_text(row); break;
        case Operation::name: result_fits = returns_text(row) || row.result == Result::int32; break;
        case Operation::value: break;
    }
    understood_ = result_fits && row.parameter_count == parameters_needed(operation_, kind_);
}

// Needs a row with at least one parameter. A double channel is rounded first, so 2.5 selects
// channel 2, and NaN or a value out of range selects INT32_MIN.
std::int32_t ExportModel::channel(const calls::Arguments &arguments) const {
    return row_->parameters[0] == Parameter::int32 ? arguments[0].integer : model_to_int32(arguments[0].real);
}

Expected ExportModel::expected(const calls::Arguments &arguments, const PlatformReadings &readings) const {
    Expected e;
    switch (operation_) {
        // Detail and title return before channel() is called, because their rows have no parameter
        // to read.
        case Operation::detail: e.text = {expect::kDetail.bytes, expect::kDetail.count}; return e;
        case Operation::title: e.text = {expect::kTitle.bytes, expect::kTitle.count}; return e;
        case Operation::name:
            e.text = name_of(kind_, channel(arguments));
            if (!returns_text(*row_)) e.number_bits = as_result(*row_, std::int32_t{0});
            return e;
        case Operation::value: break;
    }

    const std::int32_t k = channel(arguments);
    const calls::Argument &v = arguments[1];
    // The count is tested first so that parameters[1] is consulted only when the row has a second
    // parameter; v is likewise read only in the output cases.
    const bool integer_value = row_->parameter_count > 1 && row_->parameters[1] == Parameter::int32;
    switch (kind_) {
        case Kind::analog_input: {
            // The default for channels 4 and up and for negative ones, which count as large
            // unsigned numbers. Channel 4 gives about 7.4, or 7 in an int32 row.
            double value = widened(k) * kAnalogInputFactor + kAnalogInputOffset;
            if (k == 0) {
                e.service = Service::tick_count;
                // Signed, unlike widened(): a tick count of 3000000000 reads as -1294967296.0.
                value = static_cast<std::int32_t>(readings.tick_count);
            } else if (k == 1) {
                e.service = Service::clock_second;
                value = readings.second;
            } else if (k == 2) {
                e.service = Service::clock_millisecond;
                value = readings.millisecond;
            } else if (k == 3) {
                e.service = Service::caps_lock;
                value = readings.caps_lock;
            }
            e.number_bits = as_result(*row_, value);
            break;
        }
        case Kind::binary_input: {
            std::int32_t value = k == 1 ? kBinaryInputOne : 0;
            if (k == 0) {
                e.service = Service::caps_lock;
                value = readings.caps_lock;
            }
            e.number_bits = as_result(*row_, value);
            break;
        }
        case Kind::analog_output: {
            const double written = integer_value ? widened(v.integer) : v.real;
            // The written value never affects the answer, only the tray: channel 3 answers 6.0
            // whatever is written.
            double value = k == 1 ? kAnalogOutputOne : widened(k) * kAnalogOutputFactor;
            if (k == 0) {
                // The comparison is strict, so 0.9 itself closes the tray, as does NaN, which
                // compares false. An integer -1 was widened to 4294967295.0 and opens it.
                e.tray = written > kTrayOpensAbove ? Tray::open : Tray::close;
                value = expect::kTrayChannelResult;
            }
            e.number_bits = as_result(*row_, value);
            break;
        }
        case Kind::binary_output: {
            // Rounding comes before the tray test: 0.9 becomes 1 and opens, while 1.5 becomes 2
            // and closes. The answer on every channel is this rounded value.
            const std::int32_t written = integer_value ? v.integer : model_to_int32(v.real);
            if (k == 0) e.tray = written == kTrayOpenValue ? Tray::open : Tray::close;
            e.number_bits = as_result(*row_, written);
            break;
        }
    }
    return e;
}

// The range spans all kinds together, so it only rejects early; a channel inside it may still have
// no name for this kind and ends in the empty view. The view returned points into the table and
// owns nothing.
std::string_view name_of(Kind kind, std::int32_t channel) {
    if (channel < kNamedChannels.first || channel > kNamedChannels.second) return {};
    for (const expect::NameRow &row : expect::kNames) {
        if (row.kind == kind && row.channel == channel) return {row.bytes, row.count};
    }
    return {};
}

const char *service_name(Service service) {
    switch (service) {
        case Service::tick_count: return "tick count";
        case Service::clock_second: return "UTC second";
        case Service::clock_millisecond: return "UTC millisecond";
        case Service::caps_lock: return "Caps Lock";
        case Service::none: break;
    }
    return "fixed row";
}

// Numbers are compared as bits, so 0.0 and -0.0 differ, and a NaN matches only the same NaN.
bool matches(const export_list::Export &row, const calls::Outcome &got, const Expected &expected) {
    if (!returns_text(row)) return got.number_bits == expected.number_bits;
    if (got.text == nullptr) return false;
    const std::uint32_t count = check::count_before(got.text);
    // The count is checked first, which keeps the comparison and the terminator test within the
    // expected length.
    return count == expected.text.size() && std::string_view(got.text, count) == expected.text &&
           got.text[count] == '\0';
}

// Returns an empty string exactly when matches() is true, so both always agree.
std::string mismatch(const export_list::Export &row, const calls::Outcome &got, const Expected &expected) {
    if (matches(row, got, expected)) return {};
    char line[160];
    if (returns_text(row)) {
        if (got.text == nullptr) return "null text";
        std::snprintf(line, sizeof line, "count %u, expected %zu: ", check::count_before(got.text),
                      expected.text.size());
        // The texts are appended outside the fixed buffer, so long ones are not cut. The received
        // text is shown up to its first zero byte, which can be shorter than the printed count.
        return line + ("\"" + std::string(got.text) + "\", expected \"" + std::string(expected.text) + "\"");
    }
    if (row.result == Result::int32) {
        std::snprintf(line, sizeof line, "%d, expected %d", static_cast<std::int32_t>(got.number_bits),
                      static_cast<std::int32_t>(expected.number_bits));
    } else {
        // Seventeen significant digits tell any two finite doubles apart; the bits also show
        // differences between NaNs.
        std::snprintf(line, sizeof line, "%.17g (bits %016llx), expected %.17g (bits %016llx)",
                      std::bit_cast<double>(got.number_bits), static_cast<unsigned long long>(got.number_bits),
                      std::bit_cast<double>(expected.number_bits),
                      static_cast<unsigned long long>(expected.number_bits));
    }
    return line;
}

}  // namespace redivu::model
