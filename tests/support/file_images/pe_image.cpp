/*
 * Lays a PE file out in one zero-filled buffer indexed by relative virtual address (RVA) and
 * decodes its tables from there. from_file is the only part that works in file offsets: it reads
 * the headers, then copies them and each section to their places. No relocations are applied and
 * no import slots filled, so the buffer holds what the linker wrote. The export, import,
 * relocation and TLS queries start from their data directory and decode again on each call,
 * reading through bounds-checked accessors that throw when an RVA leaves the image.
 */
#include "tests/support/file_images/pe_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace redivu::pe {
namespace {

// The DOS header keeps the file offset of the PE signature here.
constexpr std::uint32_t kDosNewHeaderOffset = 0x3C;
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kOptionalHeaderMagicPe32 = 0x010B;
constexpr std::uint16_t kOptionalHeaderMagicPe32Plus = 0x020B;
constexpr std::uint32_t kFileHeaderSize = 20;
constexpr std::uint32_t kSectionHeaderSize = 40;
// PE32+ widens the image base and the four stack and heap sizes to 64 bits,
// drops the base of data, and so moves the directories 16 bytes on.
constexpr std::uint32_t kOptionalDirectoryCountOffset = 92;
// Counted from the start of the optional header for PE32; with the shift below, the directories of
// a PE32+ file start at 112.
constexpr std::uint32_t kOptionalDirectoriesOffset = 96;
constexpr std::uint32_t kPe32PlusDirectoryShift = 16;
constexpr std::uint32_t kDirectoryEntrySize = 8;
constexpr std::uint32_t kImportDescriptorSize = 20;
// The top bit of an import entry: in PE32+ that is the top bit of the entry's upper 32-bit half.
constexpr std::uint32_t kOrdinalFlag = 0x80000000;
constexpr std::uint16_t kRelocationAbsolute = 0;
constexpr std::uint16_t kRelocationHighLow = 3;
constexpr std::uint16_t kRelocationDir64 = 10;

// Copies the bytes because the offset need not be aligned for a 32-bit load. The value is right on
// a little-endian host, which matches the file's byte order.
std::uint32_t le32(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error("PE file truncated");
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::uint16_t le16(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    if (at + 2 > bytes.size()) throw std::runtime_error("PE file truncated");
    std::uint16_t value;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

}  // namespace

PeImage PeImage::from_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};

    const std::uint32_t pe = le32(file, kDosNewHeaderOffset);
    if (le32(file, pe) != kPeSignature) throw std::runtime_error(path + ": no PE signature");
    const std::uint32_t file_header = pe + 4;
    const std::uint32_t optional = file_header + kFileHeaderSize;

    PeImage image;
    image.machine_ = le16(file, file_header);
    const std::uint16_t section_count = le16(file, file_header + 2);
    const std::uint16_t optional_size = le16(file, file_header + 16);
    image.characteristics_ = le16(file, file_header + 18);
    const std::uint16_t magic = le16(file, optional);
    if (magic != kOptionalHeaderMagicPe32 && magic != kOptionalHeaderMagicPe32Plus)
        throw std::runtime_error(path + ": neither PE32 nor PE32+");
    image.pe32_plus_ = magic == kOptionalHeaderMagicPe32Plus;
    const std::uint32_t shift = image.pe32_plus_ ? kPe32PlusDirectoryShift : 0;
    image.entry_rva_ = le32(file, optional + 16);
    // PE32+ stores the base as 8 bytes at 24, low half first: 0x80000000 and then 1 give
    // 0x180000000. PE32 has its base of data at 24 and a 4-byte image base at 28.
    image.image_base_ = image.pe32_plus_ ? le32(file, optional + 24) | std::uint64_t{le32(file, optional + 28)} << 32
                                         : le32(file, optional + 28);
    // The wider base takes exactly the room of the dropped field, so from here up to the stack
    // sizes both formats agree and no shift is needed.
    const std::uint32_t size_of_image = le32(file, optional + 56);
    const std::uint32_t size_of_headers = le32(file, optional + 60);
    image.dll_characteristics_ = le16(file, optional + 70);
    const std::uint32_t directory_count = le32(file, optional + shift + kOptionalDirectoryCountOffset);
    // The file decides how many directories there are, so each query compares its index with the
    // size of directories_ before using it.
    for (std::uint32_t i = 0; i < directory_count; ++i) {
        const std::uint32_t at = optional + shift + kOptionalDirectoriesOffset + i * kDirectoryEntrySize;
        image.directories_.push_back({le32(file, at), le32(file, at + 4)});
    }

