#include "apparatus/channel_table.h"

#include "apparatus/system.h"
#include "apparatus/texts.h"
#include "exports/conversions.h"
#include "exports/nearest_arithmetic.h"

namespace redivu::apparatus {
namespace {

// Exact doubles the rows compute with, given by their bits so that no
// compiler or host setting can pick a neighbour.
constexpr double kDefaultInputSlope = double_from_bits(0x3FF199999999999A);   // 1.1
constexpr std::uint32_t kDefaultInputOffset = 3;
constexpr double kTrayOpenThreshold = double_from_bits(0x3FECCCCCCCCCCCCD);   // 0.9
constexpr double kTrayChannelResult = double_from_bits(0x4011C6A7EF9DB22D);   // 4.444
constexpr double kFictiveOutputResult = 1.0;
constexpr double kDefaultOutputFactor = 2.0;
constexpr std::int32_t kBinaryOn = 1;
constexpr std::int32_t kFictiveBinaryInput = 1;
constexpr std::int32_t kDefaultBinaryInput = 0;

}  // namespace

double analog_input_read(std::int32_t k) {
    if (k == 0) return static_cast<std::int32_t>(system::tick_count());
    if (k == 1) return system::clock_reading().second;
    if (k == 2) return system::clock_reading().millisecond;
    if (k == 3) return system::verrmaj();
    return multiply_add_to_nearest(static_cast<std::uint32_t>(k), kDefaultInputSlope, kDefaultInputOffset);
}

double analog_output_write(std::int32_t k, double v) {
    if (k == 0) {
        if (greater_than_positive(v, kTrayOpenThreshold)) {
            system::ouvrecd();
        } else {
            system::fermecd();
        }
        return kTrayChannelResult;
    }
    if (k == 1) return kFictiveOutputResult;
    return widen_unsigned(k) * kDefaultOutputFactor;
}

std::int32_t binary_input_read(std::int32_t k) {
    if (k == 0) return system::verrmaj();
    if (k == 1) return kFictiveBinaryInput;
    return kDefaultBinaryInput;
}

std::int32_t binary_output_write(std::int32_t k, std::int32_t v) {
    if (k == 0) {
        if (v == kBinaryOn) {
            system::ouvrecd();
        } else {
            system::fermecd();
        }
    }
    return v;
}

const char *analog_input_name(std::int32_t k) {
    if (k == 0) return texts::analog_input_0.text();
    if (k == 1) return texts::analog_input_1.text();
    if (k == 2) return texts::analog_input_2.text();
    if (k == 3) return texts::analog_input_3.text();
    return texts::empty.text();
}

const char *analog_output_name(std::int32_t k) {
    if (k == 0) return texts::analog_output_0.text();
    if (k == 1) return texts::analog_output_1.text();
    return texts::empty.text();
}

const char *binary_input_name(std::int32_t k) {
    if (k == 0) return texts::binary_input_0.text();
    if (k == 1) return texts::binary_input_1.text();
    return texts::empty.text();
}

const char *binary_output_name(std::int32_t k) {
    if (k == 0) return texts::binary_output_0.text();
    if (k == 1) return texts::binary_output_1.text();
    return texts::empty.text();
}

const char *detail() { return texts::detail.text(); }
const char *title() { return texts::title.text(); }

}  // namespace redivu::apparatus
