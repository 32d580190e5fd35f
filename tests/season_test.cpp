// Seasons as leagues have them, run by the built program with rules: files
// missing or bad, ties, best courses, points tables, the season file, and
// the check that lists every problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "record_files.hpp"

namespace fs = std::filesystem;

namespace {

void write_dated(const std::string& name, int minutes, int seconds, int ticks) {
    write_record(name, minutes, seconds, ticks);
    set_file_date(name, 2024, 5, 1);
}

std::string grid_of(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.insert(all.begin(), "--format=grid");
    const RunResult run = run_program(".", all);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.raw_out;
}

// The lines of text from the one starting with first up to the next empty
// line.
std::string table_from(const std::string& text, const std::string& first) {
    const std::size_t start = text.find(first);
    if (start == std::string::npos) return "";
    const std::size_t end = text.find("\n\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

const char* const GRID_HEADER =
    "rank,name,course_1,course_2,course_3,course_4,course_5,course_6,"
    "course_7,course_8,total\r\n";

}  // namespace

TEST(Season, AMissingFileIsADnsThatStopsNothing) {
    ScratchDir dir;
    write_field({"ANNA", "BEN", "ELSA"});
    fs::remove("ELSA.cd5");
    const RunResult stopped = run_program(".", {});
    EXPECT_EQ(stopped.status, 1);
    const RunResult run = run_program(".", {"--missing=dns"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(table_from(run.out, "COURSE 5"),
              "COURSE 5\n"
              "  Rank    Name      Time      Date\n"
              "--------------------------------------\n"
              "     1  ANNA       1'04\"00  05/05/24\n"
              "     2  BEN        1'14\"00  05/05/24\n"
              "     -  ELSA      DNS\n");
    EXPECT_EQ(table_from(run.out, "Total Ranking"),
              "Total Ranking\n"
              "  Rank    Name        1      2      3      4      5      6      7      8   Total\n"
              "------------------------------------------------------------------------------"
              "--\n"
              "     1  ANNA          3      3      3      3      2      3      3      3      23\n"
              "     2  BEN           2      2      2      2      1      2      2      2      15\n"
              "     3  ELSA          1      1      1      1      -      1      1      1       7\n");
    EXPECT_EQ(run.err, "ELSA: no course 5 file (ELSA.cd5)\n");
}

TEST(Season, EachRuleShapesTheStandingsGrid) {
    struct GridCase {
        const char* what;
        std::vector<std::string> args;
        std::string rows;
    };
    const std::vector<GridCase> cases = {
        {"the plain points",
         {},
         "1,A,3,3,3,3,3,3,3,3,24\r\n2,B,2,2,2,2,2,2,2,2,16\r\n"
         "3,C,1,1,1,1,1,1,1,1,8\r\n"},
        {"a points table shorter than the field",
         {"--points=25,18"},
         "1,A,25,25,25,25,25,25,25,25,200\r\n2,B,18,18,18,18,18,18,18,18,144\r\n"
         "3,C,0,0,0,0,0,0,0,0,0\r\n"},
        {"best 6 of equal scores: the earlier courses count",
         {"--best=6"},
         "1,A,3,3,3,3,3,3,[3],[3],18\r\n2,B,2,2,2,2,2,2,[2],[2],12\r\n"
         "3,C,1,1,1,1,1,1,[1],[1],6\r\n"},
        {"best 6 with a table",
         {"--best=6", "--points=10,5,1"},
         "1,A,10,10,10,10,10,10,[10],[10],60\r\n2,B,5,5,5,5,5,5,[5],[5],30\r\n"
         "3,C,1,1,1,1,1,1,[1],[1],6\r\n"},
    };
    for (const GridCase& c : cases) {
        ScratchDir dir;
        write_field({"A", "B", "C"});
        EXPECT_EQ(grid_of(c.args), GRID_HEADER + c.rows) << c.what;
    }
}

TEST(Season, EqualTimesSplitThePointsOrShareThem) {
    ScratchDir dir;
    write_field({"A", "B", "C"});
    write_dated("B.cd1", 1, 0, 0);  // A's time on course 1
    EXPECT_EQ(grid_of({}), std::string(GRID_HEADER) +
                               "1,A,3,3,3,3,3,3,3,3,24\r\n"
                               "2,B,2,2,2,2,2,2,2,2,16\r\n"
                               "3,C,1,1,1,1,1,1,1,1,8\r\n");
    EXPECT_EQ(grid_of({"--ties=share"}), std::string(GRID_HEADER) +
                                             "1,A,3,3,3,3,3,3,3,3,24\r\n"
                                             "2,B,3,2,2,2,2,2,2,2,17\r\n"
                                             "3,C,1,1,1,1,1,1,1,1,8\r\n");
    EXPECT_EQ(grid_of({"--ties=share", "--points=25,18,15"}),
              std::string(GRID_HEADER) +
                  "1,A,25,25,25,25,25,25,25,25,200\r\n"
                  "2,B,25,18,18,18,18,18,18,18,151\r\n"
                  "3,C,15,15,15,15,15,15,15,15,120\r\n");
    write_dated("C.cd1", 1, 0, 0);  // three share the first place
    EXPECT_EQ(grid_of({"--ties=share", "--points=25,18,15"}),
              std::string(GRID_HEADER) +
                  "1,A,25,25,25,25,25,25,25,25,200\r\n"
                  "2,B,25,18,18,18,18,18,18,18,151\r\n"
                  "3,C,25,15,15,15,15,15,15,15,130\r\n");
}

TEST(Season, FilesWithoutAResultRankLastAndEarnNothing) {
    ScratchDir dir;
    write_field({"A", "B", "C", "D", "E", "F"});
    write_file("B.cd2", "");                                 // empty
    write_file("C.cd3", "not a record file, just notes\n");  // no magic
    write_file("D.cd4", record_header(0, 30, 0).substr(0, 9));
    write_dated("E.cd5", -1, 0, 0);
    write_dated("F.cd6", 0, 75, 0);
    fs::remove("A.cd1");
    EXPECT_EQ(grid_of({"--missing=dns"}), std::string(GRID_HEADER) +
                                              "1,A,,5,5,5,5,5,6,6,37\r\n"
                                              "2,B,5,,4,4,4,4,5,5,31\r\n"
                                              "3,C,4,4,,3,3,3,4,4,25\r\n"
                                              "4,D,3,3,3,,2,2,3,3,19\r\n"
                                              "5,E,2,2,2,2,,1,2,2,13\r\n"
                                              "6,F,1,1,1,1,1,,1,1,7\r\n");
}

TEST(Season, FilesWithoutAResultRankLastAndEarnNothingInOrder) {
    ScratchDir dir;
    write_field({"A", "B", "C"});
    fs::remove("A.cd1");
    fs::remove("B.cd1");
    const RunResult run = run_program(".", {"--missing=dns", "--format=csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.raw_out.substr(0, run.raw_out.find("2,1,")),
              "table,rank,name,time,ticks,points,date,status\r\n"
              "1,1,C,\"1'20\"\"00\",1120,1,2024-05-01,ok\r\n"
              "1,,A,,,0,,missing\r\n"
              "1,,B,,,0,,missing\r\n");
}

TEST(Season, MoreThan512EntrantsRankTheFirst512) {
    ScratchDir dir;
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "E%03d", i);
        for (int course = 1; course <= 8; ++course)
            write_record(std::string(name) + ".cd" + std::to_string(course), 1, i % 60, 0);
    }
    const RunResult grid = run_program(".", {"--format=grid", "--missing=dns"});
    EXPECT_EQ(grid.status, 0);
    EXPECT_EQ(std::count(grid.raw_out.begin(), grid.raw_out.end(), '\n'), 513);
    EXPECT_EQ(grid.raw_out.find("E512"), std::string::npos);
    const RunResult check = run_program(".", {"--check"});
    EXPECT_EQ(check.status, 1);
    std::string expected = "a folder with 600 entrants: the 88 after the 512th are left out\n";
    for (int i = 512; i < 600; ++i) {
        expected += 'E';
        expected += std::to_string(i);
        expected += '\n';
    }
    EXPECT_EQ(check.out, expected + "88 problems; 512 entrants\n");
}

// Writing tens of thousands of files under Wine takes minutes:
// rules_listing_test.py runs the Windows build on such folders made from
// Linux.
#ifndef _WIN32
// count entrants E0000, E0001, ... with a time of their own on each course
// and a date on each file, and empty course 3 files A0000.cd3, ... beside
// them: names that sort before every entrant and give no result.
void write_flood(int entrants, int empty_files) {
    for (int i = 0; i < entrants; ++i) {
        char base[16];
        std::snprintf(base, sizeof base, "E%04d", i);
        for (int course = 1; course <= 8; ++course) {
            const int ticks = (60 + (i * 7 + course * 3) % 1100) * 14;
            const std::string name = std::string(base) + ".cd" + std::to_string(course);
            write_record(name, ticks / 840, ticks / 14 % 60, ticks % 14);
            set_file_date(name, 2024, 5, course);
        }
    }
    for (int i = 0; i < empty_files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "A%04d.cd3", i);
        write_file(name, "");
    }
}

// However many course files the folder holds and in whatever order the
// system lists them, the rules rank the entrants the plain run ranks.
TEST(Season, EveryCourseFileIsListedSoTheRulesRankThePlainRunsEntrants) {
    const struct {
        int entrants;
        int empty_files;
        const char* rule;
    } cases[] = {{300, 8000, "--ties=place"}, {1100, 0, "--ties=share"}};
    for (const auto& c : cases) {
        ScratchDir dir;
        write_flood(c.entrants, c.empty_files);
        const RunResult plain = run_program(".", {});
        const RunResult ranked = run_program(".", {c.rule});
        ASSERT_EQ(plain.status, 0) << c.rule;
        EXPECT_EQ(ranked.status, 0) << c.rule;
        EXPECT_EQ(ranked.err, "") << c.rule;
        // The total is a grid with rules; the course tables are the plain run's.
        const std::size_t total = plain.out.find("\nTotal Ranking\n");
        ASSERT_NE(total, std::string::npos);
        EXPECT_TRUE(ranked.out.compare(0, total + 1, plain.out, 0, total + 1) == 0)
            << c.rule << ": not the plain run's course tables";
    }
}

TEST(Season, DnsCountsEveryEntrantOfAFloodedFolder) {
    ScratchDir dir;
    for (int i = 0; i < 2500; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "E%04d.cd1", i);
        write_record(name, 1, i % 60, 0);
    }
    write_flood(0, 8000);
    const RunResult check = run_program(".", {"--check", "--missing=dns"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("a folder with 2500 entrants: the 1988 after the 512th are left "
                             "out\nE0512\n"),
              std::string::npos);
    EXPECT_NE(check.out.find("\nE2499\n"), std::string::npos);
    // Only course 1 has files: the others are not raced yet, and no problem.
    EXPECT_EQ(check.out.find("E0511: no course 8 file"), std::string::npos);
    EXPECT_NE(check.out.find("A7999: no course file gives a result\n"), std::string::npos);
    EXPECT_NE(check.out.find("\nE2499\n9988 problems; 512 entrants; 1 of 8 courses raced\n"),
              std::string::npos);
}

TEST(Season, AFolderPastTheCourseFileLimitIsNotRanked) {
    ScratchDir dir;
    write_field({"ANNA"});
    for (int i = 0; i < 65536; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "B%05d.cd2", i);
        write_file(name, "");
    }
    const char* said =
        "rovarank: .: more than 65536 course files, or names of more than 4194304 bytes in "
        "all: too many to rank\n";
    for (const char* rule : {"--ties=share", "--check"}) {
        const RunResult run = run_program(".", {rule});
        EXPECT_EQ(run.status, 1) << rule;
        EXPECT_EQ(run.err, said) << rule;
    }
    const RunResult plain = run_program(".", {});
    EXPECT_EQ(plain.status, 0);
}

#endif

// Names none of whose files gives a result take no entrant's place.
TEST(Season, JunkNamesTakeNoPlaceUnderDns) {
    ScratchDir dir;
    write_field({"ANNA", "BEN", "CARL", "DORA", "ELSA"});
    for (int i = 1; i <= 512; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "A%03d.cd5", i);
        write_file(name, "");
    }
    write_file("NOTE.cd1", "not a record");
    write_record("ODD.cd4", 1, 75, 0);  // seconds of 75 give no result
    const RunResult grid = run_program(".", {"--format=grid", "--missing=dns"});
    EXPECT_EQ(grid.status, 0);
    EXPECT_EQ(grid.raw_out, std::string(GRID_HEADER) +
                                "1,ANNA,5,5,5,5,5,5,5,5,40\r\n"
                                "2,BEN,4,4,4,4,4,4,4,4,32\r\n"
                                "3,CARL,3,3,3,3,3,3,3,3,24\r\n"
                                "4,DORA,2,2,2,2,2,2,2,2,16\r\n"
                                "5,ELSA,1,1,1,1,1,1,1,1,8\r\n");
    const RunResult check = run_program(".", {"--check", "--missing=dns", "--format=json"});
    EXPECT_NE(check.out.find("{\"entrants\":5,\"problems\":[{\"name\":\"A001\",\"course\":null,"
                             "\"file\":null,\"problem\":\"no-result\",\"message\":\"no course "
                             "file gives a result\"}"),
              std::string::npos)
        << check.out.substr(0, 400);
    const RunResult lines = run_program(".", {"--check", "--missing=dns"});
    EXPECT_NE(lines.out.find("A512: no course file gives a result\nNOTE: no course file gives a "
                             "result\nODD: no course file gives a result\n514 problems; 5 "
                             "entrants\n"),
              std::string::npos);
    // Without dns such names are left out as before.
    const RunResult stopped = run_program(".", {"--check"});
    EXPECT_NE(stopped.out.find("NOTE: left out: no usable course 1 file\n"), std::string::npos);
}

