// What the tests of the host's 64-bit machines (the ARM64 DLL, the Mac
// library's slices, the x64 DLL they are compared with) do alike with what a
// call gave back: its result handed to the expectation model, its result in a
// form two calls or two libraries are compared by, the platform calls a row
// should have made, and the registers a call should have kept.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exports/export_list.h"
#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectation_model.h"

namespace redivu::emulated {

// The most bytes of a text read back from the guest.
inline constexpr std::size_t kTextLimit = 4096;

// A call's result registers: the integer one (x0, rax) and the bits of the
// double one (d0, the low double of xmm0).
struct ResultRegisters {
    std::uint64_t integer = 0;
    std::uint64_t double_bits = 0;

    std::int32_t int32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(integer)); }
    double real() const { return std::bit_cast<double>(double_bits); }
};

// A text the library handed out, copied with its count and NUL so that the
// model's checks read it as they read a text in this process.
class CopiedText {
public:
    CopiedText(GuestMachine &machine, std::uint64_t address) {
        const std::string bytes = machine.read_c_string(address, kTextLimit);
        const std::uint32_t count = machine.read32(address - sizeof(std::uint32_t));
        buffer_ = std::make_unique<char[]>(sizeof count + bytes.size() + 1);
        std::memcpy(buffer_.get(), &count, sizeof count);
        std::memcpy(buffer_.get() + sizeof count, bytes.c_str(), bytes.size() + 1);
    }
    const char *text() const { return buffer_.get() + sizeof(std::uint32_t); }

private:
    std::unique_ptr<char[]> buffer_;
};

// Empty when the result is what the model expects; else what differs.
inline std::string mismatch(EmulatedHost &host, const export_list::Export &row, const ResultRegisters &result,
                            const model::Expected &expected) {
    switch (row.result) {
        case export_list::Result::real: return model::mismatch(row, calls::outcome_of(result.real()), expected);
        case export_list::Result::int32: return model::mismatch(row, calls::outcome_of(result.int32()), expected);
        case export_list::Result::constant_text:
        case export_list::Result::text_copy: break;
    }
    const CopiedText text(host.guest(), result.integer);
    return model::mismatch(row, calls::outcome_of(text.text()), expected);
}

// The result as a text two calls' or two libraries' results can be compared
// by: the int32, the double's bits or the text itself (not its address).
inline std::string comparable(EmulatedHost &host, const export_list::Export &row, const ResultRegisters &result) {
    switch (row.result) {
        case export_list::Result::real: return "double bits " + std::to_string(result.double_bits);
        case export_list::Result::int32: return "int " + std::to_string(result.int32());
        case export_list::Result::constant_text:
        case export_list::Result::text_copy: break;
    }
    return "text \"" + host.guest().read_c_string(result.integer, kTextLimit) + "\"";
}

// Checks the one reading or the one tray command of a call, adding a line to
// findings for each thing that is not as the model expects.
using PlatformCallCheck =
    std::function<void(const PlatformCall &call, const model::Expected &expected, std::vector<std::string> &findings)>;

// What the calls a row made to the platform should be, one finding a line:
// one reading where the model names a service, one tray command where it
// sends one, and nothing else; each checked by the platform's own rule.
inline std::vector<std::string> platform_findings(const std::vector<PlatformCall> &calls,
                                                  const model::Expected &expected,
                                                  const PlatformCallCheck &check_reading,
                                                  const PlatformCallCheck &check_command) {
    std::vector<std::string> findings;
    std::vector<PlatformCall> readings;
    std::vector<PlatformCall> commands;
    for (const PlatformCall &call : calls) {
        (call.service == PlatformService::mci_command ? commands : readings).push_back(call);
    }
    const std::size_t wanted_readings = expected.service == expect::Service::none ? 0 : 1;
    if (readings.size() != wanted_readings) {
        findings.push_back(std::to_string(readings.size()) + " readings, expected " + std::to_string(wanted_readings));
    } else if (wanted_readings == 1) {
        check_reading(readings[0], expected, findings);
    }
    const std::size_t wanted_commands = expected.tray == expect::Tray::none ? 0 : 1;
    if (commands.size() != wanted_commands) {
        findings.push_back(std::to_string(commands.size()) + " tray commands, expected " +
                           std::to_string(wanted_commands));
    } else if (wanted_commands == 1) {
        check_command(commands[0], expected, findings);
    }
    return findings;
}

// What else one call of an every-export test did wrong, one finding a line:
// its platform calls (platform_findings) and each register the convention has
// a function preserve that it changed. Outcome: Arm64Outcome or MacOutcome.
template <typename Outcome>
std::vector<std::string> call_findings(const Outcome &outcome, const model::Expected &expected,
                                       const PlatformCallCheck &check_reading, const PlatformCallCheck &check_command) {
    std::vector<std::string> findings =
        platform_findings(outcome.platform_calls, expected, check_reading, check_command);
    for (const std::string &name : outcome.registers_changed) findings.push_back(name + " not preserved");
    return findings;
}

}  // namespace redivu::emulated
