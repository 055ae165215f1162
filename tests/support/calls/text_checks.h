// Checks a text the library handed out: its bytes, its NUL and the 32-bit
// count in the four bytes before it. The text is read with relaxed atomic
// loads (text_count.h), so a thread checking a copy while the ring reuses its
// slot is seen as a failed check, not as a data race by ThreadSanitizer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/calls/text_count.h"

namespace redivu::check {

inline ::testing::AssertionResult is_text(const char *text, const char *bytes, std::uint32_t count) {
    if (text == nullptr) return ::testing::AssertionFailure() << "null text";
    const std::uint32_t found_count = count_before(text);
    if (found_count != count) {
        return ::testing::AssertionFailure() << "count " << found_count << ", expected " << count;
    }
    for (std::uint32_t i = 0; i <= count; ++i) {
        const char expected = i < count ? bytes[i] : '\0';
        const char found = load_byte(text + i);
        if (found != expected) {
            return ::testing::AssertionFailure()
                   << "byte " << i << " is " << static_cast<int>(static_cast<unsigned char>(found)) << ", expected "
                   << static_cast<int>(static_cast<unsigned char>(expected)) << " in \"" << bytes << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace redivu::check
