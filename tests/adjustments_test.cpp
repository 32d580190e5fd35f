// The corrections file as organisers write it, each fault in it with the
// line it is on, and each line matched to the season's entrant.
#include "adjustments.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "record_files.hpp"
#include "rules.hpp"
#include "season.hpp"

namespace {

// Indexed by the numeric value of an Adjustment's action, so these words must stand in the order
// of that enumeration; reordering either one alone would make the expected texts below name the
// wrong action.
const char* const ACTIONS[] = {"time", "dsq", "void", "points"};

// Joins the parsed fields into one string, so that a wrong field shows up in a plain text
// comparison. Courses are stored from 0, with -1 for none, and shown from 1 as the file writes
// them: a stored 3 prints as 4. The value prints as a number, so "+10" in the file comes back as
// 10 and an empty value as 0. A line for everyone gets an extra "everyone|" before its reason.
std::string shown_line(const Adjustment& a) {
    return std::to_string(a.line) + ":" + a.entrant + "|" +
           (a.course == -1 ? "-" : std::to_string(a.course + 1)) + "|" +
           ACTIONS[static_cast<int>(a.action)] + "|" + std::to_string(a.value) + "|" +
           (a.everyone ? "everyone|" : "") + a.reason;
}

// Each line as "LINE:entrant|course|action|value|reason", or "error: ..."
// when the file is refused.
std::vector<std::string> read_table(const std::string& text) {
    auto table = std::make_unique<AdjustmentTable>();
    char error[256];
    // A refused file gives a single element holding the error, so a test compares good and bad
    // files the same way and nothing of a half-read table is looked at.
    if (read_adjustments(text.data(), text.size(), *table, error, sizeof error) != 0)
        return {std::string("error: ") + error};
    std::vector<std::string> lines;
    for (int32_t i = 0; i < table->count; ++i) lines.push_back(shown_line(table->lines[i]));
    return lines;
}

using Lines = std::vector<std::string>;

const std::string HEADER = "entrant,course,action,value,reason\n";

}  // namespace

