// The ARM64 DLL against the x64 and the 32-bit x86 DLLs, all run in this
// host (one machine each) with the same answers from the platform fakes:
// every export over a grid of channels and values, NaNs, infinities, signed
// zeros, subnormals and numbers past the int32 range among them, gives the
// same int32, the same double bits or the same text, and the same platform
// calls. Where the model of tests/support has no row, the builds still agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/hosts/emulated/arm64/host_support.h"
#include "tests/hosts/emulated/host_support.h"
#include "tests/support/calls/argument_grid.h"

namespace redivu::emulated::arm64 {
namespace {

Arguments x86_arguments_of(const Export &row, const calls::Arguments &arguments) {
    return arguments_from_row<Arguments>(
        row, [&](std::size_t i) { return arguments[i].integer; }, [&](std::size_t i) { return arguments[i].real; });
}

std::string platform_calls_text(const std::vector<PlatformCall> &calls) {
    std::string text;
    for (const PlatformCall &call : calls) {
        text += std::to_string(static_cast<int>(call.service)) + ":" + std::to_string(call.virtual_key) + ":" +
                call.command + ":" + std::to_string(call.reply_length) + ":" + std::to_string(call.window) + ";";
    }
    return text;
}

class Arm64AgainstX86 : public ::testing::Test {
protected:
    void SetUp() override { skip_without_dll(); }
};

// The row's result on x64 in the form comparable() gives for ARM64.
std::string comparable_x64(EmulatedHost &host, const Export &row, const X64Outcome &outcome) {
    return emulated::comparable(host, row, {outcome.rax, outcome.xmm0_bits});
}

class Arm64AgainstX64 : public ::testing::Test {
protected:
    void SetUp() override {
        skip_without_dll();
        if (IsSkipped()) return;
        if (!std::filesystem::exists(REDIVU_WIN64_DLL)) {
            std::printf("SKIPPED: ARM64 against x64 not run: %s is missing; build it with the win64 preset\n",
                        REDIVU_WIN64_DLL);
            GTEST_SKIP();
        }
    }
};

TEST_F(Arm64AgainstX64, EveryExportOverTheGridGivesTheSameResultsPlatformCallsAndKeptRegisters) {
    EmulatedHost arm(REDIVU_WIN_ARM64_DLL);
    EmulatedHost x64(REDIVU_WIN64_DLL);
    ASSERT_TRUE(x64.is_x64());
    ASSERT_EQ(x64.process_attach_result(), 1u);
    for (EmulatedHost *host : {&arm, &x64}) set_readings(host->platform(), kReadings);
    const std::vector<calls::Arguments> sets = grid::argument_sets();
    for (const Export &row : export_list::kExports) {
        const std::string name(row.name);
        for (const calls::Arguments &arguments : sets) {
            const RegisterArguments registers = arguments_of(row, arguments);
            const Arm64Outcome a = arm.call_arm64(name, registers);
            const X64Outcome b = x64.call_x64(name, registers);
            const std::string call = calls::describe(row, arguments);
            EXPECT_EQ(comparable(arm, row, a), comparable_x64(x64, row, b)) << call;
            EXPECT_EQ(platform_calls_text(a.platform_calls), platform_calls_text(b.platform_calls)) << call;
            for (const std::string &r : b.registers_changed) ADD_FAILURE() << call << ": x64 " << r << " not preserved";
            EXPECT_EQ(b.mxcsr_after, b.mxcsr_before) << call;
        }
    }
}

TEST_F(Arm64AgainstX86, EveryExportOverTheGridGivesTheSameResultsAndPlatformCalls) {
    EmulatedHost arm(REDIVU_WIN_ARM64_DLL);
    EmulatedHost x86(REDIVU_WIN32_DLL);
    ASSERT_TRUE(arm.is_arm64());
    ASSERT_FALSE(x86.is_arm64());
    for (EmulatedHost *host : {&arm, &x86}) set_readings(host->platform(), kReadings);
    const std::vector<calls::Arguments> sets = grid::argument_sets();
    for (const Export &row : export_list::kExports) {
        const std::string name(row.name);
        for (const calls::Arguments &arguments : sets) {
            const Arm64Outcome a = arm.call_arm64(name, arguments_of(row, arguments));
            const CallOutcome b = x86.call(name, x86_arguments_of(row, arguments));
            const std::string call = calls::describe(row, arguments);
            EXPECT_EQ(comparable(arm, row, a), testing::comparable_result(x86, row, b)) << call;
            EXPECT_EQ(platform_calls_text(a.platform_calls), platform_calls_text(b.platform_calls)) << call;
        }
    }
}

}  // namespace
}  // namespace redivu::emulated::arm64
