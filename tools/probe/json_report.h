// The probe's output for scripts (--json): the same data as the text views.
#pragma once

#include <string>

#include "tools/probe/export_check.h"
#include "tools/probe/output_write.h"
#include "tools/probe/snapshot.h"

namespace redivu::probe {

// Indented, for the default view, --set and --check.
std::string json_view(const Snapshot &snapshot);
std::string json_write(const WriteOutcome &outcome);
std::string json_check(const CheckReport &report);

// One line, for each refresh of --watch --json: the input values only.
std::string json_inputs_line(const Snapshot &snapshot);

}  // namespace redivu::probe
