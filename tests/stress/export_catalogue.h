// The 44 exports as data: name, the function itself and what its text result
// is, so that tests can call every one of them in any order.
#pragma once

#include <cstdint>
#include <variant>

#include "redivu_syst_Kv.h"

namespace redivu::catalogue {

using IntToDouble = double (*)(std::int32_t);
using IntToInt = std::int32_t (*)(std::int32_t);
using IntToText = const char *(*)(std::int32_t);
using IntDoubleToDouble = double (*)(std::int32_t, double);
using IntIntToInt = std::int32_t (*)(std::int32_t, std::int32_t);
using NoneToText = const char *(*)();
using DoubleToDouble = double (*)(double);
using DoubleToText = const char *(*)(double);
using DoubleDoubleToDouble = double (*)(double, double);

using Function = std::variant<IntToDouble, IntToInt, IntToText, IntDoubleToDouble, IntIntToInt,
                              NoneToText, DoubleToDouble, DoubleToText, DoubleDoubleToDouble>;

// Constant texts keep one address for the life of the library; copies get a
// fresh slot of the ring on every call.
enum class Text { none, constant, copy };

// One export as a test sees it. The active alternative of the variant follows from the function's
// own signature, so a caller visits it to learn which arguments to pass. The text kind is stated
// by hand because the name does not give it: stdnsad is marked constant, stdnsa a copy.
struct Export {
    const char *name;
    Function function;
    Text text;
};

// The string and the function beside it are paired by hand and nothing here compares them, so a
// new row must carry the same identifier in both. Each function converts to the alternative with
// its exact pointer type, and a signature absent from Function does not compile. A text marked
// copy can be compared by its bytes only, a constant one by its address as well.
inline constexpr Export kExports[] = {
    {"stdead", stdead, Text::none},
    {"stdea", stdea, Text::none},
    {"stdnead", stdnead, Text::constant},
    {"stdnea", stdnea, Text::none},
    {"stdsad", stdsad, Text::none},
    {"stdsa", stdsa, Text::none},
    {"stdnsad", stdnsad, Text::constant},
    {"stdnsa", stdnsa, Text::copy},
    {"stdeb", stdeb, Text::none},
    {"stdneb", stdneb, Text::constant},
    {"stdsb", stdsb, Text::none},
    {"stdnsb", stdnsb, Text::constant},
    {"stddetail", stddetail, Text::constant},
    {"stdtitre", stdtitre, Text::constant},
    {"cead", cead, Text::none},
    {"cea", cea, Text::none},
    {"cnead", cnead, Text::copy},
    {"cnea", cnea, Text::none},
    {"csad", csad, Text::none},
    {"csa", csa, Text::none},
    {"cnsad", cnsad, Text::copy},
    {"cnsa", cnsa, Text::copy},
    {"ceb", ceb, Text::none},
    {"cneb", cneb, Text::copy},
    {"csb", csb, Text::none},
    {"cnsb", cnsb, Text::copy},
    {"cdetail", cdetail, Text::copy},
    {"ctitre", ctitre, Text::copy},
    {"stdeadouble", stdeadouble, Text::none},
    {"stdneadouble", stdneadouble, Text::copy},
    {"stdsadouble", stdsadouble, Text::none},
    {"stdnsadouble", stdnsadouble, Text::copy},
    {"stdebdouble", stdebdouble, Text::none},
    {"stdnebdouble", stdnebdouble, Text::copy},
    {"stdsbdouble", stdsbdouble, Text::none},
    {"stdnsbdouble", stdnsbdouble, Text::copy},
    {"ceadouble", ceadouble, Text::none},
    {"cneadouble", cneadouble, Text::copy},
    {"csadouble", csadouble, Text::none},
    {"cnsadouble", cnsadouble, Text::copy},
    {"cebdouble", cebdouble, Text::none},
    {"cnebdouble", cnebdouble, Text::copy},
    {"csbdouble", csbdouble, Text::none},
    {"cnsbdouble", cnsbdouble, Text::copy},
};

// Taken from the array itself, so loops bounded by it follow when a row is added.
inline constexpr std::size_t kExportCount = sizeof kExports / sizeof kExports[0];
// Compares the number of rows alone: adding or removing an export means changing its row and this
// number together.
static_assert(kExportCount == 44, "every export of the library, once");

}  // namespace redivu::catalogue
