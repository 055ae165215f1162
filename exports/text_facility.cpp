#include "exports/text_facility.h"

#include <atomic>

#include "apparatus/counted_text.h"
#include "apparatus/texts.h"
#include "fast_float/fast_float.h"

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The white space of the C locale, whatever locale the process runs in.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char *skip_digits(const char *p) {
    while (is_digit(*p)) ++p;
    return p;
}

// End of the longest prefix of `start` that has the form
// [+-] digits [. digits] [(e|E) [+-] digits], with at least one digit before
// the exponent; `start` itself when there is none.
const char *end_of_number(const char *start) {
    const char *p = start;
    if (*p == '+' || *p == '-') ++p;
    const char *integer_end = skip_digits(p);
    const char *end = integer_end;
    bool has_digits = integer_end != p;
    if (*end == '.') {
        const char *fraction_end = skip_digits(end + 1);
        if (has_digits || fraction_end != end + 1) {
            has_digits = true;
            end = fraction_end;
        }
    }
    if (!has_digits) return start;
    if (*end == 'e' || *end == 'E') {
        const char *q = end + 1;
        if (*q == '+' || *q == '-') ++q;
        const char *exponent_end = skip_digits(q);
        if (exponent_end != q) end = exponent_end;
    }
    return end;
}

}  // namespace

const char *copy_text(const char *text) {
    const Word *source = reinterpret_cast<const Word *>(text - kWordBytes);
    const std::uint32_t count = __atomic_load_n(&source[0], __ATOMIC_RELAXED);
    const std::size_t words = (kWordBytes + count + 1 + kWordBytes - 1) / kWordBytes;

    // Claiming a slot is the only shared step. acq_rel orders a thread's use
    // of its earlier copies before any later reuse of their slots, and the
    // word-wise atomic moves keep a copy made from a copy well-defined; on
    // x86 both cost nothing over plain instructions.
    Slot &slot = ring[next_slot.fetch_add(1, std::memory_order_acq_rel) & (kTextCopySlots - 1)];
    for (std::size_t i = 0; i < words; ++i) {
        __atomic_store_n(&slot.words[i], __atomic_load_n(&source[i], __ATOMIC_RELAXED), __ATOMIC_RELAXED);
    }
    return reinterpret_cast<const char *>(&slot.words[1]);
}

double read_number(const char *text) {
    const char *p = text;
    while (is_space(*p)) ++p;
    const char *end = end_of_number(p);
    if (end == p) return 0.0;

    // The parser takes no '+' and rounds correctly to nearest whatever the
    // caller's rounding mode; beyond a double it gives an infinity or zero.
    if (*p == '+') ++p;
    double value = 0.0;
    fast_float::from_chars(p, end, value);
    return value;
}

}  // namespace redivu
