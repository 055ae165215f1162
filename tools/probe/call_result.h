// What one call into the library gave back: a double, an int32 or a text.
#pragma once

#include <cstdint>
#include <variant>

#include "tools/probe/library_text.h"

namespace redivu::probe {

using CallResult = std::variant<double, std::int32_t, LibraryText>;

inline CallResult to_call_result(double value) { return value; }
inline CallResult to_call_result(std::int32_t value) { return value; }
inline CallResult to_call_result(const char *text) { return read_library_text(text); }

}  // namespace redivu::probe
