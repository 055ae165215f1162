// A library with only two of the 44 exports, so the probe's report of
// missing exports can be seen.
#include <cstdint>

namespace {

struct CountedText {
    std::uint32_t count;
    char bytes[8];
};
constexpr CountedText kTitle{7, "partiel"};

}  // namespace

extern "C" __attribute__((visibility("default"))) const char *stdtitre() { return kTitle.bytes; }
extern "C" __attribute__((visibility("default"))) std::int32_t cea(std::int32_t k) { return k; }
