// The panel's parts without a socket: the access checks on their own, and the
// site's answers to requests against a stand-in library that counts its calls,
// so a refused request is seen to reach no export.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/probe/panel_bytes.h"
#include "tools/probe/panel/panel_access.h"
#include "tools/probe/panel/panel_site.h"

namespace redivu::probe {
namespace {

// The number is written again inside kHost and kOrigin, so the three change together. The tables
// also hold near misses of it, such as 8766, 876 and 87650, which would have to follow.
constexpr std::uint16_t kPort = 8765;
constexpr char kHost[] = "127.0.0.1:8765";
constexpr char kOrigin[] = "http://127.0.0.1:8765";
// The token is the first segment of the path in the requests below. A wrong token in the tests is
// 64 times 'b', of the same length, so a refusal cannot come from the length alone.
const std::string kToken(64, 'a');

struct HostCase {
    const char *host;
    bool accepted;
};
// The refused rows stay close to the accepted ones: 876 is the start of the right port, 87650
// continues it, and others add text before or after the address. A comparison by prefix, suffix or
// substring would let one of them through. "localhost" is refused although it usually names the
// same machine.
TEST(PanelAccess, OnlyTheLoopbackAddressesWithTheirPortAreHosts) {
    const HostCase cases[] = {
        {"127.0.0.1:8765", true},
        {"[::1]:8765", true},
        {"localhost:8765", false},
        {"127.0.0.1:8766", false},
        {"127.0.0.1:876", false},
        {"127.0.0.1:87650", false},
        {"127.0.0.1", false},
        {"[::1]", false},
        {"", false},
        {"evil.example:8765", false},
        {"127.0.0.1:8765.evil", false},
        {"x127.0.0.1:8765", false},
        {"127.0.0.2:8765", false},
        {"::1:8765", false},
        {"127.0.0.1:8765 ", false},
    };
    // The row number is in the message because the host alone may not show which row failed: one
    // is empty, and another differs from an accepted one by a trailing space.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(is_panel_host(cases[i].host, kPort), cases[i].accepted) << "row " << i << ": " << cases[i].host;
    }
}

// On port 80 a browser leaves ":80" out of Host: both forms are the panel's,
// for the loopback addresses alone; on any other port the bare address is not.
TEST(PanelAccess, OnPort80TheHostMayLeaveThePortOut) {
    struct PortCase {
        const char *host;
        std::uint16_t port;
        bool accepted;
    };
    const PortCase cases[] = {
        {"127.0.0.1", 80, true},   {"[::1]", 80, true},           {"127.0.0.1:80", 80, true}, {"[::1]:80", 80, true},
        {"localhost", 80, false},  {"evil.example", 80, false},   {"127.0.0.2", 80, false},   {"::1", 80, false},
        {"127.0.0.1:", 80, false}, {"127.0.0.1:8080", 80, false}, {"127.0.0.1", 8080, false}, {"[::1]", 8080, false},
        {"127.0.0.1", 8, false},   {"127.0.0.1:80", 8080, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(is_panel_host(cases[i].host, cases[i].port), cases[i].accepted)
            << "row " << i << ": " << cases[i].host << " on port " << cases[i].port;
    }
}

struct OriginCase {
    const char *origin;
    const char *host;
    bool accepted;
};
// Taking the array by reference lets the compiler deduce N, so the loop follows the table when
// rows are added. One port holds for the whole table.
template <std::size_t N>
void expect_origin_rows(const OriginCase (&cases)[N], std::uint16_t port) {
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(is_panel_origin(cases[i].origin, cases[i].host, port), cases[i].accepted)
            << "row " << i << ": " << cases[i].origin << " for " << cases[i].host << " on port " << port;
    }
}

TEST(PanelAccess, AWriteComesFromThePanelsOwnOrigin) {
    const OriginCase cases[] = {
        {"http://127.0.0.1:8765", "127.0.0.1:8765", true},
        {"http://[::1]:8765", "[::1]:8765", true},
        {"http://[::1]:8765", "127.0.0.1:8765", false},
        {"https://127.0.0.1:8765", "127.0.0.1:8765", false},
        {"http://127.0.0.1:8765/", "127.0.0.1:8765", false},
        {"http://127.0.0.1:87655", "127.0.0.1:8765", false},
        {"http://evil.example", "127.0.0.1:8765", false},
        {"null", "127.0.0.1:8765", false},
        {"", "127.0.0.1:8765", false},
        {"127.0.0.1:8765", "127.0.0.1:8765", false},
    };
    expect_origin_rows(cases, kPort);
}

// On port 80 the Origin may leave ":80" out as the Host may, and still names
// the same loopback address as the Host.
TEST(PanelAccess, OnPort80TheOriginMayLeaveThePortOut) {
    constexpr std::uint16_t kDefaultPort = 80;
    const OriginCase cases[] = {
        {"http://127.0.0.1", "127.0.0.1", true},
        {"http://[::1]", "[::1]", true},
        {"http://127.0.0.1:80", "127.0.0.1", true},
        {"http://127.0.0.1", "127.0.0.1:80", true},
        {"http://[::1]", "127.0.0.1", false},
        {"http://localhost", "127.0.0.1", false},
        {"http://evil.example", "127.0.0.1", false},
        {"https://127.0.0.1", "127.0.0.1", false},
        {"http://127.0.0.1/", "127.0.0.1", false},
        {"http://127.0.0.1:8080", "127.0.0.1", false},
        {"null", "127.0.0.1", false},
        {"", "127.0.0.1", false},
    };
    expect_origin_rows(cases, kDefaultPort);
    // On another port the port-less forms are refused.
    EXPECT_FALSE(is_panel_origin("http://127.0.0.1", "127.0.0.1", kPort));
}

TEST(PanelAccess, SecretsAreEqualOnlyWhenEveryByteIs) {
    const std::string base = kToken;
    std::vector<std::pair<std::string, bool>> cases = {
        {base, true}, {"", false}, {base + "a", false}, {base.substr(1), false}};
    // One byte is changed at the start, in the middle and at the end of the 64, so a comparison
    // that misses either end or stops early fails a row. The rows above cover other lengths:
    // empty, one byte more and one byte less.
    for (std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{63}}) {
        std::string changed = base;
        changed[at] = 'b';
        cases.emplace_back(changed, false);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(same_secret(base, cases[i].first), cases[i].second) << "row " << i << ": " << cases[i].first;
    }
}

