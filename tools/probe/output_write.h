// --set: one write to an output channel through the standard-call family.
#pragma once

#include <cstdint>
#include <string>

#include "tools/probe/call_result.h"
#include "tools/probe/channel_kinds.h"
#include "tools/probe/standard_family.h"

namespace redivu::probe {

struct WriteRequest {
    const ChannelKindInfo *kind;  // an output kind
    std::int32_t channel;
    double analog_value;          // used for analog outputs
    std::int32_t binary_value;    // used for binary outputs
    std::string value_text;       // as it was typed
};

struct WriteOutcome {
    const ChannelKindInfo *kind;
    std::int32_t channel;
    std::string name;        // the channel's name, UTF-8
    std::string value_text;
    std::string function;    // the export that was called
    CallResult result;
};

// Parses KIND CHANNEL VALUE; on failure returns false with `error` set.
bool parse_write_request(const std::string &kind, const std::string &channel, const std::string &value,
                         WriteRequest &request, std::string &error);

WriteOutcome write_output(const StandardFamily &family, const WriteRequest &request);

}  // namespace redivu::probe
