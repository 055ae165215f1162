// Numbers as the probe shows them: the shortest text that reads back to the
// same double, so a value is never rounded away on screen.
#pragma once

#include <string>

namespace redivu::probe {

// Shortest round-trip form: 7.4, 14, 4724464027.5, 1e+300, nan, inf.
std::string format_number(double value);

// As an argument in a call description: doubles keep a ".0" so that
// stdeadouble(1.0) and stdead(1) read differently.
std::string format_double_argument(double value);

}  // namespace redivu::probe
