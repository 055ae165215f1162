// The 44 exports as a caller sees them on 32-bit Windows: calling convention,
// argument types and result type, from the library's public header.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/call_types.h"

namespace redivu::emulated {

enum class ArgumentType { int32, float64 };
enum class ResultType { int32, float64, constant_text, text_copy };

struct ExportSignature {
    std::string_view name;
    Convention convention;
    int argument_count;
    ArgumentType arguments[2];
    ResultType result;

    std::int32_t argument_bytes() const;
    // Bytes the callee itself removes: all of them for standard call.
    std::int32_t bytes_removed_by_callee() const;
    bool returns_text() const { return result == ResultType::constant_text || result == ResultType::text_copy; }
};

std::span<const ExportSignature> all_exports();
const ExportSignature &signature_of(std::string_view name);

}  // namespace redivu::emulated
