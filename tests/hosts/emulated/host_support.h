// Small helpers the emulated-host tests share: reading a text result back
// from guest memory, describing an outcome in a failure message, and handing
// a call's frame to the rules in tests/support/calls/call_frame.h.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "exports/export_list.h"
#include "tests/hosts/emulated/host/arguments_from_row.h"
#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/support/calls/call_frame.h"

namespace redivu::emulated::testing {

using export_list::Export;
using export_list::Parameter;
using export_list::Result;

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
inline std::string comparable_result(EmulatedHost &host, const Export &signature, const CallOutcome &outcome) {
    switch (signature.result) {
        case Result::int32: return "int " + std::to_string(static_cast<std::int32_t>(outcome.eax));
        case Result::real:
            return "double bits " + std::to_string(outcome.st0_bits) + (outcome.st0_exact ? "" : " (inexact)");
        case Result::constant_text:
        case Result::text_copy: return "text \"" + read_text(host, outcome.eax).bytes + "\"";
    }
    return {};
}

// Builds the arguments of `signature` from one int32 channel, an int32 value
// and a double value (each used where the signature takes that type).
inline Arguments arguments_for(const Export &signature, double channel, double value) {
    const auto number = [channel, value](std::size_t i) { return i == 0 ? channel : value; };
    return arguments_from_row<Arguments>(signature, number, number);
}

// The frame a caller saw, in the form the shared rules read.
inline call_frame::ObservedFrame observed_frame(const CallOutcome &outcome) {
    call_frame::ObservedFrame frame;
    frame.bytes_removed = outcome.bytes_removed;
    frame.registers = {
        {"ebx", outcome.ebx_kept}, {"esi", outcome.esi_kept}, {"edi", outcome.edi_kept}, {"ebp", outcome.ebp_kept}};
    frame.x87_status_before = outcome.x87_status_before;
    frame.x87_status_after = outcome.x87_status_after;
    frame.tags_observed = true;
    frame.x87_tags_after = outcome.x87_tags_after;
    return frame;
}

}  // namespace redivu::emulated::testing

namespace redivu::export_list {

// For parameterized test names: the export's name, not its bytes.
inline void PrintTo(const Export &e, std::ostream *out) { *out << e.name; }

}  // namespace redivu::export_list