    // Starts as zeros, so gaps between sections and tails without file data read as zero, as in a
    // loaded image.
    image.mapped_.assign(size_of_image, 0);
    if (size_of_headers > file.size() || size_of_headers > size_of_image)
        throw std::runtime_error(path + ": headers out of range");
    std::memcpy(image.mapped_.data(), file.data(), size_of_headers);

    // Found through the stated size of the optional header, not by counting directories.
    const std::uint32_t section_table = optional + optional_size;
    for (std::uint16_t i = 0; i < section_count; ++i) {
        const std::uint32_t at = section_table + i * kSectionHeaderSize;
        // A name of exactly 8 characters, such as ".textbss", has no terminator in the file; the
        // ninth byte supplies it.
        char name[9] = {};
        if (at + kSectionHeaderSize > file.size()) throw std::runtime_error(path + ": section table truncated");
        std::memcpy(name, file.data() + at, 8);
        // The file stores the virtual size (at 8) before the RVA (at 12), the reverse of the
        // struct's order.
        PeSection section{name, le32(file, at + 12), le32(file, at + 8), le32(file, at + 36)};
        const std::uint32_t raw_size = le32(file, at + 16);
        const std::uint32_t raw_offset = le32(file, at + 20);
        // File data is padded to the file alignment and can exceed the virtual size: of 0x200 raw
        // bytes for a virtual size of 0x1A4, 0x1A4 are copied. With 0x200 raw and 0x1000 virtual,
        // 0x200 are copied and 0xE00 stay zero.
        const std::uint32_t copied = std::min(raw_size, section.virtual_size);
        if (raw_offset + copied > file.size() || section.rva + copied > size_of_image)
            throw std::runtime_error(path + ": section " + section.name + " out of range");
        std::memcpy(image.mapped_.data() + section.rva, file.data() + raw_offset, copied);
        image.sections_.push_back(section);
    }
    return image;
}

void PeImage::check_range(std::uint32_t rva, std::uint32_t size) const {
    // Added in 64 bits so that a high RVA cannot wrap into range: 0xFFFFFFFE + 4 is 0x100000002,
    // larger than any image.
    if (static_cast<std::uint64_t>(rva) + size > mapped_.size())
        throw std::runtime_error("RVA out of the image: " + std::to_string(rva));
}

std::uint32_t PeImage::read32(std::uint32_t rva) const {
    check_range(rva, 4);
    return le32(mapped_, rva);
}

std::uint16_t PeImage::read16(std::uint32_t rva) const {
    check_range(rva, 2);
    return le16(mapped_, rva);
}

std::string PeImage::read_string(std::uint32_t rva) const {
    std::string text;
    // Each byte is checked, so a string without a terminator ends in an exception at the end of
    // the image.
    for (std::uint32_t at = rva;; ++at) {
        check_range(at, 1);
        if (mapped_[at] == 0) return text;
        text.push_back(static_cast<char>(mapped_[at]));
    }
}

// The first section that covers the RVA decides. An RVA in the headers or in a gap belongs to no
// section and counts as not executable.
bool PeImage::is_executable_rva(std::uint32_t rva) const {
    for (const PeSection &section : sections_) {
        if (rva >= section.rva && rva < section.rva + section.virtual_size)
            return (section.characteristics & kSectionExecutable) != 0;
    }
    return false;
}

// Walks blocks of a page RVA, a block size and 2-byte entries, and returns the places in table
// order. An entry holds its type in the top 4 bits and an offset into the page in the other 12:
// 0x3010 in the block for page 0x2000 has type 3 and gives 0x2010.
std::vector<std::uint32_t> PeImage::relocated(std::uint16_t wanted_type) const {
    std::vector<std::uint32_t> places;
    if (directories_.size() <= kRelocationDirectory) return places;
    const Directory directory = directories_[kRelocationDirectory];
    for (std::uint32_t block = directory.rva; block < directory.rva + directory.size;) {
        const std::uint32_t page = read32(block);
        const std::uint32_t block_size = read32(block + 4);
        // The size includes the 8-byte block header; a size of 0 would keep the loop on the same
        // block for ever.
        if (block_size < 8) throw std::runtime_error("malformed relocation block");
        for (std::uint32_t entry = block + 8; entry < block + block_size; entry += 2) {
            const std::uint16_t value = read16(entry);
            const std::uint16_t type = value >> 12;
            // Padding that keeps the blocks aligned to 4 bytes; it names no place to adjust.
            if (type == kRelocationAbsolute) continue;
            if (type != wanted_type) throw std::runtime_error("unexpected relocation type " + std::to_string(type));
            places.push_back(page + (value & 0x0FFF));
        }
        block += block_size;
    }
    return places;
}

