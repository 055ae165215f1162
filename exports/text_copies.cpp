// Text copies: a fixed ring of slots, claimed one at a time.
#include "exports/text_copies.h"

#include <atomic>

#include "apparatus/counted_text.h"
#include "apparatus/texts.h"

namespace redivu {
namespace {

constexpr std::size_t kSlotBytes = 64;  // one cache line: threads do not share lines

// Texts are moved a 32-bit word at a time, the count word first. Both kinds
// of source keep their storage to the end of the word that holds the NUL: a
// constant text is a 4-byte aligned object, a copy a whole slot.
using Word = std::uint32_t __attribute__((may_alias));
constexpr std::size_t kWordBytes = sizeof(Word);

struct alignas(kSlotBytes) Slot {
    Word words[kSlotBytes / kWordBytes];
};
// Count word, then the bytes; the slot's final byte is only ever written as 0.
constexpr std::uint32_t kSlotCapacity = kSlotBytes - kWordBytes - 1;
static_assert(texts::longest_count <= kSlotCapacity, "a slot must hold the longest text");
static_assert((kTextCopySlots & (kTextCopySlots - 1)) == 0, "slot index wraps by masking");

// Zero-initialised storage and a lock-free counter: nothing to construct,
// nothing to destroy, nothing for the library's entry point to do.
Slot ring[kTextCopySlots];
std::atomic<std::uint32_t> next_slot{0};

// Moves word i of a text into the slot: a relaxed atomic load and store, so
// that a copy made from a copy (whose slot another thread may reuse) is a
// well-defined read on any processor; on x86 and ARM both are plain moves.
inline void move_word(Slot &slot, const Word *source, std::size_t i) {
    __atomic_store_n(&slot.words[i], __atomic_load_n(&source[i], __ATOMIC_RELAXED), __ATOMIC_RELAXED);
}

// The words a text takes: its count word, then its bytes and the NUL.
constexpr std::size_t words_for(std::uint32_t count) { return (kWordBytes + count + 1 + kWordBytes - 1) / kWordBytes; }
constexpr std::size_t kLongestTextWords = words_for(texts::longest_count);
static_assert(kLongestTextWords == 9, "the moves below are written out for texts of 2 to 9 words");

}  // namespace

const char *copy_text(const char *text) {
    const Word *source = reinterpret_cast<const Word *>(text - kWordBytes);
    const std::uint32_t count = __atomic_load_n(&source[0], __ATOMIC_RELAXED);

    // Claiming a slot is the only shared step. acq_rel orders a thread's use
    // of its earlier copies before any later reuse of their slots, and the
    // word-wise atomic moves keep a copy made from a copy well-defined. This
    // rests on the C++ memory model alone, so it holds on weakly ordered ARM
    // as on x86: there the claim is one locked add and the moves are plain
    // instructions; on ARM the claim is an exclusive load/store pair with
    // acquire and release (armhf: between two barriers), the moves plain
    // loads and stores.
    Slot &slot = ring[next_slot.fetch_add(1, std::memory_order_acq_rel) & (kTextCopySlots - 1)];

    // The words moved one after the other, entered at the text's length:
    // no loop to count, one indirect jump.
    switch (words_for(count)) {
        case 9: move_word(slot, source, 8); [[fallthrough]];
        case 8: move_word(slot, source, 7); [[fallthrough]];
        case 7: move_word(slot, source, 6); [[fallthrough]];
        case 6: move_word(slot, source, 5); [[fallthrough]];
        case 5: move_word(slot, source, 4); [[fallthrough]];
        case 4: move_word(slot, source, 3); [[fallthrough]];
        case 3: move_word(slot, source, 2); [[fallthrough]];
        case 2:
        default:
            move_word(slot, source, 1);
            move_word(slot, source, 0);
    }
    return reinterpret_cast<const char *>(&slot.words[1]);
}

}  // namespace redivu
