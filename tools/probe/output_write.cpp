/*
 * Turns the three typed words of a write request into a checked WriteRequest, then performs it
 * through the family's function for that kind. parse_write_request must have succeeded before
 * write_output runs, since the latter follows the kind pointer without checking it and reads only
 * the value field the kind selects.
 */
#include "tools/probe/output_write.h"

#include <charconv>

namespace redivu::probe {
namespace {

template <typename Number>
bool parse_whole(const std::string &text, Number &number) {
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    // Rejects trailing characters, as in "12x"; empty text, a leading "+" and out-of-range numbers
    // already fail in from_chars.
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

bool parse_write_request(const std::string &kind, const std::string &channel, const std::string &value,
                         WriteRequest &request, std::string &error) {
    request.kind = find_channel_kind(kind);
    if (request.kind == nullptr || request.kind->is_input) {
        error = "--set: KIND must be analog-out or binary-out, not '" + kind + "'";
        return false;
    }
    if (!parse_whole(channel, request.channel)) {
        error = "--set: CHANNEL must be a 32-bit integer, not '" + channel + "'";
        return false;
    }
    // The kind decides which field is filled: "2.5" passes for an analog output, but for a binary
    // one parsing stops at the dot and fails.
    const bool value_ok = request.kind->is_analog ? parse_whole(value, request.analog_value)
                                                  : parse_whole(value, request.binary_value);
    if (!value_ok) {
        error = std::string("--set: VALUE must be ") +
                (request.kind->is_analog ? "a number" : "a 32-bit integer") + ", not '" + value + "'";
        return false;
    }
    request.value_text = value;
    return true;
}

WriteOutcome write_output(const StandardFamily &family, const WriteRequest &request) {
    WriteOutcome outcome;
    outcome.kind = request.kind;
    outcome.channel = request.channel;
    // A null name pointer leaves the name empty and the write still goes ahead.
    outcome.name = read_library_text(family.name(request.kind->kind, request.channel)).utf8;
    outcome.value_text = request.value_text;
    if (request.kind->is_analog) {
        outcome.function = "stdsad";
        outcome.result = family.write_analog_output(request.channel, request.analog_value);
    } else {
        outcome.function = "stdsb";
        outcome.result = family.write_binary_output(request.channel, request.binary_value);
    }
    return outcome;
}

}  // namespace redivu::probe
