// The probe's output: text for people (report_text.cpp) and the same data as
// JSON for scripts (report_json.cpp, --json).
#pragma once

#include <string>
#include <vector>

#include "tools/probe/export_check.h"
#include "tools/probe/library_calls.h"

namespace redivu::probe {

// The default view, one string per line.
std::vector<std::string> render_view(const Snapshot &snapshot);

// The input values on one line, for --watch when output is not a terminal.
std::string render_inputs_line(const Snapshot &snapshot);

std::string render_write(const WriteOutcome &outcome);

std::vector<std::string> render_check(const CheckReport &report);

// Indented, for the default view, --set and --check.
std::string json_view(const Snapshot &snapshot);
std::string json_write(const WriteOutcome &outcome);
std::string json_check(const CheckReport &report);

// One line, for each refresh of --watch --json: the input values only.
std::string json_inputs_line(const Snapshot &snapshot);

}  // namespace redivu::probe
