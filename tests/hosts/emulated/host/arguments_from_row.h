// A call's arguments from an export's row, for either kind of argument list
// (stack slots for the 32-bit machine, registers for the 64-bit ones).
#pragma once

#include <cstddef>
#include <cstdint>

#include "exports/export_list.h"

namespace redivu::emulated {

// Position i takes integer(i) where the row has an int32 and real(i) where it
// has a double.
template <typename ArgumentList, typename Integer, typename Real>
ArgumentList arguments_from_row(const export_list::Export &row, Integer integer, Real real) {
    ArgumentList list;
    for (std::size_t i = 0; i < row.parameter_count; ++i) {
        if (row.parameters[i] == export_list::Parameter::int32) {
            list.i32(static_cast<std::int32_t>(integer(i)));
        } else {
            list.f64(static_cast<double>(real(i)));
        }
    }
    return list;
}

}  // namespace redivu::emulated
