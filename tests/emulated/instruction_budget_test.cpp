// Each export's instructions per call (after warm-up, on a default row) must
// stay within the budget recorded in instruction_budget.txt, and no export
// may allocate. Raise a budget only with a reason in the commit.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "host/emulated_host.h"
#include "host/instruction_costs.h"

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
        budget[name] = instructions;
    }
    return budget;
}

TEST(InstructionBudget, EveryExportStaysWithinItsBudgetAndAllocatesNothing) {
    const std::map<std::string, double> budget = read_budget(REDIVU_INSTRUCTION_BUDGET);
    EmulatedHost host(REDIVU_WIN32_DLL);
    const std::vector<ExportCost> costs = measure_instruction_costs(host);
    EXPECT_EQ(budget.size(), costs.size()) << "the budget file must list every export, and only those";
    int row = 0;
    for (const ExportCost &cost : costs) {
        const auto found = budget.find(cost.name);
        if (found == budget.end()) {
            ADD_FAILURE() << "row " << row << ": no budget for " << cost.name;
        } else {
            EXPECT_LE(cost.instructions_per_call, found->second)
                << "row " << row << ": " << cost.name << " takes " << cost.instructions_per_call << " instructions";
        }
        EXPECT_EQ(cost.allocations_per_call, 0.0) << "row " << row << ": " << cost.name;
        ++row;
    }
}

}  // namespace
}  // namespace redivu::emulated
