// Every text of the apparatus, in Windows-1252: "\xE9" is "é". A string is
// split after each escape so that a following hex letter is not swallowed.
#pragma once

#include "apparatus/counted_text.h"

namespace redivu::texts {

inline constexpr CountedText empty{""};

inline constexpr CountedText analog_input_0{"gettickcount"};
inline constexpr CountedText analog_input_1{"secondes dans minute"};
inline constexpr CountedText analog_input_2{"millisecondes dans seconde"};
inline constexpr CountedText analog_input_3{"\xE9" "tat touche VerrMaj = CapsLock"};

inline constexpr CountedText analog_output_0{"sortie CD O/1"};
inline constexpr CountedText analog_output_1{"sortie analogique fictive"};

inline constexpr CountedText binary_input_0{"touche CapsLock = VerrMaj ?"};
inline constexpr CountedText binary_input_1{"entr\xE9" "e binaire fictive 1"};

inline constexpr CountedText binary_output_0{"Ejection CD"};
inline constexpr CountedText binary_output_1{"sortie binaire fictive 1"};

inline constexpr CountedText detail{"detail de l'appareillage fictif"};
inline constexpr CountedText title{"titre Brizane"};

// The longest text above; the text facility sizes its copies by it.
inline constexpr std::uint32_t longest_count = detail.count;

}  // namespace redivu::texts
