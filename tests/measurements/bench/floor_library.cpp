// Empty exported functions in a shared object of their own: a call of one of
// them is the least any export of the library can cost (a call through the
// procedure linkage table, the arguments in registers, a return).
#include "tests/measurements/bench/floor_library.h"

extern "C" {

__attribute__((visibility("default"))) std::int32_t floor_int_to_int(std::int32_t k) { return k; }
__attribute__((visibility("default"))) double floor_double_to_double(double k) { return k; }
__attribute__((visibility("default"))) const char *floor_none_to_text() { return nullptr; }

}  // extern "C"
