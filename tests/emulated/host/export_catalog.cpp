/*
 * A fixed table describes how each listed export is called on 32-bit x86, and the functions below
 * answer questions from it. A caller either walks the whole table or looks up one row by name,
 * then asks that row how many stack bytes its arguments take and how many of them the callee
 * removes. The table is constant, so the references and spans handed out stay valid for the whole
 * run.
 */
#include "host/export_catalog.h"

#include <stdexcept>
#include <string>

namespace redivu::emulated {
namespace {

using enum ArgumentType;
constexpr Convention kStd = Convention::standard;
constexpr Convention kC = Convention::c;
// Both enums have int32 and float64, so only ArgumentType's names can be brought in unqualified;
// result types go through these aliases.
constexpr ResultType kInt = ResultType::int32;
constexpr ResultType kDouble = ResultType::float64;
constexpr ResultType kConstant = ResultType::constant_text;
constexpr ResultType kCopy = ResultType::text_copy;

// Unused argument slots are zero-initialised and so read as int32; argument_count decides which
// ones are real. Convention does not determine the text kind: stdnead returns constant text,
// stdneadouble a copy.
constexpr ExportSignature kExports[] = {
    {"cdetail", kC, 0, {}, kCopy},
    {"cea", kC, 1, {int32}, kInt},
    {"cead", kC, 1, {int32}, kDouble},
    {"ceadouble", kC, 1, {float64}, kDouble},
    {"ceb", kC, 1, {int32}, kInt},
    {"cebdouble", kC, 1, {float64}, kDouble},
    {"cnea", kC, 1, {int32}, kInt},
    {"cnead", kC, 1, {int32}, kCopy},
    {"cneadouble", kC, 1, {float64}, kCopy},
    {"cneb", kC, 1, {int32}, kCopy},
    {"cnebdouble", kC, 1, {float64}, kCopy},
    {"cnsa", kC, 1, {int32}, kCopy},
    {"cnsad", kC, 1, {int32}, kCopy},
    {"cnsadouble", kC, 1, {float64}, kCopy},
    {"cnsb", kC, 1, {int32}, kCopy},
    {"cnsbdouble", kC, 1, {float64}, kCopy},
    {"csa", kC, 2, {int32, int32}, kInt},
    {"csad", kC, 2, {int32, float64}, kDouble},
    {"csadouble", kC, 2, {float64, float64}, kDouble},
    {"csb", kC, 2, {int32, int32}, kInt},
    {"csbdouble", kC, 2, {float64, float64}, kDouble},
    {"ctitre", kC, 0, {}, kCopy},
    {"stddetail", kStd, 0, {}, kConstant},
    {"stdea", kStd, 1, {int32}, kInt},
    {"stdead", kStd, 1, {int32}, kDouble},
    {"stdeadouble", kStd, 1, {float64}, kDouble},
    {"stdeb", kStd, 1, {int32}, kInt},
    {"stdebdouble", kStd, 1, {float64}, kDouble},
    {"stdnea", kStd, 1, {int32}, kInt},
    {"stdnead", kStd, 1, {int32}, kConstant},
    {"stdneadouble", kStd, 1, {float64}, kCopy},
    {"stdneb", kStd, 1, {int32}, kConstant},
    {"stdnebdouble", kStd, 1, {float64}, kCopy},
    {"stdnsa", kStd, 1, {int32}, kCopy},
    {"stdnsad", kStd, 1, {int32}, kConstant},
    {"stdnsadouble", kStd, 1, {float64}, kCopy},
    {"stdnsb", kStd, 1, {int32}, kConstant},
    {"stdnsbdouble", kStd, 1, {float64}, kCopy},
    {"stdsa", kStd, 2, {int32, int32}, kInt},
    {"stdsad", kStd, 2, {int32, float64}, kDouble},
    {"stdsadouble", kStd, 2, {float64, float64}, kDouble},
    {"stdsb", kStd, 2, {int32, int32}, kInt},
    {"stdsbdouble", kStd, 2, {float64, float64}, kDouble},
    {"stdtitre", kStd, 0, {}, kConstant},
};

}  // namespace

// Sizes are stack bytes: stdsad takes an int32 and a float64, so 4 + 8 = 12.
std::int32_t ExportSignature::argument_bytes() const {
    std::int32_t bytes = 0;
    for (int i = 0; i < argument_count; ++i) bytes += arguments[i] == int32 ? 4 : 8;
    return bytes;
}

// For the same argument types, stdsad gives 12 and csad gives 0, because a cdecl caller cleans up
// the stack itself.
std::int32_t ExportSignature::bytes_removed_by_callee() const {
    return convention == Convention::standard ? argument_bytes() : 0;
}

std::span<const ExportSignature> all_exports() { return kExports; }

// The match is exact and case-sensitive; an unknown name throws, so no null result needs handling.
const ExportSignature &signature_of(std::string_view name) {
    for (const ExportSignature &signature : kExports) {
        if (signature.name == name) return signature;
    }
    throw std::runtime_error("no export named " + std::string(name));
}

}  // namespace redivu::emulated
