/*
 * Builds a snapshot by walking each kind's names, then fills in the input values through
 * refresh_inputs, which a watch can call again on the same rows.
 */
#include "tools/probe/snapshot.h"

#include "tools/probe/library_text.h"

namespace redivu::probe {

Snapshot take_snapshot(const StandardFamily &family, const std::string &library, int max_channels) {
    Snapshot snapshot;
    snapshot.library = library;
    snapshot.title = read_library_text(family.title()).utf8;
    snapshot.detail = read_library_text(family.detail()).utf8;
    for (const ChannelKindInfo &kind : channel_kinds()) {
        // Only the address of the kind is kept, so what channel_kinds() returns must outlive the
        // snapshot.
        KindTable table{&kind, {}};
        for (std::int32_t channel = 0; channel < max_channels; ++channel) {
            const LibraryText name = read_library_text(family.name(kind.kind, channel));
            if (name.length == 0) break;
            // The 0.0 stands until refresh_inputs runs; output rows keep it.
            table.rows.push_back({channel, name.utf8, 0.0});
        }
        snapshot.tables.push_back(std::move(table));
    }
    refresh_inputs(family, snapshot);
    return snapshot;
}

void refresh_inputs(const StandardFamily &family, Snapshot &snapshot) {
    for (KindTable &table : snapshot.tables) {
        if (!table.kind->is_input) continue;
        for (ChannelRow &row : table.rows) row.value = family.read(table.kind->kind, row.channel);
    }
}

}  // namespace redivu::probe
