// The channels of the simulated apparatus: what reading or writing each one
// does, and its name. Each kind is a table of rows for channels 0, 1 (2, 3 for
// analog inputs); every other number, negatives included, takes the kind's
// default row. Names and the two apparatus texts are constant texts (see
// counted_text.h). The live rows read or drive the computer through
// platform/platform.h; the rest compute on plain numbers.
#pragma once

#include <cstdint>

#include "apparatus/arithmetic/double_bits.h"
#include "apparatus/arithmetic/nearest_arithmetic.h"

namespace redivu::apparatus {

// The default analog input row: k × 1.1 + 3, with k read as unsigned. Its
// constants are given by their bits so that no compiler or host setting can
// pick a neighbour.
inline constexpr double kDefaultInputSlope = double_from_bits(0x3FF199999999999A);  // 1.1
inline constexpr std::uint32_t kDefaultInputOffset = 3;
inline constexpr NearestMultiplyAdd kDefaultInputRow(kDefaultInputSlope, kDefaultInputOffset);
inline constexpr std::uint32_t kAnalogInputRows = 4;
static_assert(kAnalogInputRows > kDefaultInputOffset, "default channels are above the offset: see words_above_offset");

// Analog inputs 0 to 3, the live rows.
DoubleWords live_analog_input_words(std::uint32_t k);

// The analog input read, as the two words of its double, and as the double.
// The words are what the rows compute: a 32-bit target keeps them in two
// registers, where a double would go through a realigned stack. The default
// row is computed here, in the caller, with no call made.
inline DoubleWords analog_input_words(std::int32_t k) {
    const auto channel = static_cast<std::uint32_t>(k);
    return channel < kAnalogInputRows ? live_analog_input_words(channel) : kDefaultInputRow.words_above_offset(channel);
}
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
