// How the register conventions of the 64-bit machines place a call's
// arguments. An int32 fills only the lower half of its register: the upper
// half is left garbage, as a caller may leave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tests/hosts/emulated/host/register_call_types.h"

namespace redivu::emulated {

inline constexpr std::uint64_t kUpperArgumentGarbage = 0xDEADBEEF00000000;

// What an integer argument's register holds.
inline std::uint64_t integer_register_value(const RegisterArgument &argument) {
    return argument.kind == ArgumentKind::int32 ? kUpperArgumentGarbage | argument.bits : argument.bits;
}

// The conventions that count each kind's registers apart (AAPCS64, System V
// x86-64): the int32 and pointer arguments in the integer registers in turn,
// the doubles in the floating-point ones in turn. set_integer(n, value) and
// set_double(n, bits) write the n-th register of each kind.
template <class SetInteger, class SetDouble>
void place_by_kind(const RegisterArguments &arguments, std::size_t integer_registers, std::size_t double_registers,
                   SetInteger set_integer, SetDouble set_double) {
    std::size_t next_integer = 0;
    std::size_t next_double = 0;
    for (const RegisterArgument &argument : arguments.all()) {
        if (argument.kind == ArgumentKind::real) {
            if (next_double == double_registers)
                throw std::runtime_error("more than " + std::to_string(double_registers) + " double arguments");
            set_double(next_double++, argument.bits);
        } else {
            if (next_integer == integer_registers)
                throw std::runtime_error("more than " + std::to_string(integer_registers) + " integer arguments");
            set_integer(next_integer++, integer_register_value(argument));
        }
    }
}

}  // namespace redivu::emulated
