// Text copies: what the export families hand out where a caller gets a copy
// of a text rather than the constant itself.
#pragma once

#include <cstdint>

namespace redivu {

// Slots in the ring of copies: a copy stays intact until this many further
// copies have been made (less the one being made), by any thread.
inline constexpr std::uint32_t kTextCopySlots = 4096;

// Copies one of the library's texts (a constant text or another copy: both
// carry their count before them) into the next slot of the ring and returns
// the copy's first byte; the copy carries the same count before it and a NUL
// after it. Never allocates, never locks.
const char *copy_text(const char *text);

}  // namespace redivu
