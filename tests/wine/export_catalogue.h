// The 44 exports as a host sees them: name, ordinal, calling convention,
// parameters, result, and the argument bytes a standard-call function removes
// on 32-bit Windows. Ordinals are the names' positions in byte order, from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace redivu::wine {

// Decides who clears the arguments off the 32-bit stack: the called function for standard, the
// caller for c.
enum class Convention { standard, c };
// none fills an unused position, so each row sets both fields. stack_bytes gives eight bytes to
// anything but none and int32, so a new kind needs its own case there.
enum class Parameter { none, int32, real };
enum class Result { int32, real, text };

// The name is a view and owns no characters; the rows of kExports point at string literals, which
// last for the whole program.
struct ExportRow {
    std::string_view name;
    std::uint16_t ordinal;
    Convention convention;
    Parameter first;
    Parameter second;
    Result result;

    // Each position counts on its own: csad gives 2, cea 1 and cdetail 0.
    int parameter_count() const {
        return (first != Parameter::none ? 1 : 0) + (second != Parameter::none ? 1 : 0);
    }
};

// Bytes a parameter takes on the 32-bit stack.
constexpr std::uint32_t stack_bytes(Parameter p) {
    return p == Parameter::none ? 0 : p == Parameter::int32 ? 4 : 8;
}

// The convention plays no part in the sum, so c rows get a size too. stdsad gives 4 + 8 = 12,
// stdsadouble 16 and stdtitre 0.
constexpr std::uint32_t argument_bytes(const ExportRow &row) {
    return stack_bytes(row.first) + stack_bytes(row.second);
}

// Short names for the table below only.
inline constexpr Convention kC = Convention::c;
inline constexpr Convention kStd = Convention::standard;
// Results and parameters are separate scoped enums, so kInt in the result column does not compile.
inline constexpr Result kIntResult = Result::int32;
inline constexpr Result kRealResult = Result::real;
inline constexpr Result kTextResult = Result::text;
inline constexpr Parameter kNone = Parameter::none;
inline constexpr Parameter kInt = Parameter::int32;
inline constexpr Parameter kReal = Parameter::real;

// Rows stand in ordinal order, each ordinal one above its index: cdetail at index 0 has 1,
// stdtitre at index 43 has 44. A name inserted in byte order shifts all later ordinals. With the
// size fixed, a row too many does not compile, while a missing one leaves a last row with an empty
// name and ordinal 0.
inline constexpr std::array<ExportRow, 44> kExports{{
    {"cdetail", 1, kC, kNone, kNone, kTextResult},
    {"cea", 2, kC, kInt, kNone, kIntResult},
    {"cead", 3, kC, kInt, kNone, kRealResult},
    {"ceadouble", 4, kC, kReal, kNone, kRealResult},
    {"ceb", 5, kC, kInt, kNone, kIntResult},
    {"cebdouble", 6, kC, kReal, kNone, kRealResult},
    {"cnea", 7, kC, kInt, kNone, kIntResult},
    {"cnead", 8, kC, kInt, kNone, kTextResult},
    {"cneadouble", 9, kC, kReal, kNone, kTextResult},
    {"cneb", 10, kC, kInt, kNone, kTextResult},
    {"cnebdouble", 11, kC, kReal, kNone, kTextResult},
    {"cnsa", 12, kC, kInt, kNone, kTextResult},
    {"cnsad", 13, kC, kInt, kNone, kTextResult},
    {"cnsadouble", 14, kC, kReal, kNone, kTextResult},
    {"cnsb", 15, kC, kInt, kNone, kTextResult},
    {"cnsbdouble", 16, kC, kReal, kNone, kTextResult},
    {"csa", 17, kC, kInt, kInt, kIntResult},
    {"csad", 18, kC, kInt, kReal, kRealResult},
    {"csadouble", 19, kC, kReal, kReal, kRealResult},
    {"csb", 20, kC, kInt, kInt, kIntResult},
    {"csbdouble", 21, kC, kReal, kReal, kRealResult},
    {"ctitre", 22, kC, kNone, kNone, kTextResult},
    {"stddetail", 23, kStd, kNone, kNone, kTextResult},
    {"stdea", 24, kStd, kInt, kNone, kIntResult},
    {"stdead", 25, kStd, kInt, kNone, kRealResult},
    {"stdeadouble", 26, kStd, kReal, kNone, kRealResult},
    {"stdeb", 27, kStd, kInt, kNone, kIntResult},
    {"stdebdouble", 28, kStd, kReal, kNone, kRealResult},
    {"stdnea", 29, kStd, kInt, kNone, kIntResult},
    {"stdnead", 30, kStd, kInt, kNone, kTextResult},
    {"stdneadouble", 31, kStd, kReal, kNone, kTextResult},
    {"stdneb", 32, kStd, kInt, kNone, kTextResult},
    {"stdnebdouble", 33, kStd, kReal, kNone, kTextResult},
    {"stdnsa", 34, kStd, kInt, kNone, kTextResult},
    {"stdnsad", 35, kStd, kInt, kNone, kTextResult},
    {"stdnsadouble", 36, kStd, kReal, kNone, kTextResult},
    {"stdnsb", 37, kStd, kInt, kNone, kTextResult},
    {"stdnsbdouble", 38, kStd, kReal, kNone, kTextResult},
    {"stdsa", 39, kStd, kInt, kInt, kIntResult},
    {"stdsad", 40, kStd, kInt, kReal, kRealResult},
    {"stdsadouble", 41, kStd, kReal, kReal, kRealResult},
    {"stdsb", 42, kStd, kInt, kInt, kIntResult},
    {"stdsbdouble", 43, kStd, kReal, kReal, kRealResult},
    {"stdtitre", 44, kStd, kNone, kNone, kTextResult},
}};

}  // namespace redivu::wine
