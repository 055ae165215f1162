// Small helpers the emulated-host tests share: reading a text result back
// from guest memory and describing an outcome in a failure message.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "host/emulated_host.h"
#include "host/export_catalog.h"

namespace redivu::emulated::testing {

// Longest text any export may return, with generous room.
inline constexpr std::size_t kTextLimit = 4096;

struct GuestText {
    std::uint32_t address;
    std::string bytes;
    std::uint32_t count;  // the 32-bit count just before the first byte
};

inline GuestText read_text(EmulatedHost &host, std::uint32_t address) {
    return {address, host.machine().read_c_string(address, kTextLimit), host.machine().read32(address - 4)};
}

// A result a caller can compare across calls: the int32, the double's bits or
// the text's bytes (not its address, which changes from copy to copy).
inline std::string comparable_result(EmulatedHost &host, const ExportSignature &signature,
                                     const CallOutcome &outcome) {
    switch (signature.result) {
    case ResultType::int32:
        return "int " + std::to_string(static_cast<std::int32_t>(outcome.eax));
    case ResultType::float64:
        return "double bits " + std::to_string(outcome.st0_bits) + (outcome.st0_exact ? "" : " (inexact)");
    case ResultType::constant_text:
    case ResultType::text_copy:
        return "text \"" + read_text(host, outcome.eax).bytes + "\"";
    }
    return {};
}

// Builds the arguments of `signature` from one int32 channel, an int32 value
// and a double value (each used where the signature takes that type).
inline Arguments arguments_for(const ExportSignature &signature, double channel, double value) {
    Arguments arguments;
    for (int i = 0; i < signature.argument_count; ++i) {
        const double number = i == 0 ? channel : value;
        if (signature.arguments[i] == ArgumentType::int32) {
            arguments.i32(static_cast<std::int32_t>(number));
        } else {
            arguments.f64(number);
        }
    }
    return arguments;
}

}  // namespace redivu::emulated::testing
