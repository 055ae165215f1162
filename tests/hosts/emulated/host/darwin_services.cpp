/*
 * Answers the library's Mac imports with stubs that take their readings from the test's fakes. The
 * library first asks dlopen for a framework handle, then dlsym for a function in it, and the
 * address it gets leads to another stub defined here. Clock, key and tray calls are recorded in
 * the fakes, while loading and array calls go to the log. The stubs read the settings at call
 * time, so a test can change the drive count or the missing symbols between calls.
 */
#include "tests/hosts/emulated/host/darwin_services.h"

#include <stdexcept>

#include "tests/hosts/emulated/host/guest_layout.h"
#include "tests/hosts/emulated/host/runtime_stubs.h"

namespace redivu::emulated {
namespace {

constexpr std::uint64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::uint64_t kMillisecondsPerSecond = 1000;
constexpr std::uint64_t kSecondsPerMinute = 60;
constexpr std::uint32_t kInvalidArgument = 22;  // EINVAL
constexpr std::uint64_t kStackGuard = 0x2F8A6C3D91E04B57;
// What dlopen hands back for each framework, and DRCopyDeviceArray for its array.
constexpr std::uint64_t kFrameworkHandles = 0x0F00000000000010;
constexpr std::uint64_t kDeviceArray = 0x0A00000000002000;
constexpr std::uint32_t kNoError = 0;
constexpr std::size_t kNameLimit = 1024;

struct Framework {
    const char *path;
    std::vector<std::string> symbols;
};

// The position in this list makes the handle: CoreGraphics gets 0x0F00000000000010,
// DiscRecording's ends in 11 and CoreFoundation's in 12.
const std::vector<Framework> &frameworks() {
    static const std::vector<Framework> list = {
        {darwin::kCoreGraphics, {"CGEventSourceFlagsState"}},
        {darwin::kDiscRecording, {"DRCopyDeviceArray", darwin::kOpenTray, darwin::kCloseTray}},
        {darwin::kCoreFoundation, {"CFArrayGetCount", "CFArrayGetValueAtIndex", "CFRelease"}},
    };
    return list;
}

// A path without a slash comes back whole, since npos + 1 wraps to 0.
std::string short_name(const std::string &path) { return path.substr(path.rfind('/') + 1); }

void fill_zero(GuestMachine &machine, std::uint64_t address, std::uint64_t size) {
    const std::vector<std::uint8_t> zeros(size, 0);
    if (size != 0) machine.write(address, zeros.data(), zeros.size());
}

}  // namespace

// The stubs keep references to this object, the stub table and the fakes, so all three must
// outlive the guest's calls. Run it before the library is loaded, which needs the data symbol
// addresses filled in here.
void DarwinServices::install(GuestMachine &machine, ImportStubs &stubs, PlatformFakes &fakes) {
    machine.map(layout::kDarwinData, layout::kPageSize, UC_PROT_READ | UC_PROT_WRITE);
    machine.write64(layout::kDarwinData, kStackGuard);
    data_symbols_["__stack_chk_guard"] = layout::kDarwinData;

    install_memory_stubs(stubs);
    for (const char *name : {"bzero", "__bzero"}) {
        stubs.define(name, 0, [](StubCall &call) { fill_zero(call.machine(), call.arg(0), call.arg(1)); });
    }
    stubs.define("__stack_chk_fail", 0, [&stubs](StubCall &) { stubs.fail("the library's stack guard failed"); });
    stubs.define("dyld_stub_binder", 0, [&stubs](StubCall &) {
        stubs.fail("a call reached dyld_stub_binder: a lazy pointer was left unbound");
    });

    stubs.define("clock_gettime", 0, [this, &fakes](StubCall &call) {
        const std::uint64_t clock = call.arg(0);
        const std::uint64_t destination = call.arg(1);
        std::uint64_t milliseconds = 0;
        PlatformCall record;
        record.clock_id = clock;
        if (clock == darwin::kClockMonotonic) {
            record.service = PlatformService::tick_count;
            // The wraps fill the bits above the tick count: 3 wraps and a tick count of 5 give
            // 12884901893 milliseconds, so a library that does not cut the value to 32 bits shows
            // a wrong reading.
            milliseconds = (monotonic_wraps << 32) + fakes.tick_count;
        } else if (clock == darwin::kClockRealtime) {
            record.service = PlatformService::system_time;
            milliseconds = (realtime_minutes * kSecondsPerMinute + fakes.system_time.second) * kMillisecondsPerSecond +
                           fakes.system_time.milliseconds;
        } else {
            record.service = PlatformService::other_clock;
            fakes.calls.push_back(record);
            call.set_result(kInvalidArgument);
            return;
        }
        fakes.calls.push_back(record);
        // 12884901893 milliseconds split into 12884901 seconds and 893 milliseconds, stored as
        // 893999999 nanoseconds with the default remainder. That stays below a full second as long
        // as the remainder is under a million.
        const std::uint64_t seconds = milliseconds / kMillisecondsPerSecond;
        const std::uint64_t nanoseconds =
            (milliseconds % kMillisecondsPerSecond) * kNanosecondsPerMillisecond + sub_millisecond_nanoseconds;
        call.machine().write64(destination, seconds);
        call.machine().write64(destination + 8, nanoseconds);
        call.set_result(kNoError);
    });

    stubs.define("dlopen", 0, [this](StubCall &call) {
        const std::string path = call.arg(0) == 0 ? "<null>" : call.machine().read_c_string(call.arg(0), kNameLimit);
        // Logged before the lookup, so failed attempts show too; a framework that is unknown or
        // marked missing gives a null handle.
        log.push_back({"dlopen " + path});
        std::uint64_t handle = 0;
        for (std::size_t i = 0; i < frameworks().size(); ++i) {
            if (path == frameworks()[i].path && missing_frameworks.count(path) == 0) handle = kFrameworkHandles + i;
        }
        call.set_pointer_result(handle);
    });
    stubs.define("dlsym", 0, [this, &stubs](StubCall &call) {
        const std::uint64_t handle = call.arg(0);
        const std::string name = call.machine().read_c_string(call.arg(1), kNameLimit);
        std::uint64_t address = 0;
        std::string library = "<unknown handle>";
        // A handle outside the list's range never indexes it: the name is logged under an unknown
        // handle and the result is null. A known one must also list the symbol, so asking
        // CoreGraphics for CFRelease fails.
        if (handle >= kFrameworkHandles && handle < kFrameworkHandles + frameworks().size()) {
            const Framework &framework = frameworks()[handle - kFrameworkHandles];
            library = short_name(framework.path);
            for (const std::string &symbol : framework.symbols) {
                if (symbol == name && missing_symbols.count(name) == 0) address = stubs.resolve(framework.path, name);
            }
        }
        log.push_back({"dlsym " + library + " " + name});
        call.set_pointer_result(address);
    });

    stubs.define("CGEventSourceFlagsState", 0, [this, &fakes](StubCall &call) {
        PlatformCall record;
        record.service = PlatformService::key_state;
        record.virtual_key = static_cast<std::uint32_t>(call.arg(0));
        fakes.calls.push_back(record);
        // Only the lowest bit of key_state counts, and the mask below keeps other_event_flags from
        // switching Caps Lock on by itself. The flags go back as a 64-bit value because a 32-bit
        // result may carry garbage above it.
        const std::uint64_t caps = (fakes.key_state & 1) != 0 ? darwin::kAlphaShiftFlag : 0;
        call.set_pointer_result(caps | (other_event_flags & ~darwin::kAlphaShiftFlag));
    });

    stubs.define("DRCopyDeviceArray", 0, [this](StubCall &call) {
        log.push_back({"DRCopyDeviceArray"});
        // Each copy adds one and each CFRelease takes one off, so a count other than zero after a
        // call means an array was kept or released twice.
        ++arrays_outstanding;
        call.set_pointer_result(kDeviceArray);
    });
    stubs.define("CFArrayGetCount", 0, [this](StubCall &call) {
        log.push_back({"CFArrayGetCount"});
        if (call.arg(0) != kDeviceArray) throw std::runtime_error("CFArrayGetCount of something not an array");
        call.set_pointer_result(drive_count);
    });
    stubs.define("CFArrayGetValueAtIndex", 0, [this](StubCall &call) {
        const std::uint64_t index = call.arg(1);
        log.push_back({"CFArrayGetValueAtIndex " + std::to_string(index)});
        if (call.arg(0) != kDeviceArray) throw std::runtime_error("CFArrayGetValueAtIndex of something not an array");
        if (index >= drive_count) throw std::runtime_error("CFArrayGetValueAtIndex past the array's end");
        call.set_pointer_result(darwin::kFirstDevice + index);
    });
    stubs.define("CFRelease", 0, [this](StubCall &call) {
        if (call.arg(0) != kDeviceArray) throw std::runtime_error("CFRelease of something the fakes never handed out");
        log.push_back({"CFRelease array"});
        --arrays_outstanding;
    });
    for (const char *command : {darwin::kOpenTray, darwin::kCloseTray}) {
        // The command name is captured by value, since the loop variable is gone when the stub
        // runs.
        stubs.define(command, 0, [&fakes, command](StubCall &call) {
            PlatformCall record;
            record.service = PlatformService::mci_command;
            record.command = command;
            record.window = call.arg(0);  // the device
            fakes.calls.push_back(record);
            call.set_result(kNoError);
        });
    }
}

}  // namespace redivu::emulated
