// The processor's floating-point control register, read and written by its
// own instructions (glibc's <fpu_control.h> does the same; musl has no such
// header): the x87 control word on x86, FPCR on aarch64, FPSCR on 32-bit ARM.
#pragma once

#include <cstdint>

namespace redivu::control_registers {

#if defined(__x86_64__) || defined(__i386__)
inline std::uint16_t x87_control_word() {
    std::uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

inline void set_x87_control_word(std::uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }
#elif defined(__aarch64__)
inline std::uint32_t arm_floating_point_control() {
    std::uint64_t value = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return static_cast<std::uint32_t>(value);
}

inline void set_arm_floating_point_control(std::uint32_t value) {
    const std::uint64_t wide = value;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(wide));
}
#elif defined(__arm__)
inline std::uint32_t arm_floating_point_control() {
    std::uint32_t value = 0;
    __asm__ __volatile__("vmrs %0, fpscr" : "=r"(value));
    return value;
}

inline void set_arm_floating_point_control(std::uint32_t value) {
    __asm__ __volatile__("vmsr fpscr, %0" : : "r"(value));
}
#endif

}  // namespace redivu::control_registers
