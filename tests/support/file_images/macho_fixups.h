// The fixups of a Mach-O slice written as dyld's opcode streams
// (LC_DYLD_INFO_ONLY): the rebase stream decoded into the pointers that move
// with the image, and the bind, weak-bind and lazy-bind streams into the
// slots that take an imported symbol's address. Slices linked with chained
// fixups instead are refused by name: the library's toolchain writes opcode
// streams, and a reader that guessed at the other format would check nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/file_images/macho_image.h"

namespace redivu::macho {

enum class BindKind { plain, weak, lazy };

struct Rebase {
    std::uint64_t address;  // unslid address of an 8-byte pointer
};

struct Bind {
    BindKind kind;
    std::uint64_t address;         // unslid address of the 8-byte slot
    std::int64_t library_ordinal;  // 1 is the first dylib named; 0 and below are dyld's special ordinals
    std::string symbol;            // with its leading underscore
    std::int64_t addend;
    bool weak_import;
};

// Both throw std::runtime_error on an opcode they do not know, a pointer type
// other than a plain 64-bit pointer, a slot outside its segment, or a slice
// with chained fixups.
std::vector<Rebase> rebases_of(const MachOImage &image);
std::vector<Bind> binds_of(const MachOImage &image);

}  // namespace redivu::macho
