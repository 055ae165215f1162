/*
 * Splits the ten bytes into sign, exponent and significand, then rebuilds them as double bits, by
 * exponent range: zero, infinity or NaN, normal, and double denormal. A value is exact only if the
 * bits a double cannot hold are all zero; nothing is rounded.
 */
#include "tests/hosts/emulated/host/x87_extended.h"

#include <cstring>

namespace redivu::emulated {
namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr int kDoubleMinExponent = -1022;
constexpr int kDoubleMaxExponent = 1023;
constexpr int kDroppedBits = 11;  // 64-bit significand to 53 bits
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleMantissaMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kDoubleExponentAllOnes = std::uint64_t{0x7FF} << 52;
constexpr unsigned kExtendedExponentAllOnes = 0x7FFF;

bool low_bits_zero(std::uint64_t value, int count) {
    // Shifting a 64-bit value by 64 is undefined in C++, so that count is handled apart.
    return count >= 64 ? value == 0 : (value & ((std::uint64_t{1} << count) - 1)) == 0;
}

}  // namespace

X87Decoded decode_x87(const X87Register &bytes) {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, bytes.data(), 8);
    std::memcpy(&sign_exponent, bytes.data() + 8, 2);
    const std::uint64_t sign = static_cast<std::uint64_t>(sign_exponent >> 15) << 63;
    const unsigned exponent = sign_exponent & kExtendedExponentAllOnes;

    // The sign is kept, so negative zero decodes as negative zero.
    if (exponent == 0) {
        // Zero, or an x87 denormal far below the smallest double.
        return {significand == 0, sign};
    }
    if ((significand & kIntegerBit) == 0) return {false, 0};  // unnormal: not a value a double has
    // Infinity has a zero fraction and is exact; a NaN is exact only if its payload fits in 52
    // bits.
    if (exponent == kExtendedExponentAllOnes) {
        const std::uint64_t fraction = significand & ~kIntegerBit;
        return {low_bits_zero(fraction, kDroppedBits),
                sign | kDoubleExponentAllOnes | ((fraction >> kDroppedBits) & kDoubleMantissaMask)};
    }
    const int unbiased = static_cast<int>(exponent) - kExtendedBias;
    if (unbiased > kDoubleMaxExponent) return {false, 0};
    // For 1.0 the stored exponent is 16383, so unbiased is 0 and the result 0x3FF0000000000000.
    // The mask drops the integer bit, which a double only implies.
    if (unbiased >= kDoubleMinExponent) {
        return {low_bits_zero(significand, kDroppedBits),
                sign | (static_cast<std::uint64_t>(unbiased + kDoubleBias) << 52) |
                    ((significand >> kDroppedBits) & kDoubleMantissaMask)};
    }
    // At exponent -1074 the shift is 11 + 52 = 63, leaving 1, the smallest denormal. At -1075 it
    // reaches 64 and nothing would remain.
    const int shift = kDroppedBits + (kDoubleMinExponent - unbiased);  // a double denormal
    if (shift >= 64 || !low_bits_zero(significand, shift)) return {false, 0};
    return {true, sign | (significand >> shift)};
}

}  // namespace redivu::emulated
