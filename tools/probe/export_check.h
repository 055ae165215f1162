// --check: looks up every export of the library's export list and calls each
// one once with a harmless argument. Outputs are written on channel 1 (no
// effect); channel 0, the tray, only when the caller allowed it.
#pragma once

#include <string>
#include <vector>

#include "tools/probe/library_calls.h"
#include "tools/probe/system/os.h"

namespace redivu::probe {

struct CheckedExport {
    std::string name;
    bool found = false;
    std::string call;  // the call made, e.g. "stdead(1)"; empty when missing
    CallResult result;
};

struct CheckReport {
    std::string library;
    bool tray_allowed = false;
    std::vector<CheckedExport> exports;  // in ordinal order

    std::size_t found_count() const;
    std::vector<std::string> missing_names() const;
};

CheckReport run_check(const DynamicLibrary &library, const std::string &library_path, bool allow_tray);

}  // namespace redivu::probe
