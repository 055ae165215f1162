// Reading a text as a number, for the integer form of a channel name.
#pragma once

namespace redivu {

// Reads the leading number of a text in the C locale, whatever the process
// locale: optional white space, an optional sign, digits with an optional '.'
// fraction, an optional exponent. A text that does not start with a number
// reads as 0; one too large for a double reads as an infinity.
double read_number(const char *text);

}  // namespace redivu
