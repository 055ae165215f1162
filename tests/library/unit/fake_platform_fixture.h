// Every test of the channel logic starts from a silent, zeroed fake platform.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/fakes/fake_platform.h"

#include <vector>

namespace redivu {

class WithFakePlatform : public ::testing::Test {
protected:
    void SetUp() override { fake_platform::reset(); }
};

// The tray commands sent since the last reset are exactly `expected`: none
// for Tray::none, else that one command.
inline ::testing::AssertionResult sent_only(expect::Tray expected) {
    const std::vector<expect::Tray> sent = fake_platform::tray_commands();
    const std::vector<expect::Tray> wanted =
        expected == expect::Tray::none ? std::vector<expect::Tray>{} : std::vector<expect::Tray>{expected};
    if (sent == wanted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sent.size() << " tray commands sent, first "
                                         << (sent.empty() ? -1 : static_cast<int>(sent[0]));
}

}  // namespace redivu
