// Every export of the export list that takes a double (the all-double family
// and the analog writes), on any channel and value bits: each must answer what
// the expectation model of tests/support works out from its row, send the
// tray command the model says and no other, and take only the reading the
// model says. The model rounds a double channel (and binary value) with the
// integer rounding model and widens binary results as unsigned. The platform
// is the fake one, so the live rows answer fixed values and no drive is touched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apparatus/arithmetic/conversions.h"
#include "tests/support/calls/export_calls.h"
#include "tests/support/fakes/fake_platform.h"
#include "tests/support/model/expectation_model.h"

namespace {

using redivu::export_list::Parameter;

// The tick count above 2^31 (its signed reading is negative), Caps Lock on.
constexpr redivu::PlatformReadings kReadings{0x89ABCDEF, 42, 789, 1};

struct Target {
    redivu::calls::ResolvedExport resolved;
    redivu::model::ExportModel model;
};

bool takes_a_double(const redivu::export_list::Export &row) {
    for (std::size_t i = 0; i < row.parameter_count; ++i) {
        if (row.parameters[i] == Parameter::real) return true;
    }
    return false;
}

[[noreturn]] void fail(const std::string &call, const std::string &what) {
    std::fprintf(stderr, "%s: %s\n", call.c_str(), what.c_str());
    std::abort();
}

std::vector<Target> make_targets() {
    std::vector<Target> targets;
    for (const redivu::calls::ResolvedExport &resolved : redivu::calls::resolve_in_this_program()) {
        const std::string name(resolved.row->name);
        if (!takes_a_double(*resolved.row)) continue;
        if (resolved.address == nullptr) fail(name, "not found by name");
        const redivu::model::ExportModel model(*resolved.row);
        if (!model.understood()) fail(name, "the expectation model has no reading of this name");
        targets.push_back({resolved, model});
    }
    if (targets.empty()) fail("the export list", "no export takes a double");
    return targets;
}

std::vector<Target> targets;

std::int64_t reads_of(const redivu::fake_platform::CallCounts &counts) {
    return counts.tick_count + counts.clock_reading + counts.verrmaj;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    redivu::fake_platform::keep_tray_order(false);  // the counts say it all
    targets = make_targets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::uint64_t raw[2] = {0, 0};
    std::memcpy(raw, data, size < sizeof raw ? size : sizeof raw);
    // Both readings of the bits: the doubles, and their low 32 bits for int32 parameters.
    const redivu::calls::Arguments arguments{
        redivu::calls::Argument{static_cast<std::int32_t>(raw[0]), redivu::double_from_bits(raw[0])},
        redivu::calls::Argument{static_cast<std::int32_t>(raw[1]), redivu::double_from_bits(raw[1])}};

    for (const Target &target : targets) {
        const redivu::export_list::Export &row = *target.resolved.row;
        redivu::fake_platform::reset();
        redivu::fake_platform::set_readings(kReadings);
        const redivu::model::Expected expected = target.model.expected(arguments, kReadings);
        const redivu::calls::Outcome got = redivu::calls::call(row, target.resolved.address, arguments);
        const redivu::fake_platform::CallCounts counts = redivu::fake_platform::calls();

        const std::string difference = redivu::model::mismatch(row, got, expected);
        if (!difference.empty()) fail(redivu::calls::describe(row, arguments), difference);
        const bool opened = expected.tray == redivu::expect::Tray::open;
        const bool closed = expected.tray == redivu::expect::Tray::close;
        if (counts.open != (opened ? 1 : 0) || counts.close != (closed ? 1 : 0)) {
            fail(redivu::calls::describe(row, arguments), "tray commands differ from the model");
        }
        if (reads_of(counts) != (expected.service == redivu::expect::Service::none ? 0 : 1)) {
            fail(redivu::calls::describe(row, arguments), "readings taken differ from the model");
        }
    }
    return 0;
}
