// Prints the shared expectation tables as JSON, so the tests written in
// Python check the bindings and the probe against the same values as the
// C++ suites. Texts travel as hex of their Windows-1252 bytes.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/model/expectations.h"

namespace {

using nlohmann::json;
namespace expect = redivu::expect;

// No default label, so a compiler that checks enum switches can point out a kind added later. A
// value outside the enumerators falls through to "?", which lands in the JSON instead of stopping
// the dump.
const char *kind_name(expect::Kind kind) {
    switch (kind) {
        case expect::Kind::analog_input: return "analog-in";
        case expect::Kind::analog_output: return "analog-out";
        case expect::Kind::binary_input: return "binary-in";
        case expect::Kind::binary_output: return "binary-out";
    }
    return "?";
}

const char *tray_name(expect::Tray tray) {
    switch (tray) {
        case expect::Tray::none: return "none";
        case expect::Tray::open: return "open";
        case expect::Tray::close: return "close";
    }
    return "?";
}

// Reads up to the first NUL and takes no count, so an empty text gives an empty string.
std::string hex(const char *bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char *p = bytes; *p != '\0'; ++p) {
        // Where char is signed, 0xE9 would be negative and index before kDigits. As unsigned it
        // splits into 14 and 9, giving "E9".
        const auto byte = static_cast<unsigned char>(*p);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

// The count is the table's own figure, not derived from the bytes, so a reader can compare the
// two. Hex also keeps the JSON valid: a lone 0xE9 is not UTF-8, and dump() throws on that.
json text(const char *bytes, std::uint32_t count) { return {{"hex", hex(bytes)}, {"count", count}}; }

}  // namespace

int main() {
    json tables;
    tables["title"] = text(expect::kTitle.bytes, expect::kTitle.count);
    tables["detail"] = text(expect::kDetail.bytes, expect::kDetail.count);
    for (const auto &row : expect::kNames) {
        json entry = text(row.bytes, row.count);
        entry["kind"] = kind_name(row.kind);
        entry["channel"] = row.channel;
        // The key starts as null and the first push_back makes it an array; a table without rows
        // would leave its key out altogether.
        tables["names"].push_back(entry);
    }
    for (const auto &row : expect::kAnalogInputDefaults) {
        // The braced pairs, each led by a string, become one object per row.
        tables["analog_input_defaults"].push_back(
            {{"channel", row.channel}, {"value", row.value}, {"rounded", row.rounded}});
    }
    for (const auto &row : expect::kBinaryInputDefaults) {
        tables["binary_input_defaults"].push_back({{"channel", row.channel}, {"value", row.value}});
    }
    for (const auto &row : expect::kAnalogOutputs) {
        tables["analog_outputs"].push_back(
            {{"channel", row.channel}, {"value", row.value}, {"result", row.result}, {"tray", tray_name(row.tray)}});
    }
    for (const auto &row : expect::kAnalogOutputIntegers) {
        tables["analog_output_integers"].push_back(
            {{"channel", row.channel}, {"value", row.value}, {"result", row.result}, {"tray", tray_name(row.tray)}});
    }
    for (const auto &row : expect::kBinaryOutputs) {
        tables["binary_outputs"].push_back(
            {{"channel", row.channel}, {"value", row.value}, {"result", row.result}, {"tray", tray_name(row.tray)}});
    }
    for (const auto &row : expect::kBinaryOutputDoubles) {
        tables["binary_output_doubles"].push_back(
            {{"channel", row.channel}, {"value", row.value}, {"result", row.result}, {"tray", tray_name(row.tray)}});
    }
    for (const auto &row : expect::kDoubleChannels) {
        tables["double_channels"].push_back({{"channel", row.channel}, {"selects", row.selects}});
    }
    tables["tray_channel_result"] = expect::kTrayChannelResult;
    // The whole document is built before anything is printed, so an exception in dump() leaves no
    // partial JSON on stdout. Non-finite numbers would come out as null.
    std::puts(tables.dump(2).c_str());
    return 0;
}
