// The set-up of the tray-recording library: the library's own exports over
// the fake platform, which answers the fixed readings of recorded_readings.h
// and appends each tray command as a word ("open", "close") to the file named
// by REDIVU_TRAY_LOG instead of reaching a drive. The one build of the library
// tests may write output 0 of, to see whether and what a caller sends to the
// tray.
#include "tests/support/fakes/fake_platform.h"
#include "tests/support/model/recorded_readings.h"

namespace {

constexpr char kTrayLogVariable[] = "REDIVU_TRAY_LOG";

// Runs when the library is loaded, before any export can be called.
[[maybe_unused]] const bool configured = [] {
    redivu::fake_platform::set_readings(redivu::recorded::kReadings);
    redivu::fake_platform::keep_tray_order(false);
    redivu::fake_platform::log_tray_commands_to_file_named_by(kTrayLogVariable);
    return true;
}();

}  // namespace
