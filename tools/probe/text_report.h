// The probe's human-readable output.
#pragma once

#include <string>
#include <vector>

#include "tools/probe/export_check.h"
#include "tools/probe/output_write.h"
#include "tools/probe/snapshot.h"

namespace redivu::probe {

// The default view, one string per line.
std::vector<std::string> render_view(const Snapshot &snapshot);

// The input values on one line, for --watch when output is not a terminal.
std::string render_inputs_line(const Snapshot &snapshot);

std::string render_write(const WriteOutcome &outcome);

std::vector<std::string> render_check(const CheckReport &report);

}  // namespace redivu::probe
