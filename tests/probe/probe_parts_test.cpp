// The probe's parts on their own: text conversion, number display, argument
// parsing (every number as the library takes it, or refused in one line) and
// the reading of library texts.
#include <gtest/gtest.h>
#include <iconv.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tools/probe/command_line.h"
#include "tools/probe/display.h"
#include "tools/probe/library_calls.h"

namespace redivu::probe {
namespace {

// U+FFFD in UTF-8, the expected text wherever iconv has no character for the byte.
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

// glibc's converter is the independent reference; where it knows no
// character (the five undefined bytes) the probe shows U+FFFD.
std::string iconv_cp1252(unsigned char byte) {
    // iconv_open takes the target encoding first and the source second. It reports failure with
    // the value -1 cast to iconv_t, not with a null pointer.
    iconv_t converter = iconv_open("UTF-8", "CP1252");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    // iconv moves the pointers it is given and lowers both counts, so it gets separate pointers
    // while the arrays keep their start.
    char *in_pointer = in;
    char *out_pointer = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    const std::size_t converted = iconv(converter, &in_pointer, &in_left, &out_pointer, &out_left);
    // The converter is closed before the result is looked at, so it is released on both ways out.
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) return kReplacementUtf8;
    // What was written is the room at the start less the room left. For 0x80, the euro sign, 5 of
    // 8 bytes remain, so the text is the first 3.
    return std::string(out, sizeof out - out_left);
}

TEST(Cp1252, EveryByteAsTheSystemConverterHasIt) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end. It starts at 1, as a zero byte ends a library text and cannot be part of it.
    for (int byte = 1; byte < 256; ++byte) {
        const char text[1] = {static_cast<char>(byte)};
        EXPECT_EQ(cp1252_to_utf8(std::string_view(text, 1)), iconv_cp1252(static_cast<unsigned char>(byte)))
            << "byte " << byte;
    }
}

// Laid out by hand: clang-format would put each of the adjacent literals on a line of its own.
// clang-format off
TEST(Cp1252, TextsKeepTheirOrder) {
    // The literal is split after \xE9 because a hexadecimal escape takes in all hex digits that
    // follow, and the next letter is an 'e'. The bytes 0x80 and 0x9F are control codes in Latin-1
    // but characters in Windows-1252, so they tell the two encodings apart.
    EXPECT_EQ(cp1252_to_utf8("entr\xE9" "e \x80 \x9F"), "entr\xC3\xA9" "e \xE2\x82\xAC \xC5\xB8");
    EXPECT_EQ(cp1252_to_utf8(""), "");
}
// clang-format on

struct WidthCase {
    const char *utf8;
    std::size_t width;
};
// The width counts characters, not bytes: "\xC3\xA9tat" has five bytes and four columns, and the
// euro sign has three bytes and one column. Padding by byte length would put columns out of line.
TEST(DisplayWidth, OneColumnPerCodePoint) {
    // Laid out by hand: one row of cases (clang-format would put each adjacent literal on a line).
    // clang-format off
    const WidthCase cases[] = {
        {"", 0}, {"abc", 3}, {"\xC3\xA9tat", 4}, {"\xE2\x82\xAC", 1}, {"\xEF\xBF\xBD" "a", 2},
    };
    // clang-format on
    for (const WidthCase &c : cases) EXPECT_EQ(display_width(c.utf8), c.width) << c.utf8;
}

