// The texts of a library the host runs, checked alike on every 64-bit machine
// (the ARM64 DLL, each slice of the Mac library): constants in read-only
// memory that stay put, copies in writable memory with their count and never
// returned twice, and the ring of copies: each copy-returning export claims
// one slot per call, so a copy survives at least the promised number of
// further calls whichever export makes them, and the exports that return a
// constant, a number or nothing claim none.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "exports/export_list.h"
#include "exports/text_copies.h"
#include "tests/hosts/emulated/guest_results.h"
#include "tests/hosts/emulated/host/arguments_from_row.h"
#include "tests/hosts/emulated/host/emulated_host.h"
#include "tests/support/calls/export_calls.h"

namespace redivu::emulated {

inline constexpr std::int32_t kNamedChannels[] = {0, 1, 3, 7};
inline constexpr int kCopyReturningExports = 16;

// Where an address lies in the loaded library.
enum class TextMemory { outside_image, read_only, writable };

// A library's texts as one machine of the host runs it.
class GuestTexts {
public:
    virtual ~GuestTexts() = default;
    // Calls the export of row; gives the integer result register (a text's address).
    virtual std::uint64_t call(const export_list::Export &row, const RegisterArguments &arguments) = 0;
    virtual TextMemory memory_at(std::uint64_t address) const = 0;
    virtual GuestMachine &guest() = 0;
};

struct GuestText {
    std::uint64_t address;
    std::string bytes;
    std::uint32_t count;
};

inline RegisterArguments channel_arguments(const export_list::Export &row, std::int32_t channel) {
    const calls::Arguments arguments{calls::Argument{channel, static_cast<double>(channel)}, calls::Argument{0, 0.0}};
    return arguments_from_row<RegisterArguments>(
        row, [&](std::size_t i) { return arguments[i].integer; }, [&](std::size_t i) { return arguments[i].real; });
}

inline GuestText text_of(GuestTexts &texts, const export_list::Export &row, std::int32_t channel) {
    const std::uint64_t address = texts.call(row, channel_arguments(row, channel));
    return {address, texts.guest().read_c_string(address, kTextLimit), texts.guest().read32(address - 4)};
}

inline void check_constants_and_copies(GuestTexts &texts) {
    for (const export_list::Export &row : export_list::kExports) {
        if (row.result == export_list::Result::real || row.result == export_list::Result::int32) continue;
        for (const std::int32_t channel : kNamedChannels) {
            const GuestText text = text_of(texts, row, channel);
            const std::string call = std::string(row.name) + "(" + std::to_string(channel) + ")";
            EXPECT_EQ(text.count, text.bytes.size()) << call;
            const TextMemory memory = texts.memory_at(text.address);
            if (row.result == export_list::Result::constant_text) {
                ASSERT_NE(memory, TextMemory::outside_image) << call << " outside the image";
                EXPECT_NE(memory, TextMemory::writable) << call << " in writable memory";
                EXPECT_EQ(text_of(texts, row, channel).address, text.address) << call << ": a constant moved";
            } else {
                EXPECT_NE(memory, TextMemory::read_only) << call << " returned read-only data";
                EXPECT_NE(text_of(texts, row, channel).address, text.address) << call << ": a copy returned twice";
            }
        }
    }
}

inline void check_copies_survive_promised_calls(GuestTexts &texts) {
    const export_list::Export &keeper = *export_list::find("cnead");
    int exports_checked = 0;
    for (const export_list::Export &row : export_list::kExports) {
        if (row.result != export_list::Result::text_copy) continue;
        const GuestText kept = text_of(texts, keeper, 3);
        const RegisterArguments arguments = channel_arguments(row, 1);
        std::uint32_t survived = 0;
        while (survived < kTextCopySlots) {
            texts.call(row, arguments);
            if (texts.guest().read_c_string(kept.address, kTextLimit) != kept.bytes) break;
            ++survived;
        }
        EXPECT_GE(survived, kPromisedFurtherCalls) << row.name;
        ++exports_checked;
    }
    EXPECT_EQ(exports_checked, kCopyReturningExports) << "every export that returns a copy";
}

// Consecutive copies lie one slot apart; calls of an export that returns no
// copy between two copies must leave them one slot apart still.
inline void check_exports_without_copies_claim_no_slot(GuestTexts &texts) {
    const export_list::Export &keeper = *export_list::find("cnead");
    constexpr int kCallsBetween = 5;
    for (const export_list::Export &row : export_list::kExports) {
        if (row.result == export_list::Result::text_copy) continue;
        const RegisterArguments arguments = channel_arguments(row, 1);
        bool compared = false;
        // Twice at most: once the ring may wrap between the copies.
        for (int attempt = 0; attempt < 2 && !compared; ++attempt) {
            const std::uint64_t first = text_of(texts, keeper, 3).address;
            const std::uint64_t second = text_of(texts, keeper, 3).address;
            for (int i = 0; i < kCallsBetween; ++i) texts.call(row, arguments);
            const std::uint64_t third = text_of(texts, keeper, 3).address;
            if (first < second && second < third) {
                EXPECT_EQ(third - second, second - first) << row.name << " moved the ring";
                compared = true;
            }
        }
        EXPECT_TRUE(compared) << row.name << ": the copies never came in address order";
    }
}

}  // namespace redivu::emulated
