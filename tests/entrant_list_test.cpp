// The entrant list as organisers' spreadsheets save it, and each fault in
// it with the line it is on.
#include "entrant_list.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "record_files.hpp"
#include "rules.hpp"
#include "season.hpp"

namespace {

// Each line as "file|name|club|number|category", or "error: ..." when the
// list is refused.
std::vector<std::string> read_list(const std::string& text) {
    // Holds the parsed lines until they are turned into text below; the error buffer beside it is
    // written by a refusal, so it is read just in that branch.
    auto list = std::make_unique<EntrantList>();
    char error[128];
    if (read_entrant_list(text.data(), text.size(), *list, error, sizeof error) != 0)
        return {std::string("error: ") + error};
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list->count; ++i) {
        // The number shown is the line in the file, kept with the entry, and not the index i: the
        // first entrant under the header is index 0 but starts with "2:".
        std::string line = std::to_string(list->lines[i].line) + ":";
        // Columns come out in the order of ListColumn, whatever the header's order, and a column
        // the header lacks gives an empty field. So a row with just a file and a category reads
        // BO||||M40.
        for (int c = 0; c < LIST_COLUMNS; ++c)
            line +=
                std::string(c == 0 ? "" : "|") + list_field(*list, i, static_cast<ListColumn>(c));
        lines.push_back(line);
    }
    return lines;
}

using Lines = std::vector<std::string>;

// The header decides which field goes where. In the second case the separator is a semicolon, so
// Category is field 2 and FILE field 3, and the quotes are taken off "Bo, Jr" while its comma
// stays. E-mail and Phone leave no trace in the result.
TEST(EntrantList, TakesItsColumnsByNameAndNoOther) {
    const struct {
        const char* what;
        std::string text;
        Lines lines;
    } cases[] = {
        {"all five",
         "file,name,club,number,category\nASTRID,Astrid Berg,OK Ravinen,12,W21\n",
         {"2:ASTRID|Astrid Berg|OK Ravinen|12|W21"}},
        {"another order and letter case, semicolons, other columns read past",
         "E-mail;Category;FILE;Phone;Name\nx@y.z;M40;BO;555;\"Bo, Jr\"\n",
         {"2:BO|Bo, Jr|||M40"}},
        {"file alone, fields missing at the end empty",
         "file,name,club\nA\nB,Bea\n",
         {"2:A||||", "3:B|Bea|||"}},
        {"a field that spans lines is counted at its first",
         "file,club\nA,\"x\ny\"\nB,z\n",
         {"error: 2: club not one line of UTF-8 text"}},
        {"blank lines passed over, the lines are the file's",
         "file\n\nA\n\n\nB\n",
         {"3:A||||", "6:B||||"}},
        {"no entrant line", "file,name\n", {}},
    };
    // A header with no entrant under it is accepted and gives an empty vector, which differs from
    // a refusal, whose vector holds one error string.
    for (const auto& c : cases) EXPECT_EQ(read_list(c.text), c.lines) << c.what;
}

TEST(EntrantList, RefusesAListItCannotTrust) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "error: 1: no file column"},
        {"name,club\nA,B\n", "error: 1: no file column"},
        {"file,name,Name\nA,B,C\n", "error: 1: two name columns"},
        {"file,name\nA,\"open\n", "error: 2: a quote left open"},
        {"file,name\nA,B,C\n", "error: 2: 3 fields, more than the header's 2"},
        {"file,name\n ,Anna\n", "error: 2: no file"},
        {"file,name\nA," + std::string(201, 'x') + "\n", "error: 2: name longer than 200 bytes"},
        {"file,club\nA,bad\xff\n", "error: 2: club not one line of UTF-8 text"},
        {"file,club\nA,\x1b[2J\n", "error: 2: club not one line of UTF-8 text"},
        {"file,number\nA,\xc2\x85\n", "error: 2: number not one line of UTF-8 text"},
        {std::string("file,category\nA,W\0\n", 19),
         "error: 2: category not one line of UTF-8 text"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_list(c.text), Lines{c.error}) << c.text;
    // At the limits: 200 bytes, 10000 lines; past them, refused.
    EXPECT_EQ(read_list("file\n" + std::string(200, 'x') + "\n").size(), 1u);
    std::string many = "file\n";
    for (int i = 0; i < 10000; ++i) many += "E" + std::to_string(i) + "\n";
    EXPECT_EQ(read_list(many).size(), 10000u);
    EXPECT_EQ(read_list(many + "LAST\n"), Lines{"error: 10002: more than 10000 entrants"});
    // Other columns are not checked.
    EXPECT_EQ(read_list("file,notes\nA," + std::string(500, '\x01') + "\n"), Lines{"2:A||||"});
}

}  // namespace

