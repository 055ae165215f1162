// Any bytes as one client connection to the panel, through the HTTP parser
// and the site code the probe runs (tests/probe/panel_bytes.h), against a
// stand-in library that records every call. Beyond not crashing, each request
// is held to the panel's access rules, written here as the lists of what is
// allowed rather than as the panel's own checks:
//   - no call of any kind reaches the library unless the request has one Host
//     header, one of the panel's loopback hosts, and a target under the token;
//   - no write reaches the library unless, besides, the request is a POST whose
//     target is the write call exactly and whose one Origin header is the
//     panel's own for that Host;
//   - at most one write per request, and only for a request that was read whole.
// Each input is tried on a panel at port 8765 and on one at port 80 (where
// the port may be left out), read whole and in small chunks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/write.hpp>

#include "tests/probe/panel_bytes.h"

namespace redivu::probe {
namespace {

namespace http = boost::beast::http;

// The token the seeds carry (tests/probe/fuzz/panel_request_seeds.py).
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr std::uint16_t kPorts[] = {8765, 80};
constexpr std::size_t kWholeReads = 65536;
constexpr std::size_t kSmallChunk = 7;

struct LibraryCalls {
    int any = 0;
    int writes = 0;
};
LibraryCalls calls;

constexpr char kName[] = "\x04\0\0\0nom\xE9";
const char *REDIVU_STDCALL text(std::int32_t) {
    ++calls.any;
    return kName + 4;
}
const char *REDIVU_STDCALL plain_text() {
    ++calls.any;
    return kName + 4;
}
double REDIVU_STDCALL read_analog(std::int32_t channel) {
    ++calls.any;
    return channel * 0.1;
}
std::int32_t REDIVU_STDCALL read_binary(std::int32_t channel) {
    ++calls.any;
    return channel & 1;
}
double REDIVU_STDCALL write_analog(std::int32_t, double value) {
    ++calls.any;
    ++calls.writes;
    return value;
}
std::int32_t REDIVU_STDCALL write_binary(std::int32_t, std::int32_t value) {
    ++calls.any;
    ++calls.writes;
    return value;
}

StandardFamily recording_family() {
    StandardFamily family;
    family.title = plain_text;
    family.detail = plain_text;
    family.analog_input_name = text;
    family.analog_output_name = text;
    family.binary_input_name = text;
    family.binary_output_name = text;
    family.read_analog_input = read_analog;
    family.read_binary_input = read_binary;
    family.write_analog_output = write_analog;
    family.write_binary_output = write_binary;
    return family;
}

// Every (Host, Origin) pair of a write the panel at `port` may take.
std::set<std::pair<std::string, std::string>> allowed_pairs(std::uint16_t port) {
    std::set<std::pair<std::string, std::string>> pairs;
    const std::string suffix = ":" + std::to_string(port);
    for (const std::string address : {"127.0.0.1", "[::1]"}) {
        pairs.insert({address + suffix, "http://" + address + suffix});
        if (port == 80) {
            pairs.insert({address, "http://" + address});
            pairs.insert({address, "http://" + address + suffix});
            pairs.insert({address + suffix, "http://" + address});
        }
    }
    return pairs;
}

std::set<std::string> allowed_hosts(std::uint16_t port) {
    std::set<std::string> hosts;
    for (const auto &pair : allowed_pairs(port)) hosts.insert(pair.first);
    return hosts;
}

// The values of every `field` header of the request, in order.
std::vector<std::string> values_of(const PanelHttpRequestParser &parser, http::field field) {
    std::vector<std::string> values;
    const auto [first, last] = parser.get().equal_range(field);
    for (auto it = first; it != last; ++it) values.emplace_back(it->value());
    return values;
}

[[noreturn]] void violated(const char *rule, const ConnectionStep &step, std::uint16_t port) {
    const auto &request = step.parser.get();
    std::fprintf(stderr, "panel on port %u: %s\n  read: %s\n  method '%s' target '%s', %d library calls, %d writes\n",
                 port, rule, step.read_error.message().c_str(), std::string(request.method_string()).c_str(),
                 std::string(request.target()).c_str(), calls.any, calls.writes);
    std::abort();
}

void check_step(const ConnectionStep &step, std::uint16_t port) {
    if (calls.any == 0) return;
    const auto &request = step.parser.get();
    const std::vector<std::string> hosts = values_of(step.parser, http::field::host);
    const std::string_view target(request.target().data(), request.target().size());
    if (step.read_error) violated("a request not read whole reached the library", step, port);
    if (hosts.size() != 1 || allowed_hosts(port).count(hosts[0]) == 0) {
        violated("a request without exactly one loopback Host reached the library", step, port);
    }
    if (!target.starts_with("/" + kToken + "/"))
        violated("a request without the token reached the library", step, port);
    if (calls.writes == 0) return;
    if (calls.writes > 1) violated("one request wrote more than once", step, port);
    const std::vector<std::string> origins = values_of(step.parser, http::field::origin);
    if (request.method_string() != "POST") violated("a request other than POST wrote", step, port);
    if (target != "/" + kToken + "/api/write") violated("a request to another target wrote", step, port);
    if (origins.size() != 1 || allowed_pairs(port).count({hosts[0], origins[0]}) == 0) {
        violated("a write without exactly one Origin of the panel's own for its Host", step, port);
    }
}

// Every answer must be writable as HTTP.
void check_answer(const ConnectionStep &step) {
    if (!step.answer) return;
    std::ostringstream written;
    written << *step.answer;
    if (written.str().rfind("HTTP/1.1 ", 0) != 0) {
        std::fprintf(stderr, "an answer written as '%.40s'\n", written.str().c_str());
        std::abort();
    }
}

}  // namespace
}  // namespace redivu::probe

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace redivu::probe;
    static const StandardFamily family = recording_family();
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const std::uint16_t port : kPorts) {
        for (const std::size_t chunk : {kWholeReads, kSmallChunk}) {
            PanelSite site(family, "library.so", kToken, port);
            answer_connection(
                site, bytes, chunk, [] { calls = {}; },
                [port](const ConnectionStep &step) {
                    check_step(step, port);
                    check_answer(step);
                });
        }
    }
    return 0;
}
