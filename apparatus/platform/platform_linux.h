// Linux specifics of the platform layer that tests reach directly.
#pragma once

#include <cstdint>

namespace redivu::platform {

// 1 when the brightness of any "*::capslock" LED under the folder (laid out
// like /sys/class/leds) reads non-zero, else 0; 0 when there is no folder.
std::int32_t caps_lock_from_leds(const char *led_directory);

}  // namespace redivu::platform
