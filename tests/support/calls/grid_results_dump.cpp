// Usage: redivu_grid_results LIBRARY
// Loads a built Linux library and prints, one line per call, every export's
// result over the grid of tests/support/calls/argument_grid.h:
//   <export> <set index> <result as argument_grid.h compares it>
// so that another build (the Mac library's slices in the emulated host) can
// be compared with it bit for bit. Calls the expectation model says read a
// live service or send a tray command are printed as "<export> <index> live"
// and not made: their answers depend on the computer, and they are checked
// against fake readings elsewhere.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/calls/argument_grid.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/model/expectation_model.h"

int main(int argc, char **argv) {
    using namespace redivu;
    if (argc != 2) {
        std::fprintf(stderr, "usage: redivu_grid_results LIBRARY\n");
        return 2;
    }
    void *handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "redivu_grid_results: %s\n", dlerror());
        return 1;
    }
    const std::vector<calls::Arguments> sets = grid::argument_sets();
    for (const calls::ResolvedExport &resolved : calls::resolve_all(handle)) {
        const export_list::Export &row = *resolved.row;
        if (resolved.address == nullptr) {
            std::fprintf(stderr, "redivu_grid_results: %s is not exported\n", std::string(row.name).c_str());
            return 1;
        }
        const model::ExportModel model(row);
        for (std::size_t index = 0; index < sets.size(); ++index) {
            const model::Expected expected = model.expected(sets[index]);
            std::string result;
            if (expected.service != expect::Service::none || expected.tray != expect::Tray::none) {
                result = "live";
            } else {
                const calls::Outcome outcome = calls::call(row, resolved.address, sets[index]);
                switch (row.result) {
                    case export_list::Result::int32:
                        result = grid::comparable_int(static_cast<std::int32_t>(outcome.number_bits));
                        break;
                    case export_list::Result::real: result = grid::comparable_double_bits(outcome.number_bits); break;
                    case export_list::Result::constant_text:
                    case export_list::Result::text_copy: result = grid::comparable_text(outcome.text); break;
                }
            }
            std::printf("%s %zu %s\n", std::string(row.name).c_str(), index, result.c_str());
        }
    }
    return 0;
}
