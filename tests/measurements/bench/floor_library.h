// The empty exported functions of floor_library.cpp.
#pragma once

#include <cstdint>

extern "C" {
std::int32_t floor_int_to_int(std::int32_t k);
double floor_double_to_double(double k);
const char *floor_none_to_text();
}
