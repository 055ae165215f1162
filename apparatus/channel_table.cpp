#include "apparatus/channel_table.h"

#include <cstddef>

#include "apparatus/arithmetic/conversions.h"
#include "apparatus/arithmetic/nearest_arithmetic.h"
#include "apparatus/platform/platform.h"
#include "apparatus/texts.h"

namespace redivu::apparatus {
namespace {

// Exact doubles the rows compute with, given by their bits so that no
// compiler or host setting can pick a neighbour.
constexpr double kTrayOpenThreshold = double_from_bits(0x3FECCCCCCCCCCCCD);  // 0.9
constexpr double kTrayChannelResult = double_from_bits(0x4011C6A7EF9DB22D);  // 4.444
constexpr double kFictiveOutputResult = 1.0;
constexpr double kDefaultOutputFactor = 2.0;
constexpr std::int32_t kBinaryOn = 1;
constexpr std::int32_t kFictiveBinaryInput = 1;
constexpr std::int32_t kDefaultBinaryInput = 0;

// Default rows compute with the channel number's 32-bit pattern read as
// unsigned: channel -1 counts as 4294967295.
using Unsigned = std::uint32_t;

// One row per channel, numbered from 0; `fallback` is the row of every other
// number, negatives included. A row reads or writes through its rule and
// hands out its name as a constant text.
template <typename Row, std::size_t Count>
struct Kind {
    Row rows[Count];
    Row fallback;

    constexpr const Row &row(std::int32_t k) const {
        const auto index = static_cast<Unsigned>(k);
        return index < Count ? rows[index] : fallback;
    }
};

// Analog inputs read as the two words of the double: see analog_input_words.
struct AnalogInput {
    const char *name;
    DoubleWords (*read)();
};

struct AnalogOutput {
    const char *name;
    double (*write)(Unsigned k, double v);
};

struct BinaryInput {
    const char *name;
    std::int32_t (*read)();
};

struct BinaryOutput {
    const char *name;
    void (*act)(std::int32_t v);
};

void tray_by_threshold(double v) {
    if (greater_than_positive(v, kTrayOpenThreshold)) {
        platform::ouvrecd();
    } else {
        platform::fermecd();
    }
}

void tray_by_switch(std::int32_t v) {
    if (v == kBinaryOn) {
        platform::ouvrecd();
    } else {
        platform::fermecd();
    }
}

constexpr Kind<AnalogInput, kAnalogInputRows> kAnalogInputs{
    {
        {texts::analog_input_0.text(),
         [] { return signed_to_double_words(static_cast<std::int32_t>(platform::tick_count())); }},
        {texts::analog_input_1.text(), [] { return unsigned_to_double_words(platform::clock_reading().second); }},
        {texts::analog_input_2.text(), [] { return unsigned_to_double_words(platform::clock_reading().millisecond); }},
        {texts::analog_input_3.text(), [] { return signed_to_double_words(platform::verrmaj()); }},
    },
    // The default row gives its name only: analog_input_words computes its
    // value in the caller (kDefaultInputRow) and reads only channels 0 to 3
    // through this table.
    {texts::empty.text(), nullptr},
};

constexpr Kind<AnalogOutput, 2> kAnalogOutputs{
    {
        {texts::analog_output_0.text(),
         [](Unsigned, double v) {
             tray_by_threshold(v);
             return kTrayChannelResult;
         }},
        {texts::analog_output_1.text(), [](Unsigned, double) { return kFictiveOutputResult; }},
    },
    {texts::empty.text(),
     [](Unsigned k, double) { return widen_unsigned(static_cast<std::int32_t>(k)) * kDefaultOutputFactor; }},
};

constexpr Kind<BinaryInput, 2> kBinaryInputs{
    {
        {texts::binary_input_0.text(), [] { return platform::verrmaj(); }},
        {texts::binary_input_1.text(), [] { return kFictiveBinaryInput; }},
    },
    {texts::empty.text(), [] { return kDefaultBinaryInput; }},
};

// Every binary output returns the value written; only channel 0 acts.
constexpr Kind<BinaryOutput, 2> kBinaryOutputs{
    {
        {texts::binary_output_0.text(), tray_by_switch},
        {texts::binary_output_1.text(), [](std::int32_t) {}},
    },
    {texts::empty.text(), [](std::int32_t) {}},
};

}  // namespace

DoubleWords live_analog_input_words(std::uint32_t k) { return kAnalogInputs.row(static_cast<std::int32_t>(k)).read(); }

double analog_output_write(std::int32_t k, double v) {
    return kAnalogOutputs.row(k).write(static_cast<Unsigned>(k), v);
}

std::int32_t binary_input_read(std::int32_t k) { return kBinaryInputs.row(k).read(); }

std::int32_t binary_output_write(std::int32_t k, std::int32_t v) {
    kBinaryOutputs.row(k).act(v);
    return v;
}

const char *analog_input_name(std::int32_t k) { return kAnalogInputs.row(k).name; }
const char *analog_output_name(std::int32_t k) { return kAnalogOutputs.row(k).name; }
const char *binary_input_name(std::int32_t k) { return kBinaryInputs.row(k).name; }
const char *binary_output_name(std::int32_t k) { return kBinaryOutputs.row(k).name; }

const char *detail() { return texts::detail.text(); }
const char *title() { return texts::title.text(); }

}  // namespace redivu::apparatus