// 9.600000000000001 needs 16 digits and would come back as 9.6 from 15. The list also has both
// zeros, the smallest double above zero and the largest finite one, where rounding or a lost sign
// would show.
TEST(NumberFormat, ShortestTextReadsBackToTheSameDouble) {
    // Laid out by hand: the values in rows, not one a line.
    // clang-format off
    const double values[] = {0.0, -0.0, 7.4, 8.5, 9.600000000000001, 4724464027.5, 2362232014.7000003,
                             4.444, 1e300, 4.9406564584124654e-324, -2147483648.0,
                             std::numeric_limits<double>::max()};
    // clang-format on
    for (const double value : values) {
        const std::string text = format_number(value);
        double back = 0;
        // from_chars reads up to the given end and does not depend on the locale. When it fails,
        // back keeps its 0, so the error code is checked before the value.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(result.ec, std::errc()) << text;
        // The bytes are compared because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
}

struct FormatCase {
    double value;
    const char *number;
    const char *argument;
};
// The two formats differ for whole numbers: as an argument 1 becomes "1.0", so it still reads as a
// double. "1e+300" has an exponent and gets nothing added, and neither do nan and inf.
TEST(NumberFormat, SpecialValuesAndArguments) {
    const FormatCase cases[] = {
        {std::nan(""), "nan", "nan"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {1.0, "1", "1.0"},
        {-3.0, "-3", "-3.0"},
        {2.5, "2.5", "2.5"},
        {1e300, "1e+300", "1e+300"},
    };
    for (const FormatCase &c : cases) {
        EXPECT_EQ(format_number(c.value), c.number);
        EXPECT_EQ(format_double_argument(c.value), c.argument);
    }
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The expected fields are read for accepted rows alone, and then just the value that matches
// analog. In the refused rows they are fillers.
struct WriteCase {
    const char *kind;
    const char *channel;
    const char *value;
    bool accepted;
    bool analog;
    std::int32_t expected_channel;
    double expected_analog;
    std::int32_t expected_binary;
};
TEST(WriteRequest, ParsesKindChannelAndValue) {
    // The limits are tried from both sides: -2147483648 is a channel, while -2147483649 is
    // refused. A sign may stand once, so "+7" is accepted and "++1" is not. For doubles, 4.9e-324
    // is still accepted, whereas 1e-400 is refused and not rounded to zero, just as 1e400 is not
    // turned into infinity although "inf" may be typed.
    const WriteCase cases[] = {
        {"analog-out", "1", "2.5", true, true, 1, 2.5, 0},
        {"analog-out", "-2147483648", "-1e300", true, true, INT32_MIN, -1e300, 0},
        {"analog-out", "+7", "+2.5", true, true, 7, 2.5, 0},
        {"analog-out", "1", "1e308", true, true, 1, 1e308, 0},
        {"analog-out", "1", "-0", true, true, 1, -0.0, 0},
        {"analog-out", "1", "inf", true, true, 1, kInfinity, 0},
        {"analog-out", "1", "-inf", true, true, 1, -kInfinity, 0},
        {"analog-out", "1", "Infinity", true, true, 1, kInfinity, 0},
        {"analog-out", "1", "-Infinity", true, true, 1, -kInfinity, 0},
        {"analog-out", "1", "4.9e-324", true, true, 1, 4.9406564584124654e-324, 0},
        {"binary-out", "7", "-5", true, false, 7, 0, -5},
        {"binary-out", "2147483647", "2147483647", true, false, INT32_MAX, 0, INT32_MAX},
        {"binary-out", "0", "-2147483648", true, false, 0, 0, INT32_MIN},
        {"binary-out", "1", "2147483648", false, false, 0, 0, 0},  // value too large
        {"binary-out", "1", "1.5", false, false, 0, 0, 0},         // binary values are integers
        {"binary-out", "1", "3.7", false, false, 0, 0, 0},
        {"binary-out", "1", "nan", false, false, 0, 0, 0},
        {"analog-out", "2147483648", "1", false, true, 0, 0, 0},  // channel too large
        {"analog-out", "4294967296", "1", false, true, 0, 0, 0},  // would wrap to 0, the tray
        {"analog-out", "-2147483649", "1", false, true, 0, 0, 0},
        {"analog-out", "1.0", "1", false, true, 0, 0, 0},
        {"analog-out", "1x", "1", false, true, 0, 0, 0},
        {"analog-out", " 1", "1", false, true, 0, 0, 0},
        {"analog-out", "++1", "1", false, true, 0, 0, 0},
        {"analog-out", "1", "", false, true, 0, 0, 0},
        {"analog-out", "1", "1e400", false, true, 0, 0, 0},  // no double: not made infinite
        {"analog-out", "1", "-1e400", false, true, 0, 0, 0},
        {"analog-out", "1", "1e-400", false, true, 0, 0, 0},  // not made zero
        {"analog-out", "1", "1,5", false, true, 0, 0, 0},
        {"analog-out", "1", "0x10", false, true, 0, 0, 0},
        {"analog-out", "1", "infinite", false, true, 0, 0, 0},
        {"analog-in", "1", "1", false, true, 0, 0, 0},  // inputs cannot be written
        {"binary-in", "1", "1", false, false, 0, 0, 0},
        {"tray", "0", "1", false, false, 0, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const WriteCase &c = cases[i];
        // A fresh request for every row keeps a value parsed earlier from passing as the result of
        // this one.
        WriteRequest request{};
        std::string error;
        const bool accepted = read_write_request(c.kind, c.channel, c.value, request, error);
        // The trace adds the row to every failure reported below it in this pass, so the checks
        // need not repeat it.
        SCOPED_TRACE("row " + std::to_string(i) + ": " + c.kind + " " + c.channel + " " + c.value);
        // This has to be an assertion: the code below follows request.kind, which is relied on
        // only after the request was accepted.
        ASSERT_EQ(accepted, c.accepted) << error;
        if (!accepted) {
            // One line that names the argument.
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            // Searching backwards from position 0 can match at the very start only, so this asks
            // whether the message begins with "--set ".
            EXPECT_EQ(error.rfind("--set ", 0), 0u) << error;
            EXPECT_NE(error.find("accepted: "), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(request.kind->is_analog, c.analog);
        EXPECT_EQ(request.channel, c.expected_channel);
        if (c.analog) {
            // Bytes are compared so that the row with "-0" fails if the sign is lost.
            EXPECT_EQ(std::memcmp(&request.analog_value, &c.expected_analog, sizeof(double)), 0)
                << request.analog_value;
        } else {
            EXPECT_EQ(request.binary_value, c.expected_binary);
        }
        // The text is kept as typed beside the parsed number: "+2.5" keeps its plus although the
        // value is 2.5.
        EXPECT_EQ(request.value_text, c.value);
    }
}

// These are kept out of the table above, which compares bytes: a NaN has many bit patterns and is
// not equal even to itself, so isnan is the check that fits.
TEST(WriteRequest, NotANumberSpellingsGiveANaN) {
    for (const char *text : {"nan", "NaN", "NAN", "-nan"}) {
        WriteRequest request{};
        std::string error;
        ASSERT_TRUE(read_write_request("analog-out", "1", text, request, error)) << text << ": " << error;
        EXPECT_TRUE(std::isnan(request.analog_value)) << text;
    }
}

struct RefusalCase {
    const char *text;
    const char *message;
};
TEST(NumberReading, RefusalsSayWhatWasWrongAndWhatIsAccepted) {
    // The two reasons are kept apart. "-1" is a whole number outside the limits, while "1e3" is
    // refused for its spelling although it is worth 1000. The fifty digits fit no integer type and
    // still count as out of range; the message shows them cut short, with their full length.
    const RefusalCase cases[] = {
        {"x", "--count 'x': not a whole number; accepted: a whole number from 0 to 2147483647"},
        {"-1", "--count '-1': out of range; accepted: a whole number from 0 to 2147483647"},
        {"2147483648", "--count '2147483648': out of range; accepted: a whole number from 0 to 2147483647"},
        {"1e3", "--count '1e3': not a whole number; accepted: a whole number from 0 to 2147483647"},
        {"99999999999999999999999999999999999999999999999999",
         "--count '9999999999999999999999999999999999999999...' (50 characters): out of range; "
         "accepted: a whole number from 0 to 2147483647"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::int32_t number = 0;
        std::string error;
        // The bounds passed here, 0 and INT32_MAX, are the ones the message must give as accepted.
        EXPECT_FALSE(read_whole_number("--count", cases[i].text, 0, INT32_MAX, number, error));
        EXPECT_EQ(error, cases[i].message) << "row " << i;
    }
    double value = 0;
    std::string error;
    EXPECT_FALSE(read_double("--set VALUE", "1e400", value, error));
    EXPECT_EQ(error.rfind("--set VALUE '1e400': out of the range of a double; accepted: ", 0), 0u) << error;
    // The same error string is used again, so this also shows that a new message replaces the old
    // one: the text must start with it.
    EXPECT_FALSE(read_double("--set VALUE", "abc", value, error));
    EXPECT_EQ(error.rfind("--set VALUE 'abc': not a number; accepted: ", 0), 0u) << error;
}

// The mode is compared only when the outcome is run; in the other rows it is a filler.
struct CommandLineCase {
    std::vector<std::string> arguments;
    ParseOutcome outcome;
    Mode mode;
};
TEST(CommandLine, ModesAndMistakes) {
    // The three words after --set are taken as its values even when they begin with a dash, so
    // "-inf" and "-1" are not read as options. After "--" a word is a library path, whatever it
    // looks like. The modes exclude one another, --set may be given once, and --allow-tray and
    // --interval are refused without the mode they belong to.
    const CommandLineCase cases[] = {
        {{}, ParseOutcome::run, Mode::view},
        {{"lib.so"}, ParseOutcome::run, Mode::view},
        {{"--json"}, ParseOutcome::run, Mode::view},
        {{"--watch"}, ParseOutcome::run, Mode::watch},
        {{"--watch", "--interval", "5", "--count", "3"}, ParseOutcome::run, Mode::watch},
        {{"--set", "analog-out", "1", "2"}, ParseOutcome::run, Mode::set},
        {{"--set", "analog-out", "1", "-inf"}, ParseOutcome::run, Mode::set},  // a value, not options
        {{"--set", "analog-out", "-1", "-1e308"}, ParseOutcome::run, Mode::set},
        {{"--json", "--set", "binary-out", "-2", "-3", "lib.so"}, ParseOutcome::run, Mode::set},
        {{"/tmp/lib.dll"}, ParseOutcome::run, Mode::view},   // a path, not an option
        {{"--", "--check"}, ParseOutcome::run, Mode::view},  // a library named --check
        {{"--check"}, ParseOutcome::run, Mode::check},
        {{"--check", "--allow-tray"}, ParseOutcome::run, Mode::check},
        {{"--help"}, ParseOutcome::show_help, Mode::view},
        {{"--allow-tray"}, ParseOutcome::bad_usage, Mode::view},     // only with --check
        {{"--interval", "5"}, ParseOutcome::bad_usage, Mode::view},  // only with --watch
        {{"--watch", "--interval", "0"}, ParseOutcome::bad_usage, Mode::view},
        {{"--watch", "--check"}, ParseOutcome::bad_usage, Mode::view},
        {{"--set", "analog-out", "1"}, ParseOutcome::bad_usage, Mode::view},
        {{"--set", "analog-out", "1", "2", "--check"}, ParseOutcome::bad_usage, Mode::view},
        {{"--max", "-1"}, ParseOutcome::bad_usage, Mode::view},
        {{"--max", "1048577"}, ParseOutcome::bad_usage, Mode::view},
        {{"--watch", "--count", "x"}, ParseOutcome::bad_usage, Mode::view},
        {{"--watch", "--count", "2147483648"}, ParseOutcome::bad_usage, Mode::view},
        {{"--watch", "--interval", "86400001"}, ParseOutcome::bad_usage, Mode::view},
        {{"--set", "analog-out", "1", "1e400"}, ParseOutcome::bad_usage, Mode::view},
        {{"--set", "analog-out", "1", "2", "--set", "analog-out", "1", "2"}, ParseOutcome::bad_usage, Mode::view},
        {{"--set", "analog-out", "1", "2", "--watch"}, ParseOutcome::bad_usage, Mode::view},
        {{""}, ParseOutcome::bad_usage, Mode::view},  // empty library path
        {{"--bogus"}, ParseOutcome::bad_usage, Mode::view},
        {{"a.so", "b.so"}, ParseOutcome::bad_usage, Mode::view},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CommandLineCase &c = cases[i];
        // The first entry stands for the program's name, as in main, and the case's own arguments
        // follow it.
        std::vector<std::string> storage = {"redivu-probe"};
        storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char *> argv;
        // The pointers are taken after storage is complete, because a growing vector moves its
        // strings and would leave earlier pointers dangling. No null pointer closes this argv, so
        // the parser has to stop at the count it is given.
        for (std::string &argument : storage) argv.push_back(argument.data());
        Options options;
        std::string text;
        std::string shown;
        for (const std::string &argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE("row " + std::to_string(i) + ": " + shown);
        const ParseOutcome outcome = parse_command_line(static_cast<int>(argv.size()), argv.data(), options, text);
        EXPECT_EQ(outcome, c.outcome) << text;
        if (outcome == ParseOutcome::run) {
            EXPECT_EQ(options.mode, c.mode);
        } else {
            // One line saying what was wrong, then the usage.
            if (outcome == ParseOutcome::bad_usage) {
                // The blank line separates the one-line mistake from the usage, which begins with
                // the program's name.
                EXPECT_NE(text.find("\n\nredivu-probe: loads"), std::string::npos) << text;
            }
            EXPECT_NE(text.find("Usage"), std::string::npos) << text;
        }
    }
}

// The library path stands before the options here, while the table above also has it after them;
// both places must work. The numbers are all different, so an option stored in the wrong field
// would show.
TEST(CommandLine, ValuesReachTheOptions) {
    std::vector<std::string> storage = {"redivu-probe", "x.so", "--watch", "--interval", "250",
                                        "--count",      "4",    "--max",   "3",          "--json"};
    std::vector<char *> argv;
    for (std::string &argument : storage) argv.push_back(argument.data());
    Options options;
    std::string text;
    // The options are read only after a successful parse, so any other outcome ends the test here.
    ASSERT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data(), options, text), ParseOutcome::run);
    EXPECT_EQ(options.library, "x.so");
    EXPECT_EQ(options.watch.interval.count(), 250);
    EXPECT_EQ(options.watch.refreshes, 4);
    EXPECT_EQ(options.max_channels, 3);
    EXPECT_TRUE(options.watch.json);
}

// This follows --set through the whole command line: both values begin with a dash, and the
// library path after them must not be taken as a fourth value.
TEST(CommandLine, SetValuesReachTheRequestAsTyped) {
    std::vector<std::string> storage = {"redivu-probe", "--set", "analog-out", "-7", "-inf", "x.so"};
    std::vector<char *> argv;
    for (std::string &argument : storage) argv.push_back(argument.data());
    Options options;
    std::string text;
    ASSERT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data(), options, text), ParseOutcome::run) << text;
    EXPECT_EQ(options.library, "x.so");
    EXPECT_EQ(options.write.kind->kind, ChannelKind::analog_output);
    EXPECT_EQ(options.write.channel, -7);
    EXPECT_EQ(options.write.analog_value, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(options.write.value_text, "-inf");
}

// The count is four single bytes, so its byte order is written out in the table and no padding can
// come between it and the text. The reader gets a pointer to bytes and finds the count in the four
// bytes before it.
struct CountedBuffer {
    unsigned char count[4];
    char bytes[16];
};
TEST(LibraryText, ReadsTheCountBeforeTheText) {
    const CountedBuffer buffers[] = {
        {{13, 0, 0, 0}, "sortie CD O/1"},
        {{0, 0, 0, 0}, ""},
        {{1, 2, 0, 0}, "x"},  // 0x0201: a wrong count is shown as it is
    };
    // The count is little-endian: the bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513, which is 0x0201.
    const std::uint32_t counts[] = {13, 0, 0x0201};
    for (std::size_t i = 0; i < std::size(buffers); ++i) {
        const LibraryText text = read_library_text(buffers[i].bytes);
        EXPECT_FALSE(text.is_null);
        EXPECT_EQ(text.count, counts[i]);
        // The length comes from the terminator and not from the count. In the third row the count
        // says 513 but the text is one byte long, and reading 513 bytes would run far past the 16
        // of the buffer.
        EXPECT_EQ(text.length, std::strlen(buffers[i].bytes));
        EXPECT_EQ(text.utf8, buffers[i].bytes);
    }
    // A null pointer has neither a count nor a text to read, and is_null tells it apart from the
    // empty text in the second row.
    EXPECT_TRUE(read_library_text(nullptr).is_null);
}

}  // namespace
}  // namespace redivu::probe
