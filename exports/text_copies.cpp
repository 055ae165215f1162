// Text copies: a fixed ring of slots. A call takes a ticket, which names a
// slot; it wins the slot's claim word, writes its copy, frees the claim word
// and hands the copy out. Two rules keep every copy handed out intact:
// - a slot whose claim word another thread holds is passed by (a new ticket
//   names the next slot), so two threads never write one slot at once;
// - a ticket is honoured only while it is fresh: fewer than kFreshTickets
//   tickets issued after it, checked after winning the claim (a thread held
//   since it took its ticket would write over a newer copy) and again once
//   the copy is written (a thread held while writing would hand out a copy
//   whose slot the ring is about to reach). A stale ticket is given up and
//   the copy is made again under a new one.
#include "exports/text_copies.h"

#include <atomic>

#include "apparatus/texts.h"

namespace redivu {
namespace {

constexpr std::size_t kSlotBytes = 64;  // one cache line: threads do not share lines

// Texts are moved a 32-bit word at a time, the count word first. A constant
// text is a 4-byte aligned object whose storage runs to the end of the word
// that holds its NUL.
using Word = std::uint32_t __attribute__((may_alias));
constexpr std::size_t kWordBytes = sizeof(Word);
constexpr std::size_t kSlotWords = kSlotBytes / kWordBytes;

// The slot's words: the count word, the bytes and NUL, and last the claim
// word, which is never part of a copy.
struct alignas(kSlotBytes) Slot {
    Word words[kSlotWords - 1];
    std::atomic<std::uint32_t> claim;
};
static_assert(sizeof(Slot) == kSlotBytes);
constexpr std::uint32_t kSlotCapacity = kSlotBytes - 2 * kWordBytes - 1;
static_assert(texts::longest_count <= kSlotCapacity,
              "a text of apparatus/texts.h is longer than 55 bytes, what a copy slot holds with its count, NUL "
              "and claim word: shorten it, or raise kSlotBytes (one 64-byte cache line today) and the "
              "moves of write_copy");
static_assert(kSlotCapacity == 55, "the slot limit the message above names");
static_assert((kTextCopySlots & (kTextCopySlots - 1)) == 0, "slot index wraps by masking");
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "claims never wait for another thread");

constexpr std::uint32_t kFree = 0;
constexpr std::uint32_t kBeingWritten = 1;

// A finished copy was fresh (next ticket at most its own + kFreshTickets), and
// its slot is next written under a ticket kTextCopySlots above its own: at
// least kTextCopySlots - kFreshTickets tickets later. Each of those belongs to
// a call, or to a slot passed by or a ticket given up, which only threads held
// in the middle of a copy cause: 3072 tickets are theirs.
constexpr std::uint32_t kFreshTickets = 1024;
static_assert(kFreshTickets + kPromisedFurtherCalls + 1 + 3072 <= kTextCopySlots);

// Zero-initialised storage and lock-free counters: nothing to construct,
// nothing to destroy, nothing for the library's entry point to do.
constinit Slot ring[kTextCopySlots]{};
alignas(kSlotBytes) constinit std::atomic<std::uint32_t> next_ticket{0};

// The ticket and claim steps are sequentially consistent: a thread that wins
// a claim and then finds its ticket fresh knows that no ticket for the same
// slot one round later had been issued, so that ticket's holder, if it comes,
// finds the claim taken or the copy already written before it. On x86 these
// are the locked add and compare-exchange and plain loads; on ARM exclusive
// pairs and loads with acquire-release (armhf: between barriers).
bool is_fresh(std::uint32_t ticket) { return next_ticket.load(std::memory_order_seq_cst) - ticket <= kFreshTickets; }

// Moves word i of a text into the slot: a relaxed atomic store, so a host
// thread reading an old copy while the ring reuses its slot reads words, not
// torn halves of them; on x86 and ARM a plain move.
inline void move_word(Slot &slot, const Word *source, std::size_t i) {
    __atomic_store_n(&slot.words[i], source[i], __ATOMIC_RELAXED);
}

// The words a text takes: its count word, then its bytes and the NUL.
constexpr std::size_t words_for(std::uint32_t count) { return (kWordBytes + count + 1 + kWordBytes - 1) / kWordBytes; }

// write_copy's moves are written out for texts of 2 to kMovedWords words:
// with the count word and the NUL, texts of up to kLongestMovedText bytes.
constexpr std::size_t kMovedWords = 9;
constexpr std::uint32_t kLongestMovedText = kMovedWords * kWordBytes - kWordBytes - 1;
static_assert(words_for(texts::longest_count) <= kMovedWords,
              "a text of apparatus/texts.h is longer than 31 bytes, the longest write_copy moves: shorten it, "
              "or add a case to write_copy's switch for each further 4-byte word and raise kMovedWords "
              "(a slot holds 55 bytes)");
static_assert(kLongestMovedText == 31 && words_for(kLongestMovedText + 1) > kMovedWords,
              "the move limit the message above names");
static_assert(words_for(kLongestMovedText) <= kSlotWords - 1, "a slot holds every text write_copy moves");

void write_copy(Slot &slot, const Word *source) {
    // The words moved one after the other, entered at the text's length:
    // no loop to count, one indirect jump.
    switch (words_for(source[0])) {
        case 9: move_word(slot, source, 8); [[fallthrough]];
        case 8: move_word(slot, source, 7); [[fallthrough]];
        case 7: move_word(slot, source, 6); [[fallthrough]];
        case 6: move_word(slot, source, 5); [[fallthrough]];
        case 5: move_word(slot, source, 4); [[fallthrough]];
        case 4: move_word(slot, source, 3); [[fallthrough]];
        case 3: move_word(slot, source, 2); [[fallthrough]];
        case 2:
        default: move_word(slot, source, 1); move_word(slot, source, 0);
    }
}

}  // namespace

const char *copy_text(const char *text) {
    const Word *source = reinterpret_cast<const Word *>(text - kWordBytes);
    for (;;) {
        const std::uint32_t ticket = next_ticket.fetch_add(1, std::memory_order_seq_cst);
        Slot &slot = ring[ticket & (kTextCopySlots - 1)];
        std::uint32_t expected = kFree;
        if (!slot.claim.compare_exchange_strong(expected, kBeingWritten, std::memory_order_seq_cst)) continue;
        const bool written = is_fresh(ticket);
        if (written) write_copy(slot, source);
        slot.claim.store(kFree, std::memory_order_release);
        if (written && is_fresh(ticket)) return reinterpret_cast<const char *>(&slot.words[1]);
    }
}

}  // namespace redivu
