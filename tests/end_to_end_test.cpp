/*
 * Runs the ranking program on small folders of record files made for the purpose and compares its
 * exit status, standard output and standard error with expected text. A test first makes a
 * ScratchDir, then writes the files under relative paths, then calls run_program, so that order
 * has to be kept. The files of a season hold times in ticks, and the expected rows are those times
 * converted by hand. The first tests cover the plain report: ranks, points, dates, file names and
 * failures. The EndToEndList tests cover a CSV list that gives entrants display names, from
 * finding it and refusing a bad one to the layout it produces.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "display_width.hpp"
#include "record_files.hpp"

namespace fs = std::filesystem;

namespace {

// Holds what follows the line "COURSE n", so callers put that line and the blank one before it in
// front. It is a plain pointer, so a concatenation needs a std::string operand beside it; adding
// two pointers does not compile.
const char* const COURSE_HEADER =
    "  Rank    Name      Time      Date\n"
    "--------------------------------------\n";
// The leading newline is the blank line between course 8's last row and the total table. The
// heading "Points" belongs to the plain table alone: the grid printed when the rules are in force
// also starts with "Total Ranking" but has other column headings, so searching for this whole text
// tells the two apart.
const char* const TOTAL_HEADER =
    "\nTotal Ranking\n"
    "  Rank    Name     Points\n"
    "---------------------------\n";

// Display columns of valid UTF-8 text, by the width the report counts in.
int display_columns(const std::string& text) {
    // Decodes one code point per turn and adds its width, so a combining mark adds nothing and a
    // wide character adds two. The byte count would not do: "日本" is 6 bytes but 4 columns.
    int columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length of the sequence: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, else four. A continuation byte in this place would be taken for a
        // two-byte lead, so the text has to be well formed.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shifted mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F
        // for three, 0x07 for four. For C3 89 the lead leaves 3, and the loop makes 3 << 6 | 9 =
        // 0xC9, which is É.
        char32_t code_point = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i)
            code_point = code_point << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
        columns += display_width(code_point);
        at += length;
    }
    return columns;
}

// A second has 14 ticks, so 1 minute, 5 seconds and 7 ticks are 65 * 14 + 7 = 917. The report
// prints the ticks left over as hundredths rounded to the nearest: 7 ticks show as 50, and 13 as
// 93, since 1300 / 14 is 92.86.
int ticks_of(int minutes, int seconds, int ticks) {
    return (minutes * 60 + seconds) * 14 + ticks;
}

// A course time as the tables below spell it. The ticks are fourteenths of a second, so a
// normalised time keeps them from 0 to 13; nothing here checks that.
struct Time {
    int minutes, seconds, ticks;
};

// An entrant whose course file k is dated day + k of the month given
// (normalised, so 1999-12-31 runs on into 2000).
void write_entrant(const std::string& base, const Time (&times)[8], int year, int month, int day) {
    // The date given is that of the .cd1 file itself, and the later course files follow a day
    // apart. The ticks start out empty and are filled by the loop before write_season uses them.
    EntrantSeason entrant{base, {}, year, month, day};
    for (int course = 0; course < 8; ++course)
        entrant.ticks[course] =
            ticks_of(times[course].minutes, times[course].seconds, times[course].ticks);
    write_season(entrant);
}

}  // namespace

TEST(EndToEnd, WithoutRecordFilesSaysSoAndExitsOne) {
    // The first pass has an empty folder. The second adds files that must not make an entrant: an
    // empty file, one with text for content, a folder with a fitting name, and a course 2 record
    // that has no course 1 file beside it. Both passes must end alike.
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
        // The message is expected on standard output and without a line end, so the text has to
        // match to the last byte.
        EXPECT_EQ(run.out, "ROVA data not found.");
        EXPECT_EQ(run.err, "");
    }
}

TEST(EndToEnd, SingleEntrantGetsEightOneRowTablesAndEightPoints) {
    ScratchDir dir;
    EntrantSeason solo{"solo", {}};
    // Course k takes k whole minutes, so a table that read another course's file would show a
    // wrong time as well as a wrong date.
    for (int course = 0; course < 8; ++course) solo.ticks[course] = ticks_of(course + 1, 0, 0);
    write_season(solo);
    std::string expected;
    for (int course = 1; course <= 8; ++course) {
        expected += "\nCOURSE " + std::to_string(course) + "\n" + COURSE_HEADER;
        expected += "     1  solo       " + std::to_string(course) + "'00\"00  05/0" +
                    std::to_string(course) + "/24\n";
    }
    // An only entrant earns one point on each course, hence 8 in total.
    expected += std::string(TOTAL_HEADER) + "     1  solo        8 pts\n";
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

// Three entrants: ALPHA wins every course,
// BRAVOBRA ties it on course 1 and beats CHARLIE on courses 1 to 4,
// CHARLIE beats BRAVOBRA on courses 5 to 8.
TEST(EndToEnd, TiesInACourseAndInTheTotalShareTheirRank) {
    ScratchDir dir;
    EntrantSeason alpha{"ALPHA", {}}, bravo{"BRAVOBRA", {}}, charlie{"CHARLIE", {}};
    for (int course = 0; course < 8; ++course) {
        alpha.ticks[course] = ticks_of(1, 5, 7);
        // On course 1 the extra term is 0 and BRAVOBRA ties ALPHA exactly. On courses 2 to 4 it is
        // a single tick, the smallest gap there is, which must still separate the two. The 13
        // minutes of the later courses put it behind CHARLIE.
        bravo.ticks[course] = course < 4 ? ticks_of(1, 5, 7) + (course > 0) : ticks_of(13, 0, 0);
        charlie.ticks[course] = course < 4 ? ticks_of(12, 0, 13) : ticks_of(2, 0, 0);
    }
    write_season(alpha);
    write_season(bravo);
    write_season(charlie);
    // These dates replace the ones write_season gave, so they have to be set after it. They span
    // 1995 to 2003 to show the year printed in two digits on either side of 2000.
    set_file_date("ALPHA.cd1", 1995, 3, 15);
    set_file_date("BRAVOBRA.cd1", 1999, 12, 31);
    set_file_date("CHARLIE.cd1", 2003, 7, 4);
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    const std::string course_one = std::string("\nCOURSE 1\n") + COURSE_HEADER +
                                   "     1  ALPHA      1'05\"50  03/15/95\n"
                                   "     1  BRAVOBRA   1'05\"50  12/31/99\n"
                                   "     3  CHARLIE   12'00\"93  07/04/03\n";
    // A tie shares the rank but not the points, which go by the place in the table. On course 1
    // ALPHA gets 3 and BRAVOBRA 2, although both show rank 1. BRAVOBRA thus has 2 * 4 + 1 * 4 = 12
    // and CHARLIE 1 * 4 + 2 * 4 = 12. Had the tie paid 3 to both, BRAVOBRA would have 13 and no
    // tie in the total.
    const std::string total = std::string(TOTAL_HEADER) +
                              "     1  ALPHA      24 pts\n"
                              "     2  BRAVOBRA   12 pts\n"
                              "     2  CHARLIE    12 pts\n";
    EXPECT_EQ(run.out.substr(0, course_one.size()), course_one);
    // Stops the test here if the output is too short, because the unsigned subtraction in the next
    // line would otherwise wrap round to a huge offset.
    ASSERT_GE(run.out.size(), total.size());
    EXPECT_EQ(run.out.substr(run.out.size() - total.size()), total);
}

TEST(EndToEnd, RunStoppedOnCourseThreeKeepsTwoTablesAndExitsOne) {
    ScratchDir dir;
    // able wins course 1 with 10 ticks against 11, and baker wins course 2 with 19 against 20, so
    // the order of the rows has to change between the two tables. 19 ticks are one second and 5
    // ticks, printed as 0'01"36.
    write_season({"able", {10, 20, 30, 40, 50, 60, 70, 80}});
    write_season({"baker", {11, 19, 29, 41, 51, 61, 71, 81}});
    // baker keeps its course 1 file and so remains an entrant; the gap is only met when course 3
    // is read, after two tables are done.
    fs::remove("baker.cd3");
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 1);
    // The diagnostic is written past the report's buffer, so in a file it
    // lands ahead of the tables that were still buffered.
    EXPECT_EQ(run.out, std::string("baker.cd3 open error.") + "\nCOURSE 1\n" + COURSE_HEADER +
                           "     1  able       0'00\"71  05/01/24\n"
                           "     2  baker      0'00\"79  05/01/24\n"
                           "\nCOURSE 2\n" +
                           COURSE_HEADER +
                           "     1  baker      0'01\"36  05/02/24\n"
                           "     2  able       0'01\"43  05/02/24\n");
    // The open error is part of standard output, so standard error stays empty even though the run
    // fails.
    EXPECT_EQ(run.err, "");
}

#ifndef _WIN32
TEST(EndToEnd, UnwritableReportIsAFailure) {
    ScratchDir dir;
    write_season({"quick", {1, 2, 3, 4, 5, 6, 7, 8}});
    // Writes to /dev/full fail with ENOSPC, whose text ends the message. The season itself is
    // complete, so the failure to deliver the report is all that can turn the exit status to 1.
    const RunResult run = run_program(dir.path(), {}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "rovarank: write error: No space left on device\n");
}
#else
TEST(EndToEnd, ReportIntoAClosedPipeIsAFailure) {
    ScratchDir dir;
    write_season({"quick", {1, 2, 3, 4, 5, 6, 7, 8}});
    // The season is complete here too, so the status and the message can come from nothing but the
    // output whose reader is gone.
    const RunResult run = run_program_into_closed_pipe(dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "rovarank: write error: Broken pipe\n");
}

// Text mode: every line of the report ends in CR LF, as on DOS; the
// diagnostic, written past the report's buffer, is unchanged.
TEST(EndToEnd, ReportLinesEndInCrLfAndDiagnosticsAreUnchanged) {
    ScratchDir dir;
    write_season({"able", {10, 20, 30, 40, 50, 60, 70, 80}});
    const RunResult full = run_program(dir.path());
    ASSERT_EQ(full.status, 0);
    std::string crlf;
    // out has bare newlines and raw_out the bytes as written, so putting a carriage return before
    // each newline of out must give raw_out exactly. A line that ended in a lone LF, or in CR CR
    // LF, would show up as a difference.
    for (char c : full.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(full.raw_out, crlf);
    fs::remove("able.cd2");
    const RunResult stopped = run_program(dir.path());
    EXPECT_EQ(stopped.status, 1);
    // Searching backwards from position 0 can match only there, which makes this a test of the
    // first bytes. The CR LF after the diagnostic is the blank line that opens the first table,
    // not a line end of its own.
    EXPECT_EQ(stopped.raw_out.rfind("able.cd2 open error.\r\nCOURSE 1\r\n", 0), 0u);
}
#endif

// Summer and winter dates near midnight, read in a zone with daylight
// saving: each takes the offset in force on its own date, not today's.
TEST(EndToEnd, DatesTakeTheDaylightSavingRuleOfTheirOwnDay) {
    if (!zone_in_force(SUMMER_TIME_ZONE))
        GTEST_SKIP() << "a Windows child takes the zone of the test process; the ctest entry "
                        "WindowsDates.DaylightSavingZone runs this test with TZ set to it";
    ScratchDir dir;
    write_season({"zone", {1, 2, 3, 4, 5, 6, 7, 8}});
    // Central European time is two hours ahead of UTC in summer and one in winter. One fixed
    // offset fails on either the first or the last of these files: with +1 the first would be
    // 23:30 on July 1, and with +2 the last would be 00:30 on January 16.
    set_file_time("zone.cd1", utc_seconds(2024, 7, 1, 22, 30));   // 00:30 CEST on July 2
    set_file_time("zone.cd2", utc_seconds(2024, 7, 1, 21, 30));   // 23:30 CEST on July 1
    set_file_time("zone.cd3", utc_seconds(2024, 1, 15, 23, 30));  // 00:30 CET on January 16
    set_file_time("zone.cd4", utc_seconds(2024, 1, 15, 22, 30));  // 23:30 CET on January 15
    const RunResult run = run_program(dir.path(), {}, "", SUMMER_TIME_ZONE);
    ASSERT_EQ(run.status, 0);
    // The rows of courses 1 to 4, the files whose times were set above. Course k took k ticks, so
    // 1 to 4 ticks print as 07, 14, 21 and 29 hundredths; 400 / 14 is 28.57 and rounds up.
    const char* const rows[] = {"0'00\"07  07/02/24", "0'00\"14  07/01/24", "0'00\"21  01/16/24",
                                "0'00\"29  01/15/24"};
    for (int course = 0; course < 4; ++course) {
        const std::string table = "\nCOURSE " + std::to_string(course + 1) + "\n" + COURSE_HEADER +
                                  "     1  zone       " + rows[course] + "\n";
        EXPECT_NE(run.out.find(table), std::string::npos) << table;
    }
}

// A name holding a C1 control (here U+009B, which some terminals take for
// the start of a control sequence) is no entrant.
TEST(EndToEnd, NameWithAC1ControlIsNoEntrant) {
    ScratchDir dir;
    write_season({"plain", {1, 2, 3, 4, 5, 6, 7, 8}});
    // The name is split into two literals because a hex escape takes in every hex digit that
    // follows: written in one piece, the 2 would be read as part of \x9b.
    write_season(
        {"csi\xc2\x9b"
         "2J",
         {1, 2, 3, 4, 5, 6, 7, 8}});
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.find("csi"), std::string::npos);
    // Rank 1 with 8 points, one for each course, is what an entrant gets who ran alone.
    EXPECT_NE(run.out.find("     1  plain       8 pts\n"), std::string::npos);
}

// ZED.CD1's course files are spelled zed.cd2 to zed.cd8: the last letter of
// the alphabet folds like the others, so ZED is one entrant with its own
// times and dates on every course.
TEST(EndToEnd, NameDifferingFromItsCourseFilesOnlyInZIsOneEntrant) {
    ScratchDir dir;
    write_season(
        {"zed", {840 + 14, 840 + 28, 840 + 42, 840 + 56, 840 + 70, 840 + 84, 840 + 98, 840 + 112}});
    // Written anew, not renamed: under Wine a rename that changes only the
    // letter case keeps the old spelling.
    fs::remove("zed.cd1");
    // One minute and one second are the 854 ticks that the removed file held, so only the spelling
    // changes. The date is lost with the old file and has to be set again in the next line.
    write_record("ZED.CD1", 1, 1, 0);
    set_file_date("ZED.CD1", 2024, 5, 1);
    EntrantSeason amy{"amy", {}};
    // amy's files start on May 11 and ZED's on May 1, so a row built from the other's file would
    // be seen by its date as well as its time.
    amy.day = 11;
    for (int& ticks : amy.ticks) ticks = ticks_of(2, 0, 0);
    write_season(amy);
    std::string expected;
    for (int course = 1; course <= 8; ++course) {
        const std::string k = std::to_string(course);
        expected += "\nCOURSE " + k + "\n" + COURSE_HEADER + "     1  ZED        1'0" + k +
                    "\"00  05/0" + k + "/24\n" + "     2  amy        2'00\"00  05/1" + k + "/24\n";
    }
    expected += std::string(TOTAL_HEADER) +
                "     1  ZED        16 pts\n"
                "     2  amy         8 pts\n";
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

#ifndef _WIN32
// BOB and Bob are two entrants; CAROL.CD1's course files are spelled
// carol.cd2 and on, so course 2 builds the index of names ignoring case.
// From then on Bob's files, spelled neither first of their twins in byte
// order nor in small letters, are still Bob's own: never BOB's.
TEST(EndToEnd, CapitalisedTwinsKeepTheirOwnFilesOnceTheCaseIndexIsBuilt) {
    ScratchDir dir;
    // 840 ticks are 1 minute and 2520 are 3, with Bob at 2 minutes in between. Each entrant has
    // its own time, and Bob dates of his own as well, so a file taken from the wrong twin changes
    // the row.
    write_season({"BOB", {840, 840, 840, 840, 840, 840, 840, 840}});
    EntrantSeason bob{"Bob", {}};
    bob.day = 11;
    for (int& ticks : bob.ticks) ticks = ticks_of(2, 0, 0);
    write_season(bob);
    write_season({"carol", {2520, 2520, 2520, 2520, 2520, 2520, 2520, 2520}});
    // Only the course 1 file changes its spelling, so CAROL is the name shown while courses 2 to 8
    // have to be found without regard to case.
    fs::rename("carol.cd1", "CAROL.CD1");
    std::string expected;
    for (int course = 1; course <= 8; ++course) {
        const std::string k = std::to_string(course);
        expected += "\nCOURSE " + k + "\n" + COURSE_HEADER + "     1  BOB        1'00\"00  05/0" +
                    k + "/24\n" + "     2  Bob        2'00\"00  05/1" + k + "/24\n" +
                    "     3  CAROL      3'00\"00  05/0" + k + "/24\n";
    }
    // With three entrants the places pay 3, 2 and 1 points, and the order is the same on all eight
    // courses: 24, 16 and 8.
    expected += std::string(TOTAL_HEADER) +
                "     1  BOB        24 pts\n"
                "     2  Bob        16 pts\n"
                "     3  CAROL       8 pts\n";
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}
#endif

// Names a terminal draws wide, with marks, with zero-width characters, and
// plain; each entrant has the same time on every course, x the fastest.
TEST(EndToEnd, NamesOfEveryWidthKeepTheColumnsAligned) {
    ScratchDir dir;
    const std::u8string_view bases[] = {
        u8"x",
        u8"\u00c9milie-Sophie",
        u8"日本",
        u8"日本語テスト",
        u8"A日本語テスト",
        u8"한국어",
        u8"Zoe\u0308",
        u8"Jean-Noe\u0308l",
        u8"zero\u200bwidth",
    };
    int ticks = 1;
    for (std::u8string_view base : bases) {
        EntrantSeason entrant{utf8(base), {}};
        for (int& course_ticks : entrant.ticks) course_ticks = ticks;
        write_season(entrant);
        // Each name is one tick slower than the one before, so the rows come out in the order of
        // the array and their ranks are 1 to 9.
        ++ticks;
    }
    const RunResult run = run_program(dir.path());
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string course_rows = utf8(
        u8"     1  x          0'00\"07  05/0%/24\n"
        u8"     2  \u00c9milie-S   0'00\"14  05/0%/24\n"
        u8"     3  日本       0'00\"21  05/0%/24\n"
        u8"     4  日本語テ   0'00\"29  05/0%/24\n"
        u8"     5  A日本語    0'00\"36  05/0%/24\n"
        u8"     6  한국어     0'00\"43  05/0%/24\n"
        u8"     7  Zoe\u0308        0'00\"50  05/0%/24\n"
        u8"     8  Jean-Noe\u0308   0'00\"57  05/0%/24\n"
        u8"     9  zero\u200bwidt   0'00\"64  05/0%/24\n");
    std::string expected;
    for (int course = 1; course <= 8; ++course) {
        std::string rows = course_rows;
        // Replaces every % in the rows. It comes to an end because the digit put in is never a %
        // itself.
        for (std::size_t at = rows.find('%'); at != std::string::npos; at = rows.find('%'))
            rows[at] = static_cast<char>('0' + course);
        expected += "\nCOURSE " + std::to_string(course) + "\n" + COURSE_HEADER + rows;
    }
    // Nine entrants in the same order on eight courses: the winner has 9 * 8 = 72 points, and each
    // place below 8 fewer.
    const std::string total_rows = utf8(
        u8"     1  x          72 pts\n"
        u8"     2  \u00c9milie-S   64 pts\n"
        u8"     3  日本       56 pts\n"
        u8"     4  日本語テ   48 pts\n"
        u8"     5  A日本語    40 pts\n"
        u8"     6  한국어     32 pts\n"
        u8"     7  Zoe\u0308        24 pts\n"
        u8"     8  Jean-Noe\u0308   16 pts\n"
        u8"     9  zero\u200bwidt    8 pts\n");
    EXPECT_EQ(run.out, expected + TOTAL_HEADER + total_rows);
    // Cut off a row's time and date (20 bytes) or its points (9 bytes), and
    // what is left is the rank's 8 columns and the name's 8.
    int rows = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const bool points = line.ends_with(" pts");
        if (!points && !line.ends_with("/24")) continue;
        EXPECT_EQ(display_columns(line.substr(0, line.size() - (points ? 9 : 20))), 16) << line;
        ++rows;
    }
    // Nine names in eight course tables and the total table. Without this count the loop would
    // pass even if no line had looked like a row.
    EXPECT_EQ(rows, 9 * 9);
}

// The newline right after the opening delimiter is the report's own first blank line. Points
// follow the place in the table, not the rank shown: on course 2 A and ALPHABET tie at rank 1 but
// earn 5 and 4. A's total is 4 + 5 + 5 + 4 + 4 + 4 + 4 + 4 = 34. Rows with equal times or totals
// stand in byte order of their names, so a change to a time below means working out ranks and
// totals again.
const char* const REALISTIC_SEASON_REPORT = R"golden(
COURSE 1
  Rank    Name      Time      Date
--------------------------------------
     1  Dmitri     1'03"21  02/28/24
     2  A          1'05"50  01/01/80
     3  ALPHABET   1'07"07  12/31/99
     4  carla      1'09"57  06/09/24
     5  Bo         1'11"29  01/01/00

COURSE 2
  Rank    Name      Time      Date
--------------------------------------
     1  A          2'10"00  01/02/80
     1  ALPHABET   2'10"00  01/01/00
     3  Dmitri     2'15"14  02/29/24
     4  carla      2'18"21  06/10/24
     5  Bo         2'20"43  01/02/00

COURSE 3
  Rank    Name      Time      Date
--------------------------------------
     1  A          0'59"93  01/03/80
     1  Bo         0'59"93  01/03/00
     3  ALPHABET   1'01"36  01/02/00
     4  carla      1'02"14  06/11/24
     5  Dmitri     1'04"64  03/01/24

COURSE 4
  Rank    Name      Time      Date
--------------------------------------
     1  ALPHABET   2'58"64  01/03/00
     2  A          3'01"14  01/04/80
     3  carla      3'02"00  06/12/24
     4  Bo         3'05"07  01/04/00
     5  Dmitri     3'10"50  03/02/24

COURSE 5
  Rank    Name      Time      Date
--------------------------------------
     1  ALPHABET   1'40"14  01/04/00
     2  A          1'44"64  01/05/80
     3  carla      1'45"36  06/13/24
     4  Bo         1'47"21  01/05/00
     5  Dmitri     1'51"00  03/03/24

COURSE 6
  Rank    Name      Time      Date
--------------------------------------
     1  Bo         2'29"93  01/06/00
     2  A          2'30"00  01/06/80
     3  ALPHABET   2'33"50  01/05/00
     4  carla      2'35"29  06/14/24
     5  Dmitri     2'41"07  03/04/24

COURSE 7
  Rank    Name      Time      Date
--------------------------------------
     1  Dmitri     1'57"00  03/05/24
     2  A          1'59"29  01/07/80
     3  carla      2'00"86  06/15/24
     4  ALPHABET   2'02"57  01/06/00
     5  Bo         2'05"43  01/07/00

COURSE 8
  Rank    Name      Time      Date
--------------------------------------
     1  ALPHABET   4'08"00  01/07/00
     2  A          4'10"79  01/08/80
     3  carla      4'12"50  06/16/24
     4  Bo         4'15"14  01/08/00
     5  Dmitri     4'20"36  03/06/24

Total Ranking
  Rank    Name     Points
---------------------------
     1  A          34 pts
     2  ALPHABET   30 pts
     3  carla      20 pts
     4  Bo         18 pts
     4  Dmitri     18 pts
)golden";

// The start dates make the files run over a year's end, from 12/31/99 to 01/01/00, and over a leap
// day, from 02/28/24 to 02/29/24 and on to 03/01/24. Times include exact ties on courses 2 and 3
// and a last tick of 13, which prints as 93.
TEST(EndToEnd, PrintsARealisticSeasonExactly) {
    ScratchDir dir;
    write_entrant("A",
                  {{1, 5, 7},
                   {2, 10, 0},
                   {0, 59, 13},
                   {3, 1, 2},
                   {1, 44, 9},
                   {2, 30, 0},
                   {1, 59, 4},
                   {4, 10, 11}},
                  1980, 1, 1);
    write_entrant("ALPHABET",
                  {{1, 7, 1},
                   {2, 10, 0},
                   {1, 1, 5},
                   {2, 58, 9},
                   {1, 40, 2},
                   {2, 33, 7},
                   {2, 2, 8},
                   {4, 8, 0}},
                  1999, 12, 31);
    write_entrant("Bo",
                  {{1, 11, 4},
                   {2, 20, 6},
                   {0, 59, 13},
                   {3, 5, 1},
                   {1, 47, 3},
                   {2, 29, 13},
                   {2, 5, 6},
                   {4, 15, 2}},
                  2000, 1, 1);
    write_entrant("Dmitri",
                  {{1, 3, 3},
                   {2, 15, 2},
                   {1, 4, 9},
                   {3, 10, 7},
                   {1, 51, 0},
                   {2, 41, 1},
                   {1, 57, 0},
                   {4, 20, 5}},
                  2024, 2, 28);
    write_entrant("carla",
                  {{1, 9, 8},
                   {2, 18, 3},
                   {1, 2, 2},
                   {3, 2, 0},
                   {1, 45, 5},
                   {2, 35, 4},
                   {2, 0, 12},
                   {4, 12, 7}},
                  2024, 6, 9);
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, REALISTIC_SEASON_REPORT);
}

TEST(EndToEnd, DatesOutsideThePackedRangeAreClamped) {
    ScratchDir dir;
    // All eight files of this entrant fall in December 1979, before the first day that can be
    // shown, and all of the next one's in January 2108, after the last.
    write_season({"early", {1, 1, 1, 1, 1, 1, 1, 1}, 1979, 12, 20});
    write_season({"late", {2, 2, 2, 2, 2, 2, 2, 2}, 2108, 1, 1});
    const RunResult run = run_program(dir.path());
    ASSERT_EQ(run.status, 0);
    // The bounds are 1980-01-01 and 2107-12-31. Years from 2000 on are printed less 2000, so 2107
    // appears as 107 and the row grows by one character.
    const std::string course_one = std::string("\nCOURSE 1\n") + COURSE_HEADER +
                                   "     1  early      0'00\"07  01/01/80\n"
                                   "     2  late       0'00\"14  12/31/107\n";
    EXPECT_EQ(run.out.substr(0, course_one.size()), course_one);
    const auto count = [&](const std::string& row) {
        int found = 0;
        for (auto at = run.out.find(row); at != std::string::npos; at = run.out.find(row, at + 1))
            ++found;
        return found;
    };
    // The whole date is clamped, not just the year, so the day does not advance from course to
    // course and the same row appears in all eight tables.
    EXPECT_EQ(count("  early      0'00\"07  01/01/80\n"), 8);
    EXPECT_EQ(count("  late       0'00\"14  12/31/107\n"), 8);
}

namespace {

#ifdef _WIN32
const std::string SEPARATOR = "\\";
#else
const std::string SEPARATOR = "/";
#endif

// Follows the message of each usage error, so the tests below compare standard error as a message
// line plus this one.
const std::string TRY_HELP = "Try 'rovarank --help'.\n";

// Four entrants in the working directory's folder (or folder given), each
// as fast on every course as its place: 1, 2, 3 and 4 minutes, so course 1
// ranks them so and the design's points make 32, 24, 16 and 8.
void write_four(const std::string& folder = "") {
    const char* names[] = {"ASTRID", "BO", "CAMILLE", "DAN"};
    for (int place = 0; place < 4; ++place) {
        EntrantSeason entrant{folder + names[place], {}};
        for (int& ticks : entrant.ticks) ticks = ticks_of(place + 1, 0, 0);
        write_season(entrant);
    }
}

// The first row of course 1 of a report, without its line end.
std::string first_row(const std::string& report) {
    // The rule of dashes under the column headings is the first line to end in a dash, and the row
    // begins two characters after that dash. A report without a table gives an empty string, which
    // no expected row equals.
    const std::size_t header = report.find("-\n");
    if (header == std::string::npos) return "";
    const std::size_t end = report.find('\n', header + 2);
    return report.substr(header + 2, end - header - 2);
}

}  // namespace

// The list named by the option is the current folder's, the key's the
// season folder's; else the folder's entrants.csv, in any letter case, is
// the list, and without it the run is the plain one.
TEST(EndToEndList, IsTakenFromTheOptionTheKeyOrTheFolder) {
    // The lists give ASTRID a different name for each place a list can come from, so the first row
    // tells which one was read. "Wrong" stands in files of the right name in the folder the path
    // must not be resolved against.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string folder;  // where the program starts, under the scratch folder
        std::vector<std::string> args;
        int status;
        std::string row;  // course 1's first row, or the message
    } cases[] = {
        {"the folder's entrants.csv",
         {{"season/entrants.csv", "file,name\nASTRID,Folder\n"}},
         "",
         {"season"},
         0,
         "     1  Folder     1'00\"00  05/01/24"},
        {"its name in another letter case",
         {{"season/Entrants.CSV", "file,name\nASTRID,Folder\n"}},
         "",
         {"season"},
         0,
         "     1  Folder     1'00\"00  05/01/24"},
        {"the option, from the current folder, before the key and the folder's",
         {{"lists/e.csv", "file,name\nASTRID,Option\n"},
          {"season/lists/e.csv", "file,name\nASTRID,Wrong\n"},
          {"season/rovarank.ini", "entrants = keyed.csv\n"},
          {"season/keyed.csv", "file,name\nASTRID,Key\n"},
          {"season/entrants.csv", "file,name\nASTRID,Folder\n"}},
         "",
         {"--entrants=lists" + SEPARATOR + "e.csv", "season"},
         0,
         "     1  Option     1'00\"00  05/01/24"},
        {"the option naming a folder above",
         {{"lists/e.csv", "file,name\nASTRID,Above\n"}},
         "season",
         {"--entrants=.." + SEPARATOR + "lists" + SEPARATOR + "e.csv"},
         0,
         "     1  Above      1'00\"00  05/01/24"},
        {"the key, from the season folder, before the folder's",
         {{"keyed.csv", "file,name\nASTRID,Wrong\n"},
          {"season/rovarank.ini", "entrants = keyed.csv\n"},
          {"season/keyed.csv", "file,name\nASTRID,Key\n"},
          {"season/entrants.csv", "file,name\nASTRID,Folder\n"}},
         "",
         {"season"},
         0,
         "     1  Key        1'00\"00  05/01/24"},
        {"an option's file absent",
         {{"season/entrants.csv", "file,name\nASTRID,Folder\n"}},
         "",
         {"--entrants=absent.csv", "season"},
         2,
         "rovarank: absent.csv: no such file\n" + TRY_HELP},
        {"a key's file absent",
         {{"season/rovarank.ini", "entrants = absent.csv\n"}},
         "season",
         {},
         2,
         "rovarank: absent.csv: no such file\n" + TRY_HELP},
        {"no list: the plain run",
         {{"season/entrants.txt", "file\nASTRID\n"}},
         "",
         {"season"},
         0,
         "     1  ASTRID     1'00\"00  05/01/24"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        make_directory("season");
        make_directory("lists");
        make_directory("season/lists");
        write_four("season/");
        for (const auto& [name, text] : c.files) write_file(name, text);
        // An empty folder starts the program in the scratch folder, where the argument "season"
        // leads it to the files. Starting in "season" with no folder argument makes the current
        // folder the season folder.
        const RunResult run = run_program(dir.path() + "/" + c.folder, c.args);
        EXPECT_EQ(run.status, c.status) << c.what;
        // With status 2 the row holds the expected standard error instead, and the report has to
        // be empty. There is then no table to look at, hence the continue.
        if (c.status == 2) {
            EXPECT_EQ(run.err, c.row) << c.what;
            EXPECT_EQ(run.raw_out, "") << c.what;
            continue;
        }
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(first_row(run.out), c.row) << c.what;
        // A list puts the rules in force, so the grid ends the report.
        const bool listed = c.row.find("ASTRID") == std::string::npos;
        EXPECT_EQ(run.out.find(TOTAL_HEADER) == std::string::npos, listed) << c.what;
    }
}

// Each fault of the list stops the run before any output, its line named,
// with the help hint and exit status 2.
TEST(EndToEndList, AFaultyListIsAUsageErrorNamingItsLine) {
    const struct {
        std::string list;  // entrants.csv's text
        std::string message;
    } cases[] = {
        {"name,club\nASTRID,x\n", "entrants.csv:1: no file column"},
        {"file,name\nASTRID,\"open\nBO,b\n", "entrants.csv:2: a quote left open"},
        {"file,name\nASTRID,A\nBO,B,extra\n", "entrants.csv:3: 3 fields, more than the header's 2"},
        {"file;name\nASTRID;A\n;Nobody\n", "entrants.csv:3: no file"},
        {"file,club\nASTRID," + std::string(201, 'c') + "\n",
         "entrants.csv:2: club longer than 200 bytes"},
        {"file,name\nASTRID,Ast\xc3rid\n", "entrants.csv:2: name not one line of UTF-8 text"},
        {"file,number\r\nASTRID,\"1\r\n2\"\r\n",
         "entrants.csv:2: number not one line of UTF-8 text"},
        {"file\nASTRID\nBO\nastrid\n", "entrants.csv:4: astrid is listed twice (line 2)"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_four();
        write_file("entrants.csv", c.list);
        // The first element is written out as a vector because it fixes the type of the braced
        // list; the other two convert to it. The same error is expected in the plain, JSON and
        // check modes, so no mode may begin its output before the list has been read.
        for (const auto& args : {std::vector<std::string>{}, {"--format=json"}, {"--check"}}) {
            const RunResult run = run_program(dir.path(), args);
            EXPECT_EQ(run.status, 2) << c.list;
            EXPECT_EQ(run.err, "rovarank: " + c.message + "\n" + TRY_HELP) << c.list;
            EXPECT_EQ(run.raw_out, "") << c.list;
        }
    }
}

TEST(EndToEndList, AListThatCannotBeReadIsAUsageError) {
    {
        // The inner block ends the life of this folder before the second half makes its own. A
        // folder named entrants.csv has to be reported, not passed over as if there were no list.
        ScratchDir dir;
        write_four();
        make_directory("entrants.csv");
        const RunResult run = run_program(dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "rovarank: entrants.csv: not a regular file\n" + TRY_HELP);
        EXPECT_EQ(run.raw_out, "");
    }
    ScratchDir dir;
    write_four();
    write_file("roster.csv", "file\nASTRID\n");
    // The lock has to be taken after the file is written and must stay in scope while the program
    // runs.
    ReadLock lock("roster.csv");
    if (!lock.works()) GTEST_SKIP() << "the file cannot be kept from the program here";
    const RunResult run = run_program(dir.path(), {"--entrants=roster.csv"});
    EXPECT_EQ(run.status, 2);
    const std::string start = "rovarank: roster.csv: cannot be read: ";
    EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
    // Between the prefix and the hint stands the system's own reason, whose wording differs by
    // platform. The extra 1 is the newline after it, so the comparison asks for a reason of at
    // least one byte; only outside Windows is its exact text checked.
    EXPECT_GT(run.err.size(), start.size() + TRY_HELP.size() + 1) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - TRY_HELP.size()), TRY_HELP);
#ifndef _WIN32
    EXPECT_EQ(run.err, start + "Permission denied\n" + TRY_HELP);
#endif
    EXPECT_EQ(run.raw_out, "");
}

// At its limits a list is read; one line or one byte more, and it is refused.
TEST(EndToEndList, AListPastItsLimitsIsAUsageError) {
    std::string lines = "file\nASTRID\nBO\nCAMILLE\nDAN\n";
    for (int i = 4; i < 10000; ++i) lines += "OTHER" + std::to_string(i) + "\n";
    const std::string head = "file,notes\nASTRID,x\n";
    const std::size_t limit = std::size_t{16} << 20;
    // Here a status of 0 means that the list is accepted, not that the program exits with 0. The
    // newlines pad the file to exactly 16777216 bytes, then to one more: blank lines count towards
    // the size but are neither entrants nor faults.
    const struct {
        std::string list;
        int status;
        std::string err;
    } cases[] = {
        {lines, 0, ""},
        {lines + "LAST\n", 2,
         "rovarank: entrants.csv:10002: more than 10000 entrants\n" + TRY_HELP},
        {head + std::string(limit - head.size(), '\n'), 0, ""},
        {head + std::string(limit - head.size() + 1, '\n'), 2,
         "rovarank: entrants.csv: longer than 16777216 bytes\n" + TRY_HELP},
        {"file,notes\nASTRID," + std::string(70000, 'x') + "\n", 2,
         "rovarank: entrants.csv:2: a line of more than 65536 bytes\n" + TRY_HELP},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_four();
        write_file("entrants.csv", c.list);
        const RunResult run = run_program(dir.path(), {"--check"});
        // Shows the size of the list on failure and not its text, which can be 16 MiB long.
        EXPECT_EQ(run.err, c.err) << c.list.size();
        if (c.status == 2) {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.raw_out, "");
        } else {
            EXPECT_EQ(run.status,
                      1);  // the lines without record files, or the entrants without a line
            EXPECT_NE(run.out.find(" problems; 4 entrants\n"), std::string::npos)
                << run.out.substr(0, 200);
        }
    }
}

#ifndef _WIN32
TEST(EndToEndList, ALineThatCouldBeEitherOfTwoEntrantsIsAUsageError) {
    ScratchDir dir;
    write_four();
    // This twin differs from ASTRID only in case. The line "astrid" is spelled like neither of
    // them, so nothing decides between the two and the run has to stop.
    write_season({"Astrid", {1, 1, 1, 1, 1, 1, 1, 1}});
    write_file("entrants.csv", "file\nBO\nastrid\n");
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "rovarank: entrants.csv:3: astrid could be ASTRID or Astrid\n" + TRY_HELP);
    EXPECT_EQ(run.raw_out, "");
}
#endif

// An entrant without a line and a line without record files are problems
// --check lists, in text and in JSON, named after the list's file.
TEST(EndToEndList, CheckListsEntrantsWithoutALineAndLinesWithoutFiles) {
    ScratchDir dir;
    write_four();
    write_record("JUNK.cd2", 1, 0, 0);
    write_file("JUNK.cd2", "");  // a record file of a name, but no entrant
    const std::string list = "file,name\nASTRID,Astrid\nzed,Zed\nCamille\njunk\n";
    // The first list is found by its name in the folder, the second is given by the option. The
    // label in the messages has to follow the file in use.
    for (const char* file : {"entrants.csv", "roster.csv"}) {
        write_file(file, list);
        const std::string label = file;
        const std::vector<std::string> option =
            label == "roster.csv" ? std::vector<std::string>{"--entrants=roster.csv"}
                                  : std::vector<std::string>{};
        std::vector<std::string> check = option;
        check.push_back("--check");
        const RunResult text = run_program(dir.path(), check);
        EXPECT_EQ(text.status, 1);
        // The problems of names found in the folder come first, in name order, and then those of
        // the list's lines. JUNK counts as a problem but not among the 4 entrants.
        EXPECT_EQ(text.out, "BO: not in " + label + "\nDAN: not in " + label +
                                "\nJUNK: left out: no usable course 1 file\n" + label +
                                ":3: zed: no record files\n4 problems; 4 entrants\n");
        check.push_back("--format=json");
        const RunResult json = run_program(dir.path(), check);
        EXPECT_EQ(json.status, 1);
        // The tail shared by BO and DAN, from the quote that closes the name on. Course and file
        // are null because the problem concerns the entrant as a whole; zed's entry names the list
        // as its file.
        const std::string not_in =
            "\",\"course\":null,\"file\":null,\"problem\":\"not-in-entrants\","
            "\"message\":\"not in " +
            label + "\"}";
        EXPECT_EQ(json.out, "{\"entrants\":4,\"problems\":[{\"name\":\"BO" + not_in +
                                ",{\"name\":\"DAN" + not_in +
                                ",{\"name\":\"JUNK\",\"course\":null,\"file\":null,\"problem\":"
                                "\"no-course-1\",\"message\":\"left out: no usable course 1 file\"}"
                                ",{\"name\":\"zed\",\"course\":null,\"file\":\"" +
                                label + "\",\"problem\":\"no-record-files\",\"message\":\"" +
                                label + ":3: zed: no record files\"}]}\n");
        // Takes the list away again, so that the second pass finds no entrants.csv beside its own
        // file.
        std::remove(file);
    }
}

namespace {

// Course 1's table and the grid of the four entrants, the name column
// width columns wide and each name given as it fills that column.
std::string four_in_columns(int width, const std::string (&columns)[4]) {
    // The fixed parts below are for a name column of 8, the narrowest, and each further column
    // widens headings and rules by one. A smaller width would turn negative and wrap round in the
    // cast.
    const auto blanks = static_cast<std::size_t>(width - 8);
    std::string expected = "\nCOURSE 1\n  Rank    Name" + std::string(blanks, ' ') +
                           "      Time      Date\n" + std::string(38 + blanks, '-') + "\n";
    for (int place = 0; place < 4; ++place)
        expected += "     " + std::to_string(place + 1) + "  " + columns[place] + "   " +
                    std::to_string(place + 1) + "'00\"00  05/01/24\n";
    expected += "\nCOURSE 2\n";
    // The rule's 80 dashes cover 8 columns of rank, 8 of name, 7 for each of the eight courses and
    // 8 for the total.
    std::string grid = "\nTotal Ranking\n  Rank    Name" + std::string(blanks, ' ') +
                       "        1      2      3      4      5      6      7      8   Total\n" +
                       std::string(80 + blanks, '-') + "\n";
    for (int place = 0; place < 4; ++place) {
        grid += "     " + std::to_string(place + 1) + "  " + columns[place];
        // The place is the same on every course, so a row repeats one number: 4 points for the
        // first and 1 for the last. The totals are eight times that, 32 down to 8, set to the
        // right in 8 columns.
        for (int course = 0; course < 8; ++course) grid += "      " + std::to_string(4 - place);
        const std::string total = std::to_string(32 - 8 * place);
        grid += std::string(8 - total.size(), ' ') + total + "\n";
    }
    return expected + "..." + grid;
}

// The report's course 1 table and its grid, in four_in_columns' shape.
std::string course_one_and_grid(const std::string& report) {
    const std::size_t course_two = report.find("\nCOURSE 2\n");
    const std::size_t grid = report.find("\nTotal Ranking\n");
    // A report without either part is returned whole, so the comparison fails and prints all of
    // it.
    if (course_two == std::string::npos || grid == std::string::npos) return report;
    // "\nCOURSE 2\n" is 10 characters long, so the first piece ends just after that heading, as
    // four_in_columns ends its own. The dots stand for the tables of courses 2 to 8, which are not
    // compared.
    return report.substr(0, course_two + 10) + "..." + report.substr(grid);
}

}  // namespace

// The name column shows each display name (the file's name where the list
// has none or no line) by its display width: as wide as the widest, 8 to 24
// columns, a longer name cut to 23 and an ellipsis.
TEST(EndToEndList, TheNameColumnShowsDisplayNamesAsWideAsTheWidest) {
    // In the last case the column is 24 wide. "Annemarie Kowalczyk-Brz" fills 23 and the ellipsis
    // the last. Eleven wide characters fill 22, a twelfth would reach 24 and leave no room for the
    // ellipsis, so 22 + 1 and a blank make up the width. The name of exactly 24 columns stays
    // whole. An empty name field, as for DAN in the second case, shows the file's name.
    const struct {
        const char* what;
        std::u8string list;
        int width;
        std::u8string columns[4];
    } cases[] = {
        {"names no wider than 8: the column stays 8",
         u8"file,name,email\nASTRID,Åsa,asa@example.org\nCAMILLE,Cami\n",
         8,
         {u8"Åsa     ", u8"BO      ", u8"Cami    ", u8"DAN     "}},
        {"a name of 13 columns, with a combining mark",
         u8"file,name\nBO,Zoe\u0308 Lindqvist\nDAN,\n",
         13,
         {u8"ASTRID       ", u8"Zoe\u0308 Lindqvist", u8"CAMILLE      ", u8"DAN          "}},
        {"a line separator in a name is shown as U+FFFD",
         u8"file,name\nDAN,Dan\u2028Lee\n",
         8,
         {u8"ASTRID  ", u8"BO      ", u8"CAMILLE ", u8"Dan\ufffdLee "}},
        {"wide characters count two columns",
         u8"file,name\nCAMILLE,東京 花子\n",
         9,
         {u8"ASTRID   ", u8"BO       ", u8"東京 花子", u8"DAN      "}},
        {"names past 24 columns are cut, a wide character that would cross the cut left out",
         u8"file,name\nASTRID,Annemarie Kowalczyk-Brzezinska\nBO,北京市朝阳区建国门外大街永安里\n"
         u8"CAMILLE,Exactly twenty-four cols\n",
         24,
         {u8"Annemarie Kowalczyk-Brz…", u8"北京市朝阳区建国门外大… ", u8"Exactly twenty-four cols",
          u8"DAN                     "}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_four();
        write_file("entrants.csv", utf8(c.list));
        const RunResult run = run_program(dir.path());
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        std::string columns[4];
        for (int k = 0; k < 4; ++k) {
            columns[k] = utf8(c.columns[k]);
            // Checks the expected text above, not the program: a column with a blank too many or
            // too few fails here with its own message.
            EXPECT_EQ(display_columns(columns[k]), c.width) << c.what << ": " << columns[k];
        }
        EXPECT_EQ(course_one_and_grid(run.out), four_in_columns(c.width, columns)) << c.what;
    }
}

// A list whose names are the file names (or none) changes no byte of the
// report the rules give without a list, whatever its other columns hold.
TEST(EndToEndList, AListOfTheFileNamesChangesNoByteOfTheReport) {
    ScratchDir dir;
    write_four();
    // A list puts the rules in force by itself. The option does so without a list, giving both
    // runs the grid; the plain report would differ in its total table.
    const RunResult without = run_program(dir.path(), {"--best=8"});
    // The header is read in any letter case and with semicolons between the fields. Three entrants
    // have an empty name and fall back on the file's name, and the phone column has no part in the
    // report.
    write_file("entrants.csv", "Phone;FILE;Name\n555-1234;ASTRID;ASTRID\n;BO;\n;CAMILLE;\n;DAN;\n");
    const RunResult with = run_program(dir.path());
    EXPECT_EQ(without.status, 0);
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.raw_out, without.raw_out);
    // The phone number must not turn up in the output, which the comparison above proves only as
    // long as the first report is free of it too.
    EXPECT_EQ(with.raw_out.find("555"), std::string::npos);
}
