// Where the emulated host puts things in the 32-bit guest address space. The
// library image goes at its preferred base or at kAlternativeImageBase; the
// regions below stay clear of both.
#pragma once

#include <cstdint>

namespace redivu::emulated::layout {

inline constexpr std::uint32_t kPageSize = 0x1000;

// Import stubs: one slot per imported function.
inline constexpr std::uint32_t kStubBase = 0x00700000;
inline constexpr std::uint32_t kStubSlotBytes = 32;
inline constexpr std::uint32_t kStubRegionSize = 0x10000;

// A call returns to this address, where emulation stops; nothing runs there.
inline constexpr std::uint32_t kReturnSentinel = 0x00710000;

// The global descriptor table: null, flat code, flat data, then one FS
// descriptor per emulated thread.
inline constexpr std::uint32_t kDescriptorTable = 0x00720000;

// Per thread: the thread environment block, then its static TLS block.
inline constexpr std::uint32_t kThreadBlocks = 0x00730000;
inline constexpr std::uint32_t kThreadBlockStride = 0x2000;
inline constexpr std::uint32_t kProcessBlock = 0x00780000;

// Data a Mac library binds to in libSystem (the stack guard).
inline constexpr std::uint32_t kDarwinData = 0x00790000;

// Per thread: its stack, growing down from the top of its slot.
inline constexpr std::uint32_t kStacks = 0x00800000;
inline constexpr std::uint32_t kStackSize = 0x00100000;

inline constexpr int kMaxThreads = 8;

// The C runtime heap the stubs hand out.
inline constexpr std::uint32_t kHeapBase = 0x02000000;
inline constexpr std::uint32_t kHeapSize = 0x01000000;

// Memory the tests write their own data into (for example texts to parse).
inline constexpr std::uint32_t kScratchBase = 0x03000000;
inline constexpr std::uint32_t kScratchSize = 0x00100000;

// Where the loader puts the library when it must not use the preferred base.
inline constexpr std::uint32_t kAlternativeImageBase = 0x10000000;

}  // namespace redivu::emulated::layout
