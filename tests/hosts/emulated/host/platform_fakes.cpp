/*
 * Stands in for the time, keyboard and media functions a Windows library imports. Each handler
 * appends a record to one shared list, in call order, and answers from the public fields as they
 * are at that moment, so a test can change an answer between calls. The handlers hold a pointer to
 * this object, which must therefore stay in place while the stubs can be called.
 */
#include "tests/hosts/emulated/host/platform_fakes.h"

namespace redivu::emulated {
namespace {

// Longest command string read back from the guest.
constexpr std::size_t kCommandLimit = 4096;
// What the device would answer in the reply buffer; the library ignores it.
constexpr char kReply[] = "ok";

PlatformCall record_of(PlatformService service) {
    PlatformCall record;
    record.service = service;
    return record;
}

}  // namespace

void PlatformFakes::install(ImportStubs &stubs) {
    // The number is the byte size of a stdcall function's arguments, 4 for each: mciSendStringA
    // has four and gives 16.
    stubs.define("GetTickCount", 0, [this](StubCall &call) {
        calls.push_back(record_of(PlatformService::tick_count));
        call.set_result(tick_count);
    });
    stubs.define("GetSystemTime", 4, [this](StubCall &call) {
        calls.push_back(record_of(PlatformService::system_time));
        call.machine().write(call.arg(0), &system_time, sizeof system_time);
    });
    stubs.define("GetKeyState", 4, [this](StubCall &call) {
        PlatformCall record = record_of(PlatformService::key_state);
        record.virtual_key = call.arg(0);
        calls.push_back(record);
        // Widened through a signed 16-bit value, so 0x8000 (key down) is returned as 0xFFFF8000
        // and tests as negative.
        call.set_result(static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(key_state))));
    });
    stubs.define("mciSendStringA", 16, [this](StubCall &call) {
        PlatformCall record = record_of(PlatformService::mci_command);
        record.command = call.machine().read_c_string(call.arg(0), kCommandLimit);
        const std::uint32_t reply = call.arg(1);
        record.reply_buffer_present = reply != 0;
        record.reply_length = call.arg(2);
        record.window = call.arg(3);
        calls.push_back(record);
        // The reply takes 3 bytes with its terminator. A null buffer or a length below 3 leaves
        // guest memory untouched.
        if (reply != 0 && record.reply_length >= sizeof kReply) call.machine().write(reply, kReply, sizeof kReply);
        call.set_result(mci_result);
    });
}

}  // namespace redivu::emulated