TEST(Adjustments, ReadsEachActionByItsColumnsNames) {
    // Line numbers count the file's physical lines, skipped ones included: in the blank-lines case
    // the header is 1, the voids are 3 and 6, and the row of bare commas on 5 is passed over like
    // an empty one. The 300 control bytes under "notes" would break both the length limit and the
    // text check in a known column, which shows that unknown columns are not checked.
    const struct {
        const char* what;
        std::string text;
        Lines lines;
    } cases[] = {
        {"each action",
         HEADER + "ASTRID,4,time,+10,jump start\nBO,2,dsq,,cut the course\n*,8,void,,fog\n"
                  "ERIK,,points,-5,late entry\n",
         {"2:ASTRID|4|time|10|jump start", "3:BO|2|dsq|0|cut the course",
          "4:*|8|void|0|everyone|fog", "5:ERIK|-|points|-5|late entry"}},
        {"semicolons, a byte-order mark, CR LF, another order and letter case",
         "\xEF\xBB\xBFREASON;Value;Action;Course;ENTRANT\r\n\"a; b\";-3600;TIME;1;Ann\r\n",
         {"2:Ann|1|time|-3600|a; b"}},
        {"other columns read past, unchecked, kept nowhere",
         "notes,entrant,e-mail,action,course,reason,value\n" + std::string(300, '\x01') +
             ",BO,bo@example.org,Dsq,3,\"said \"\"no\"\"\",\n",
         {"2:BO|3|dsq|0|said \"no\""}},
        {"no course column: points name none",
         "entrant,action,value,reason\nBO,points,2,x\n",
         {"2:BO|-|points|2|x"}},
        {"the limits of a value, leading zeros, blanks trimmed",
         HEADER + "A,1,time,3600,r\nA,1,time, -0010 ,r\nB,,points,+10000,r\nB,,points,-10000,r\n"
                  "C,08,time,0,r\n",
         {"2:A|1|time|3600|r", "3:A|1|time|-10|r", "4:B|-|points|10000|r", "5:B|-|points|-10000|r",
          "6:C|8|time|0|r"}},
        {"void on each of two courses, blank lines passed over",
         HEADER + "\n*,1,void,,a\n\n,,,,\n*,2,VOID,,b\n",
         {"3:*|1|void|0|everyone|a", "6:*|2|void|0|everyone|b"}},
        {"no line", HEADER, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_table(c.text), c.lines) << c.what;
}

TEST(Adjustments, RefusesAFileItCannotTrustNamingTheLine) {
    // These two phrases end both the "no value" and the "value not" messages, so the expected
    // range for time and for points is written once each.
    const std::string seconds = "a whole number of seconds from -3600 to 3600";
    const std::string points = "a whole number from -10000 to 10000";
    const std::pair<std::string, std::string> cases[] = {
        {"", "1: no entrant column"},
        {"course,action,value,reason\n", "1: no entrant column"},
        {"entrant,course,value,reason\n", "1: no action column"},
        {"entrant,course,action,value\n", "1: no reason column"},
        {"entrant,action,reason,Action\n", "1: two action columns"},
        {"entrant,action,reason\n*,void,x\n", "2: no course"},
        {"entrant,\"course\n", "1: a quote left open"},
        {HEADER + "A,1,time,5,\"open\n", "2: a quote left open"},
        {HEADER + "A,1,time,5,r,x\n", "2: 6 fields, more than the header's 5"},
        {HEADER + std::string(201, 'A') + ",1,dsq,,r\n", "2: entrant longer than 200 bytes"},
        {HEADER + "A,1,dsq,," + std::string(201, 'r') + "\n", "2: reason longer than 200 bytes"},
        {HEADER + "A,1,dsq,,\"two\nlines\"\n", "2: reason not one line of UTF-8 text"},
        {HEADER + "A,1,dsq,,\x1b[2J\n", "2: reason not one line of UTF-8 text"},
        {HEADER + "A,1,dsq,,bad\xff\n", "2: reason not one line of UTF-8 text"},
        {HEADER + "A,1,dsq,,\xc2\x85\n", "2: reason not one line of UTF-8 text"},
        {HEADER + "A,1,time,\x7f,r\n", "2: value not one line of UTF-8 text"},
        {HEADER + ",1,dsq,,r\n", "2: no entrant"},
        {HEADER + "A,1,,,r\n", "2: no action"},
        {HEADER + "A,1,dsk,,r\n", "2: unknown action 'dsk' (time, dsq, void or points)"},
        {HEADER + "A,,time,5,r\n", "2: no course"},
        {HEADER + "A,0,time,5,r\n", "2: course not a number from 1 to 8: '0'"},
        {HEADER + "A,9,dsq,,r\n", "2: course not a number from 1 to 8: '9'"},
        {HEADER + "A,+3,dsq,,r\n", "2: course not a number from 1 to 8: '+3'"},
        {HEADER + "A,-1,dsq,,r\n", "2: course not a number from 1 to 8: '-1'"},
        {HEADER + "A,C4,dsq,,r\n", "2: course not a number from 1 to 8: 'C4'"},
        {HEADER + "A,3,points,5,r\n", "2: points take no course: '3'"},
        {HEADER + "A,1,time,,r\n", "2: no value (" + seconds + ")"},
        {HEADER + "A,,points,,r\n", "2: no value (" + points + ")"},
        {HEADER + "A,1,time,3601,r\n", "2: value not " + seconds + ": '3601'"},
        {HEADER + "A,1,time,-3601,r\n", "2: value not " + seconds + ": '-3601'"},
        {HEADER + "A,1,time,1.5,r\n", "2: value not " + seconds + ": '1.5'"},
        {HEADER + "A,1,time,10 s,r\n", "2: value not " + seconds + ": '10 s'"},
        {HEADER + "A,1,time,+,r\n", "2: value not " + seconds + ": '+'"},
        {HEADER + "A,1,time,+-1,r\n", "2: value not " + seconds + ": '+-1'"},
        {HEADER + "A,1,time,99999999999999999999,r\n",
         "2: value not " + seconds + ": '99999999999999999999'"},
        {HEADER + "A,,points,10001,r\n", "2: value not " + points + ": '10001'"},
        {HEADER + "A,,points,-10001,r\n", "2: value not " + points + ": '-10001'"},
        {HEADER + "A,2,dsq,5,r\n", "2: dsq takes no value: '5'"},
        {HEADER + "*,2,void,0,r\n", "2: void takes no value: '0'"},
        {HEADER + "*,2,time,5,r\n", "2: '*' is for void alone"},
        {HEADER + "*,,points,5,r\n", "2: '*' is for void alone"},
        {HEADER + "A,2,void,,r\n", "2: void is for entrant '*' alone"},
        {HEADER + "A,2,dsq,,\n", "2: no reason"},
        {HEADER + "A,2,dsq,, \t \n", "2: no reason"},
        {HEADER + "\n*,4,void,,fog\nA,4,dsq,,r\n\n*,4,void,,rain\n",
         "6: course 4 is void twice (line 3)"},
        {HEADER + "*,1,void,,a\n*,1,void,,b\nA,1,dsk,,r\n", "3: course 1 is void twice (line 2)"},
        {HEADER + "A,2,dsq,,r\n\n\nA,2,dsk,,r\n",
         "5: unknown action 'dsk' (time, dsq, void or points)"},
    };
    for (const auto& [text, error] : cases)
        EXPECT_EQ(read_table(text), Lines{"error: " + error}) << text;
}

TEST(Adjustments, HoldsAtMostTenThousandLines) {
    // The accepted side of the length limit: 200 bytes of reason pass, while 201 are refused in
    // the test above.
    EXPECT_EQ(read_table(HEADER + "A,1,dsq,," + std::string(200, 'r') + "\n").size(), 1u);
    std::string many = HEADER;
    for (int i = 0; i < MAX_ADJUSTMENTS; ++i) many += "E" + std::to_string(i) + ",,points,1,r\n";
    const Lines read = read_table(many);
    // An assertion that ends the test, since back() on an empty vector would be undefined.
    ASSERT_EQ(read.size(), 10000u);
    EXPECT_EQ(read.back(), "10001:E9999|-|points|1|r");
    EXPECT_EQ(read_table(many + "LAST,,points,1,r\n"),
              Lines{"error: 10002: more than 10000 corrections"});
}

namespace {

// Each line's entrant as the season names it ("*" for everyone), or the
// error.
std::string matched(const std::string& text) {
    // Runs the season's discovery on the files the calling test has written, then reads and
    // matches the corrections against it, so the records must exist before the call.
    auto files = std::make_unique<SeasonFiles>();
    auto table = std::make_unique<EntrantTable>();
    Rules rules;
    rules.missing = MissingRule::dns;
    discover_season(rules, *table, *files);
    auto adjustments = std::make_unique<AdjustmentTable>();
    auto match = std::make_unique<AdjustmentMatch>();
    char error[256];
    const std::string all = HEADER + text;
    // The order matters: matching runs only when reading returned 0, and whichever step fails
    // leaves its message in error.
    if (read_adjustments(all.data(), all.size(), *adjustments, error, sizeof error) != 0 ||
        match_adjustments(*adjustments, *files, *match, error, sizeof error) != 0)
        return std::string("error: ") + error;
    std::string said;
    for (int32_t i = 0; i < adjustments->count; ++i) {
        // The -1 of a line for everyone has to be tested before it is used as an index into
        // entrants. Other lines show the entrant's file name, which reveals the season's spelling
        // and not the correction's.
        const int32_t e = match->entrant_of[i];
        said +=
            e == -1 ? "* " : std::string(course_file_name(*files, files->entrants[e].file)) + " ";
    }
    return said;
}

}  // namespace

TEST(Adjustments, MatchesEachLineToAnEntrantAsSpeltElseIgnoringCase) {
    ScratchDir dir;
    for (const char* name : {"ASTRID.cd1", "bo.CD1", "ERIK.cd1", "JUNK.cd4"})
        write_record(name, 1, 0, 0);
    write_file("JUNK.cd4", "");  // record files, but no entrant
    // The points limit holds for an entrant's final sum, not for the running one: -10000, -10000
    // and +10000 pass through -20000 but end at -10000 and are accepted, while Erik's 10000 and 1
    // make 10001 and are refused at the later line. Disqualifications repeat only for the same
    // entrant on the same course, whatever the letter case; repeated time lines are allowed.
    const std::pair<std::string, std::string> cases[] = {
        {"astrid,1,time,5,r\nBO,1,dsq,,r\n*,2,void,,r\nErik,,points,3,r\n",
         "ASTRID.cd1 bo.CD1 * ERIK.cd1 "},
        {"ASTRID,1,time,5,r\nastrid,1,time,5,r\nASTRID,2,dsq,,r\nERIK,2,dsq,,r\n",
         "ASTRID.cd1 ASTRID.cd1 ASTRID.cd1 ERIK.cd1 "},
        {"ASTRID,1,dsq,,r\nBJRON,1,dsq,,r\n", "error: 3: no entrant 'BJRON'"},
        {"JUNK,4,dsq,,r\n", "error: 2: no entrant 'JUNK'"},
        {"ASTRID,1,dsq,,a\nastrid,1,dsq,,b\n",
         "error: 3: astrid is disqualified on course 1 twice (line 2)"},
        {"ERIK,,points,10000,a\nastrid,,points,-10000,b\nErik,,points,1,c\n",
         "error: 4: Erik's points add up to 10001, more than 10000 either way"},
        {"ERIK,,points,-10000,a\nERIK,,points,-10000,b\nERIK,,points,+10000,c\n",
         "ERIK.cd1 ERIK.cd1 ERIK.cd1 "},
        // The first line found again, in the file's order, is the one named.
        {"ERIK,3,dsq,,a\nBO,3,dsq,,b\nbo,3,dsq,,c\nErik,3,dsq,,d\n",
         "error: 4: bo is disqualified on course 3 twice (line 3)"},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(matched(text), said) << text;
#ifndef _WIN32
    // Needs file names that differ only in case to be separate files, hence the exclusion of
    // Windows, where this would name ASTRID.cd1 again.
    write_record("Astrid.cd1", 1, 0, 0);
    // With both spellings present, an exact match wins over one that ignores case.
    EXPECT_EQ(matched("Astrid,1,dsq,,r\nASTRID,1,dsq,,r\n"), "Astrid.cd1 ASTRID.cd1 ");
    // The name astrid equals neither file's spelling but matches both when case is ignored, so it
    // is refused as ambiguous instead of going to the first found.
    EXPECT_EQ(matched("ERIK,1,dsq,,r\nastrid,1,dsq,,r\n"),
              "error: 3: astrid could be ASTRID or Astrid");
#endif
}
