// What a test asks of one call into the library and what it gets back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/hosts/emulated/host/platform_fakes.h"
#include "tests/support/floating_point/hostile_floating_point.h"

namespace redivu::emulated {

// The floating-point state a well-behaved host runs with.
inline constexpr std::uint16_t kDefaultX87Control = hostile::kDefaultState.x87_control;
inline constexpr std::uint32_t kDefaultMxcsr = hostile::kDefaultState.mxcsr;

struct CallSetup {
    std::uint32_t entry_stack_offset = 0;  // ESP modulo 16 when the callee starts (return address on top)
    std::uint16_t x87_control = kDefaultX87Control;
    std::uint32_t mxcsr = kDefaultMxcsr;
    int thread = 0;
};

// A stack access of 8 bytes or more inside the callee's frame, as its address
// modulo 8 (the emulator reports a 16-byte access as two 8-byte ones). The
// library realigns the frames that hold doubles, so these must not move with
// the caller's alignment.
struct WideFrameAccess {
    std::uint32_t address_mod_8;
    std::uint32_t size;
    bool operator==(const WideFrameAccess &) const = default;
};

struct CallOutcome {
    std::uint32_t eax = 0;
    int x87_depth_change = 0;  // values the callee left on the x87 stack
    bool st0_exact = false;    // ST0 holds exactly a double (read when depth_change > 0)
    std::uint64_t st0_bits = 0;
    std::int32_t bytes_removed = 0;  // argument bytes the callee popped
    bool ebx_kept = false, esi_kept = false, edi_kept = false, ebp_kept = false;
    std::uint16_t x87_control_before = 0, x87_control_after = 0;
    std::uint16_t x87_status_before = 0, x87_status_after = 0;
    std::uint16_t x87_tags_after = 0;  // full tag word, 0b11 per empty register
    std::uint32_t mxcsr_before = 0, mxcsr_after = 0;
    std::uint64_t instructions = 0;
    std::uint64_t allocations = 0;
    std::vector<PlatformCall> platform_calls;
    std::vector<WideFrameAccess> wide_frame_accesses;  // only when the host watches frames

    double st0() const;
};

// Argument words as pushed: the first argument at the lowest address.
class Arguments {
public:
    Arguments() = default;
    Arguments &i32(std::int32_t value);
    Arguments &f64(double value);
    Arguments &f64_bits(std::uint64_t bits);
    Arguments &word(std::uint32_t value);
    const std::vector<std::uint32_t> &words() const { return words_; }

private:
    std::vector<std::uint32_t> words_;
};

}  // namespace redivu::emulated