namespace {

// The season's entrants, each line's entrant ("-" for none) and the lines
// that name no record files, or the error.
std::string matched(const std::string& list_text) {
    // Discovery fills the files that the match needs, so it runs before the list is matched.
    auto files = std::make_unique<SeasonFiles>();
    auto table = std::make_unique<EntrantTable>();
    Rules rules;
    // The entrants in these tests have a course 1 file alone, and with this rule they are still
    // listed.
    rules.missing = MissingRule::dns;
    discover_season(rules, *table, *files);
    auto list = std::make_unique<EntrantList>();
    auto match = std::make_unique<ListMatch>();
    char error[256];
    // The match runs only if the list was read, so error holds the message of whichever step
    // failed first.
    if (read_entrant_list(list_text.data(), list_text.size(), *list, error, sizeof error) != 0 ||
        match_entrant_list(*list, *files, *match, error, sizeof error) != 0)
        return std::string("error: ") + error;
    std::string said;
    for (int32_t e = 0; e < files->entrant_count; ++e) {
        // line_of gives an index into the list, with -1 for no line; the file's own line number is
        // looked up from it. Index 0 is shown as 2.
        const int32_t line = match->line_of[e];
        said += std::string(course_file_name(*files, files->entrants[e].file)) + "=" +
                (line == -1 ? "-" : std::to_string(list->lines[line].line)) + " ";
    }
    for (int32_t i = 0; i < list->count; ++i) {
        if (match->no_record_files[i]) said += "none:" + std::to_string(list->lines[i].line) + " ";
    }
    return said;
}

}  // namespace

// The spelling of the name decides first, and letter case is ignored only when no entrant is spelt
// so. Entrants are printed in the order discovery gave them, upper case before lower.
TEST(EntrantList, MatchesLinesToEntrantsAsSpeltElseIgnoringCase) {
    ScratchDir dir;
    for (const char* name : {"ASTRID.cd1", "bo.CD1", "ERIK.cd1", "JUNK.cd4"})
        write_record(name, 1, 0, 0);
    write_file("JUNK.cd4", "");  // gives no result: no entrant, but record files
    EXPECT_EQ(matched("file,name\nastrid,A\nBO,B\nZED,Z\njunk,J\n"),
              "ASTRID.cd1=2 ERIK.cd1=- bo.CD1=3 none:4 ");
    EXPECT_EQ(matched("file\nASTRID\nErik\nastrid\n"), "error: 4: astrid is listed twice (line 2)");
#ifndef _WIN32
    // A second file that differs just in letter case needs a file system that tells the two apart.
    write_record("Astrid.cd1", 1, 0, 0);
    // The entrant spelt so is the line's, whatever the others.
    EXPECT_EQ(matched("file\nAstrid\nASTRID\n"), "ASTRID.cd1=3 Astrid.cd1=2 ERIK.cd1=- bo.CD1=- ");
    // The spelling astrid is neither ASTRID nor Astrid, and ignoring case it fits both, so the
    // line is refused instead of one being picked.
    EXPECT_EQ(matched("file\nERIK\nastrid\n"), "error: 3: astrid could be ASTRID or Astrid");
#endif
}
