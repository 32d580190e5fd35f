/*
 * Checks the command-line parser by running it on short argument lists and comparing its status,
 * its options and the exact text it writes to the error stream. The tests go through one helper,
 * which gives each call a fresh stream and a fresh result, so no case sees what another left. A
 * status of 0 means the line was taken and -1 that it was refused. Tables hold the cases where
 * many inputs share one check, and single expectations cover how the order of arguments decides
 * the outcome.
 */
#include "options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "record_files.hpp"

namespace {

struct Parsed {
    int16_t status;
    Options options;
    std::string err;
};

// The list holds only real arguments, with no program name in front: its first element is already
// parsed as an option or folder.
Parsed parse(const std::vector<const char*>& arguments, bool slash_help = false) {
    MemoryStream err;
    Parsed parsed{};
    parsed.status = parse_options(static_cast<int>(arguments.size()), arguments.data(), slash_help,
                                  parsed.options, err.get());
    parsed.err = err.text();
    return parsed;
}

}  // namespace

TEST(ParseOptions, TakesFormatsAndAFolderInAnyOrder) {
    // When a format is given twice the last one wins, so --form=csv then --format=text ends as
    // text. A lone "-" is a folder, and so is "/?" while slash_help is off.
    const struct {
        std::vector<const char*> arguments;
        ReportFormat format;
        const char* folder;  // nullptr: none given
    } cases[] = {
        {{}, ReportFormat::text, nullptr},
        {{"--format=json"}, ReportFormat::json, nullptr},
        {{"--format", "csv"}, ReportFormat::csv, nullptr},
        {{"--form=csv", "--format=text"}, ReportFormat::text, nullptr},
        {{"--f", "json", "races"}, ReportFormat::json, "races"},
        {{"races", "--format=csv"}, ReportFormat::csv, "races"},
        {{"--", "--format=csv"}, ReportFormat::text, "--format=csv"},
        {{"--format=json", "--", "-x"}, ReportFormat::json, "-x"},
        {{"-"}, ReportFormat::text, "-"},
        {{"/?"}, ReportFormat::text, "/?"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.arguments);
        ASSERT_EQ(parsed.status, 0) << parsed.err;
        EXPECT_EQ(parsed.options.format, c.format);
        // EXPECT_STREQ compares the characters, not the pointers, and takes nullptr as equal only
        // to nullptr, so "none given" differs from an empty name.
        EXPECT_STREQ(parsed.options.folder, c.folder);
        EXPECT_FALSE(parsed.options.help || parsed.options.version);
        EXPECT_EQ(parsed.err, "");
    }
}

TEST(ParseOptions, HelpAndVersionStopTheParseWhereTheyStand) {
    // Without the stop at --help, the unknown option and the second operand would each have the
    // line refused.
    EXPECT_TRUE(parse({"--help", "--bogus", "a", "b"}).options.help);
    EXPECT_TRUE(parse({"--format=json", "-V"}).options.version);
    EXPECT_TRUE(parse({"/?"}, true).options.help);
    // After "--" even "/?" is an operand, although slash_help is on.
    const Parsed after_end = parse({"--", "/?"}, true);
    EXPECT_FALSE(after_end.options.help);
    EXPECT_STREQ(after_end.options.folder, "/?");
    EXPECT_EQ(parse({"--bogus", "--help"}).status, -1);
}

