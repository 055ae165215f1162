// Each export's instructions per call (after warm-up, on a default row) must
// stay within the budget recorded in instruction_budget.txt (the 32-bit DLL)
// and arm64/instruction_budget.txt (the ARM64 DLL), and no export may allocate. The file is data, a name and a figure
// per line; its names must be exactly those of the export list. Raise a budget only with a reason in the commit.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "exports/export_list.h"
#include "tests/hosts/emulated/arm64/host_support.h"
#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/hosts/emulated/host/instruction_costs.h"

namespace redivu::emulated {
namespace {

// "name instructions" per line; '#' starts a comment.
std::map<std::string, double> read_budget(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::map<std::string, double> budget;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        double instructions;
        if (!(fields >> name >> instructions)) throw std::runtime_error("bad budget line: " + line);
        if (!budget.emplace(name, instructions).second) throw std::runtime_error("budget given twice: " + line);
    }
    return budget;
}

struct BudgetedDll {
    const char *name;
    const char *dll;
    const char *budget;
};
constexpr BudgetedDll kBudgetedDlls[] = {
    {"X86", REDIVU_WIN32_DLL, REDIVU_INSTRUCTION_BUDGET},
    {"Arm64", REDIVU_WIN_ARM64_DLL, REDIVU_ARM64_INSTRUCTION_BUDGET},
};

class InstructionBudget : public ::testing::TestWithParam<BudgetedDll> {};

TEST_P(InstructionBudget, NamesExactlyTheExportList) {
    const std::map<std::string, double> budget = read_budget(GetParam().budget);
    for (std::size_t row = 0; row < export_list::kExports.size(); ++row) {
        const std::string name(export_list::kExports[row].name);
        EXPECT_TRUE(budget.contains(name)) << "row " << row << ": no budget for " << name;
    }
    int row = 0;
    for (const auto &[name, instructions] : budget) {
        EXPECT_NE(export_list::find(name), nullptr)
            << "budget line " << row << ": " << name << " " << instructions << " is no export";
        ++row;
    }
}

TEST_P(InstructionBudget, EveryExportStaysWithinItsBudgetAndAllocatesNothing) {
    if (GetParam().dll == std::string(REDIVU_WIN_ARM64_DLL)) {
        arm64::skip_without_dll();
        if (IsSkipped()) return;
    }
    const std::map<std::string, double> budget = read_budget(GetParam().budget);
    EmulatedHost host(GetParam().dll);
    int row = 0;
    for (const ExportCost &cost : measure_instruction_costs(host)) {
        const auto found = budget.find(cost.name);
        if (found != budget.end()) {
            EXPECT_LE(cost.instructions_per_call, found->second)
                << "row " << row << ": " << cost.name << " takes " << cost.instructions_per_call << " instructions";
        }
        EXPECT_EQ(cost.allocations_per_call, 0.0) << "row " << row << ": " << cost.name;
        ++row;
    }
}

INSTANTIATE_TEST_SUITE_P(Dlls, InstructionBudget, ::testing::ValuesIn(kBudgetedDlls),
                         [](const ::testing::TestParamInfo<BudgetedDll> &param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace redivu::emulated
