/*
 * Lays out snapshots, write outcomes and check reports as plain text, returned as strings without
 * line breaks for the caller to print. render_view puts the apparatus texts first and then one
 * table per kind through render_table, which works out its own column widths. format_value is
 * shared by the tables and the one-line view, and describe_result by the write and check reports,
 * so a value or a result reads the same in both.
 */
#include "tools/probe/report.h"

#include <algorithm>

#include "tools/probe/display.h"

namespace redivu::probe {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kChannelHeading = "channel";
constexpr std::string_view kNameHeading = "name";
constexpr std::string_view kValueHeading = "value";
constexpr std::size_t kColumnGap = 2;

std::string pad_right(const std::string &text, std::size_t width) {
    const std::size_t used = display_width(text);
    // Text that is already wide enough is returned whole, never cut. The test also protects the
    // subtraction, which is unsigned and would wrap to a huge count.
    return used >= width ? text : text + std::string(width - used, ' ');
}

std::string pad_left(const std::string &text, std::size_t width) {
    const std::size_t used = display_width(text);
    return used >= width ? text : std::string(width - used, ' ') + text;
}

std::string format_value(const ChannelKindInfo &kind, double value) {
    return kind.is_analog ? format_number(value) : std::to_string(static_cast<long long>(value));
}

void render_table(const KindTable &table, std::vector<std::string> &lines) {
    lines.emplace_back(table.kind->heading);
    // A kind without rows keeps its heading, followed by a note in place of the column headings.
    if (table.rows.empty()) {
        lines.push_back(std::string(kIndent) + "(no named channel)");
        return;
    }
    // Starts at the width of the heading, so the column fits it even when all the names are
    // shorter. With a longest name of 7 columns, names are padded to 9 and the values line up
    // after them.
    std::size_t name_width = kNameHeading.size();
    for (const ChannelRow &row : table.rows) name_width = std::max(name_width, display_width(row.name));
    const std::size_t channel_width = kChannelHeading.size();

    std::string heading = std::string(kIndent) + std::string(kChannelHeading) + std::string(kColumnGap, ' ');
    if (table.kind->is_input) {
        heading += pad_right(std::string(kNameHeading), name_width + kColumnGap) + std::string(kValueHeading);
    } else {
        heading += std::string(kNameHeading);
    }
    lines.push_back(heading);

    for (const ChannelRow &row : table.rows) {
        // Numbers are aligned to the right under the 7 letters of "channel", so 3 gets six spaces
        // before it.
        std::string line =
            std::string(kIndent) + pad_left(std::to_string(row.channel), channel_width) + std::string(kColumnGap, ' ');
        if (table.kind->is_input) {
            line += pad_right(row.name, name_width + kColumnGap) + format_value(*table.kind, row.value);
        } else {
            // For outputs the name ends the line, so it is not padded and leaves no trailing
            // spaces.
            line += row.name;
        }
        lines.push_back(line);
    }
}

std::string describe_result(const CallResult &result) {
    if (const auto *number = std::get_if<double>(&result)) return format_number(*number);
    if (const auto *integer = std::get_if<std::int32_t>(&result)) return std::to_string(*integer);
    const LibraryText &text = std::get<LibraryText>(result);
    if (text.is_null) return "null";
    std::string described = "\"" + text.utf8 + "\" [" + std::to_string(text.length) + " bytes";
    // The two lengths normally agree and only the first is shown. A text of 7 bytes whose count is
    // 9 ends in [7 bytes, but the count before it says 9].
    if (text.count != text.length) described += ", but the count before it says " + std::to_string(text.count);
    return described + "]";
}

}  // namespace

std::vector<std::string> render_view(const Snapshot &snapshot) {
    std::vector<std::string> lines;
    lines.push_back(snapshot.title);
    lines.push_back(snapshot.detail);
    lines.push_back("library: " + snapshot.library);
    for (const KindTable &table : snapshot.tables) {
        // An empty line sets each table apart from what comes before it.
        lines.emplace_back();
        render_table(table, lines);
    }
    return lines;
}

std::string render_inputs_line(const Snapshot &snapshot) {
    std::string line;
    for (const KindTable &table : snapshot.tables) {
        if (!table.kind->is_input) continue;
        // The gap goes between kinds only, not at the start: analog-in: 0=7.4 1=9.6  binary-in:
        // 0=1.
        if (!line.empty()) line += "  ";
        line += std::string(table.kind->option_name) + ":";
        for (const ChannelRow &row : table.rows) {
            line += " " + std::to_string(row.channel) + "=" + format_value(*table.kind, row.value);
        }
    }
    return line;
}

std::string render_write(const WriteOutcome &outcome) {
    // A named channel shows its name in parentheses; an unnamed one shows the fixed text instead
    // of an empty pair.
    const std::string name = outcome.name.empty() ? std::string(kUnnamedChannel) : "(" + outcome.name + ")";
    return std::string(outcome.kind->option_name) + " " + std::to_string(outcome.channel) + " " + name + " <- " +
           outcome.value_text + ": " + outcome.function + " returned " + describe_result(outcome.result);
}

std::vector<std::string> render_check(const CheckReport &report) {
    std::vector<std::string> lines;
    lines.push_back("library: " + report.library);
    std::size_t name_width = 0;
    // The width covers missing exports too, so the subtraction below cannot go under zero. With a
    // longest name of 12, a name of 8 is followed by 4 + 2 spaces.
    for (const CheckedExport &entry : report.exports) name_width = std::max(name_width, entry.name.size());
    for (const CheckedExport &entry : report.exports) {
        // Both words are padded to 9 characters so that the names start in the same column.
        std::string line = std::string(kIndent) + (entry.found ? "found    " : "MISSING  ") + entry.name;
        if (entry.found)
            line += std::string(name_width - entry.name.size() + kColumnGap, ' ') + entry.call + " = " +
                    describe_result(entry.result);
        lines.push_back(line);
    }
    lines.push_back(std::to_string(report.found_count()) + " of " + std::to_string(report.exports.size()) +
                    " exports found" + (report.tray_allowed ? " (tray writes allowed)" : ""));
    return lines;
}

}  // namespace redivu::probe
