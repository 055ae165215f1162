/*
 * Turns an export row and two arguments into one call through the observer, then into a comparable
 * value. Arguments travel as raw bits, are packed into 32-bit words by parameter type, and the
 * result is read back from the frame according to the row's result type.
 */
#include "tests/hosts/wine/observed_call.h"

#include <bit>
#include <iomanip>
#include <vector>

#include "tests/hosts/wine/loaded_library.h"
#include "tests/support/calls/text_count.h"

namespace redivu::wine {
namespace {

constexpr bool kThirtyTwoBit = sizeof(void *) == 4;

// 32-bit: each parameter takes its stack bytes. 64-bit: each takes one
// 8-byte register position.
void pack(Parameter kind, Argument argument, std::vector<std::uint32_t> &words) {
    // The low half goes first, as in little-endian memory. An int32 followed by a double makes
    // three words on 32-bit and four on 64-bit.
    words.push_back(static_cast<std::uint32_t>(argument.bits));
    if (kind == Parameter::real || !kThirtyTwoBit) {
        words.push_back(static_cast<std::uint32_t>(argument.bits >> 32));
    }
}

}  // namespace

// Going through uint32 keeps the upper half zero: -1 becomes 0x00000000FFFFFFFF, not all ones.
Argument int_argument(std::int32_t value) { return {static_cast<std::uint32_t>(value)}; }
Argument real_argument(double value) { return {std::bit_cast<std::uint64_t>(value)}; }
Argument real_bits_argument(std::uint64_t bits) { return {bits}; }

std::ostream &operator<<(std::ostream &out, const ReturnedValue &value) {
    switch (value.kind) {
        case Result::int32: return out << value.integer;
        case Result::real:
            // 17 digits distinguish any two finite doubles; the bits also tell NaN patterns apart.
            return out << std::setprecision(17) << std::bit_cast<double>(value.real_bits) << " (0x" << std::hex
                       << value.real_bits << std::dec << ")";
        case Result::constant_text:
        case Result::text_copy: return out << '"' << value.text << "\" count " << value.text_count;
    }
    return out;
}

ObservedCall observe_export(const Export &row, Argument first, Argument second, const FloatingPointState &state,
                            std::uint32_t misalignment) {
    std::vector<std::uint32_t> words;
    const Argument arguments[] = {first, second};
    for (std::size_t i = 0; i < row.parameter_count; ++i) pack(row.parameters[i], arguments[i], words);
    // The 64-bit observer always loads two register positions.
    if (!kThirtyTwoBit) words.resize(4, 0);

    ObservedCall call{};
    call.frame.x87_control_in = state.x87_control;
    // MXCSR flags are sticky, so they are cleared on entry to keep old ones from being blamed on
    // this call.
    call.frame.mxcsr_in = state.mxcsr & ~hostile::kMxcsrFlags;
    call.frame.misalignment = misalignment;
    // 32-bit conventions return a double in st(0), 64-bit Windows in XMM0.
    call.frame.result_on_x87 = kThirtyTwoBit && row.result == Result::real;
    call.frame.preserved[0] = kPreservedMarkers[0];
    call.frame.preserved[1] = kPreservedMarkers[1];
    const std::string name(row.name);
    redivu_observed_call(export_address(name.c_str()), words.data(),
                         kThirtyTwoBit ? static_cast<std::uint32_t>(words.size()) : 0, &call.frame);

    ReturnedValue &value = call.value;
    value.kind = row.result;
    switch (row.result) {
        case Result::int32: value.integer = static_cast<std::int32_t>(call.frame.integer_result); break;
        case Result::real: value.real_bits = call.frame.real_result; break;
        case Result::constant_text:
        case Result::text_copy: {
            const auto *text = reinterpret_cast<const char *>(static_cast<std::uintptr_t>(call.frame.integer_result));
            // The bytes are copied into the string now, because later calls may reuse the
            // library's slot.
            value.text = text;
            value.text_count = check::count_before(text);
            break;
        }
    }
    return call;
}

}  // namespace redivu::wine