TEST(PanelAccess, TheTokenIsEveryRandomByteInHexadecimal) {
    // 0x00 and 0x09 lose a digit if leading zeros are dropped, 0xff goes wrong if the byte is
    // widened with its sign, and 0x1a beside 0xa1 shows a swap of the two digits. Five bytes give
    // ten digits.
    const unsigned char bytes[] = {0x00, 0xff, 0x1a, 0xa1, 0x09};
    EXPECT_EQ(panel_token_text(bytes), "00ff1aa109");
}

// ---- the site, against a stand-in library --------------------------------

struct Calls {
    int texts = 0;
    int reads = 0;
    // Writes are kept with their arguments, not just counted, so a test can compare the channel
    // and value that arrived with those it sent.
    std::vector<std::pair<std::int32_t, std::int32_t>> binary_writes;
    std::vector<std::pair<std::int32_t, double>> analog_writes;
};
Calls calls;

// Texts as the library hands them out: a 32-bit count before the bytes.
constexpr char kNamedText[] = "\x04\0\0\0nom\xE9";
// The four zeros are the count, and the literal's own terminator, the fifth byte, is the empty
// text that plain_text points to.
constexpr char kEmptyText[] = "\0\0\0\0";

// The pointer goes past the four count bytes to "nom\xE9", as the reader looks for the count just
// before the text. The channel is ignored, so every channel has this name.
const char *REDIVU_STDCALL text(std::int32_t) {
    ++calls.texts;
    return kNamedText + 4;
}
const char *REDIVU_STDCALL plain_text() {
    ++calls.texts;
    return kEmptyText + 4;
}
// Multiples of 1.5 are exact in a double and differ for each channel, so the JSON can be compared
// as text: channel 7 reads 10.5.
double REDIVU_STDCALL read_analog(std::int32_t channel) {
    ++calls.reads;
    return channel * 1.5;
}
std::int32_t REDIVU_STDCALL read_binary(std::int32_t channel) {
    ++calls.reads;
    return channel % 2;
}
// The result is fixed whatever value is passed, while write_binary hands its value back. A test
// can therefore follow a binary value into the reply.
double REDIVU_STDCALL write_analog(std::int32_t channel, double value) {
    calls.analog_writes.emplace_back(channel, value);
    return 4.0;
}
std::int32_t REDIVU_STDCALL write_binary(std::int32_t channel, std::int32_t value) {
    calls.binary_writes.emplace_back(channel, value);
    return value;
}

