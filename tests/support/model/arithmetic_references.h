// What the processor itself answers, in its default floating-point state, for
// the library's two pieces of exact arithmetic, and the doubles worth trying
// on to_int32. Shared by the unit tests (on samples) and by the proof tools
// in tests/library/arithmetic_proofs (on every channel, on 10^8 doubles).
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace redivu::reference {

inline std::uint64_t bits_of(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline double from_bits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// u × factor, rounded to a double, then + offset, rounded: two SSE
// instructions in the default state (round to nearest, ties to even). The
// volatile stores keep the compiler from fusing or folding them.
inline double multiply_add(std::uint32_t u, double factor, std::uint32_t offset) {
    volatile double product = static_cast<double>(u) * factor;
    volatile double sum = product + static_cast<double>(offset);
    return sum;
}

// cvtsd2si in the default state: nearest, ties to even, and 0x80000000 (the
// "integer indefinite") for NaN, infinities and whatever does not fit, which
// is to_int32's own rule.
inline std::int32_t to_int32(double x) { return _mm_cvtsd_si32(_mm_set_sd(x)); }

// Doubles around every place where rounding to int32 could go wrong.
inline std::vector<double> to_int32_edge_values() {
    std::vector<double> values;
    const auto add_with_neighbours = [&values](double x) {
        values.push_back(x);
        double below = x;
        double above = x;
        for (int step = 0; step < 3; ++step) {
            below = std::nextafter(below, -std::numeric_limits<double>::infinity());
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
            values.push_back(below);
            values.push_back(above);
        }
    };
    // Halves and ties: n + 1/2 and its neighbours, around 0 and around every
    // power of two up to 2^31, with both signs.
    for (int power = 0; power <= 31; ++power) {
        const double base = std::ldexp(1.0, power);
        for (double delta = -3.0; delta <= 3.0; delta += 1.0) {
            for (double sign : {1.0, -1.0}) {
                add_with_neighbours(sign * (base + delta));
                add_with_neighbours(sign * (base + delta + 0.5));
            }
        }
    }
    for (double x = -64.0; x <= 64.0; x += 0.25) add_with_neighbours(x);
    // The edges of int32 and of the range test: ±2^31, ±(2^31 ± 1/2), 2^52, 2^53.
    for (double edge :
         {2147483648.0, 2147483647.5, 2147483648.5, 2147483647.0, 4503599627370496.0, 9007199254740992.0, 1e300}) {
        add_with_neighbours(edge);
        add_with_neighbours(-edge);
    }
    // Zeros, denormals, the smallest normals.
    for (std::uint64_t bits : {0x0000000000000000ULL, 0x0000000000000001ULL, 0x000FFFFFFFFFFFFFULL,
                               0x0008000000000000ULL, 0x0010000000000000ULL, 0x3FE0000000000000ULL}) {
        values.push_back(from_bits(bits));
        values.push_back(from_bits(bits | 0x8000000000000000ULL));
    }
    // Every power of two, each sign.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        values.push_back(std::ldexp(1.0, exponent));
        values.push_back(-std::ldexp(1.0, exponent));
    }
    // Infinities and NaNs: quiet and signalling, each payload bit alone, both signs.
    for (std::uint64_t sign : {0x0ULL, 0x8000000000000000ULL}) {
        values.push_back(from_bits(sign | 0x7FF0000000000000ULL));
        for (int bit = 0; bit < 52; ++bit) values.push_back(from_bits(sign | 0x7FF0000000000000ULL | (1ULL << bit)));
        values.push_back(from_bits(sign | 0x7FFFFFFFFFFFFFFFULL));
    }
    return values;
}

}  // namespace redivu::reference
