// Every test of the channel logic starts from a silent, zeroed platform.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/fake_system.h"

namespace redivu {

class WithFakeSystem : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
};

}  // namespace redivu