TEST(ParseOptions, WrongCommandLinesSayWhatIsWrongAndPointAtHelp) {
    // Each control character or stray byte comes back as one U+FFFD (EF BF BD): the pair C2 9B
    // gives one, the lone FF another. The literals are split before "31m" because a hex escape
    // takes in every hex digit that follows it.
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"--format"}, "option '--format' requires an argument"},
        {{"--form"}, "option '--format' requires an argument"},
        {{"--format=XML"}, "unknown format 'XML' (text, json, csv, grid or html)"},
        {{"--help=1"}, "option '--help' doesn't allow an argument"},
        {{"--="}, "option '--=' is ambiguous"},
        {{"-q"}, "invalid option -- 'q'"},
        {{"--helpme"}, "unrecognized option '--helpme'"},
        {{"a", "b"}, "extra operand 'b'"},
        {{"--format=\x1B[2J\x1B[H"},
         "unknown format '\xEF\xBF\xBD[2J\xEF\xBF\xBD[H' (text, json, csv, grid or html)"},
        {{"--\x1B]0;PWNED\x07"}, "unrecognized option '--\xEF\xBF\xBD]0;PWNED\xEF\xBF\xBD'"},
        {{"-\x1B"}, "invalid option -- '\xEF\xBF\xBD'"},
        {{"a",
          "b\xC2\x9B"
          "31m\xFF"},
         "extra operand 'b\xEF\xBF\xBD"
         "31m\xEF\xBF\xBD'"},
        {{"--generate=\r"},
         "--generate: unknown value '\xEF\xBF\xBD' (complete-bash, complete-zsh or "
         "complete-fish)"},
    };
    for (const auto& [arguments, what] : cases) {
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.status, -1) << what;
        EXPECT_EQ(parsed.err, "rovarank: " + what + "\nTry 'rovarank --help'.\n");
    }
}

TEST(ParseOptions, BomGoesWithCsvAndGridOnly) {
    // --bom is accepted ahead of the format it needs, so the pair can't be judged until the later
    // arguments are read.
    EXPECT_TRUE(parse({"--bom", "--format=csv"}).options.bom);
    EXPECT_TRUE(parse({"--format=grid", "--bom"}).options.bom);
    EXPECT_FALSE(parse({"--format=csv"}).options.bom);
    // The second member is the format the message must name; with no --format given that is text,
    // the default.
    const std::pair<std::vector<const char*>, std::string> refused[] = {
        {{"--bom"}, "text"},
        {{"--bom", "--format=json"}, "json"},
        {{"--bom", "--check"}, "text"},
    };
    for (const auto& [arguments, format] : refused) {
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.status, -1) << format;
        EXPECT_EQ(parsed.err, "rovarank: --bom goes with --format=csv or grid, not '--format=" +
                                  format + "'\nTry 'rovarank --help'.\n");
    }
    EXPECT_EQ(parse({"--b"}).err, "rovarank: option '--b' is ambiguous\nTry 'rovarank --help'.\n");
}

TEST(ParseOptions, GenerateNamesAScriptAndStopsTheParse) {
    const std::pair<const char*, Generated> kinds[] = {
        {"--generate=complete-bash", Generated::complete_bash},
        {"--generate=complete-zsh", Generated::complete_zsh},
        {"--generate=complete-fish", Generated::complete_fish},
    };
    for (const auto& [argument, kind] : kinds) {
        // The trailing --bogus would give -1 if the parse went on past --generate.
        const Parsed parsed = parse({argument, "--bogus"});
        EXPECT_EQ(parsed.status, 0) << argument;
        EXPECT_EQ(parsed.options.generate, kind) << argument;
    }
    EXPECT_EQ(parse({"races"}).options.generate, Generated::nothing);
    EXPECT_EQ(parse({"--bogus", "--generate=complete-bash"}).status, -1);
}

// The completions offer what the table lists, so every value it lists
// must be one the parse takes, for the format and for every rule.
TEST(ParseOptions, EveryValueTheTableOffersIsTaken) {
    for (const LongOption& option : LONG_OPTIONS) {
        EXPECT_TRUE(option.takes_value || option.values[0] == '\0') << option.name;
        std::string values = option.values;
        // Splits the list at single spaces: for "text json" the first end is 4, the next start 5,
        // and the last end 9, the size. An empty list skips the loop.
        for (std::size_t at = 0; at < values.size();) {
            const std::size_t end = std::min(values.find(' ', at), values.size());
            const std::string argument =
                "--" + std::string(option.name) + "=" + values.substr(at, end - at);
            // The string is a named variable so that the pointer passed in stays valid while the
            // result is in use.
            const Parsed parsed = parse({argument.c_str()});
            EXPECT_EQ(parsed.status, 0) << argument << ": " << parsed.err;
            at = end + 1;
        }
    }
    // The loop checks only the status, so these look at what was stored, and at the short options,
    // which it never tries.
    EXPECT_EQ(parse({"--format=grid"}).options.format, ReportFormat::grid);
    EXPECT_TRUE(parse({"-h"}).options.help);
    EXPECT_TRUE(parse({"-V"}).options.version);
}
