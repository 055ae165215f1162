/*
 * Turns call arguments into 32-bit stack words and result bits back into a double, copying bit
 * patterns without any numeric conversion.
 */
#include "tests/hosts/emulated/host/call_types.h"

#include <bit>

namespace redivu::emulated {

double CallOutcome::st0() const { return std::bit_cast<double>(st0_bits); }

Arguments &Arguments::i32(std::int32_t value) { return word(static_cast<std::uint32_t>(value)); }

Arguments &Arguments::f64(double value) { return f64_bits(std::bit_cast<std::uint64_t>(value)); }

Arguments &Arguments::f64_bits(std::uint64_t bits) {
    // Low half first, so the double lies little-endian in memory: 1.0 becomes 0x00000000, then
    // 0x3FF00000.
    word(static_cast<std::uint32_t>(bits));
    return word(static_cast<std::uint32_t>(bits >> 32));
}

Arguments &Arguments::word(std::uint32_t value) {
    words_.push_back(value);
    return *this;
}

}  // namespace redivu::emulated
