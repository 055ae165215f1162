// Each slice of the Mac library against the Linux libraries built from the
// same sources: every export over the grid of tests/support/calls/argument_grid.h
// gives the same int32, the same double bits or the same text as the Linux
// x86_64 library (this tree's, run natively) and the Linux aarch64 one
// (dist/linux-aarch64, run under qemu-user), whose results
// redivu_grid_results prints. Calls that read a live service or send a tray
// command are not made on Linux (their answers are the computer's); the
// every-export test checks them against fake readings. The aarch64
// comparison is skipped, saying so, when the linux-aarch64 preset has not
// been built.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "tests/hosts/emulated/macos/host_support.h"
#include "tests/support/calls/argument_grid.h"

namespace redivu::emulated::mac {
namespace {

using Results = std::map<std::pair<std::string, std::size_t>, std::string>;

constexpr const char *kLive = "live";

struct Reference {
    const char *name;
    std::string program;  // the command that runs redivu_grid_results, without the library
    std::string library;
    std::string how_to_build;
};

std::vector<Reference> references() {
    return {
        {"LinuxX86_64", REDIVU_GRID_RESULTS_NATIVE, REDIVU_LINUX_NATIVE_LIBRARY, "cmake --build --preset linux"},
        {"LinuxAarch64", std::string(REDIVU_QEMU_AARCH64) + " " + REDIVU_GRID_RESULTS_AARCH64,
         REDIVU_LINUX_AARCH64_LIBRARY, "cmake --preset linux-aarch64 && cmake --build --preset linux-aarch64"},
    };
}

// Runs redivu_grid_results on the library; throws when it fails.
Results results_of(const Reference &reference) {
    const std::string command = reference.program + " " + reference.library;
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    Results results;
    std::array<char, 8192> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), pipe.get()) != nullptr) {
        std::string text(line.data());
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::istringstream fields(text);
        std::string name;
        std::size_t index = 0;
        fields >> name >> index;
        fields.get();  // the space before the result
        std::string result;
        std::getline(fields, result);
        results[{name, index}] = result;
    }
    if (pclose(pipe.release()) != 0) throw std::runtime_error(command + " failed");
    return results;
}

struct Comparison {
    Slice slice;
    std::size_t reference;
    std::string name;
};

std::vector<Comparison> comparisons() {
    std::vector<Comparison> list;
    const std::vector<Reference> all = references();
    for (const Slice &slice : kSlices) {
        for (std::size_t r = 0; r < all.size(); ++r)
            list.push_back({slice, r, std::string(slice.name) + "_Against" + all[r].name});
    }
    return list;
}

class MacBitForBit : public ::testing::TestWithParam<Comparison> {
protected:
    void SetUp() override { skip_without_library(); }
};

TEST_P(MacBitForBit, EveryExportOverTheGridGivesTheLinuxLibrarysResult) {
    const Reference reference = references()[GetParam().reference];
    const std::string program = reference.program.substr(reference.program.rfind(' ') + 1);
    if (!std::filesystem::exists(reference.library) || !std::filesystem::exists(program)) {
        std::printf("SKIPPED: %s not compared: %s or %s is missing; build it with %s\n", reference.name,
                    reference.library.c_str(), program.c_str(), reference.how_to_build.c_str());
        GTEST_SKIP();
    }
    const Results linux_results = results_of(reference);
    EmulatedHost host = load(GetParam().slice);
    set_readings(host, arm64::kReadings);
    const std::vector<calls::Arguments> sets = grid::argument_sets();
    std::size_t compared = 0;
    std::size_t live = 0;
    for (const Export &row : export_list::kExports) {
        const std::string name(row.name);
        const std::uint64_t address = host.export_address(name);
        for (std::size_t index = 0; index < sets.size(); ++index) {
            const auto found = linux_results.find({name, index});
            ASSERT_NE(found, linux_results.end())
                << reference.name << " printed no result for " << name << " " << index;
            if (found->second == kLive) {
                ++live;
                continue;
            }
            const MacOutcome outcome = call_address(host, address, arguments_of(row, sets[index]));
            const std::string call = "set " + std::to_string(index) + ": " + calls::describe(row, sets[index]);
            EXPECT_EQ(comparable(host, row, outcome), found->second) << call;
            EXPECT_TRUE(outcome.platform_calls.empty()) << call << ": a platform call where Linux needs none";
            ++compared;
        }
    }
    std::printf("%s against %s: %zu calls compared bit for bit, %zu live calls left to the every-export test\n",
                GetParam().slice.name, reference.name, compared, live);
}

INSTANTIATE_TEST_SUITE_P(Grid, MacBitForBit, ::testing::ValuesIn(comparisons()),
                         [](const ::testing::TestParamInfo<Comparison> &comparison) { return comparison.param.name; });

}  // namespace
}  // namespace redivu::emulated::mac
