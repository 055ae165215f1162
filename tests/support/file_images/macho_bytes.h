// Reading the little-endian words, LEB128 numbers and C strings a Mach-O
// slice's load commands and link-edit streams are made of, each read checked
// against the end of the bytes (a damaged file throws, it never reads past).
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace redivu::macho {

class ByteCursor {
public:
    ByteCursor(const std::vector<std::uint8_t> &bytes, std::size_t start, std::size_t end)
        : bytes_(bytes), position_(start), end_(end) {
        if (end > bytes.size() || start > end) throw std::runtime_error("Mach-O: a range leaves the file");
    }

    bool at_end() const { return position_ >= end_; }
    std::size_t position() const { return position_; }
    void seek(std::size_t position) {
        if (position > end_) throw std::runtime_error("Mach-O: a seek leaves its range");
        position_ = position;
    }

    std::uint8_t u8() {
        need(1);
        return bytes_[position_++];
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::uint64_t u64() { return little(8); }

    std::uint64_t uleb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t byte = u8();
            if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return value;
        }
    }

    std::int64_t sleb() {
        std::int64_t value = 0;
        unsigned shift = 0;
        std::uint8_t byte = 0;
        do {
            byte = u8();
            if (shift < 64) value |= static_cast<std::int64_t>(static_cast<std::uint64_t>(byte & 0x7F) << shift);
            shift += 7;
        } while ((byte & 0x80) != 0);
        if (shift < 64 && (byte & 0x40) != 0) value |= -(std::int64_t{1} << shift);
        return value;
    }

    std::string c_string() {
        std::string text;
        for (std::uint8_t byte = u8(); byte != 0; byte = u8()) text.push_back(static_cast<char>(byte));
        return text;
    }

    // A fixed-size name field such as a segment's 16 bytes, up to its first NUL.
    std::string fixed_name(std::size_t size) {
        need(size);
        const char *start = reinterpret_cast<const char *>(bytes_.data() + position_);
        position_ += size;
        return std::string(start, strnlen(start, size));
    }

private:
    void need(std::size_t count) const {
        if (count > end_ - position_) throw std::runtime_error("Mach-O: a read runs past its range");
    }
    std::uint64_t little(unsigned count) {
        need(count);
        std::uint64_t value = 0;
        for (unsigned i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(bytes_[position_ + i]) << (8 * i);
        position_ += count;
        return value;
    }

    const std::vector<std::uint8_t> &bytes_;
    std::size_t position_;
    std::size_t end_;
};

}  // namespace redivu::macho
