// The channels of the simulated apparatus: what reading or writing each one
// does, and its name. Each kind is a table of rows for channels 0, 1 (2, 3 for
// analog inputs); every other number, negatives included, takes the kind's
// default row. Names and the two apparatus texts are constant texts (see
// counted_text.h). The live rows read or drive the computer through
// platform/platform.h; the rest compute on plain numbers.
#pragma once

#include <cstdint>

#include "apparatus/arithmetic/double_bits.h"

namespace redivu::apparatus {

// The analog input read, as the two words of its double, and as the double.
// The words are what the rows compute: a 32-bit target keeps them in two
// registers, where a double would go through a realigned stack.
DoubleWords analog_input_words(std::int32_t k);
inline double analog_input_read(std::int32_t k) { return double_from_words(analog_input_words(k)); }
double analog_output_write(std::int32_t k, double v);
std::int32_t binary_input_read(std::int32_t k);
std::int32_t binary_output_write(std::int32_t k, std::int32_t v);

const char *analog_input_name(std::int32_t k);
const char *analog_output_name(std::int32_t k);
const char *binary_input_name(std::int32_t k);
const char *binary_output_name(std::int32_t k);

const char *detail();
const char *title();

}  // namespace redivu::apparatus
