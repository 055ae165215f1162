// Text copies: what the export families hand out where a caller gets a copy
// of a text rather than the constant itself.
#pragma once

#include <cstdint>

namespace redivu {

// What hosts are promised: a copy stays intact until at least this many
// further calls of exports that return a copy have been made, from any
// thread, and no call ever writes into a copy another call handed out.
inline constexpr std::uint32_t kPromisedFurtherCalls = 4095;

// Slots in the ring of copies. Every call takes one slot, so the promise
// needs 4096; the rest is room for the slots that threads held in the middle
// of a copy keep busy (the others pass them by) and for claims given up
// because the ring came round while their thread was held.
inline constexpr std::uint32_t kTextCopySlots = 8192;

// Copies one of the library's constant texts (it carries its count before
// it) into a free slot of the ring and returns the copy's first byte; the
// copy carries the same count before it and a NUL after it. Never allocates,
// never waits for another thread.
const char *copy_text(const char *text);

// For the exports defined as a copy of the copy another export gives: that
// copy was made by this very call and no host has seen it, so it is handed
// on as the one copy the call returns, and the call takes one slot.
inline const char *hand_on_copy(const char *copy) { return copy; }

}  // namespace redivu