// Each call returns a fresh family, so a test can replace one pointer in its own copy, as the one
// with failing_read does, and leave the fixture's family as it was.
StandardFamily counting_family() {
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

// GoogleTest builds a new fixture for each test, so site begins without readings every time. Tests
// that need another port, path or family build their own PanelSite from the same parts.
class PanelSiteTest : public ::testing::Test {
protected:
    // The counts are global and would carry over from the test before, which the new fixture
    // object does not prevent.
    void SetUp() override { calls = {}; }

    // The slash after the token is added here, so an empty path asks for the page itself. Origin
    // is left empty, which a GET may do.
    PanelRequest get(const std::string &path) const { return {"GET", "/" + kToken + "/" + path, kHost, "", ""}; }
    // Token, host and origin are all right here, so a refused request made by this method is
    // refused for its body.
    PanelRequest post_write(const std::string &body) const {
        return {"POST", "/" + kToken + "/api/write", kHost, kOrigin, body};
    }
    int calls_made() const {
        return calls.texts + calls.reads + static_cast<int>(calls.binary_writes.size() + calls.analog_writes.size());
    }

    // Members are initialised in the order of their declaration and site is built from family, so
    // family has to stay first.
    StandardFamily family = counting_family();
    PanelSite site{family, "library.so", kToken, kPort};
};

// This is a well-formed write, so a request that carries it and is refused must have been refused
// for something else. Channel and value are JSON strings; bare numbers are refused in the table
// below.
constexpr char kOpenTray[] = R"({"kind": "binary-out", "channel": "0", "value": "1"})";

struct RefusedCase {
    PanelRequest request;
    int status;
};
TEST_F(PanelSiteTest, RefusedRequestsReachNoExport) {
    const std::string write = "/" + kToken + "/api/write";
    const std::string other_token(64, 'b');
    // The rows go by status: first wrong token, host or origin, then wrong method, then unknown
    // path, then unusable body. "%61pi" would be "api" if escapes were decoded, and the write with
    // a query would match if the query were cut off; both get 404. 2147483648 is one above the
    // largest 32-bit channel, and 1e400 lies beyond the largest double, about 1.8e308.
    const RefusedCase cases[] = {
        {{"GET", "/api/inputs", kHost, "", ""}, kHttpForbidden},
        {{"GET", "/" + other_token + "/api/inputs", kHost, "", ""}, kHttpForbidden},
        {{"GET", "/" + kToken + "/api/inputs", "evil.example:8765", "", ""}, kHttpForbidden},
        {{"GET", "/" + kToken + "/api/inputs", "", "", ""}, kHttpForbidden},
        {{"POST", write, kHost, "http://evil.example", kOpenTray}, kHttpForbidden},
        {{"POST", write, kHost, "", kOpenTray}, kHttpForbidden},
        {{"POST", "/" + other_token + "/api/write", kHost, kOrigin, kOpenTray}, kHttpForbidden},
        {{"GET", write, kHost, kOrigin, kOpenTray}, kHttpMethodNotAllowed},
        {{"PUT", write, kHost, kOrigin, kOpenTray}, kHttpMethodNotAllowed},
        {{"POST", "/" + kToken + "/api/inputs", kHost, kOrigin, ""}, kHttpMethodNotAllowed},
        {{"GET", "/" + kToken + "/api/inputs/", kHost, "", ""}, kHttpNotFound},
        {{"GET", "/" + kToken + "/../api/inputs", kHost, "", ""}, kHttpNotFound},
        {{"GET", "/" + kToken + "/%61pi/inputs", kHost, "", ""}, kHttpNotFound},
        {{"GET", "/" + kToken + "/api/write?kind=binary-out&channel=0&value=1", kHost, kOrigin, ""}, kHttpNotFound},
        {post_write(R"({"kind": "binary-out", "channel": "0", "value": "1.5"})"), kHttpBadRequest},
        {post_write(R"({"kind": "binary-out", "channel": "2147483648", "value": "1"})"), kHttpBadRequest},
        {post_write(R"({"kind": "analog-out", "channel": "0", "value": "1e400"})"), kHttpBadRequest},
        {post_write(R"({"kind": "binary-in", "channel": "0", "value": "1"})"), kHttpBadRequest},
        {post_write(R"({"kind": "binary-out", "channel": 0, "value": 1})"), kHttpBadRequest},
        {post_write("["), kHttpBadRequest},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const PanelResponse response = site.answer(cases[i].request);
        EXPECT_EQ(response.status, cases[i].status) << "row " << i << ": " << cases[i].request.method << " "
                                                    << cases[i].request.target << " -> " << response.body;
        // The counts are not cleared between rows, so once a call gets through, the later rows
        // fail too. The first row reported is the one to look at.
        EXPECT_EQ(calls_made(), 0) << "row " << i << " reached the library";
    }
}

TEST_F(PanelSiteTest, OnPort80APageOfTheBrowsersOwnHostAndOriginIsAnswered) {
    PanelSite site80{family, "library.so", kToken, 80};
    const PanelResponse page = site80.answer({"GET", "/" + kToken + "/", "127.0.0.1", "", ""});
    EXPECT_EQ(page.status, kHttpOk) << page.body;
    const PanelResponse written = site80.answer({"POST", "/" + kToken + "/api/write", "[::1]", "http://[::1]",
                                                 R"({"kind": "binary-out", "channel": "3", "value": "1"})"});
    EXPECT_EQ(written.status, kHttpOk) << written.body;
    EXPECT_EQ(calls.binary_writes.size(), 1U);
}

TEST_F(PanelSiteTest, TheTokenWithoutItsSlashIsSentOnToThePage) {
    // Browsers resolve relative links from the last slash, so from "/token" the name "panel.js"
    // would become "/panel.js" and lose the token. With the closing slash it stays below the
    // token.
    const PanelResponse response = site.answer({"GET", "/" + kToken, kHost, "", ""});
    EXPECT_EQ(response.status, kHttpPermanentRedirect) << response.body;
    EXPECT_EQ(response.location, "/" + kToken + "/");
    // Another token without its slash is refused as before, and nothing is sent on.
    const PanelResponse other = site.answer({"GET", "/" + std::string(64, 'b'), kHost, "", ""});
    EXPECT_EQ(other.status, kHttpForbidden) << other.body;
    EXPECT_EQ(other.location, "");
    EXPECT_EQ(calls_made(), 0);
}

// A library path of bytes that are not UTF-8 (a Linux file name can have any)
// is shown with U+FFFD in their place, and the panel goes on answering.
TEST_F(PanelSiteTest, ALibraryPathThatIsNotUtf8IsShownWithReplacementCharacters) {
    // 0xff and 0xfe can begin no UTF-8 character, so each gives its own U+FFFD, written EF BF BD:
    // two bad bytes become six in the body.
    PanelSite odd_site{family, "/tmp/lib\xff\xfe.so", kToken, kPort};
    const PanelResponse response = odd_site.answer(get("api/apparatus"));
    EXPECT_EQ(response.status, kHttpOk) << response.body;
    EXPECT_NE(response.body.find("\"library\":\"/tmp/lib\xEF\xBF\xBD\xEF\xBF\xBD.so\""), std::string::npos)
        << response.body;
    EXPECT_EQ(odd_site.answer(get("api/inputs")).status, kHttpOk);
}

double REDIVU_STDCALL failing_read(std::int32_t) { throw std::runtime_error("the reading failed"); }

// An exception while one request is answered gives that request 500; the
// next request is answered as usual.
TEST_F(PanelSiteTest, ARequestWhoseAnswerThrowsGets500AndTheNextIsAnswered) {
    StandardFamily failing = counting_family();
    // Only the analog reading throws. The request for the apparatus reads no input, so it can
    // succeed on this same site and show that the failure left it working.
    failing.read_analog_input = failing_read;
    PanelSite failing_site{failing, "library.so", kToken, kPort};
    const PanelResponse failed = failing_site.answer(get("api/inputs"));
    EXPECT_EQ(failed.status, kHttpInternalError) << failed.body;
    EXPECT_NE(failed.body.find("the reading failed"), std::string::npos) << failed.body;
    EXPECT_EQ(failing_site.answer(get("api/apparatus")).status, kHttpOk);
}

// The signs are the point: "-7" and "+3" must arrive as -7 and 3, and "-0" must keep its minus.
TEST_F(PanelSiteTest, AWriteReachesTheLibraryExactlyAsTyped) {
    const PanelResponse binary = site.answer(post_write(R"({"kind": "binary-out", "channel": "-7", "value": "+3"})"));
    EXPECT_EQ(binary.status, kHttpOk) << binary.body;
    const PanelResponse analog = site.answer(post_write(R"({"kind": "analog-out", "channel": "2", "value": "-0"})"));
    EXPECT_EQ(analog.status, kHttpOk) << analog.body;
    // The assertion stops the test here if nothing was recorded, as taking element 0 of an empty
    // vector is undefined.
    ASSERT_EQ(calls.binary_writes.size(), 1U);
    EXPECT_EQ(calls.binary_writes[0], (std::pair<std::int32_t, std::int32_t>{-7, 3}));
    ASSERT_EQ(calls.analog_writes.size(), 1U);
    EXPECT_EQ(calls.analog_writes[0].first, 2);
    // -0.0 == 0.0 is true, so an equality check would not notice a lost sign; signbit does.
    EXPECT_TRUE(std::signbit(calls.analog_writes[0].second)) << calls.analog_writes[0].second;
    EXPECT_NE(binary.body.find(R"("result": 3)"), std::string::npos) << binary.body;
    EXPECT_NE(analog.body.find(R"("function": "stdsad")"), std::string::npos) << analog.body;
}

TEST_F(PanelSiteTest, InputsAreReadAtMostOnceInTheShortestInterval) {
    EXPECT_NE(site.answer(get("api/inputs")).body.find(R"("monotonic_us":0,)"), std::string::npos);
    // These four requests have to fall within kShortestReadingInterval of the first one. They are
    // then answered from its reading, and the count of readings stays at 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(site.answer(get("api/inputs")).status, kHttpOk) << "request " << i;
    EXPECT_EQ(site.readings(), 1U);
    // One reading calls the library once per channel for the analog inputs and once for the binary
    // ones, hence twice kPanelChannels. After the second reading it is four times.
    EXPECT_EQ(calls.reads, 2 * kPanelChannels);
    // The extra 20 ms put the next request clearly past the interval, not on its edge.
    std::this_thread::sleep_for(kShortestReadingInterval + std::chrono::milliseconds(20));
    const PanelResponse later = site.answer(get("api/inputs"));
    EXPECT_EQ(site.readings(), 2U);
    EXPECT_EQ(calls.reads, 4 * kPanelChannels);
    EXPECT_NE(later.body.find(R"("analog-in":[0.0,1.5,3.0,4.5,6.0,7.5,9.0,10.5])"), std::string::npos) << later.body;
    // The first reading at 0 on the monotonic clock, the next at least the interval later.
    const std::size_t at = later.body.find(R"("monotonic_us":)");
    ASSERT_NE(at, std::string::npos) << later.body;
    // The search position plus the length of the key is where the digits start, and stoll stops at
    // the first character that is no digit.
    EXPECT_GE(std::stoll(later.body.substr(at + std::strlen(R"("monotonic_us":)"))),
              std::chrono::microseconds(kShortestReadingInterval).count())
        << later.body;
}

// The name leaves the library as "nom" and the single byte E9. Channel 7 is the last of the eight
// shown, so finding it means the list went to its end. Describing the apparatus must not read any
// input, which the last check holds.
TEST_F(PanelSiteTest, TheApparatusListsEveryShownChannelWithItsNameInUtf8) {
    const PanelResponse response = site.answer(get("api/apparatus"));
    EXPECT_EQ(response.status, kHttpOk);
    // Windows-1252 0xE9 is U+00E9, two bytes in UTF-8.
    EXPECT_NE(response.body.find(std::string(R"({"channel":7,"name":"nom)") + "\xC3\xA9\"}"), std::string::npos)
        << response.body;
    EXPECT_EQ(calls.reads, 0);
}

TEST_F(PanelSiteTest, ThePagesFilesAreServedWithTheirTypes) {
    const std::pair<const char *, const char *> files[] = {
        {"", "text/html; charset=utf-8"},
        {"panel.js", "text/javascript; charset=utf-8"},
        {"panel_csv.js", "text/javascript; charset=utf-8"},
        {"panel.css", "text/css; charset=utf-8"},
        {"dygraph.min.js", "text/javascript; charset=utf-8"},
        {"dygraph.min.css", "text/css; charset=utf-8"},
    };
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const PanelResponse response = site.answer(get(files[i].first));
        EXPECT_EQ(response.status, kHttpOk) << "row " << i << ": " << files[i].first;
        EXPECT_EQ(response.content_type, files[i].second) << "row " << i;
        EXPECT_FALSE(response.body.empty()) << "row " << i;
    }
}

