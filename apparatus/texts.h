// Every text of the apparatus, in Windows-1252: "\xE9" is "é". A string is
// split after each escape so that a following hex letter is not swallowed.
// Not `inline`: mingw places inline variables in a writable COMDAT section,
// while a constant text must sit in read-only storage, so that a host writing
// through one faults instead of changing it. Only the channel table hands out
// their addresses.
#pragma once

#include <algorithm>

#include "apparatus/counted_text.h"

namespace redivu::texts {

// Laid out by hand: one name a line (clang-format would put each adjacent literal on a line).
// clang-format off
constexpr auto empty = counted("");

constexpr auto analog_input_0 = counted("gettickcount");
constexpr auto analog_input_1 = counted("secondes dans minute");
constexpr auto analog_input_2 = counted("millisecondes dans seconde");
constexpr auto analog_input_3 = counted("\xE9" "tat touche VerrMaj = CapsLock");

constexpr auto analog_output_0 = counted("sortie CD O/1");
constexpr auto analog_output_1 = counted("sortie analogique fictive");

constexpr auto binary_input_0 = counted("touche CapsLock = VerrMaj ?");
constexpr auto binary_input_1 = counted("entr\xE9" "e binaire fictive 1");

constexpr auto binary_output_0 = counted("Ejection CD");
constexpr auto binary_output_1 = counted("sortie binaire fictive 1");

constexpr auto detail = counted("detail de l'appareillage fictif");
constexpr auto title = counted("titre Brizane");
// clang-format on

// The longest text above, found among every one of them (a new text joins
// this list too): the text facility sizes its copies by it, and a text longer
// than a copy can hold stops the build there (exports/text_copies.cpp).
// clang-format off
constexpr std::uint32_t longest_count = std::max({
    empty.count,
    analog_input_0.count, analog_input_1.count, analog_input_2.count, analog_input_3.count,
    analog_output_0.count, analog_output_1.count,
    binary_input_0.count, binary_input_1.count,
    binary_output_0.count, binary_output_1.count,
    detail.count, title.count,
});
// clang-format on

}  // namespace redivu::texts
