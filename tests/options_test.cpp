#include "options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_files.hpp"

namespace {

struct Parsed {
    int16_t status;
    Options options;
    std::string err;
};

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
        EXPECT_STREQ(parsed.options.folder, c.folder);
        EXPECT_FALSE(parsed.options.help || parsed.options.version);
        EXPECT_EQ(parsed.err, "");
    }
}

TEST(ParseOptions, HelpAndVersionStopTheParseWhereTheyStand) {
    EXPECT_TRUE(parse({"--help", "--bogus", "a", "b"}).options.help);
    EXPECT_TRUE(parse({"--format=json", "-V"}).options.version);
    EXPECT_TRUE(parse({"/?"}, true).options.help);
    const Parsed after_end = parse({"--", "/?"}, true);
    EXPECT_FALSE(after_end.options.help);
    EXPECT_STREQ(after_end.options.folder, "/?");
    EXPECT_EQ(parse({"--bogus", "--help"}).status, -1);
}

TEST(ParseOptions, WrongCommandLinesSayWhatIsWrongAndPointAtHelp) {
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"--format"}, "option '--format' requires an argument"},
        {{"--form"}, "option '--format' requires an argument"},
        {{"--format=XML"}, "unknown format 'XML' (text, json, csv or grid)"},
        {{"--help=1"}, "option '--help' doesn't allow an argument"},
        {{"--="}, "option '--=' is ambiguous"},
        {{"-q"}, "invalid option -- 'q'"},
        {{"--helpme"}, "unrecognized option '--helpme'"},
        {{"a", "b"}, "extra operand 'b'"},
    };
    for (const auto& [arguments, what] : cases) {
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.status, -1) << what;
        EXPECT_EQ(parsed.err, "rovarank: " + what + "\nTry 'rovarank --help'.\n");
    }
}
