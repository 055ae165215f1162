/*
 * Builds a JSON document from a snapshot, a write outcome or a check report, then hands it to
 * written(), which turns it into text. The value helpers below decide how a number or a call
 * result appears, so the views agree on it. Objects are nlohmann::json's default kind, which sorts
 * keys by name: the order in which fields are set here does not show in the output.
 */
#include "tools/probe/report.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace redivu::probe {
namespace {

using nlohmann::json;

constexpr int kIndentWidth = 2;
constexpr int kOneLine = -1;

// A text that is not UTF-8 (a library path of other bytes on Linux) is written
// with U+FFFD in place of each byte that is not, instead of throwing.
std::string written(const json &document, int indent = kIndentWidth) {
    return document.dump(indent, ' ', false, json::error_handler_t::replace);
}

// JSON has no NaN or infinity: those travel as strings.
json number_json(double value) {
    // Left as numbers, these values would be written by dump() as null, and the reader could not
    // tell them apart.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return value;
}

json value_json(const ChannelKindInfo &kind, double value) {
    // Binary values are held as doubles; the cast makes them print as 1, not 1.0.
    return kind.is_analog ? number_json(value) : json(static_cast<std::int64_t>(value));
}

json result_json(const CallResult &result) {
    if (const auto *number = std::get_if<double>(&result)) return number_json(*number);
    if (const auto *integer = std::get_if<std::int32_t>(&result)) return *integer;
    const LibraryText &text = std::get<LibraryText>(result);
    // A null pointer from the library becomes JSON null, which keeps it distinct from an empty
    // text, an object with its own byte and count fields.
    if (text.is_null) return nullptr;
    return {{"text", text.utf8}, {"bytes", text.length}, {"count", text.count}};
}

}  // namespace

std::string json_view(const Snapshot &snapshot) {
    json document = {{"library", snapshot.library}, {"title", snapshot.title}, {"detail", snapshot.detail}};
    for (const KindTable &table : snapshot.tables) {
        // Starting from an array makes a kind without rows appear as [], not null.
        json rows = json::array();
        for (const ChannelRow &row : table.rows) {
            json entry = {{"channel", row.channel}, {"name", row.name}};
            // Output channels carry no value field, as their row.value is not a reading.
            if (table.kind->is_input) entry["value"] = value_json(*table.kind, row.value);
            rows.push_back(std::move(entry));
        }
        document[std::string(table.kind->option_name)] = std::move(rows);
    }
    return written(document);
}

std::string json_write(const WriteOutcome &outcome) {
    // `value` is the text of the value, so it appears as a string, while `result` has the type the
    // call returned.
    const json document = {
        {"kind", outcome.kind->option_name}, {"channel", outcome.channel},   {"name", outcome.name},
        {"value", outcome.value_text},       {"function", outcome.function}, {"result", result_json(outcome.result)}};
    return written(document);
}

std::string json_check(const CheckReport &report) {
    json exports = json::array();
    for (const CheckedExport &entry : report.exports) {
        json row = {{"name", entry.name}, {"found", entry.found}};
        // A missing export has no call or result field, so a script should test `found` first. In
        // the entries `found` is a boolean; at the top level it is a count.
        if (entry.found) {
            row["call"] = entry.call;
            row["result"] = result_json(entry.result);
        }
        exports.push_back(std::move(row));
    }
    const json document = {{"library", report.library},
                           {"tray_allowed", report.tray_allowed},
                           {"found", report.found_count()},
                           {"missing", report.missing_names()},
                           {"exports", std::move(exports)}};
    return written(document);
}

std::string json_inputs_line(const Snapshot &snapshot) {
    // Without an input table this still prints {}, not null.
    json document = json::object();
    for (const KindTable &table : snapshot.tables) {
        if (!table.kind->is_input) continue;
        json values = json::array();
        // Only the values are listed, without channel numbers: the position in the array follows
        // the order of table.rows.
        for (const ChannelRow &row : table.rows) values.push_back(value_json(*table.kind, row.value));
        document[std::string(table.kind->option_name)] = std::move(values);
    }
    return written(document, kOneLine);
}

}  // namespace redivu::probe
