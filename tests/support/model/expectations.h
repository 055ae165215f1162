// What every build of the library must answer, as tables shared by the native
// unit tests, the emulated 32-bit host and the suites that run under Wine.
// Values were worked out independently of the library (by hand and with
// exact rational arithmetic) and are written as the literals or bit patterns
// they must match exactly. Live rows (tick count, clock, Caps Lock, tray) are
// described by the service they reach; the suites supply the platform's
// answer.
#pragma once

#include <cstdint>

namespace redivu::expect {

inline constexpr std::int32_t kInt32Min = INT32_MIN;
inline constexpr std::int32_t kInt32Max = INT32_MAX;

// Channel numbers worth trying on every operation.
inline constexpr std::int32_t kRepresentativeChannels[] = {
    0, 1, 2, 3, 4, 5, 7, 10, -1, kInt32Min, kInt32Max,
};

enum class Kind { analog_input, analog_output, binary_input, binary_output };

// Laid out by hand: the tables keep their rows, columns and notes (clang-format would
// put each adjacent literal on a line and every row on its own).
// clang-format off
// Channel names: the exact Windows-1252 bytes and their count.
struct NameRow {
    Kind kind;
    std::int32_t channel;
    const char *bytes;
    std::uint32_t count;
};

inline constexpr NameRow kNames[] = {
    {Kind::analog_input, 0, "gettickcount", 12},
    {Kind::analog_input, 1, "secondes dans minute", 20},
    {Kind::analog_input, 2, "millisecondes dans seconde", 26},
    {Kind::analog_input, 3, "\xE9" "tat touche VerrMaj = CapsLock", 30},
    {Kind::analog_input, 4, "", 0},
    {Kind::analog_input, -1, "", 0},
    {Kind::analog_input, kInt32Min, "", 0},
    {Kind::analog_output, 0, "sortie CD O/1", 13},
    {Kind::analog_output, 1, "sortie analogique fictive", 25},
    {Kind::analog_output, 2, "", 0},
    {Kind::analog_output, -1, "", 0},
    {Kind::binary_input, 0, "touche CapsLock = VerrMaj ?", 27},
    {Kind::binary_input, 1, "entr\xE9" "e binaire fictive 1", 24},
    {Kind::binary_input, 2, "", 0},
    {Kind::binary_input, -1, "", 0},
    {Kind::binary_output, 0, "Ejection CD", 11},
    {Kind::binary_output, 1, "sortie binaire fictive 1", 24},
    {Kind::binary_output, 2, "", 0},
    {Kind::binary_output, kInt32Max, "", 0},
};

struct ApparatusText {
    const char *bytes;
    std::uint32_t count;
};
inline constexpr ApparatusText kDetail{"detail de l'appareillage fictif", 31};
inline constexpr ApparatusText kTitle{"titre Brizane", 13};

// Which platform service a row reaches.
enum class Service { none, tick_count, clock_second, clock_millisecond, caps_lock };
enum class Tray { none, open, close };

// Analog inputs with a fixed value: the default row k * 1.1 + 3, k unsigned.
struct AnalogInputRow {
    std::int32_t channel;
    double value;
    std::int32_t rounded;  // stdea / cea
};
inline constexpr AnalogInputRow kAnalogInputDefaults[] = {
    {4, 7.4, 7},
    {5, 8.5, 8},                               // the tie goes to the even neighbour
    {6, 9.600000000000001, 10},                // product and sum rounded separately
    {7, 10.700000000000001, 11},
    {10, 14.0, 14},
    {1000, 1103.0, 1103},
    {-1, 4724464027.5, kInt32Min},             // -1 counts as 4 294 967 295
    {kInt32Min, 2362232015.8, kInt32Min},
    {kInt32Max, 2362232014.7000003, kInt32Min},
};

// The live analog inputs and binary input 0.
struct LiveInputRow {
    Kind kind;
    std::int32_t channel;
    Service service;
};
inline constexpr LiveInputRow kLiveInputs[] = {
    {Kind::analog_input, 0, Service::tick_count},
    {Kind::analog_input, 1, Service::clock_second},
    {Kind::analog_input, 2, Service::clock_millisecond},
    {Kind::analog_input, 3, Service::caps_lock},
    {Kind::binary_input, 0, Service::caps_lock},
};

// 4.444, the value every write to analog output 0 returns.
inline constexpr double kTrayChannelResult = 4.444;

// Analog output writes with a double value (stdsad / csad / the all-double forms).
struct AnalogOutputRow {
    std::int32_t channel;
    double value;
    double result;
    Tray tray;
};
inline constexpr AnalogOutputRow kAnalogOutputs[] = {
    {0, 1.0, kTrayChannelResult, Tray::open},
    {0, 0.9, kTrayChannelResult, Tray::close},           // strictly greater opens
    {0, 0.9000001, kTrayChannelResult, Tray::open},
    {0, 0.0, kTrayChannelResult, Tray::close},
    {0, -5.0, kTrayChannelResult, Tray::close},
    {0, 1e300, kTrayChannelResult, Tray::open},
    {1, 123.0, 1.0, Tray::none},
    {7, -3.0, 14.0, Tray::none},
    {2, 0.0, 4.0, Tray::none},
    {-1, 1.0, 8589934590.0, Tray::none},
    {kInt32Min, 1.0, 4294967296.0, Tray::none},
    {kInt32Max, 1.0, 4294967294.0, Tray::none},
};

// stdsa / csa: v widened unsigned, the result rounded to int32.
struct AnalogOutputIntegerRow {
    std::int32_t channel;
    std::int32_t value;
    std::int32_t result;
    Tray tray;
};
inline constexpr AnalogOutputIntegerRow kAnalogOutputIntegers[] = {
    {0, 1, 4, Tray::open},
    {0, 0, 4, Tray::close},
    {0, 2, 4, Tray::open},
    {0, -1, 4, Tray::open},       // 4 294 967 295.0 > 0.9
    {1, 77, 1, Tray::none},
    {3, -9, 6, Tray::none},
    {1073741824, 5, kInt32Min, Tray::none},   // 2 147 483 648.0 does not fit
    {-1, 0, kInt32Min, Tray::none},
};

struct BinaryInputRow {
    std::int32_t channel;
    std::int32_t value;
};
inline constexpr BinaryInputRow kBinaryInputDefaults[] = {
    {1, 1}, {2, 0}, {3, 0}, {-1, 0}, {kInt32Min, 0}, {kInt32Max, 0},
};

struct BinaryOutputRow {
    std::int32_t channel;
    std::int32_t value;
    std::int32_t result;
    Tray tray;
};
inline constexpr BinaryOutputRow kBinaryOutputs[] = {
    {0, 1, 1, Tray::open},
    {0, 2, 2, Tray::close},
    {0, -1, -1, Tray::close},
    {0, 0, 0, Tray::close},
    {1, 5, 5, Tray::none},
    {9, -5, -5, Tray::none},
    {kInt32Min, kInt32Max, kInt32Max, Tray::none},
};

// All-double binary output writes: both arguments rounded, result widened unsigned.
struct BinaryOutputDoubleRow {
    double channel;
    double value;
    double result;
    Tray tray;
};
inline constexpr BinaryOutputDoubleRow kBinaryOutputDoubles[] = {
    {0.0, 1.4, 1.0, Tray::open},
    {0.0, 0.6, 1.0, Tray::open},
    {0.0, 0.5, 0.0, Tray::close},
    {0.0, 1.5, 2.0, Tray::close},
    {0.0, -1.0, 4294967295.0, Tray::close},
    {-0.4, 1.0, 1.0, Tray::open},
    {4.0, 2.5, 2.0, Tray::none},
    {1.0, 3e9, 2147483648.0, Tray::none},   // 3e9 does not fit: INT32_MIN, widened
};

// to_int32 on its own: nearest, ties to even, INT32_MIN when it does not fit.
// NaNs and infinities are given by their bits in kSpecialToInt32Bits.
struct ToInt32Row {
    double x;
    std::int32_t expected;
};
inline constexpr ToInt32Row kToInt32[] = {
    {0.0, 0}, {-0.0, 0}, {0.4, 0}, {0.5, 0}, {0.6, 1}, {1.5, 2}, {2.5, 2}, {3.5, 4},
    {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-0.6, -1},
    {0.49999999999999994, 0},                 // largest double below 0.5
    {4.9406564584124654e-324, 0},             // smallest denormal
    {-2.2250738585072009e-308, 0},            // largest denormal, negative
    {2147483647.0, kInt32Max}, {2147483647.4, kInt32Max},
    {2147483647.5, kInt32Min},                // rounds to 2^31: does not fit
    {2147483648.0, kInt32Min},
    {-2147483648.0, kInt32Min}, {-2147483648.5, kInt32Min},   // ties to even: -2^31 fits
    {-2147483648.5000002, kInt32Min},
    {-2147483647.5, kInt32Min},               // tie to the even -2^31
    {-2147483646.5, -2147483646},
    {4503599627370495.5, kInt32Min},          // 2^52 - 0.5
    {4503599627370496.0, kInt32Min},          // 2^52
    {1e10, kInt32Min}, {-1e10, kInt32Min}, {1e300, kInt32Min},
    {1073741824.5, 1073741824}, {1073741825.5, 1073741826},
    {123456.49999999999, 123456},
};

struct SpecialBitsRow {
    std::uint64_t bits;
    const char *what;
};
// Bit patterns that no arithmetic may turn into a floating-point exception.
inline constexpr SpecialBitsRow kSpecialDoubles[] = {
    {0x7FF8000000000000, "quiet NaN"},
    {0xFFF8000000000000, "negative quiet NaN"},
    {0x7FF0000000000001, "signaling NaN"},
    {0xFFF4000000000000, "negative signaling NaN"},
    {0x7FFFFFFFFFFFFFFF, "NaN, all payload bits"},
    {0x7FF0000000000000, "+infinity"},
    {0xFFF0000000000000, "-infinity"},
};

// widen_unsigned: the 32-bit pattern read as unsigned.
struct WidenRow {
    std::int32_t n;
    double expected;
};
inline constexpr WidenRow kWidenUnsigned[] = {
    {0, 0.0}, {1, 1.0}, {-1, 4294967295.0}, {kInt32Max, 2147483647.0},
    {kInt32Min, 2147483648.0}, {16777217, 16777217.0}, {-16777217, 4278190079.0},
};

// Channel numbers of the all-double forms and the channel they select.
struct DoubleChannelRow {
    double channel;
    std::int32_t selects;
};
inline constexpr DoubleChannelRow kDoubleChannels[] = {
    {0.5, 0}, {0.6, 1}, {1.5, 2}, {2.5, 2}, {-0.4, 0}, {3.0, 3}, {2.9999, 3},
    {1e10, kInt32Min}, {-1e10, kInt32Min},
};
// clang-format on

}  // namespace redivu::expect