// ---- the HTTP layer, from a client's bytes -------------------------------

// The statuses a connection of `bytes` is answered with, read in chunks of
// `chunk` bytes; 0 for a request closed without an answer.
std::vector<int> statuses(PanelSite &site, const std::string &bytes, std::size_t chunk) {
    std::vector<int> found;
    // The last callback gets each step of the connection in order, so the vector has one entry per
    // request answered and a 0 where the connection closed without an answer.
    answer_connection(
        site, bytes, chunk, [] {},
        [&found](const ConnectionStep &step) {
            found.push_back(step.answer ? static_cast<int>(step.answer->result_int()) : 0);
        });
    return found;
}

struct BytesCase {
    std::string bytes;
    std::vector<int> statuses;
    int writes;
};
TEST_F(PanelSiteTest, AClientsBytesAreAnsweredRequestByRequestWhateverTheirChunks) {
    // The header strings leave out the closing blank line, so a row can add headers before ending
    // them with its own "\r\n".
    const std::string page = "GET /" + kToken + "/ HTTP/1.1\r\nHost: " + kHost + "\r\n";
    const std::string write = "POST /" + kToken + "/api/write HTTP/1.1\r\nHost: " + kHost + "\r\n";
    const std::string body = kOpenTray;
    const std::string sized = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const std::string origin = std::string("Origin: ") + kOrigin + "\r\n";
    // A second Host or Origin gives 400 even when the first is right, and for Host even when both
    // are the same. The 2000-byte body is refused with 413, and a header value of
    // kPanelHeaderBytes, which pushes the whole head over that size, with 431.
    const BytesCase cases[] = {
        {page + "Connection: close\r\n\r\n", {200}, 0},
        // Kept open: the next request is read from the same bytes; then the end.
        {page + "\r\n" + page + "\r\n", {200, 200, 0}, 0},
        {page + "\r\n" + write + origin + sized + "\r\n" + body, {200, 200, 0}, 1},
        {write + origin + sized + "Host: evil.example\r\n\r\n" + body, {400}, 0},
        {write + origin + "Origin: http://evil.example\r\n" + sized + "\r\n" + body, {400}, 0},
        {page + "Host: " + kHost + "\r\n\r\n", {400}, 0},
        {write + origin + "Content-Length: 2000\r\n\r\n" + std::string(2000, 'x'), {413}, 0},
        {page + "X-Long: " + std::string(kPanelHeaderBytes, 'a') + "\r\n\r\n", {431}, 0},
        // Cut short, or no HTTP: closed without an answer.
        {write + origin + sized + "\r\n" + body.substr(0, 10), {0}, 0},
        {"NOT HTTP AT ALL\r\n\r\n", {0}, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // One big chunk delivers several requests at once, single bytes split every line end and
        // every number, and fives let the cuts fall at shifting places. The answers must be the
        // same for all three.
        for (const std::size_t chunk : {std::size_t{65536}, std::size_t{1}, std::size_t{5}}) {
            // SetUp runs once per test, but each row runs three times, so the counts are cleared
            // here for every run.
            calls = {};
            EXPECT_EQ(statuses(site, cases[i].bytes, chunk), cases[i].statuses)
                << "row " << i << ", chunks of " << chunk;
            EXPECT_EQ(static_cast<int>(calls.binary_writes.size()), cases[i].writes) << "row " << i;
        }
    }
}

TEST_F(PanelSiteTest, TooManyHeadersAreRefusedBeforeTheSite) {
    std::string bytes = "GET /" + kToken + "/api/inputs HTTP/1.1\r\nHost: " + std::string(kHost) + "\r\n";
    // The fillers alone reach kPanelHeaderCount, and with Host the request has one header more.
    for (std::size_t i = 0; i < kPanelHeaderCount; ++i) bytes += "X-Filler-" + std::to_string(i) + ": 1\r\n";
    // The braces make a vector with the one element 431, so the connection must end with that
    // answer.
    EXPECT_EQ(statuses(site, bytes + "\r\n", 65536), std::vector<int>{431});
    EXPECT_EQ(calls_made(), 0);
}

}  // namespace
}  // namespace redivu::probe
