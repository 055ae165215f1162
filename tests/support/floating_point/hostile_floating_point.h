// The floating-point settings hosts run with and the doubles no export may
// stumble on: one table for every suite that calls the built library (the
// emulated 32-bit host and the Wine suites). Compare x87 fields through
// tests/support/floating_point/x87_fields.h.
#pragma once

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/floating_point/x87_fields.h"
#include "tests/support/model/expectations.h"

namespace redivu::hostile {

struct FloatingPointState {
    const char *name;  // a test-name-safe word
    std::uint16_t x87_control;
    std::uint32_t mxcsr;
};

// For test names and failure messages.
inline void PrintTo(const FloatingPointState &state, std::ostream *out) {
    *out << state.name << std::hex << " (x87 0x" << state.x87_control << ", MXCSR 0x" << state.mxcsr << ")" << std::dec;
}

// What Windows gives a new thread: 53-bit x87 precision, round to nearest,
// every exception masked, in both units.
inline constexpr FloatingPointState kDefaultState{"Default", 0x027F, 0x1F80};

// x87 control words besides the default: single precision rounding down with
// invalid, zero-divide and overflow unmasked; 64-bit precision toward zero;
// single precision to nearest.
inline constexpr std::uint16_t kX87SingleDownUnmasked = 0x1332;
inline constexpr std::uint16_t kX87ExtendedTowardZero = 0x0F7F;
inline constexpr std::uint16_t kX87SingleNearest = 0x007F;
// MXCSR besides the default: toward zero; invalid, zero-divide and overflow
// unmasked; every exception unmasked, inexact included.
inline constexpr std::uint32_t kMxcsrTowardZero = 0x7F80;
inline constexpr std::uint32_t kMxcsrUnmaskedFaults = 0x1900;
inline constexpr std::uint32_t kMxcsrAllUnmasked = 0x0000;

inline constexpr FloatingPointState kHostileStates[] = {
    {"X87SingleDown_Unmasked", kX87SingleDownUnmasked, 0x1F80},
    {"X87SingleDown_Unmasked_SseTowardZero", kX87SingleDownUnmasked, kMxcsrTowardZero},
    {"X87SingleDown_Unmasked_SseUnmasked", kX87SingleDownUnmasked, kMxcsrUnmaskedFaults},
    {"X87ExtendedTowardZero", kX87ExtendedTowardZero, 0x1F80},
    {"X87ExtendedTowardZero_SseTowardZero", kX87ExtendedTowardZero, kMxcsrTowardZero},
    {"X87ExtendedTowardZero_SseUnmasked", kX87ExtendedTowardZero, kMxcsrUnmaskedFaults},
    {"X87SingleNearest", kX87SingleNearest, 0x1F80},
    {"X87SingleNearest_SseTowardZero", kX87SingleNearest, kMxcsrTowardZero},
    {"X87SingleNearest_SseUnmasked", kX87SingleNearest, kMxcsrUnmaskedFaults},
    {"SseTowardZero", 0x027F, kMxcsrTowardZero},
    {"SseUnmasked", 0x027F, kMxcsrUnmaskedFaults},
    {"SseAllUnmasked", 0x027F, kMxcsrAllUnmasked},
};

// Invalid operation, zero divide and overflow: the same bits in the x87
// status word and in MXCSR. No call may leave one of them set.
inline constexpr std::uint32_t kForbiddenFlags = 0x0001 | 0x0004 | 0x0008;
// MXCSR: the flag bits; the rest is control.
inline constexpr std::uint32_t kMxcsrFlags = 0x003F;
// MXCSR: the masks of the denormal, underflow and precision exceptions.
inline constexpr std::uint32_t kMxcsrRoundingExceptionMasks = 0x0100 | 0x0800 | 0x1000;

// True when the state unmasks an exception that plain rounding raises
// (precision, underflow, denormal). A real CPU traps on it in any arithmetic,
// the host's own included, so only a CPU that never traps (the emulated host)
// runs such a state.
constexpr bool traps_on_rounding(const FloatingPointState &state) {
    return (state.mxcsr & kMxcsrRoundingExceptionMasks) != kMxcsrRoundingExceptionMasks;
}

// The floating-point state right after a call, as a suite read it; x87
// fields as the processor stores them.
struct StateAfterCall {
    std::uint32_t x87_control;
    std::uint32_t mxcsr;
    bool flags_observed;  // false where the CPU sets no flags (the emulated host)
    std::uint32_t x87_status;
};

// Each way a call changed the state it was given or left a forbidden flag,
// in words; empty when it left the state alone.
inline std::vector<std::string> state_findings(const FloatingPointState &given, const StateAfterCall &after) {
    std::vector<std::string> findings;
    if (x87::control_bits(after.x87_control) != x87::control_bits(given.x87_control))
        findings.push_back("x87 control word now " + std::to_string(x87::control_bits(after.x87_control)));
    if ((after.mxcsr & ~kMxcsrFlags) != (given.mxcsr & ~kMxcsrFlags))
        findings.push_back("MXCSR now " + std::to_string(after.mxcsr));
    if (after.flags_observed) {
        if (const std::uint32_t flags = x87::status_word(after.x87_status) & kForbiddenFlags; flags != 0)
            findings.push_back("x87 status flags " + std::to_string(flags));
        if (const std::uint32_t flags = after.mxcsr & kForbiddenFlags; flags != 0)
            findings.push_back("MXCSR flags " + std::to_string(flags));
    }
    return findings;
}

// True when the state changes the x87 control word, which only 32-bit x86
// code uses for its arithmetic.
constexpr bool changes_x87(const FloatingPointState &state) { return state.x87_control != kDefaultState.x87_control; }

// Doubles no export may stumble on, wherever a double goes: NaNs quiet and
// signaling, infinities, zeros, denormals, values just outside int32, rounding
// ties and near-ties.
inline std::vector<std::uint64_t> hostile_double_bits() {
    std::vector<std::uint64_t> bits;
    for (const auto &special : expect::kSpecialDoubles) bits.push_back(special.bits);
    for (const double value : {0.0, -0.0, 1e10, -1e10, 2147483647.5, -2147483648.5, 0.5, 2.5, 0.9, 0.9000001}) {
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    }
    bits.push_back(0x0000000000000001);  // smallest denormal
    bits.push_back(0x800FFFFFFFFFFFFF);  // largest denormal, negative
    return bits;
}

}  // namespace redivu::hostile
