// The libraries an ELF file names in its dynamic section (DT_NEEDED), found
// through its PT_DYNAMIC program header and the string table that section
// names. The file's offsets and sizes are never trusted: each is checked
// against what was read, and each read is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace redivu::probe {

// Up to `size` bytes of a file from `offset`: fewer, or none, past its end.
using ReadAt = std::function<std::vector<unsigned char>(std::uint64_t offset, std::size_t size)>;

// The DT_NEEDED names of the ELF file whose header is `head`, in the order
// the file gives them; what lies beyond `head` is read through `read_at`.
// Empty when the file has no dynamic section, or it cannot be followed.
std::vector<std::string> elf_needed_libraries(std::span<const unsigned char> head, const ReadAt &read_at);

}  // namespace redivu::probe
