// What the default view shows: the apparatus texts and, per kind, every
// named channel with the current value of the inputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/probe/channel_kinds.h"
#include "tools/probe/standard_family.h"

namespace redivu::probe {

inline constexpr int kDefaultMaxChannels = 16;

struct ChannelRow {
    std::int32_t channel;
    std::string name;    // UTF-8
    double value = 0;    // inputs only
};

struct KindTable {
    const ChannelKindInfo *kind;
    std::vector<ChannelRow> rows;
};

struct Snapshot {
    std::string library;  // the path it was loaded from
    std::string title;    // UTF-8
    std::string detail;   // UTF-8
    std::vector<KindTable> tables;
};

// Lists channels 0 upward until the first empty name, at most `max_channels`
// of each kind, and reads every input once.
Snapshot take_snapshot(const StandardFamily &family, const std::string &library, int max_channels);

// Reads the inputs of an existing snapshot again (the names do not change).
void refresh_inputs(const StandardFamily &family, Snapshot &snapshot);

}  // namespace redivu::probe
