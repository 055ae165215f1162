// memcpy of the x86 and x64 DLLs, handed on to msvcrt's memmove. clang turns
// the number reader's big-integer copies, which the source writes as memmove
// (std::copy), into memcpy where it can tell the two buffers apart; defined
// here, the call stays inside the DLL and the import table stays what it has
// always been: memmove and memset of msvcrt, nothing more. memmove does all
// that memcpy promises. This file is compiled with -fno-builtin, so the
// compiler does not see memcpy's contract here and turn the body back into a
// call of memcpy.
#include <cstddef>

extern "C" {
void *memmove(void *destination, const void *source, std::size_t count);

void *memcpy(void *destination, const void *source, std::size_t count) { return memmove(destination, source, count); }
}
