// Text copies and the reading of a text as a number.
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

// Reads the leading number of a text in the C locale, whatever the process
// locale: optional white space, an optional sign, digits with an optional '.'
// fraction, an optional exponent. A text that does not start with a number
// reads as 0; one too large for a double reads as an infinity.
double read_number(const char *text);

}  // namespace redivu