#ifndef _WIN32
// Where the file system tells case apart, a course file in two spellings
// is read in the spelling of the entrant's name, else in the first in byte
// order, and the other is named.
TEST(Season, TwoSpellingsOfACourseFileReadOneAndNameTheOther) {
    ScratchDir dir;
    write_dated("EVA.cd1", 2, 0, 0);
    write_dated("EVA.cd2", 2, 0, 0);
    write_dated("eva.cd2", 1, 0, 0);
    std::string expected = "EVA: two course 2 files, EVA.cd2 and eva.cd2; eva.cd2 not read\n";
    for (int course = 3; course <= 8; ++course)
        expected += "EVA: no course " + std::to_string(course) + " file (EVA.cd" +
                    std::to_string(course) + ")\n";
    write_dated("dan.cd1", 9, 0, 0);
    for (int course = 2; course <= 8; ++course) {
        const std::string k = std::to_string(course);
        write_dated("DAN.cd" + k, 9, 0, 0);
        write_dated("Dan.cd" + k, 1, 0, 0);
        expected += "dan: two course " + k + " files, DAN.cd" + k + " and Dan.cd" + k + "; Dan.cd" +
                    k + " not read\n";
    }
    const RunResult check = run_program(".", {"--check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, expected + "14 problems; 2 entrants\n");
    const RunResult json = run_program(".", {"--check", "--format=json"});
    EXPECT_NE(json.out.find("{\"name\":\"dan\",\"course\":2,\"file\":\"Dan.cd2\",\"problem\":"
                            "\"two-files\",\"message\":\"two course 2 files, DAN.cd2 and Dan.cd2; "
                            "Dan.cd2 not read\"}"),
              std::string::npos)
        << json.out;
    const RunResult grid = run_program(".", {"--format=grid", "--missing=dns"});
    EXPECT_EQ(grid.raw_out, std::string(GRID_HEADER) +
                                "1,dan,1,1,1,1,1,1,1,1,8\r\n"
                                "2,EVA,2,2,,,,,,,4\r\n");
}
#endif

// Entrants with files of courses 1 to 4 alone, each a time of its own.
void write_first_four(const std::vector<std::string>& names) {
    int seconds = 0;
    for (const std::string& name : names) {
        for (int course = 1; course <= 4; ++course)
            write_dated(name + ".cd" + std::to_string(course), 1, seconds + course, 0);
        seconds += 10;
    }
}

// Mid-season the courses no entrant has a file of are not raced yet: no
// problem, no rows, nothing counted; the run without rules is the design's.
TEST(Season, CoursesNotRacedYetAreNoProblemAndRankNothing) {
    ScratchDir dir;
    write_first_four({"ANNA", "BEN", "ELSA"});
    const RunResult complete = run_program(".", {"--best=6", "--format=json"});
    EXPECT_EQ(complete.status, 0);
    EXPECT_NE(complete.out.find("{\"course\":4,\"raced\":true,\"results\":[{"), std::string::npos);
    EXPECT_NE(complete.out.find("{\"course\":5,\"raced\":false,\"results\":[]}"),
              std::string::npos);
    EXPECT_NE(complete.out.find("\"counted\":[true,true,true,true,false,false,false,false]"),
              std::string::npos);
    EXPECT_NE(complete.out.find("\"complete\":true"), std::string::npos);
    EXPECT_NE(complete.out.find("\"problems\":[]"), std::string::npos);
    write_file("BEN.cd2", "");
    fs::remove("ELSA.cd3");
    const RunResult check = run_program(".", {"--check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out,
              "BEN.cd2: empty\nELSA: no course 3 file (ELSA.cd3)\n"
              "2 problems; 3 entrants; 4 of 8 courses raced\n");
    const RunResult text = run_program(".", {"--missing=dns"});
    EXPECT_EQ(text.status, 0);
    for (int course = 5; course <= 8; ++course) {
        const std::string heading = "COURSE " + std::to_string(course);
        EXPECT_EQ(table_from(text.out, heading), heading + "\nNot raced yet\n") << course;
    }
    EXPECT_EQ(text.err, "BEN.cd2: empty\nELSA: no course 3 file (ELSA.cd3)\n");
    EXPECT_EQ(grid_of({"--missing=dns"}), std::string(GRID_HEADER) +
                                              "1,ANNA,3,2,2,3,,,,,10\r\n"
                                              "2,BEN,2,,1,2,,,,,5\r\n"
                                              "3,ELSA,1,1,,1,,,,,3\r\n");
    const RunResult csv = run_program(".", {"--missing=dns", "--format=csv"});
    EXPECT_EQ(csv.raw_out.find("\r\n5,"), std::string::npos);
    const RunResult plain = run_program(".", {});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.out.find("BEN.cd2 read error."), std::string::npos);
    EXPECT_EQ(plain.out.find("Not raced"), std::string::npos);
}

TEST(Season, TheTitleComesFirstAndAWideNameKeepsTheColumns) {
    ScratchDir dir;
    write_field({utf8(u8"\u6771\u4eac\u30c1\u30fc\u30e0"), "BO"});
    const RunResult run = run_program(".", {"--title=Spring League 2024"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, 29), "Spring League 2024\n\nCOURSE 1\n");
    EXPECT_NE(run.out.find(utf8(u8"     1  \u6771\u4eac\u30c1\u30fc      2      2")),
              std::string::npos)
        << run.out;
    const RunResult json = run_program(".", {"--format=json", "--title=Spring League 2024"});
    EXPECT_EQ(json.out.substr(0, 30), "{\"title\":\"Spring League 2024\",");
}

TEST(Season, TheSeasonFileSetsTheRulesAndOptionsWinOverIt) {
    ScratchDir dir;
    write_field({"A", "B", "C"});
    fs::remove("C.cd2");
    write_file("rovarank.ini",
               "# league rules\ntitle = Autumn\nmissing = dns\npoints = 10,5\n"
               "best = 7\nties = share\n");
    const RunResult run = run_program(".", {"--format=json"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("{\"title\":\"Autumn\",\"rules\":{\"missing\":\"dns\",\"ties\":"
                           "\"share\",\"points\":[10,5],\"best\":7,\"tiebreak\":[]},\"courses\":"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(grid_of({"--best=8", "--points=design"}),
              std::string(GRID_HEADER) +
                  "1,A,3,2,3,3,3,3,3,3,23\r\n2,B,2,1,2,2,2,2,2,2,15\r\n"
                  "3,C,1,,1,1,1,1,1,1,7\r\n");
    const RunResult stopped = run_program(".", {"--missing=stop"});
    EXPECT_EQ(stopped.status, 1);
    // The diagnostic goes out at once, ahead of the report still buffered.
    EXPECT_EQ(stopped.out.substr(0, 25), "C.cd2 open error.Autumn\n\n");
}

TEST(Season, ABadSeasonFileOrRuleIsAUsageErrorAndRanksNothing) {
    struct BadCase {
        std::string ini;  // empty: no season file
        std::vector<std::string> args;
        std::string err;
    };
    const std::string try_help = "Try 'rovarank --help'.\n";
    const std::vector<BadCase> cases = {
        {"best = 6\n\nbset = 6\n", {}, "rovarank: rovarank.ini:3: unknown key 'bset'\n"},
        {"missing = maybe\n",
         {"--missing=dns"},
         "rovarank: rovarank.ini:1: missing: unknown value 'maybe' (stop or dns)\n"},
        {"", {"--best=0"}, "rovarank: --best: not a number from 1 to 8: '0'\n"},
        {"", {"--ties", "even"}, "rovarank: --ties: unknown value 'even' (place or share)\n"},
        {"",
         {"--points=1,x"},
         "rovarank: --points: not 'design' or a list of numbers from 0 to 1000: '1,x'\n"},
        {std::string("\xFF\xFE"
                     "b\0e\0s\0t\0 \0=\0 \0"
                     "6\0",
                     18),
         {},
         "rovarank: rovarank.ini: saved as UTF-16; save it as UTF-8\n"},
        {std::string("b\0e\0s\0t\0", 8),
         {"--check"},
         "rovarank: rovarank.ini: saved as UTF-16; save it as UTF-8\n"},
        {"",
         {"--check", "--format=csv"},
         "rovarank: --check writes text or json, not "
         "'--format=csv'\n"},
    };
    for (const BadCase& c : cases) {
        ScratchDir dir;
        write_field({"A"});
        if (!c.ini.empty()) write_file("rovarank.ini", c.ini);
        const RunResult run = run_program(".", c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err + try_help);
    }
}

namespace {

// True when text holds a byte or character a terminal acts on: a C0
// control but the line end, DEL, or a C1 control in UTF-8.
bool holds_control(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

}  // namespace

// Escape bytes in the season file reach neither the report nor a message:
// each is shown as U+FFFD.
TEST(Season, EscapeBytesInTheSeasonFileAreShownAsReplacementMarks) {
    struct EscapeCase {
        std::string ini;
        int status;
        std::string shown;  // the report's first line, or the message after "rovarank: "
    };
    const std::string FFFD = "\xEF\xBF\xBD";
    const std::vector<EscapeCase> cases = {
        {"title = \x1B]0;PWNED\x07\n", 0, FFFD + "]0;PWNED" + FFFD},
        {"title = \x1B]52;c;cHduZWQ=\x1B\\\n", 0, FFFD + "]52;c;cHduZWQ=" + FFFD + "\\"},
        {"title = x\xC2\x9B"
         "31m\xC2\x9D"
         "0;y\xC2\x9C\n",
         0, "x" + FFFD + "31m" + FFFD + "0;y" + FFFD},
        {"title = one\xE2\x80\xA8two\n", 0, "one" + FFFD + "two"},
        {"title = a\tb\x7F\n", 0, "a" + FFFD + "b" + FFFD},
        {"\x1B[2J\x1B[H = 1\n", 2, "rovarank.ini:1: unknown key '" + FFFD + "[2J" + FFFD + "[H'"},
        {"best = \x1B]0;PWNED\x07\n", 2,
         "rovarank.ini:1: best: not a number from 1 to 8: '" + FFFD + "]0;PWNED" + FFFD + "'"},
        {"missing = \x9B"
         "2J\n",
         2, "rovarank.ini:1: missing: unknown value '" + FFFD + "2J' (stop or dns)"},
        {"title = \x1B[2J\rbest = 6\r", 2,
         "rovarank.ini:1: its lines end in CR alone; save it with LF or CR LF"},
        {"title = x\xFF\x1B[31m\n", 2,
         "rovarank.ini:1: title: not one line of UTF-8 text: 'x" + FFFD + FFFD + "[31m'"},
    };
    for (const EscapeCase& c : cases) {
        ScratchDir dir;
        write_field({"A"});
        write_file("rovarank.ini", c.ini);
        const RunResult run = run_program(".", {});
        EXPECT_EQ(run.status, c.status) << c.ini;
        if (c.status == 0) {
            EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.shown) << c.ini;
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "rovarank: " + c.shown + "\nTry 'rovarank --help'.\n") << c.ini;
        }
        EXPECT_FALSE(holds_control(run.out + run.err)) << c.ini;
    }
}

// What misled: a long points list, numbers with leading zeros, a long key,
// CR line ends and a key given twice.
TEST(Season, TheSeasonFileSaysWhatIsWrongWithALine) {
    std::string places = "1000";
    for (int i = 1; i < 512; ++i) places += ",0";
    struct LineCase {
        std::string ini;
        std::string err;  // empty: the run goes by the file
    };
    const std::vector<LineCase> cases = {
        {"points = " + places + "\n", ""},
        {"points = 0001000,00010\nbest = 00008\n", ""},
        {"a_key_of_more_than_thirty_one_bytes = 1\n",
         "rovarank.ini:1: unknown key 'a_key_of_more_than_thirty_one_bytes'"},
        {"# league\rbest = 6\rmissing = dns\r",
         "rovarank.ini:1: its lines end in CR alone; save it with LF or CR LF"},
        {"best = 6\nties = share\nbest = 7\n",
         "rovarank.ini:3: best: given twice, on lines 1 and 3"},
    };
    for (const LineCase& c : cases) {
        ScratchDir dir;
        write_field({"A", "B"});
        write_file("rovarank.ini", c.ini);
        const RunResult run = run_program(".", {"--format=grid"});
        if (c.err.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.raw_out.substr(run.raw_out.find("\r\n") + 2, 10), "1,A,1000,1")
                << c.ini.substr(0, 30);
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, "rovarank: " + c.err + "\nTry 'rovarank --help'.\n");
        }
    }
}

TEST(Check, ListsEveryProblemAtOnceInEntrantAndCourseOrder) {
    ScratchDir dir;
    write_field({"ANNA", "ELSA", "ERIK", "HACK", "ZED"});
    fs::remove("ELSA.cd5");
    write_file("ERIK.cd3", "text\n");
    write_file("ERIK.cd4", "");
    write_dated("HACK.cd2", -1, 0, 0);
    write_file("ANNA.cd3", record_header(1, 2, 3).substr(0, 7));
    write_file("ANNA.cd6", record_header(1, 2, 3).substr(0, 11));
    fs::remove("ZED.cd1");
    const std::string course_lines =
        "ANNA.cd3: only 7 of the header's 12 bytes\n"
        "ANNA.cd6: only 11 of the header's 12 bytes\n"
        "ELSA: no course 5 file (ELSA.cd5)\n"
        "ERIK.cd3: not record data\n"
        "ERIK.cd4: empty\n"
        "HACK.cd2: impossible time -1'00\"00\n";
    // U+0085, a C1 control.
    write_dated(std::string("NEXT\xC2\x85.CD2"), 1, 0, 0);
    std::string name_rule =
        "NEXT\xEF\xBF\xBD.CD2: left out: its name holds a character no entrant name may hold\n";
#ifndef _WIN32
    // Windows holds no such name, though a folder it reads from elsewhere may.
    write_dated(std::string("NOTES\x07.CD2"), 1, 0, 0);
    name_rule +=
        "NOTES\xEF\xBF\xBD.CD2: left out: its name holds a character no entrant name may hold\n";
    const std::string problems = "9 problems";
#else
    const std::string problems = "8 problems";
#endif
    const RunResult stop = run_program(".", {"--check"});
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.out, course_lines + "ZED: left out: no usable course 1 file\n" + name_rule +
                            problems + "; 4 entrants\n");
    const RunResult dns = run_program(".", {"--check", "--missing=dns"});
    EXPECT_EQ(dns.status, 1);
    EXPECT_EQ(dns.out, course_lines + "ZED: no course 1 file (ZED.cd1)\n" + name_rule + problems +
                           "; 5 entrants\n");
}

TEST(Check, ASoundSeasonHasNoProblemAndExitsZero) {
    ScratchDir dir;
    write_field({"A", "B"});
    const RunResult run = run_program(".", {"--check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0 problems; 2 entrants\n");
    const RunResult json = run_program(".", {"--check", "--format=json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "{\"entrants\":2,\"problems\":[]}\n");
}

TEST(Check, AFileThatCannotBeOpenedSaysWhy) {
    ScratchDir dir;
    write_field({"A", "ERIK"});
    const ReadLock lock("ERIK.cd6");
    if (!lock.works()) GTEST_SKIP() << "this user can read any file";
    const RunResult run = run_program(".", {"--check", "--format=json"});
    EXPECT_EQ(run.status, 1);
    const std::string head =
        "{\"entrants\":2,\"problems\":[{\"name\":\"ERIK\",\"course\":6,"
        "\"file\":\"ERIK.cd6\",\"problem\":\"unreadable\",\"message\":"
        "\"cannot be opened: ";
    EXPECT_EQ(run.out.substr(0, head.size()), head) << run.out;
    const RunResult ranked = run_program(".", {"--missing=dns", "--format=grid"});
    EXPECT_EQ(ranked.raw_out, std::string(GRID_HEADER) +
                                  "1,A,2,2,2,2,2,1,2,2,15\r\n"
                                  "2,ERIK,1,1,1,1,1,,1,1,7\r\n");
}

TEST(Check, AFolderThatCannotBeListedSaysWhyOnStandardError) {
    ScratchDir dir;
    make_directory("season");
    write_field({"A"});
    fs::rename("A.cd1", "season/A.cd1");
    const ReadLock lock("season");
    if (!lock.works()) GTEST_SKIP() << "no folder can be kept from this system's programs";
    const RunResult run = run_program(".", {"--check", "season"});
    const RunResult plain = run_program(".", {"season"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "1 problem; 0 entrants\n");
    EXPECT_EQ(run.err, "rovarank: season: cannot be listed: Permission denied\n");
    EXPECT_EQ(plain.out, "ROVA data not found.");
    EXPECT_EQ(plain.status, 1);
    // With rules the run says why it ranks nothing, as the check does.
    for (const char* rule : {"--ties=place", "--missing=dns", "--best=3"}) {
        for (const std::string format : {"text", "grid"}) {
            const RunResult ranked = run_program(".", {rule, "--format=" + format, "season"});
            EXPECT_EQ(ranked.status, 1) << rule << format;
            EXPECT_EQ(ranked.raw_out, format == "grid" ? GRID_HEADER : "") << rule << format;
            EXPECT_EQ(ranked.err, "rovarank: season: cannot be listed: Permission denied\n")
                << rule << format;
        }
    }
    const RunResult json = run_program(".", {"--ties=share", "--format=json", "season"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"diagnostic\":\"cannot be listed: Permission denied\""),
              std::string::npos)
        << json.out;
}

// With dns every name with a course file is an entrant, spelt as its
// lowest-numbered course file whatever the case of the others; two usable
// course 1 files that differ in case alone stay two entrants.
TEST(Season, DnsEntrantsAreNamesSpeltAsTheirLowestCourseFile) {
    ScratchDir dir;
    write_field({"BEN"});
    write_dated("ZED.cd2", 1, 0, 0);
    write_dated("zed.cd3", 1, 0, 0);
#ifndef _WIN32
    write_field({"ANNA", "Anna"});
    const bool twins = true;
    const int entrants = 4;
#else
    const bool twins = false;
    const int entrants = 2;
#endif
    std::string lines = "ZED: no course 1 file (ZED.cd1)\n";
    for (int course = 4; course <= 8; ++course)
        lines += "ZED: no course " + std::to_string(course) + " file (ZED.cd" +
                 std::to_string(course) + ")\n";
    const RunResult check = run_program(".", {"--check", "--missing=dns"});
    EXPECT_EQ(check.out, lines + "6 problems; " + std::to_string(entrants) + " entrants\n");
    const RunResult json = run_program(".", {"--format=json", "--missing=dns"});
    EXPECT_NE(json.out.find("\"entrants\":" + std::to_string(entrants)), std::string::npos);
    EXPECT_NE(json.out.find("\"name\":\"ZED\""), std::string::npos);
    EXPECT_EQ(json.out.find("\"name\":\"zed\""), std::string::npos);
    if (twins) {
        EXPECT_NE(json.out.find("\"name\":\"ANNA\""), std::string::npos);
        EXPECT_NE(json.out.find("\"name\":\"Anna\""), std::string::npos);
    }
}

// A season file written by hand ranks as the options that say the same.
TEST(Season, AHandWrittenSeasonFileRanksAsTheOptionsItMeans) {
    ScratchDir dir;
    write_field({"A", "B", "C"});
    fs::remove("C.cd2");
    const RunResult options =
        run_program(".", {"--title=Club League", "--missing=dns", "--points=25,18,15",
                          "--ties=share", "--best=6", "--format=json"});
    write_file("rovarank.ini",
               "title = \"Club League\"\r\nmissing = DNS\r\npoints = 25, 18, 15\r\n"
               "ties = Share\r\nbest = \"6\"\r\n");
    const RunResult file = run_program(".", {"--format=json"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, options.out);
    EXPECT_EQ(file.out.rfind("{\"title\":\"Club League\",\"rules\":{\"missing\":\"dns\",", 0), 0)
        << file.out;
}

// Notepad, hiding extensions, saves rovarank.ini as rovarank.ini.txt: such
// a file beside no season file is a problem, said by every run.
TEST(Season, ASeasonFileNamedAsNotepadNamesItIsAProblem) {
    struct NameCase {
        std::vector<std::string> files;
        std::vector<std::string> told;  // the names said not read
    };
    const std::vector<NameCase> cases = {
        {{"rovarank.ini.txt"}, {"rovarank.ini.txt"}},
        {{"ROVARANK.INI.TXT"}, {"ROVARANK.INI.TXT"}},
        {{"Rovarank.Ini.Txt", "notes.txt"}, {"Rovarank.Ini.Txt"}},
        {{"rovarank.ini.txt", "rovarank.ini"}, {}},
        {{"rovarank.txt", "rovarank.ini.txt.bak", "my rovarank.ini.txt", "rovarank.ini.text"}, {}},
    };
    for (const NameCase& c : cases) {
        ScratchDir dir;
        write_field({"A"});
        const RunResult before = run_program(".", {});
        for (const std::string& name : c.files) write_file(name, "best = 6\n");
        std::string lines;
        std::string said;
        std::string json;
        for (const std::string& name : c.told) {
            lines += name + ": not read: the season file must be named rovarank.ini\n";
            said +=
                "rovarank: " + name + ": not read: the season file must be named rovarank.ini\n";
            json += "{\"name\":\"" + name + "\",\"course\":null,\"file\":\"" + name +
                    "\",\"problem\":\"season-file-name\",\"message\":\"not read: the season "
                    "file must be named rovarank.ini\"}";
        }
        const std::string count = c.told.empty() ? "0 problems" : "1 problem";
        const RunResult plain = run_program(".", {});
        EXPECT_EQ(plain.status, 0) << c.files[0];
        const bool rules = std::count(c.files.begin(), c.files.end(), "rovarank.ini") > 0;
        if (!rules) {
            EXPECT_EQ(plain.raw_out, before.raw_out) << c.files[0];
        }
        EXPECT_EQ(plain.err, said) << c.files[0];
        const RunResult check = run_program(".", {"--check"});
        EXPECT_EQ(check.status, c.told.empty() ? 0 : 1) << c.files[0];
        EXPECT_EQ(check.out, lines + count + "; 1 entrant\n") << c.files[0];
        const RunResult data = run_program(".", {"--check", "--format=json"});
        EXPECT_EQ(data.out, "{\"entrants\":1,\"problems\":[" + json + "]}\n") << c.files[0];
        for (const char* format : {"--format=text", "--format=grid", "--format=csv"}) {
            const RunResult ranked = run_program(".", {"--best=7", format});
            EXPECT_EQ(ranked.err, said) << c.files[0] << format;
        }
    }
}

// Under missing stop the data's problems come from what the run read: each
// course file is opened as often as the text run opens it, one the run
// never reached once, and the problems are those the check finds.
TEST(Season, UnderStopTheDataReadEachFileOnceForTheirProblems) {
    struct Spoilt {
        const char* what;
        void (*spoil)();
        const char* problem;  // the kind the problems must hold
    };
    const Spoilt cases[] = {
        {"a short header and an impossible time, the season ranked whole",
         [] {
             write_file("BEN.cd3", record_header(1, 5, 0).substr(0, 9));
             write_record("ANNA.cd6", 1, 75, 0);
         },
         "\"problem\":\"short\""},
        {"no record data on course 3", [] { write_file("BEN.cd3", "notes, not a record\n"); },
         "\"problem\":\"not-record-data\""},
        {"an empty course 2 file", [] { write_file("ELSA.cd2", ""); }, "\"problem\":\"empty\""},
        {"a course 4 file missing", [] { fs::remove("BEN.cd4"); }, "\"problem\":\"missing\""},
    };
    for (const Spoilt& spoilt : cases) {
        ScratchDir dir;
        write_field({"ANNA", "BEN", "ELSA"});
        spoilt.spoil();
        OpenCounter counter(".");
        if (!counter.works()) GTEST_SKIP() << "the system gives no file events";
        run_program(".", {"--missing=stop"});
        const std::map<std::string, int> text = counter.take();
        const RunResult check = run_program(".", {"--check", "--format=json"});
        counter.take();
        for (const char* format : {"--format=json", "--format=csv"}) {
            const RunResult data = run_program(".", {"--missing=stop", format});
            const std::map<std::string, int> opened = counter.take();
            for (const auto& item : fs::directory_iterator(".")) {
                const std::string name = item.path().filename().string();
                const auto in_text = text.find(name);
                const int expected = in_text == text.end() ? 1 : std::max(in_text->second, 1);
                const auto in_data = opened.find(name);
                EXPECT_EQ(in_data == opened.end() ? 0 : in_data->second, expected)
                    << spoilt.what << ", " << format << ": " << name;
            }
            if (std::string(format) != "--format=json") continue;
            const std::size_t at = data.out.find("\"problems\":");
            ASSERT_NE(at, std::string::npos) << data.out;
            EXPECT_EQ(data.out.substr(at), check.out.substr(check.out.find("\"problems\":")))
                << spoilt.what;
            EXPECT_NE(data.out.find(spoilt.problem, at), std::string::npos) << spoilt.what;
        }
    }
}
namespace {

// The season of four whose places differ on every course, so a course
// taken out or points added move them.
void write_four() {
    write_season({"ann", {1, 2, 3, 4, 5, 6, 7, 8}});
    write_season({"bob", {2, 1, 4, 3, 6, 5, 8, 7}});
    write_season({"cat", {3, 4, 1, 2, 7, 8, 5, 6}});
    write_season({"dan", {4, 3, 2, 1, 8, 7, 6, 5}});
}

// The CSV rows of one table ("total", or a course's number), each as
// "rank,name,points".
std::vector<std::string> csv_rows(const std::string& csv, const std::string& table) {
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < csv.size()) {
        const std::size_t end = csv.find('\n', at);
        const std::string line = csv.substr(at, end - at);
        at = end == std::string::npos ? csv.size() : end + 1;
        if (line.rfind(table + ",", 0) != 0) continue;
        std::vector<std::string> fields;
        for (std::size_t f = 0; f <= line.size();) {
            const std::size_t comma = std::min(line.find(',', f), line.size());
            fields.push_back(line.substr(f, comma - f));
            f = comma + 1;
        }
        rows.push_back(fields[1] + "," + fields[2] + "," + fields[5]);
    }
    return rows;
}

// Under dns, so that a season without its course 1 files still has its
// entrants.
std::string csv_of(const std::string& folder, std::vector<std::string> args) {
    args.insert(args.begin(), {"--format=csv", "--missing=dns"});
    args.push_back(folder);
    const RunResult run = run_program(".", args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return lf_lines(run.raw_out);
}

const std::string CORRECTIONS = "entrant,course,action,value,reason\n";

// The CSV lines (LF ends) without their last field, and that field of
// each, in order.
std::string without_last_field(const std::string& csv, std::vector<std::string>* last = nullptr) {
    std::string kept;
    for (std::size_t at = 0; at < csv.size();) {
        const std::size_t end = csv.find('\n', at);
        const std::string line = csv.substr(at, end - at);
        kept += line.substr(0, line.rfind(',')) + "\n";
        if (last != nullptr) last->push_back(line.substr(line.rfind(',') + 1));
        at = end == std::string::npos ? csv.size() : end + 1;
    }
    return kept;
}

}  // namespace

// A void course is ranked and shown, earns nothing, and counts for no
// total: the totals are those of the season whose course files of it are
// gone, best N counting among the courses left, all of them when N is
// more.
TEST(Season, AVoidCourseEarnsNothingAndBestNCountsAmongTheOthers) {
    ScratchDir dir;
    const struct {
        std::vector<int> void_courses;
        std::vector<std::string> args;
    } cases[] = {
        {{3}, {"--best=6"}},
        {{3}, {}},
        {{1, 8}, {"--best=7"}},
        {{2, 5}, {"--best=3", "--points=10,6,3"}},
    };
    for (const auto& c : cases) {
        std::string corrections = CORRECTIONS;
        for (const int course : c.void_courses)
            corrections += "*," + std::to_string(course) + ",void,,timing failed\n";
        for (const char* folder : {"voided", "removed"}) {
            make_directory(folder);
            fs::current_path(folder);
            write_four();
            fs::current_path("..");
        }
        write_file("voided/adjustments.csv", corrections);
        for (const int course : c.void_courses) {
            for (const char* name : {"ann", "bob", "cat", "dan"})
                fs::remove("removed/" + std::string(name) + ".cd" + std::to_string(course));
        }
        const std::string voided = csv_of("voided", c.args);
        const std::string removed = csv_of("removed", c.args);
        std::string shown = corrections;
        for (const std::string& arg : c.args) shown += " " + arg;
        EXPECT_EQ(csv_rows(voided, "total"), csv_rows(removed, "total")) << shown;
        EXPECT_EQ(csv_rows(voided, "total").size(), 4u) << shown;
        // In the standings grid a void course's cells are empty, and no
        // one's total has an adjustment.
        std::vector<std::string> grid_args = c.args;
        grid_args.push_back("voided");
        const std::string grid = lf_lines(grid_of(grid_args));
        int rows = 0;
        for (std::size_t at = grid.find('\n') + 1; at < grid.size(); at = grid.find('\n', at) + 1) {
            const std::string row = grid.substr(at, grid.find('\n', at) - at);
            std::vector<std::string> cells;
            for (std::size_t f = 0; f <= row.size(); f = std::min(row.find(',', f), row.size()) + 1)
                cells.push_back(row.substr(f, std::min(row.find(',', f), row.size()) - f));
            ASSERT_EQ(cells.size(), 12u) << row;
            for (const int course : c.void_courses)
                EXPECT_EQ(cells[static_cast<std::size_t>(course) + 1], "") << shown << row;
            for (int course = 1; course <= 8; ++course)
                EXPECT_EQ(cells[static_cast<std::size_t>(course) + 1].empty(),
                          std::count(c.void_courses.begin(), c.void_courses.end(), course) > 0)
                    << shown << row;
            EXPECT_EQ(cells[10], "0") << shown << row;
            ++rows;
        }
        EXPECT_EQ(rows, 4) << shown;
        write_file("voided/adjustments.csv", CORRECTIONS);
        const std::string uncorrected = csv_of("voided", c.args);
        for (const int course : c.void_courses) {
            // Ranked as before, each at 0 points.
            std::vector<std::string> zeroed = csv_rows(uncorrected, std::to_string(course));
            for (std::string& row : zeroed) row = row.substr(0, row.rfind(',') + 1) + "0";
            EXPECT_EQ(csv_rows(voided, std::to_string(course)), zeroed) << shown;
            EXPECT_EQ(zeroed.size(), 4u) << shown;
        }
        EXPECT_NE(csv_rows(voided, "total"), csv_rows(uncorrected, "total")) << shown;
        fs::remove_all("voided");
        fs::remove_all("removed");
    }
}

// Points lines add up for each entrant and go onto the total after best N;
// the totals are ranked again, equal ones sharing their rank in entrant
// order.
TEST(Season, PointsAreAddedToTheTotalAfterBestN) {
    ScratchDir dir;
    write_four();
    const struct {
        std::string lines;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, int>> added;  // by entrant, in entrant order
    } cases[] = {
        {"cat,,points,+5,fair play\n", {"--best=6"}, {{"cat", 5}}},
        {"Ann,,points,-3,late\nann,,points,+1,appeal\ndan,,points,10,x\n",
         {"--best=2"},
         {{"ann", -2}, {"dan", 10}}},
        {"bob,,points,-100,withdrawn\n", {}, {{"bob", -100}}},
        {"cat,,points,10000,a\ncat,,points,10000,b\ncat,,points,-10000,c\n",
         {"--points=1000"},
         {{"cat", 10000}}},
    };
    for (const auto& c : cases) {
        write_file("adjustments.csv", CORRECTIONS);
        const std::vector<std::string> before = csv_rows(csv_of(".", c.args), "total");
        write_file("adjustments.csv", CORRECTIONS + c.lines);
        const std::vector<std::string> after = csv_rows(csv_of(".", c.args), "total");
        // name -> points, from the rows before, with the additions.
        std::vector<std::pair<std::string, int>> totals;
        for (const std::string& row : before) {
            const std::size_t a = row.find(',');
            const std::size_t b = row.rfind(',');
            totals.emplace_back(row.substr(a + 1, b - a - 1), std::stoi(row.substr(b + 1)));
        }
        for (const auto& [name, points] : c.added) {
            for (auto& total : totals) {
                if (total.first == name) total.second += points;
            }
        }
        std::sort(totals.begin(), totals.end());  // entrant order
        std::stable_sort(totals.begin(), totals.end(),
                         [](const auto& x, const auto& y) { return x.second > y.second; });
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < totals.size(); ++i) {
            std::size_t rank = i;
            while (rank > 0 && totals[rank - 1].second == totals[i].second) --rank;
            expected.push_back(std::to_string(rank + 1) + "," + totals[i].first + "," +
                               std::to_string(totals[i].second));
        }
        EXPECT_EQ(after, expected) << c.lines;
        EXPECT_NE(after, before) << c.lines;
    }
}

// A disqualified result is taken away before its course is ranked: the
// season ranks as the same season without its file under dns, but for the
// row's status; a disqualification where there is no result changes
// nothing.
TEST(Season, ADisqualifiedResultRanksAsItsFileRemovedUnderDns) {
    ScratchDir dir;
    const struct {
        std::vector<std::string> disqualified;  // "ann.cd3": ann on course 3
        std::vector<std::string> args;
        std::vector<std::string> absent;  // gone from both folders
    } cases[] = {
        {{"ann.cd3"}, {}, {}},
        {{"bob.cd1", "cat.cd1", "cat.cd2"}, {"--best=6"}, {}},
        {{"dan.cd5", "ann.cd8"}, {"--points=10,6,3", "--ties=share"}, {"dan.cd5"}},
    };
    for (const auto& c : cases) {
        std::string corrections = CORRECTIONS;
        for (const std::string& file : c.disqualified)
            corrections += file.substr(0, 3) + "," + file.substr(6) + ",dsq,,cut the course\n";
        for (const char* folder : {"taken", "removed"}) {
            make_directory(folder);
            fs::current_path(folder);
            write_four();
            for (const std::string& file : c.absent) fs::remove(file);
            fs::current_path("..");
        }
        write_file("taken/adjustments.csv", corrections);
        for (const std::string& file : c.disqualified) fs::remove("removed/" + file);
        // The penalty column aside, which a season without corrections has
        // not; a disqualified result adds none.
        std::vector<std::string> penalties;
        std::string taken = without_last_field(csv_of("taken", c.args), &penalties);
        const std::string removed = csv_of("removed", c.args);
        EXPECT_EQ(penalties[0], "penalty") << corrections;
        for (std::size_t row = 1; row < penalties.size(); ++row)
            EXPECT_TRUE(penalties[row] == "0" || penalties[row] == "") << corrections << row;
        int marked = 0;
        for (std::size_t at = 0; (at = taken.find(",dsq\n", at)) != std::string::npos; ++marked)
            taken.replace(at, 5, ",missing\n");
        EXPECT_EQ(taken, removed) << corrections;
        EXPECT_EQ(marked, static_cast<int>(c.disqualified.size() - c.absent.size())) << corrections;
        write_file("taken/adjustments.csv", CORRECTIONS);
        EXPECT_NE(csv_of("taken", c.args), removed) << corrections;
        fs::remove_all("taken");
        fs::remove_all("removed");
    }
}

namespace {

const char* const TIMED[] = {"ann", "bob", "cat", "dan"};

// Four entrants at about ten minutes a course, their places differing
// from course to course, with the seconds of edits ("bob.cd3", 5) added
// to those files' times.
void write_timed(const std::vector<std::pair<std::string, int>>& edits) {
    for (int e = 0; e < 4; ++e) {
        EntrantSeason entrant{TIMED[e], {}, 2024, 5, 1};
        for (int k = 0; k < 8; ++k) {
            int seconds = 600 + ((e + k) % 4) * 3 + e;
            for (const auto& [file, added] : edits) {
                if (file == entrant.base + ".cd" + std::to_string(k + 1)) seconds += added;
            }
            entrant.ticks[k] = seconds * 14 + (e * 5 + k) % 14;
        }
        write_season(entrant);
    }
}

// The sums of the time lines for each result, by "name.cdN" in lower
// case, as the file spells them ("bob,3,time,5,a").
std::map<std::string, int> time_sums(const std::string& lines) {
    std::map<std::string, int> sums;
    for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) {
        std::string line = lines.substr(at, lines.find('\n', at) - at);
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        const std::size_t value = line.find(',', second + 1) + 1;
        sums[line.substr(0, first) + ".cd" + line.substr(first + 1, second - first - 1)] +=
            std::stoi(line.substr(value, line.find(',', value) - value));
    }
    return sums;
}

// The corrected CSV is the edited one with a last column, penalty: each
// course row's sum of its time lines, none for a total row.
void expect_penalties(const std::string& corrected, const std::string& edited,
                      const std::string& lines) {
    std::vector<std::string> penalties;
    EXPECT_EQ(without_last_field(corrected, &penalties), edited) << lines;
    const std::map<std::string, int> sums = time_sums(lines);
    std::size_t row = 0;
    for (std::size_t at = 0; at < edited.size(); at = edited.find('\n', at) + 1, ++row) {
        const std::string line = edited.substr(at, edited.find('\n', at) - at);
        const std::size_t comma = line.find(',');
        const std::string table = line.substr(0, comma);
        const std::size_t name = line.find(',', comma + 1) + 1;
        const std::string file = line.substr(name, line.find(',', name) - name) + ".cd" + table;
        const auto sum = sums.find(file);
        std::string expected = sum == sums.end() ? "0" : std::to_string(sum->second);
        if (row == 0) expected = "penalty";
        if (table == "total") expected = "";
        ASSERT_LT(row, penalties.size()) << lines;
        EXPECT_EQ(penalties[row], expected) << lines << line;
    }
}

// The corrected text report is the edited one with " *" after the date
// of each result that has time lines, whatever their sum, and the lines
// after the standings.
void expect_marked(const std::string& corrected, const std::string& edited,
                   const std::string& lines) {
    const std::map<std::string, int> sums = time_sums(lines);
    std::string marked;
    std::string course;
    int marks = 0;
    for (std::size_t at = 0; at < edited.size(); at = edited.find('\n', at) + 1) {
        const std::string line = edited.substr(at, edited.find('\n', at) - at);
        if (line.rfind("COURSE ", 0) == 0) course = line.substr(7);
        if (line == "Total Ranking") course = "";
        const bool row = !course.empty() && line.size() > 16 && std::isdigit(line[5]);
        const std::string name = row ? line.substr(8, line.find(' ', 8) - 8) : "";
        const bool adjusted = row && sums.count(name + ".cd" + course) > 0;
        marked += line + (adjusted ? " *\n" : "\n");
        marks += adjusted;
    }
    EXPECT_EQ(marks, static_cast<int>(sums.size())) << lines;
    const std::size_t end = corrected.find("\nAdjustments\n");
    ASSERT_NE(end, std::string::npos) << corrected;
    EXPECT_EQ(corrected.substr(0, end), marked) << lines;
}

}  // namespace

// Time lines add up for each result and go onto its time before the
// course is ranked: the season ranks as the one whose record files hold
// the times so changed, under either missing rule; a line where there is
// no result changes nothing, and a disqualification holds over it.
TEST(Season, TimeLinesRankAsTheRecordFilesWithTheTimeAdded) {
    ScratchDir dir;
    const struct {
        std::string lines;
        std::vector<std::pair<std::string, int>> edits;  // the same, in the files
        std::vector<std::string> args;
    } cases[] = {
        {"ann,2,time,+10,jump start\n", {{"ann.cd2", 10}}, {}},
        {"bob,3,time,5,a\nBob,3,time,-2,b\ncat,3,time,-1,c\n",
         {{"bob.cd3", 3}, {"cat.cd3", -1}},
         {"--ties=share"}},
        {"dan,1,time,-600,start clock\ndan,1,time,0,none\nann,8,time,3600,hour\n",
         {{"dan.cd1", -600}, {"ann.cd8", 3600}},
         {"--best=5"}},
        {"cat,4,time,+4,a\ncat,4,time,-4,b\n", {}, {"--missing=stop"}},
        {"bob,6,time,+30,a\n", {{"bob.cd6", 30}}, {"--missing=stop", "--points=10,5"}},
    };
    for (const auto& c : cases) {
        for (const char* folder : {"corrected", "edited"}) {
            make_directory(folder);
            fs::current_path(folder);
            write_timed(folder == std::string("edited")
                            ? c.edits
                            : std::vector<std::pair<std::string, int>>{});
            fs::current_path("..");
        }
        write_file("corrected/adjustments.csv", CORRECTIONS + c.lines);
        write_file("edited/adjustments.csv", CORRECTIONS);
        for (const std::string format : {"--format=csv", "--format=text"}) {
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), format);
            std::vector<std::string> corrected = args;
            corrected.push_back("corrected");
            std::vector<std::string> edited = args;
            edited.push_back("edited");
            const RunResult a = run_program(".", corrected);
            const RunResult b = run_program(".", edited);
            if (format == "--format=csv")
                expect_penalties(lf_lines(a.raw_out), lf_lines(b.raw_out), c.lines);
            else
                expect_marked(lf_lines(a.raw_out), lf_lines(b.raw_out), c.lines);
            EXPECT_EQ(a.status, 0) << c.lines << a.err;
            EXPECT_EQ(a.err, b.err) << c.lines;
        }
        fs::remove_all("corrected");
        fs::remove_all("edited");
    }
    // No result: nothing changes; a disqualification holds over time lines.
    write_timed({});
    fs::remove("dan.cd5");
    write_file("adjustments.csv", CORRECTIONS);
    const std::string plain = csv_of(".", {});
    write_file("adjustments.csv", CORRECTIONS + "dan,5,time,-30,a\n");
    std::vector<std::string> penalties;
    EXPECT_EQ(without_last_field(csv_of(".", {}), &penalties), plain);
    EXPECT_EQ(std::count(penalties.begin(), penalties.end(), "0"), 32);
    write_file("adjustments.csv", CORRECTIONS + "ann,2,time,-30,a\nann,2,dsq,,b\n");
    const std::string both = csv_of(".", {});
    write_file("adjustments.csv", CORRECTIONS + "ann,2,dsq,,b\n");
    EXPECT_EQ(both, csv_of(".", {}));
    EXPECT_NE(both.find(",ann,,,0,,dsq,0\n"), std::string::npos) << both;
}

// A result's time lines may not take its time below zero, nor past the
// longest time a table shows; the run stops before any output, naming the
// last of them.
TEST(Season, TimeLinesThatTakeATimeOutOfRangeAreAUsageError) {
    ScratchDir dir;
    write_timed({});
    write_dated("big.cd1", 127, 59, 0);
    const std::pair<std::string, std::string> cases[] = {
        {"ann,1,time,-700,a\n", "2: the time lines of ann on course 1 make its time negative"},
        {"ann,1,time,-300,a\nbob,2,time,5,b\nAnn,1,time,-301,c\n",
         "4: the time lines of Ann on course 1 make its time negative"},
        {"big,1,time,+1,a\n",
         "2: the time lines of big on course 1 make its time more than "
         "127'59\"92"},
        {"ann,3,time,-100,a\nbig,1,time,+1,b\nann,3,time,-600,c\n",
         "3: the time lines of big on course 1 make its time more than 127'59\"92"},
    };
    for (const auto& [lines, error] : cases) {
        write_file("adjustments.csv", CORRECTIONS + lines);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{}, {"--missing=dns", "--format=json"}, {"--check"}}) {
            const RunResult run = run_program(".", args);
            EXPECT_EQ(run.status, 2) << lines;
            EXPECT_EQ(run.raw_out, "") << lines;
            EXPECT_EQ(run.err, "rovarank: adjustments.csv:" + error + "\nTry 'rovarank --help'.\n");
        }
    }
    // Right at the limits, the run goes on.
    write_file("adjustments.csv", CORRECTIONS + "big,1,time,+0,a\nann,1,time,-600,b\n");
    EXPECT_EQ(run_program(".", {"--missing=dns"}).status, 0);
}

