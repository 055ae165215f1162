// The page's files, built into the probe (panel_files.cpp is written at build
// time by embed_panel_files.cmake from page/ and Debian's dygraphs): the panel
// needs nothing from the network or the disk when it runs.
#pragma once

#include <span>
#include <string_view>

namespace redivu::probe {

struct PanelFile {
    std::string_view name;  // its path after the token: "" for the page itself
    std::string_view content_type;
    std::string_view body;
};

std::span<const PanelFile> panel_files();

}  // namespace redivu::probe