std::vector<std::uint32_t> PeImage::relocated_words() const { return relocated(kRelocationHighLow); }

std::vector<std::uint32_t> PeImage::relocated_quadwords() const { return relocated(kRelocationDir64); }

std::optional<PeExportDirectory> PeImage::exports() const {
    if (directories_.size() <= kExportDirectory || directories_[kExportDirectory].rva == 0) return std::nullopt;
    const Directory directory = directories_[kExportDirectory];
    PeExportDirectory result;
    result.dll_name = read_string(read32(directory.rva + 12));
    result.ordinal_base = read32(directory.rva + 16);
    result.address_count = read32(directory.rva + 20);
    const std::uint32_t name_count = read32(directory.rva + 24);
    const std::uint32_t addresses = read32(directory.rva + 28);
    const std::uint32_t names = read32(directory.rva + 32);
    const std::uint32_t ordinals = read32(directory.rva + 36);
    // Goes by the name table, so a function exported by ordinal alone is not listed, though
    // address_count includes it.
    for (std::uint32_t i = 0; i < name_count; ++i) {
        // The ordinal table runs parallel to the names and holds indexes into the address table,
        // without the base. With base 1, index 2 reads the address at addresses + 8 and is ordinal
        // 3.
        const std::uint16_t index = read16(ordinals + 2 * i);
        const std::uint32_t rva = read32(addresses + 4 * index);
        // An address inside the export directory itself leads to the text naming another DLL's
        // export, not to code or data of this one.
        const bool forwarder = rva >= directory.rva && rva < directory.rva + directory.size;
        result.exports.push_back(
            {read_string(read32(names + 4 * i)), result.ordinal_base + index, rva, forwarder, is_executable_rva(rva)});
    }
    return result;
}

std::vector<PeImport> PeImage::imports() const {
    std::vector<PeImport> result;
    if (directories_.size() <= kImportDirectory || directories_[kImportDirectory].rva == 0) return result;
    for (std::uint32_t descriptor = directories_[kImportDirectory].rva;; descriptor += kImportDescriptorSize) {
        const std::uint32_t lookup = read32(descriptor);
        const std::uint32_t dll_name = read32(descriptor + 12);
        const std::uint32_t slots = read32(descriptor + 16);
        // The list carries no count; a descriptor without a name and without slots ends it.
        if (dll_name == 0 && slots == 0) break;
        const std::string dll = read_string(dll_name);
        // Without a lookup table the entries are read from the address table, which holds the same
        // values until a loader overwrites them.
        const std::uint32_t table = lookup != 0 ? lookup : slots;
        // PE32+ entries take 8 bytes, the ordinal flag in the upper half.
        const std::uint32_t entry_size = pe32_plus_ ? 8 : 4;
        for (std::uint32_t i = 0;; ++i) {
            const std::uint32_t entry = read32(table + entry_size * i);
            const std::uint32_t upper = pe32_plus_ ? read32(table + entry_size * i + 4) : 0;
            // Both halves must be zero to end the table, since an import by ordinal keeps its flag
            // in the upper half in PE32+.
            if (entry == 0 && upper == 0) break;
            // The slot is always in the address table, even when the entry came from the lookup
            // table: entry 3 of a PE32+ image fills slots + 24.
            PeImport import{dll, "", 0, slots + entry_size * i};
            // With the flag set, the low 16 bits are the ordinal. Otherwise the entry is the RVA
            // of a 2-byte hint followed by the name, hence the 2 added below.
            if (((pe32_plus_ ? upper : entry) & kOrdinalFlag) != 0) {
                import.ordinal = entry & 0xFFFF;
            } else {
                import.name = read_string(entry + 2);
            }
            result.push_back(import);
        }
    }
    return result;
}

std::optional<PeTlsDirectory> PeImage::tls() const {
    if (directories_.size() <= kTlsDirectory || directories_[kTlsDirectory].rva == 0) return std::nullopt;
    const std::uint32_t at = directories_[kTlsDirectory].rva;
    // The first four fields are virtual addresses based on the preferred base, not RVAs. Subtract
    // preferred_base() before passing one to read32: 0x10003000 in an image based at 0x10000000 is
    // RVA 0x3000.
    return PeTlsDirectory{read32(at), read32(at + 4), read32(at + 8), read32(at + 12), read32(at + 16)};
}

}  // namespace redivu::pe