// A time or dsq line where its entrant has no result changes nothing and
// is a problem, named by the file's line, after the entrants' own: listed
// by the check, in the data, and after a dns run's report.
TEST(Check, ACorrectionWithoutAResultIsAProblem) {
    ScratchDir dir;
    write_timed({});
    fs::remove("dan.cd5");
    write_file("adjustments.csv", CORRECTIONS +
                                      "dan,5,time,+10,late\n"
                                      "ann,2,dsq,,cut\n"
                                      "Dan,5,dsq,,cut\n"
                                      "dan,6,time,+1,a\n"
                                      "dan,,points,-1,b\n");
    const std::string lines =
        "dan: no course 5 file (dan.cd5)\n"
        "adjustments.csv:2: dan: no result on course 5\n"
        "adjustments.csv:4: Dan: no result on course 5\n";
    const RunResult check = run_program(".", {"--check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, lines + "3 problems; 4 entrants\n");
    const RunResult dns = run_program(".", {"--missing=dns"});
    EXPECT_EQ(dns.status, 0);
    EXPECT_EQ(dns.err, lines);
    const RunResult json = run_program(".", {"--missing=dns", "--format=json"});
    EXPECT_NE(json.out.find("{\"name\":\"dan\",\"course\":5,\"file\":\"adjustments.csv\","
                            "\"problem\":\"adjustment-without-result\",\"message\":"
                            "\"adjustments.csv:4: Dan: no result on course 5\"}]"),
              std::string::npos)
        << json.out;
    write_timed({});
    EXPECT_EQ(run_program(".", {"--check"}).out, "0 problems; 4 entrants\n");
}

namespace {

// Entrants by the place each takes on each course, 0 for no file: place p
// is a time of 60 + p seconds, every file dated alike.
void write_places(const std::map<std::string, std::vector<int>>& places) {
    for (const auto& [name, courses] : places) {
        for (std::size_t k = 0; k < courses.size(); ++k) {
            if (courses[k] > 0) write_dated(name + ".cd" + std::to_string(k + 1), 1, courses[k], 0);
        }
    }
}

// The text report's standings from first as "rank name total" rows, and
// its tie-break lines after "=", each row and line ended by "|".
std::string standings_and_ties(const std::string& text, const std::string& first) {
    std::string shown;
    const std::string grid = table_from(text, first);
    std::size_t at = grid.find("\n---");
    while (at != std::string::npos && (at = grid.find('\n', at + 1)) != std::string::npos &&
           at + 1 < grid.size()) {
        const std::string row = grid.substr(at + 1, grid.find('\n', at + 1) - at - 1);
        const std::size_t total = row.find_last_not_of(' ', row.size() - 1);
        const std::size_t start = row.find_last_of(' ', total);
        shown += std::to_string(std::stoi(row.substr(0, 8))) + " " +
                 row.substr(8, row.find(' ', 8) - 8) + " " + row.substr(start + 1) + "|";
    }
    const std::string ties = table_from(text, "Tie-breaks\n");
    shown += "=";
    for (std::size_t line = ties.find('\n'); line != std::string::npos && line + 1 < ties.size();
         line = ties.find('\n', line + 1))
        shown += ties.substr(line + 1, ties.find('\n', line + 1) - line - 1) + "|";
    return shown;
}

// A: 1st twice and 3rd twice, B 2nd four times, C 3rd twice then 1st
// twice: all three on 8 points; A and C alike by countback.
const std::map<std::string, std::vector<int>> EVEN_FIELD = {
    {"A", {1, 1, 3, 3}}, {"B", {2, 2, 2, 2}}, {"C", {3, 3, 1, 1}}};

}  // namespace

TEST(Season, TieBreaksDecideEqualTotalsInTheOrderListed) {
    struct TieCase {
        const char* what;
        std::map<std::string, std::vector<int>> places;
        std::vector<std::string> args;
        std::string corrections;  // adjustments.csv, none when empty
        std::string standings;
    };
    const std::vector<TieCase> cases = {
        {"no tie-break: all share", EVEN_FIELD, {"--missing=stop"}, "", "1 A 8|1 B 8|1 C 8|="},
        {"countback at first places; A and C still equal share, in entrant order",
         EVEN_FIELD,
         {"--tiebreak=countback"},
         "",
         "1 A 8|1 C 8|3 B 8|=C ahead of B: countback|"},
        {"last: the latest course decides each",
         EVEN_FIELD,
         {"--tiebreak=last"},
         "",
         "1 C 8|2 B 8|3 A 8|=C ahead of B: last|B ahead of A: last|"},
        {"countback, then last between those countback leaves equal",
         EVEN_FIELD,
         {"--tiebreak=countback,last"},
         "",
         "1 C 8|2 A 8|3 B 8|=C ahead of A: last|A ahead of B: countback|"},
        {"last first leaves countback nothing to decide",
         EVEN_FIELD,
         {"--tiebreak=last,countback"},
         "",
         "1 C 8|2 B 8|3 A 8|=C ahead of B: last|B ahead of A: last|"},
        {"countback at second places: A and B one first each, A a second",
         {{"A", {1, 2, 4, 4}}, {"B", {4, 1, 3, 3}}, {"C", {2, 3, 1, 1}}, {"D", {3, 4, 2, 2}}},
         {"--tiebreak=countback"},
         "",
         "1 C 13|2 A 9|3 B 9|4 D 9|=A ahead of B: countback|B ahead of D: countback|"},
        {"the void course 3 counts for neither: countback leaves them equal, and last "
         "goes by course 2",
         {{"X", {1, 2, 1}}, {"Y", {2, 1, 2}}},
         {"--tiebreak=countback,last"},
         "entrant,course,action,reason\n*,3,void,storm\n",
         "1 Y 3|2 X 3|=Y ahead of X: last|"},
        {"any place beats no result on the latest course",
         {{"X", {1, 1, 0}}, {"Y", {2, 2, 1}}, {"Z", {3, 3, 2}}},
         {"--missing=dns", "--tiebreak=last"},
         "",
         "1 Y 6|2 X 6|3 Z 3|=Y ahead of X: last|"},
        {"a shared place counts as the table shows it: P and Z both first on course 1",
         {{"P", {1, 2}}, {"Q", {3, 1}}, {"Z", {1, 3}}},
         {"--ties=share", "--points=1", "--tiebreak=countback"},
         "",
         "1 P 1|2 Q 1|2 Z 1|=P ahead of Q: countback|"},
        {"countback counts places only: X's two firsts beat Y's one",
         {{"X", {1, 1, 0}}, {"Y", {2, 2, 1}}, {"Z", {3, 3, 2}}},
         {"--missing=dns", "--tiebreak=countback,last"},
         "",
         "1 X 6|2 Y 6|3 Z 3|=X ahead of Y: countback|"},
    };
    for (const TieCase& c : cases) {
        ScratchDir dir;
        write_places(c.places);
        if (!c.corrections.empty()) write_file("adjustments.csv", c.corrections);
        const RunResult run = run_program(".", c.args);
        EXPECT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_EQ(standings_and_ties(run.out, "Total Ranking"), c.standings) << c.what;
    }
}

// The lines follow the standings and each category's, by the names shown.
TEST(Season, TieBreakLinesFollowTheStandingsAndTheCategories) {
    ScratchDir dir;
    write_places(EVEN_FIELD);
    write_file("entrants.csv", "file,name,category\nA,Astrid,W\nB,Bjorn,M\nC,Carla Montoya,W\n");
    const RunResult run = run_program(".", {"--tiebreak=countback,last"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::size_t total = run.out.find("\nTotal Ranking\n");
    ASSERT_NE(total, std::string::npos) << run.out;
    const std::string wide_heading =
        "  Rank    Name             1      2      3      4      5      6      7      8   Total\n" +
        std::string(85, '-') + "\n";
    const std::string empty_cells(28, ' ');
    EXPECT_EQ(
        run.out.substr(total),
        "\nTotal Ranking\n" + wide_heading + "     1  Carla Montoya      1      1      3      3" +
            empty_cells + "       8\n" + "     2  Astrid             3      3      1      1" +
            empty_cells + "       8\n" + "     3  Bjorn              2      2      2      2" +
            empty_cells + "       8\n" + "\nCategory W\n" + wide_heading +
            "     1  Carla Montoya      1      1      3      3" + empty_cells + "       8\n" +
            "     2  Astrid             3      3      1      1" + empty_cells + "       8\n" +
            "\nCategory M\n"
            "  Rank    Name        1      2      3      4      5      6      7      8   Total\n" +
            std::string(80, '-') + "\n" + "     1  Bjorn         2      2      2      2" +
            empty_cells + "       8\n" +
            "\nTie-breaks\n"
            "Carla Montoya ahead of Astrid: last\n"
            "Astrid ahead of Bjorn: countback\n"
            "Category W: Carla Montoya ahead of Astrid: last\n");
}

// Under own a category is ranked on its own places: A and B tie on
// points within W, where the season's totals part them, and A's two
// firsts among W decide it.
TEST(Season, ACategoryRankedOnItsOwnHasItsOwnTieBreaks) {
    ScratchDir dir;
    write_places(
        {{"A", {1, 1, 2, 4}}, {"B", {2, 2, 1, 2}}, {"C", {3, 3, 3, 1}}, {"D", {4, 4, 4, 3}}});
    write_file("entrants.csv", "file,category\nA,W\nB,W\nC,W\nD,M\n");
    const struct {
        const char* rule;
        std::string standings;
        bool lines;  // a tie-break decides a row
    } cases[] = {
        {"--categories=overall", "1 B 13|2 A 12|3 C 10|=", false},
        {"--categories=own", "1 A 9|2 B 9|3 C 6|=Category W: A ahead of B: countback|", true},
    };
    for (const auto& c : cases) {
        const RunResult run = run_program(".", {c.rule, "--tiebreak=countback"});
        EXPECT_EQ(run.status, 0) << c.rule << run.err;
        EXPECT_EQ(standings_and_ties(run.out, "Category W"), c.standings) << c.rule;
        EXPECT_EQ(run.out.find("Tie-breaks") != std::string::npos, c.lines) << c.rule;
    }
}
