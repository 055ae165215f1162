/*
 * Builds the lists of export calls that the suites run, by crossing each row's parameter kinds
 * with fixed channel numbers, fixed values and hostile double bit patterns. Both public lists go
 * through add_calls, which picks the argument combinations, and plan, which tags each call as live
 * or tray-sending from the operation letter and the channel. hostile_calls returns tagged calls
 * along with the rest, so its users must look at the flags; repeatable_calls drops them.
 */
#include "tests/hosts/wine/call_plan.h"

#include <bit>
#include <cmath>
#include <sstream>
#include <string_view>

#include "tests/support/floating_point/hostile_floating_point.h"
#include "tests/support/model/expectations.h"

namespace redivu::wine {
namespace {

using expect::kInt32Max;
using expect::kInt32Min;

// The operation a name stands for, without its calling-convention prefix:
// "e..." reads an input, "s..." writes an output, "n..." names a channel.
std::string_view operation_of(const Export &row) {
    // "stdead" becomes "ead" and "cnead" becomes "nead". Something must remain after the prefix,
    // because the callers take front() of it.
    const std::string_view prefix = row.convention == export_list::Convention::standard_call ? "std" : "c";
    return row.name.substr(prefix.size());
}
bool reads_input(const Export &row) { return operation_of(row).front() == 'e'; }
bool writes_output(const Export &row) { return operation_of(row).front() == 's'; }

// Channels 0 to 3 are the live inputs and the tray outputs. A double channel
// number is counted as one of them when it could round there.
constexpr std::int32_t kLastSpecialChannel = 3;
constexpr double kSpecialChannelReach = kLastSpecialChannel + 0.5;

// The double test is wider than the integer one: int32 -1 is not special, but -1.0 is, since its
// magnitude is within 3.5. NaN and the infinities are not special.
bool special_channel(Parameter kind, Argument argument) {
    if (kind == Parameter::int32) {
        const auto k = static_cast<std::int32_t>(argument.bits);
        return k >= 0 && k <= kLastSpecialChannel;
    }
    const double k = std::bit_cast<double>(argument.bits);
    return !std::isnan(k) && std::fabs(k) <= kSpecialChannelReach;
}

PlannedCall plan(const Export &row, Argument first, Argument second) {
    // The count is tested first, so a row without parameters is never tagged.
    const bool special = row.parameter_count > 0 && special_channel(row.parameters[0], first);
    return {&row, first, second, special && reads_input(row), special && writes_output(row)};
}

constexpr std::int32_t kBinaryValues[] = {0, 1, -1, kInt32Max, kInt32Min};
constexpr double kDoubleChannels[] = {0.0, 1.0, 4.0};
constexpr std::int32_t kWriteChannels[] = {0, 1, 4, -1};
constexpr double kQuietValue = 1.0;

std::vector<Argument> hostile_doubles() {
    std::vector<Argument> arguments;
    // Handed on as bits, not as a double: loading a signalling NaN into an x87 register would
    // quiet it.
    for (std::uint64_t bits : hostile::hostile_double_bits()) arguments.push_back(real_bits_argument(bits));
    return arguments;
}

// The order of the branches matters: each relies on the parameter counts and kinds ruled out above
// it. Two int32 parameters with 4 channels give 4 x 5 = 20 calls.
void add_calls(const Export &row, const std::vector<Argument> &doubles, const std::vector<std::int32_t> &channels,
               std::vector<PlannedCall> &calls) {
    const Argument quiet = real_argument(kQuietValue);
    const Argument none{0};
    const Parameter first = row.parameters[0];
    const Parameter second = row.parameters[1];
    if (row.parameter_count == 0) {
        calls.push_back(plan(row, none, none));
    } else if (first == Parameter::int32 && row.parameter_count == 1) {
        for (std::int32_t k : channels) calls.push_back(plan(row, int_argument(k), none));
    } else if (first == Parameter::int32 && second == Parameter::int32) {
        for (std::int32_t k : channels)
            for (std::int32_t v : kBinaryValues) calls.push_back(plan(row, int_argument(k), int_argument(v)));
    } else if (first == Parameter::int32) {
        for (std::int32_t k : channels)
            for (Argument v : doubles) calls.push_back(plan(row, int_argument(k), v));
    } else if (row.parameter_count == 1) {
        for (Argument k : doubles) calls.push_back(plan(row, k, none));
    } else {
        // Varying one argument at a time keeps the list linear: N doubles give N + 3N calls, not N
        // squared.
        for (Argument k : doubles) calls.push_back(plan(row, k, quiet));
        for (double k : kDoubleChannels)
            for (Argument v : doubles) calls.push_back(plan(row, real_argument(k), v));
    }
}

}  // namespace

std::string describe(const PlannedCall &call) {
    std::ostringstream out;
    out << call.row->name << "(";
    const Argument arguments[] = {call.first, call.second};
    for (std::size_t i = 0; i < call.row->parameter_count; ++i) {
        if (i > 0) out << ", ";
        if (call.row->parameters[i] == Parameter::int32) {
            out << static_cast<std::int32_t>(arguments[i].bits);
        } else {
            // The bits tell apart NaNs that print alike; 2.0 gives "2 [0x4000000000000000]".
            // std::dec is needed because hex would stick to a later integer argument.
            out << std::bit_cast<double>(arguments[i].bits) << " [0x" << std::hex << arguments[i].bits << std::dec
                << "]";
        }
    }
    out << ")";
    return out.str();
}

std::vector<PlannedCall> hostile_calls() {
    const std::vector<Argument> doubles = hostile_doubles();
    const std::vector<std::int32_t> channels(std::begin(kWriteChannels), std::end(kWriteChannels));
    std::vector<std::int32_t> read_channels(std::begin(expect::kRepresentativeChannels),
                                            std::end(expect::kRepresentativeChannels));
    std::vector<PlannedCall> calls;
    // Iterated by reference because plan stores the row's address; a copy would leave every call
    // with a dangling pointer.
    for (const Export &row : export_list::kExports) {
        // The second parameter's kind is not looked at, so an int32 channel with a double value
        // also gets kWriteChannels.
        const bool two_integers = row.parameters[0] == Parameter::int32 && row.parameter_count == 2;
        add_calls(row, doubles, two_integers ? channels : read_channels, calls);
    }
    return calls;
}

std::vector<PlannedCall> repeatable_calls() {
    std::vector<Argument> doubles;
    // As channels, 4.0, 5.5 and 1e10 lie beyond 3.5 and survive the filter below; -1.0 is dropped
    // there for rows that read or write, but stays as a written value.
    for (double value : {4.0, 5.5, -1.0, 1e10}) doubles.push_back(real_argument(value));
    for (std::uint64_t bits : hostile::hostile_double_bits()) doubles.push_back(real_bits_argument(bits));
    const std::vector<std::int32_t> channels(std::begin(expect::kRepresentativeChannels),
                                             std::end(expect::kRepresentativeChannels));
    std::vector<PlannedCall> all;
    for (const Export &row : export_list::kExports) add_calls(row, doubles, channels, all);
    std::vector<PlannedCall> calls;
    for (const PlannedCall &call : all) {
        // Rows that name a channel carry neither flag, so they keep channels 0 to 3 as well.
        if (!call.live && !call.sends_tray) calls.push_back(call);
    }
    return calls;
}

}  // namespace redivu::wine
