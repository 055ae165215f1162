// How long a copy lasts in a Windows process, counted as a host counts it:
// in calls. Take a copy, call one copy-returning export again and again, read
// the first copy after each call.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "exports/text_copies.h"
#include "tests/hosts/wine/loaded_library.h"

namespace redivu::wine {
namespace {

// Export I of the list, called on channel 1 with the type its row gives;
// nullptr for exports that do not return a copy.
template <std::size_t I>
const char *call_on_channel_one() {
    constexpr const export_list::Export &e = export_list::kExports[I];
    if constexpr (e.result != export_list::Result::text_copy) {
        return nullptr;
    } else {
        using Pointer = typename export_list::FunctionTypeOf<I>::Pointer;
        const auto function = reinterpret_cast<Pointer>(const_cast<void *>(bound_address(e.name)));
        if constexpr (e.parameter_count == 0) {
            return function();
        } else {
            return function(export_list::ParameterType<e.parameters[0]>(1));
        }
    }
}

template <std::size_t... I>
constexpr std::array<const char *(*)(), sizeof...(I)> callers(std::index_sequence<I...>) {
    return {&call_on_channel_one<I>...};
}
constexpr auto kCallers = callers(std::make_index_sequence<export_list::kExports.size()>());

TEST(CopyLifetime, EveryCopyReturningExportLeavesACopyIntactForThePromisedCalls) {
    int exports_checked = 0;
    for (std::size_t i = 0; i < export_list::kExports.size(); ++i) {
        const export_list::Export &e = export_list::kExports[i];
        if (e.result != export_list::Result::text_copy) continue;
        // The kept copy names analog input 3; no call here writes those bytes.
        const char *kept = call<"cnead">(3);
        const std::string bytes(kept - sizeof(std::uint32_t), sizeof(std::uint32_t) + std::strlen(kept) + 1);
        std::uint32_t survived = 0;
        while (survived < kTextCopySlots) {
            kCallers[i]();
            if (std::memcmp(kept - sizeof(std::uint32_t), bytes.data(), bytes.size()) != 0) break;
            ++survived;
        }
        const std::string name(e.name);
        std::printf("%-14s a copy survived %u further calls\n", name.c_str(), survived);
        EXPECT_GE(survived, kPromisedFurtherCalls) << name;
        ++exports_checked;
    }
    EXPECT_EQ(exports_checked, 16) << "every export that returns a copy";
}

}  // namespace
}  // namespace redivu::wine
