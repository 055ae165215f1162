// The defined bits of what the x87 unit stores for software to read.
//
// FNSTENV/FNSAVE keep each 16-bit register in a 32-bit field whose upper half
// is reserved, and FNSTCW/FXSAVE hand back the control word with its reserved
// bits as the processor keeps them. Those bits differ between machines:
//   - real x87 processors store the upper halves as ones and read bit 6 of the
//     control word back as 1 (after FLDCW 0x1332, FNSTCW gives 0x1372);
//   - qemu-i386 7.2 as Debian 12 serves it does the same;
//   - older emulations (and the CPU emulator of the emulated host) store zeros.
// Every comparison of an x87 field in the suites goes through these functions,
// so a suite passes on both conventions and on real hardware.
#pragma once

#include <cstdint>

namespace redivu::x87 {

// Control word: exception masks IM DM ZM OM UM PM (bits 0-5), precision
// control (8-9), rounding control (10-11) and the infinity bit (12), which
// FLDCW keeps. Bits 6, 7 and 13-15 are reserved.
inline constexpr std::uint16_t kControlDefinedBits = 0x1F3F;
inline constexpr std::uint16_t kPrecisionControlBits = 0x0300;
inline constexpr std::uint16_t kSinglePrecision = 0x0000;

// Status word and tag word: all 16 bits are defined, the upper half of their
// 32-bit environment field is not.
inline constexpr std::uint32_t kRegisterBits = 0xFFFF;

// Tag word: two bits per physical register, 0b11 for an empty one.
inline constexpr std::uint16_t kAllEmptyTags = 0xFFFF;
inline constexpr unsigned kTagBitsPerRegister = 2;
inline constexpr unsigned kEmptyTag = 3;

// Status word: TOP, the physical register that is ST0, in bits 11-13, and the
// stack-fault flag.
inline constexpr unsigned kTopShift = 11;
inline constexpr unsigned kTopMask = 7;
inline constexpr std::uint16_t kStackFault = 0x0040;

constexpr std::uint16_t control_bits(std::uint32_t stored) {
    return static_cast<std::uint16_t>(stored & kControlDefinedBits);
}

constexpr std::uint16_t status_word(std::uint32_t stored) { return static_cast<std::uint16_t>(stored & kRegisterBits); }

constexpr std::uint16_t tag_word(std::uint32_t stored) { return static_cast<std::uint16_t>(stored & kRegisterBits); }

constexpr unsigned top_of(std::uint32_t stored_status) { return (status_word(stored_status) >> kTopShift) & kTopMask; }

constexpr unsigned tag_of(std::uint32_t stored_tags, unsigned physical_register) {
    return (tag_word(stored_tags) >> (kTagBitsPerRegister * physical_register)) & kEmptyTag;
}

// True when every physical register other than `except` is tagged empty.
constexpr bool all_empty_but(std::uint32_t stored_tags, unsigned except) {
    const std::uint16_t others = static_cast<std::uint16_t>(kEmptyTag << (kTagBitsPerRegister * except));
    return (tag_word(stored_tags) | others) == kAllEmptyTags;
}

constexpr bool all_empty(std::uint32_t stored_tags) { return tag_word(stored_tags) == kAllEmptyTags; }

}  // namespace redivu::x87
