/*
 * Runs the dyld opcode streams of a Mach-O slice and lists the pointer slots they would fix up,
 * without changing the image. rebases_of and binds_of first refuse an image they cannot read, then
 * step through a stream with a ByteCursor while a StreamAddress holds the current slot. Opcodes
 * either change the running state or emit a fixup from it, so their order matters. Malformed input
 * ends in an exception, not a partial list.
 */
#include "tests/support/file_images/macho_fixups.h"

#include <stdexcept>

#include "tests/support/file_images/macho_bytes.h"

namespace redivu::macho {
namespace {

// The high half of each opcode byte is the operation and the low half a small operand: 0x72 in a
// bind stream is 0x70, set segment and offset, with segment 2.
constexpr std::uint8_t kOpcodeMask = 0xF0;
constexpr std::uint8_t kImmediateMask = 0x0F;
constexpr std::uint64_t kPointerSize = 8;
constexpr std::uint8_t kTypePointer = 1;

// Rebase opcodes.
constexpr std::uint8_t kRebaseDone = 0x00;
constexpr std::uint8_t kRebaseSetTypeImm = 0x10;
constexpr std::uint8_t kRebaseSetSegmentAndOffsetUleb = 0x20;
constexpr std::uint8_t kRebaseAddAddrUleb = 0x30;
constexpr std::uint8_t kRebaseAddAddrImmScaled = 0x40;
constexpr std::uint8_t kRebaseDoRebaseImmTimes = 0x50;
constexpr std::uint8_t kRebaseDoRebaseUlebTimes = 0x60;
constexpr std::uint8_t kRebaseDoRebaseAddAddrUleb = 0x70;
constexpr std::uint8_t kRebaseDoRebaseUlebTimesSkippingUleb = 0x80;

// Bind opcodes.
constexpr std::uint8_t kBindDone = 0x00;
constexpr std::uint8_t kBindSetDylibOrdinalImm = 0x10;
constexpr std::uint8_t kBindSetDylibOrdinalUleb = 0x20;
constexpr std::uint8_t kBindSetDylibSpecialImm = 0x30;
constexpr std::uint8_t kBindSetSymbolTrailingFlagsImm = 0x40;
constexpr std::uint8_t kBindSetTypeImm = 0x50;
constexpr std::uint8_t kBindSetAddendSleb = 0x60;
constexpr std::uint8_t kBindSetSegmentAndOffsetUleb = 0x70;
constexpr std::uint8_t kBindAddAddrUleb = 0x80;
constexpr std::uint8_t kBindDoBind = 0x90;
constexpr std::uint8_t kBindDoBindAddAddrUleb = 0xA0;
constexpr std::uint8_t kBindDoBindAddAddrImmScaled = 0xB0;
constexpr std::uint8_t kBindDoBindUlebTimesSkippingUleb = 0xC0;
constexpr std::uint8_t kBindSymbolFlagWeakImport = 0x1;

// The running address of a stream: a segment and an offset into it, checked
// against the segment each time a slot is written.
class StreamAddress {
public:
    explicit StreamAddress(const MachOImage &image) : image_(image) {}
    // The segment number is an index into image_.segments(), so that list has to keep the order of
    // the load commands.
    void set(std::uint64_t segment, std::uint64_t offset) {
        if (segment >= image_.segments().size()) throw std::runtime_error("Mach-O: a fixup names no segment");
        segment_ = &image_.segments()[segment];
        offset_ = offset;
    }
    // Unsigned wrap-around is what makes a backward move work: adding 0xFFFFFFFFFFFFFFF8 to offset
    // 16 gives 8.
    void add(std::uint64_t delta) { offset_ += delta; }
    // The range is checked here and not in add, because the address may rest past the segment's
    // end after its last slot. In a segment of 0x4000 bytes, offset 0x3FF8 is the last one
    // accepted.
    std::uint64_t slot() const {
        if (segment_ == nullptr) throw std::runtime_error("Mach-O: a fixup before any segment was set");
        if (offset_ + kPointerSize > segment_->memory_size)
            throw std::runtime_error("Mach-O: a fixup slot outside segment " + segment_->name);
        return segment_->address + offset_;
    }

private:
    const MachOImage &image_;
    const Segment *segment_ = nullptr;
    std::uint64_t offset_ = 0;
};

// Has to run before dyld_info() is dereferenced: it throws when the slice has no such streams.
void refuse_chained_fixups(const MachOImage &image) {
    if (image.has_chained_fixups())
        throw std::runtime_error("Mach-O: the slice uses chained fixups, which this reader does not apply");
    if (!image.dyld_info()) throw std::runtime_error("Mach-O: the slice has no dyld opcode streams");
}

void check_type(std::uint8_t type) {
    if (type != kTypePointer) throw std::runtime_error("Mach-O: a fixup of type " + std::to_string(type));
}

void decode_binds(const MachOImage &image, ByteRange range, BindKind kind, std::vector<Bind> &binds) {
    const std::vector<std::uint8_t> stream = image.range(range);
    ByteCursor cursor(stream, 0, stream.size());
    StreamAddress address(image);
    // This state outlives each bind: a later one reuses the symbol, library and addend unless an
    // opcode replaces them. In the lazy stream it also carries over DONE.
    Bind current{kind, 0, 0, {}, 0, false};
    std::uint8_t type = kTypePointer;
    // Stores a copy of the current state with its slot, then moves on by one pointer, so the
    // opcodes below add their distance on top of those 8 bytes.
    auto bind_here = [&] {
        check_type(type);
        current.address = address.slot();
        binds.push_back(current);
        address.add(kPointerSize);
    };
    while (!cursor.at_end()) {
        const std::uint8_t byte = cursor.u8();
        const std::uint8_t immediate = byte & kImmediateMask;
        switch (byte & kOpcodeMask) {
            case kBindDone:
                // The lazy stream ends each entry with DONE and goes on.
                if (kind != BindKind::lazy) return;
                break;
            case kBindSetDylibOrdinalImm: current.library_ordinal = immediate; break;
            case kBindSetDylibOrdinalUleb: current.library_ordinal = static_cast<std::int64_t>(cursor.uleb()); break;
            case kBindSetDylibSpecialImm:
                // Special ordinals are negative: filling the high half with ones sign-extends the
                // operand, so 0xE becomes 0xFE, which is -2.
                current.library_ordinal = immediate == 0 ? 0 : static_cast<std::int8_t>(kOpcodeMask | immediate);
                break;
            case kBindSetSymbolTrailingFlagsImm:
                // The name follows the opcode byte in the stream as a NUL-terminated string, and
                // reading it leaves the cursor at the next opcode.
                current.symbol = cursor.c_string();
                current.weak_import = (immediate & kBindSymbolFlagWeakImport) != 0;
                break;
            case kBindSetTypeImm: type = immediate; break;
            case kBindSetAddendSleb: current.addend = cursor.sleb(); break;
            case kBindSetSegmentAndOffsetUleb: address.set(immediate, cursor.uleb()); break;
            case kBindAddAddrUleb: address.add(cursor.uleb()); break;
            case kBindDoBind: bind_here(); break;
            case kBindDoBindAddAddrUleb:
                bind_here();
                address.add(cursor.uleb());
                break;
            case kBindDoBindAddAddrImmScaled:
                bind_here();
                // The operand counts pointers, not bytes: 3 moves 24 bytes beyond the 8 of the
                // bind, 32 in all.
                address.add(immediate * kPointerSize);
                break;
            case kBindDoBindUlebTimesSkippingUleb: {
                // The count comes before the skip in the stream. With count 3 and skip 8 from
                // offset 0, the slots are 0, 16 and 32, and the address ends at 48.
                const std::uint64_t count = cursor.uleb();
                const std::uint64_t skip = cursor.uleb();
                for (std::uint64_t i = 0; i < count; ++i) {
                    bind_here();
                    address.add(skip);
                }
                break;
            }
            // An unknown opcode cannot be stepped over, since the length of its operands is
            // unknown too.
            default: throw std::runtime_error("Mach-O: unknown bind opcode " + std::to_string(byte));
        }
    }
}

}  // namespace

std::vector<Rebase> rebases_of(const MachOImage &image) {
    refuse_chained_fixups(image);
    const std::vector<std::uint8_t> stream = image.range(image.dyld_info()->rebase);
    ByteCursor cursor(stream, 0, stream.size());
    StreamAddress address(image);
    std::uint8_t type = kTypePointer;
    std::vector<Rebase> rebases;
    auto rebase_here = [&] {
        check_type(type);
        rebases.push_back({address.slot()});
        address.add(kPointerSize);
    };
    while (!cursor.at_end()) {
        const std::uint8_t byte = cursor.u8();
        const std::uint8_t immediate = byte & kImmediateMask;
        switch (byte & kOpcodeMask) {
            // DONE ends the whole stream here, so padding after it is not read.
            case kRebaseDone: return rebases;
            case kRebaseSetTypeImm: type = immediate; break;
            case kRebaseSetSegmentAndOffsetUleb: address.set(immediate, cursor.uleb()); break;
            case kRebaseAddAddrUleb: address.add(cursor.uleb()); break;
            case kRebaseAddAddrImmScaled: address.add(immediate * kPointerSize); break;
            case kRebaseDoRebaseImmTimes:
                for (std::uint8_t i = 0; i < immediate; ++i) rebase_here();
                break;
            case kRebaseDoRebaseUlebTimes:
                // The count is read once, in the loop's initialiser; reading it in the condition
                // would consume further opcodes.
                for (std::uint64_t i = 0, count = cursor.uleb(); i < count; ++i) rebase_here();
                break;
            case kRebaseDoRebaseAddAddrUleb:
                rebase_here();
                address.add(cursor.uleb());
                break;
            case kRebaseDoRebaseUlebTimesSkippingUleb: {
                const std::uint64_t count = cursor.uleb();
                const std::uint64_t skip = cursor.uleb();
                for (std::uint64_t i = 0; i < count; ++i) {
                    rebase_here();
                    address.add(skip);
                }
                break;
            }
            default: throw std::runtime_error("Mach-O: unknown rebase opcode " + std::to_string(byte));
        }
    }
    // Reached when the stream runs out without a DONE, which counts as a normal end.
    return rebases;
}

std::vector<Bind> binds_of(const MachOImage &image) {
    refuse_chained_fixups(image);
    const DyldInfo &info = *image.dyld_info();
    std::vector<Bind> binds;
    // The result holds the plain binds first, then the weak, then the lazy ones. Each call starts
    // with fresh state, so nothing carries over from one stream to the next.
    decode_binds(image, info.bind, BindKind::plain, binds);
    decode_binds(image, info.weak_bind, BindKind::weak, binds);
    decode_binds(image, info.lazy_bind, BindKind::lazy, binds);
    return binds;
}

}  // namespace redivu::macho
