#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "record_files.hpp"

namespace fs = std::filesystem;

namespace {

const char* const COURSE_HEADER =
    "  Rank    Name      Time      Date\n"
    "--------------------------------------\n";
const char* const TOTAL_HEADER =
    "\nTotal Ranking\n"
    "  Rank    Name     Points\n"
    "---------------------------\n";

int ticks_of(int minutes, int seconds, int ticks) {
    return (minutes * 60 + seconds) * 14 + ticks;
}

}  // namespace

TEST(EndToEnd, WithoutRecordFilesSaysSoAndExitsOne) {
    for (bool with_other_files : {false, true}) {
        ScratchDir dir;
        if (with_other_files) {
            write_file("empty.cd1", "");
            write_file("notes.cd1", "ROVB and so on");
            fs::create_directory("folder.cd1");
            write_record("alone.cd2", 1, 0, 0);
        }
        const RunResult run = run_program(dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "ROVA data not found.");
        EXPECT_EQ(run.err, "");
    }
}

TEST(EndToEnd, SingleEntrantGetsEightOneRowTablesAndEightPoints) {
    ScratchDir dir;
    EntrantSeason solo{"solo", {}};
    for (int course = 0; course < 8; ++course) solo.ticks[course] = ticks_of(course + 1, 0, 0);
    write_season(solo);
    std::string expected;
    for (int course = 1; course <= 8; ++course) {
        expected += "\nCOURSE " + std::to_string(course) + "\n" + COURSE_HEADER;
        expected += "     1  solo       " + std::to_string(course) + "'00\"00  05/0" +
                    std::to_string(course) + "/24\n";
    }
    expected += std::string(TOTAL_HEADER) + "     1  solo        8 pts\n";
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

// The three entrants of the design's examples: ALPHA wins every course,
// BRAVOBRA ties it on course 1 and beats CHARLIE on courses 1 to 4,
// CHARLIE beats BRAVOBRA on courses 5 to 8.
TEST(EndToEnd, ReproducesTheDesignExamples) {
    ScratchDir dir;
    EntrantSeason alpha{"ALPHA", {}}, bravo{"BRAVOBRA", {}}, charlie{"CHARLIE", {}};
    for (int course = 0; course < 8; ++course) {
        alpha.ticks[course] = ticks_of(1, 5, 7);
        bravo.ticks[course] = course < 4 ? ticks_of(1, 5, 7) + (course > 0) : ticks_of(13, 0, 0);
        charlie.ticks[course] = course < 4 ? ticks_of(12, 0, 13) : ticks_of(2, 0, 0);
    }
    write_season(alpha);
    write_season(bravo);
    write_season(charlie);
    set_file_date("ALPHA.cd1", 1995, 3, 15);
    set_file_date("BRAVOBRA.cd1", 1999, 12, 31);
    set_file_date("CHARLIE.cd1", 2003, 7, 4);
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    const std::string course_one = std::string("\nCOURSE 1\n") + COURSE_HEADER +
                                   "     1  ALPHA      1'05\"50  03/15/95\n"
                                   "     1  BRAVOBRA   1'05\"50  12/31/99\n"
                                   "     3  CHARLIE   12'00\"93  07/04/03\n";
    const std::string total = std::string(TOTAL_HEADER) +
                              "     1  ALPHA      24 pts\n"
                              "     2  BRAVOBRA   12 pts\n"
                              "     2  CHARLIE    12 pts\n";
    EXPECT_EQ(run.out.substr(0, course_one.size()), course_one);
    ASSERT_GE(run.out.size(), total.size());
    EXPECT_EQ(run.out.substr(run.out.size() - total.size()), total);
}

TEST(EndToEnd, RunStoppedOnCourseThreeKeepsTwoTablesAndExitsOne) {
    ScratchDir dir;
    write_season({"able", {10, 20, 30, 40, 50, 60, 70, 80}});
    write_season({"baker", {11, 19, 29, 41, 51, 61, 71, 81}});
    fs::remove("baker.cd3");
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 1);
    // The diagnostic is written past the report's buffer, so in a file it
    // lands ahead of the tables that were still buffered.
    EXPECT_EQ(run.out, std::string("baker.cd3 open error.") +
                           "\nCOURSE 1\n" + COURSE_HEADER +
                           "     1  able       0'00\"71  05/01/24\n"
                           "     2  baker      0'00\"79  05/01/24\n"
                           "\nCOURSE 2\n" + COURSE_HEADER +
                           "     1  baker      0'01\"36  05/02/24\n"
                           "     2  able       0'01\"43  05/02/24\n");
    EXPECT_EQ(run.err, "");
}

TEST(EndToEnd, ArgumentsChangeNothing) {
    ScratchDir dir;
    write_season({"quick", {1, 2, 3, 4, 5, 6, 7, 8}});
    write_season({"slow", {8, 7, 6, 5, 4, 3, 2, 1}});
    const RunResult plain = run_program(dir.path());
    ASSERT_EQ(plain.status, 0);
    for (const auto& args : {std::vector<std::string>{"--help"},
                             std::vector<std::string>{"-v", "nowhere", "*.cd1"}}) {
        const RunResult run = run_program(dir.path(), args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, plain.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(EndToEnd, UnwritableReportIsAFailure) {
    ScratchDir dir;
    write_season({"quick", {1, 2, 3, 4, 5, 6, 7, 8}});
    const RunResult run = run_program(dir.path(), {}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "rovarank: write error: No space left on device\n");
}

TEST(EndToEnd, LongAndUtf8NamesKeepTheColumnsAligned) {
    ScratchDir dir;
    write_season({"\xc3\x89milie-Sophie", {5, 5, 5, 5, 5, 5, 5, 5}});
    write_season({"\xe6\x97\xa5\xe6\x9c\xac", {6, 6, 6, 6, 6, 6, 6, 6}});
    write_season({"x", {7, 7, 7, 7, 7, 7, 7, 7}});
    const RunResult run = run_program(dir.path());
    ASSERT_EQ(run.status, 0);
    const std::string expected_course = std::string(COURSE_HEADER) +
                                        "     1  \xc3\x89milie-S   0'00\"36  05/0%/24\n"
                                        "     2  \xe6\x97\xa5\xe6\x9c\xac         0'00\"43  05/0%/24\n"
                                        "     3  x          0'00\"50  05/0%/24\n";
    for (int course = 1; course <= 8; ++course) {
        std::string table = expected_course;
        for (std::size_t at = table.find('%'); at != std::string::npos; at = table.find('%'))
            table[at] = static_cast<char>('0' + course);
        EXPECT_NE(run.out.find("\nCOURSE " + std::to_string(course) + "\n" + table),
                  std::string::npos)
            << course;
    }
    EXPECT_NE(run.out.find(std::string(TOTAL_HEADER) +
                           "     1  \xc3\x89milie-S   24 pts\n"
                           "     2  \xe6\x97\xa5\xe6\x9c\xac         16 pts\n"
                           "     3  x           8 pts\n"),
              std::string::npos);
}
