// The 16 all-double exports on any channel and value bits: each must answer
// exactly as its int32 counterpart does on the channel (and binary value)
// that the integer rounding model picks, send the same tray commands, and
// widen binary results as unsigned. The platform layer is the counting one,
// so the live rows answer fixed values and no drive is touched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "apparatus/counted_text.h"
#include "exports/conversions.h"
#include "redivu_syst_Kv.h"
#include "tests/fuzz/integer_model.h"
#include "tests/stress/counting_system.h"

namespace {

using redivu::counting_system::TrayCounts;
using redivu::counting_system::tray_counts;

struct Outcome {
    std::uint64_t bits;
    const char *text;
    TrayCounts trays;  // commands the call sent
};

template <typename Call>
Outcome observe(Call call) {
    const TrayCounts before = tray_counts();
    const auto result = call();
    const TrayCounts after = tray_counts();
    Outcome outcome{0, nullptr, {after.opened - before.opened, after.closed - before.closed}};
    if constexpr (std::is_same_v<decltype(result), const char *const>) {
        outcome.text = result;
    } else {
        outcome.bits = redivu::bits_of(result);
    }
    return outcome;
}

double k_bits;
double v_bits;

void fail(const char *name) {
    std::fprintf(stderr, "%s(%a, %a) differs from its int32 counterpart on channel %d\n", name, k_bits,
                 v_bits, redivu::fuzz::model_to_int32(k_bits));
    std::abort();
}

void expect_same(const char *name, const Outcome &got, const Outcome &expected) {
    const bool same_trays =
        got.trays.opened == expected.trays.opened && got.trays.closed == expected.trays.closed;
    bool same_value = got.bits == expected.bits;
    if (expected.text != nullptr) {
        same_value = got.text != expected.text && redivu::count_of(got.text) == redivu::count_of(expected.text) &&
                     std::strcmp(got.text, expected.text) == 0;
    }
    if (!same_trays || !same_value) fail(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::uint64_t raw[2] = {0, 0};
    std::memcpy(raw, data, size < sizeof raw ? size : sizeof raw);
    const double k = redivu::double_from_bits(raw[0]);
    const double v = redivu::double_from_bits(raw[1]);
    k_bits = k;
    v_bits = v;
    const std::int32_t c = redivu::fuzz::model_to_int32(k);
    const std::int32_t w = redivu::fuzz::model_to_int32(v);
    using redivu::fuzz::model_widen_unsigned;

    expect_same("stdeadouble", observe([&] { return stdeadouble(k); }), observe([&] { return stdead(c); }));
    expect_same("ceadouble", observe([&] { return ceadouble(k); }), observe([&] { return cead(c); }));
    expect_same("stdsadouble", observe([&] { return stdsadouble(k, v); }), observe([&] { return stdsad(c, v); }));
    expect_same("csadouble", observe([&] { return csadouble(k, v); }), observe([&] { return csad(c, v); }));
    expect_same("stdebdouble", observe([&] { return stdebdouble(k); }),
                observe([&] { return model_widen_unsigned(stdeb(c)); }));
    expect_same("cebdouble", observe([&] { return cebdouble(k); }),
                observe([&] { return model_widen_unsigned(ceb(c)); }));
    expect_same("stdsbdouble", observe([&] { return stdsbdouble(k, v); }),
                observe([&] { return model_widen_unsigned(stdsb(c, w)); }));
    expect_same("csbdouble", observe([&] { return csbdouble(k, v); }),
                observe([&] { return model_widen_unsigned(csb(c, w)); }));

    expect_same("stdneadouble", observe([&] { return stdneadouble(k); }), observe([&] { return stdnead(c); }));
    expect_same("cneadouble", observe([&] { return cneadouble(k); }), observe([&] { return stdnead(c); }));
    expect_same("stdnsadouble", observe([&] { return stdnsadouble(k); }), observe([&] { return stdnsad(c); }));
    expect_same("cnsadouble", observe([&] { return cnsadouble(k); }), observe([&] { return stdnsad(c); }));
    expect_same("stdnebdouble", observe([&] { return stdnebdouble(k); }), observe([&] { return stdneb(c); }));
    expect_same("cnebdouble", observe([&] { return cnebdouble(k); }), observe([&] { return stdneb(c); }));
    expect_same("stdnsbdouble", observe([&] { return stdnsbdouble(k); }), observe([&] { return stdnsb(c); }));
    expect_same("cnsbdouble", observe([&] { return cnsbdouble(k); }), observe([&] { return stdnsb(c); }));
    return 0;
}
