/*
 * Checks the text of the course and total reports down to the column. Tables are built in memory,
 * already in rank order, and printed to a MemoryStream whose bytes are compared with the expected
 * lines. Smaller tests take single parts: the rounding of ticks, the name column for UTF-8 names
 * of differing width, and the result of finish_report when writes fail. Printing a course report
 * also renames the table's entries to that course.
 */
#include "report.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record_files.hpp"

namespace {

// One line of a report as input. The times are plain ints narrowed to signed bytes by table_of, so
// 0xFF stands for -1 minute.
struct Row {
    const char* name;
    int minutes, seconds, ticks;
    uint16_t date;
};

// A table whose rows are in entrant order, as order_course leaves equal
// totals; no course file exists, so each row shows the date it holds.
std::unique_ptr<EntrantTable> table_of(const std::vector<Row>& rows) {
    auto table = std::make_unique<EntrantTable>();
    for (const Row& row : rows) {
        const int i = table->count++;
        std::strcpy(table->entries[i].name, row.name);
        table->entries[i].date = row.date;
        CourseRecord& record = table->records[i];
        record.minutes = static_cast<int8_t>(row.minutes);
        record.seconds = static_cast<int8_t>(row.seconds);
        record.ticks = static_cast<int8_t>(row.ticks);
        // Computed from the narrowed bytes, so the total agrees with the time shown: 1'05" and 7
        // ticks make 65 * 14 + 7 = 917. Rows with equal totals share a rank.
        record.total_ticks = (record.minutes * 60 + record.seconds) * 14 + record.ticks;
    }
    return table;
}

std::string course_report(EntrantTable& table, int16_t course) {
    RankOrder order;
    // Place i goes to row i, so the rows given must already be sorted by time.
    for (int16_t i = 0; i < table.count; ++i) order[i] = i;
    MemoryStream out;
    print_course_report(out.get(), table, course, order);
    return out.text();
}

// The row of a one-entrant course table.
std::string single_row(const Row& row) {
    auto table = table_of({row});
    const std::string report = course_report(*table, 0);
    // The last dash before a line end closes the rule under the headings; what follows is the row
    // with its newline.
    return report.substr(report.rfind("-\n") + 2);
}

}  // namespace

TEST(Hundredths, FollowTheTableAndRoundOutsideIt) {
    // A tick is a fourteenth of a second, rounded to the nearest hundredth: 4 ticks are 28.57,
    // shown as 29. The pairs below go on the same way past 13 and below 0, where 18 gives 129 and
    // -1 gives -7.
    const int16_t expected[] = {0, 7, 14, 21, 29, 36, 43, 50, 57, 64, 71, 79, 86, 93};
    for (int8_t ticks = 0; ticks < 14; ++ticks)
        EXPECT_EQ(hundredths_of_ticks(ticks), expected[ticks]);
    const std::pair<int, int> outside[] = {{14, 100},   {-7, -50},  {-1, -7},    {18, 129},
                                           {-18, -129}, {127, 907}, {-128, -914}};
    for (auto [ticks, hundredths] : outside)
        EXPECT_EQ(hundredths_of_ticks(static_cast<int8_t>(ticks)), hundredths) << ticks;
}

TEST(CourseReport, TimeColumnShowsMinutesSecondsAndHundredths) {
    // The bytes are shown as they are, without carrying: 75 seconds stay 75, and 14 ticks show as
    // 100 hundredths. Minutes are padded on the left, seconds and hundredths have at least two
    // digits, and a minus sign goes before the padding zero, as in -05.
    const std::pair<Row, const char*> cases[] = {
        {{"a.cd1", 0, 0, 0, 0}, "     1  a          0'00\"00"},
        {{"a.cd1", 1, 5, 7, 0}, "     1  a          1'05\"50"},
        {{"a.cd1", 12, 0, 13, 0}, "     1  a         12'00\"93"},
        {{"a.cd1", 0xFF, 0, 0, 0}, "     1  a         -1'00\"00"},
        {{"a.cd1", 0, 0xFB, 0, 0}, "     1  a          0'-05\"00"},
        {{"a.cd1", 0, 0, 14, 0}, "     1  a          0'00\"100"},
        {{"a.cd1", 0, 0, -7, 0}, "     1  a          0'00\"-50"},
        {{"a.cd1", 100, 75, 3, 0}, "     1  a         100'75\"21"},
    };
    for (const auto& [row, expected] : cases) {
        const std::string line = single_row(row);
        // The last 11 characters are two blanks, the eight of the date and the newline. Cutting
        // from the end works for times of any width.
        EXPECT_EQ(line.substr(0, line.size() - 11), expected);
    }
}

TEST(CourseReport, DateColumnShowsMonthDayAndTwoDigitYear) {
    const std::pair<uint16_t, const char*> cases[] = {
        {dos_date(1980, 1, 1), "  01/01/80\n"},    {dos_date(1999, 12, 31), "  12/31/99\n"},
        {dos_date(2000, 1, 1), "  01/01/00\n"},    {dos_date(2024, 6, 9), "  06/09/24\n"},
        {dos_date(2107, 12, 31), "  12/31/107\n"},
    };
    for (const auto& [date, expected] : cases) {
        const std::string line = single_row({"a.cd1", 0, 0, 0, date});
        // The time column ends at character 26 for 0'00"00, and the date follows. From 2000 on the
        // year is shown less 2000, so 2107 gives three digits, 107.
        EXPECT_EQ(line.substr(26), expected);
    }
}

TEST(CourseReport, PrintsHeadingHeaderRuleAndSharedRanks) {
    ScratchDir dir;
    auto table = table_of({{"ALPHA.CD1", 1, 5, 7, dos_date(1995, 3, 15)},
                           {"BRAVOBRA.CD1", 1, 5, 7, dos_date(1999, 12, 31)},
                           {"CHARLIE.CD1", 12, 0, 13, dos_date(2003, 7, 4)},
                           {"DELTA.CD1", 12, 0, 13, dos_date(2003, 7, 4)},
                           {"ECHO.CD1", 13, 0, 0, dos_date(2003, 7, 4)}});
    // Equal times share a rank and the next rank counts the rows passed, hence 1, 1, 3, 3, 5.
    // Course 7 is headed "COURSE 8", and the entries end up named for that course.
    EXPECT_EQ(course_report(*table, 7),
              "\nCOURSE 8\n"
              "  Rank    Name      Time      Date\n"
              "--------------------------------------\n"
              "     1  ALPHA      1'05\"50  03/15/95\n"
              "     1  BRAVOBRA   1'05\"50  12/31/99\n"
              "     3  CHARLIE   12'00\"93  07/04/03\n"
              "     3  DELTA     12'00\"93  07/04/03\n"
              "     5  ECHO      13'00\"00  07/04/03\n");
    EXPECT_STREQ(table->entries[0].name, "ALPHA.CD8");
}

// The date is the one the entry holds, which load_course took from the
// file it read: the folder's files as they are now are not looked up.
TEST(CourseReport, DateIsTheEntrysNotTheOneTheFolderHoldsNow) {
    ScratchDir dir;
    // These files match the names the report will give its entries, but carry other dates, so a
    // report that looked in the folder would show 2024 or 2001.
    write_record("found.cd3", 0, 0, 0);
    set_file_date("found.cd3", 2024, 2, 29);
    write_record("Cased.cd3", 0, 0, 0);
    set_file_date("Cased.cd3", 2001, 9, 8);
    auto table = table_of({{"found.cd2", 0, 0, 0, dos_date(1999, 1, 2)},
                           {"gone.cd2", 0, 0, 1, dos_date(1998, 3, 4)},
                           {"CASED.CD2", 0, 0, 2, dos_date(1997, 5, 6)}});
    const std::string report = course_report(*table, 2);
    EXPECT_NE(report.find("  found      0'00\"00  01/02/99\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  gone       0'00\"07  03/04/98\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  CASED      0'00\"14  05/06/97\n"), std::string::npos) << report;
    EXPECT_STREQ(table->entries[2].name, "CASED.CD3");  // the listed spelling stays
    EXPECT_EQ(table->entries[2].date, dos_date(1997, 5, 6));
}

TEST(NameColumn, IsEightDisplayColumnsOfTheBaseName) {
    // Wide characters take two columns, while combining marks, joiners and the vowels and finals
    // of Hangul jamo take none; a soft hyphen takes one. A wide character that would cross the
    // eighth column is left out and a blank put in its place, but marks on the eighth character
    // are kept. The name ends at its last dot. One literal is split because "ab" would be read as
    // more digits of the hex escape.
    const std::pair<std::u8string_view, std::u8string_view> cases[] = {
        {u8"A.cd1", u8"A       "},
        {u8"BRAVOBRA.CD1", u8"BRAVOBRA"},
        {u8"CHARLIEXYZ.cd1", u8"CHARLIEX"},
        {u8"a.b.c.cd8", u8"a.b.c   "},
        {u8"\u00e9lodie.cd1", u8"\u00e9lodie  "},
        {u8"Nguy\u1ec5n.cd1", u8"Nguy\u1ec5n  "},
        {u8"日本.cd1", u8"日本    "},
        {u8"日本語テ.cd1", u8"日本語テ"},
        {u8"日本語の名前です.cd1", u8"日本語の"},
        {u8"A日本語テスト.cd1", u8"A日本語 "},  // テ would take the ninth column
        {u8"한국어.cd1", u8"한국어  "},
        {u8"\u1112\u1161\u11ab\u1100\u1173\u11af.cd1",
         u8"\u1112\u1161\u11ab\u1100\u1173\u11af    "},
        {u8"Cafe\u0301.cd1", u8"Cafe\u0301    "},
        {u8"a\u0301\u0323\u0302bc.cd1", u8"a\u0301\u0323\u0302bc     "},
        {u8"ABCDEFGH\u0301\u0323IJ.cd1", u8"ABCDEFGH\u0301\u0323"},
        {u8"\U0001f3c1flag.cd1", u8"\U0001f3c1flag  "},
        {u8"\U0001f469\u200d\U0001f4bbdev.cd1", u8"\U0001f469\u200d\U0001f4bbdev "},
        {u8"zero\u200bwidth.cd1", u8"zero\u200bwidt"},
        {u8"co\u00adop.cd1", u8"co\u00adop   "},
        {u8"\xff\xfe"
         "ab.cd1",
         u8"\xff\xfe"
         "ab    "},
        {u8"ab\xe2\x82.cd1", u8"ab\xe2\x82    "},  // a cut sequence counts byte by byte
        {u8"日本語\xe3\x83.cd1", u8"日本語\xe3\x83"},
    };
    for (const auto& [name, expected] : cases) {
        // The size counts bytes, not columns: eight columns of UTF-8 can need far more than eight
        // bytes.
        char column[NAME_COLUMN_SIZE];
        format_name_column(utf8(name).c_str(), column);
        EXPECT_EQ(std::string(column), utf8(expected)) << utf8(name);
    }
}

// Each case is a byte sequence and the columns it takes; every byte of an
// invalid sequence is a character of its own.
TEST(NameColumn, CountsEachByteOfAnInvalidSequence) {
    std::vector<std::pair<std::string, int>> cases = {
        {"\x80", 1},
        {"\xc0\xaf", 2},
        {"\xc1\xbf", 2},
        {"\xe6\x97\x41", 3},
        {"\xe6\x97\xc3", 3},
        {"\xf0\x9f\x41\x81", 4},
        {"\xf0\x9f\x8f\x41", 4},
        {"\xf4\x8f\xbf\xc0", 4},
        {"\xf4\x90\x80\x80", 4},
        {"\xe0\xa0\x80", 1},  // U+0800, U+D7FF, U+10000 and U+10FFFF are valid
        {"\xed\x9f\xbf", 1},
        {"\xf0\x90\x80\x80", 1},
        {"\xf4\x8f\xbf\xbf", 1},
    };
    // Adds a case for each second byte from low to high, filled up with 0x80 to length bytes. As
    // each byte should count by itself, length is also the expected number of columns.
    const auto add = [&](unsigned char lead, unsigned char low, unsigned char high, int length) {
        for (int second = low; second <= high; ++second) {
            std::string sequence{static_cast<char>(lead), static_cast<char>(second)};
            sequence.resize(static_cast<std::size_t>(length), '\x80');
            cases.emplace_back(sequence, length);
        }
    };
    // No valid sequence starts with a byte from 0xf5 up, so one second byte for each is enough.
    for (int lead = 0xf5; lead <= 0xff; ++lead)
        add(static_cast<unsigned char>(lead), 0x80, 0x80, 4);
    add(0xe0, 0x80, 0x9f, 3);  // overlong
    add(0xf0, 0x80, 0x8f, 4);  // overlong
    add(0xed, 0xa0, 0xbf, 3);  // surrogates
    for (const auto& [sequence, columns] : cases) {
        char column[NAME_COLUMN_SIZE];
        // The x after the sequence shows that counting resumes at the right byte. It takes one of
        // the eight columns, leaving 7 - columns blanks: six after a valid character, three after
        // four invalid bytes.
        format_name_column((sequence + "x.cd1").c_str(), column);
        EXPECT_EQ(std::string(column),
                  sequence + "x" + std::string(static_cast<std::size_t>(7 - columns), ' '))
            << testing::PrintToString(sequence);
    }
}

TEST(NameColumn, HoldsTheLongestNameOfZeroWidthCharactersAndAllItsBlanks) {
    // Room is kept for the NUL and the four characters of ".cd1".
    const std::size_t longest_base = ENTRY_NAME_SIZE - 1 - 4;
    // The marks are two bytes each, so an odd length starts with one three-byte character to come
    // out exact. Nothing here has width, so all eight blanks must still fit behind the longest
    // name.
    std::string base = longest_base % 2 == 1 ? "\xe2\x80\x8b" : "";  // U+200B
    while (base.size() < longest_base) base += "\xcc\x81";           // U+0301
    char column[NAME_COLUMN_SIZE];
    format_name_column((base + ".cd1").c_str(), column);
    EXPECT_EQ(std::string(column), base + "        ");
}

TEST(TotalReport, PrintsPointsWithSharedRanks) {
    auto table = std::make_unique<EntrantTable>();
    const char* names[] = {"ALPHA.CD8", "BRAVOBRA.CD8", "CHARLIE.CD8", "D.cd8"};
    // Two entrants on 25 points share rank 2, and the next is ranked 4, not 3.
    const int16_t points[] = {30, 25, 25, 20};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(table->entries[i].name, names[i]);
        table->points[i] = points[i];
    }
    table->count = 4;
    RankOrder order = {0, 1, 2, 3};
    MemoryStream out;
    print_total_report(out.get(), *table, order);
    EXPECT_EQ(out.text(),
              "\nTotal Ranking\n"
              "  Rank    Name     Points\n"
              "---------------------------\n"
              "     1  ALPHA      30 pts\n"
              "     2  BRAVOBRA   25 pts\n"
              "     2  CHARLIE    25 pts\n"
              "     4  D          20 pts\n");
}

TEST(FinishReport, FailsWhenTheStreamCouldNotBeWritten) {
#if !defined(_WIN32) && !defined(__wasi__)
    // Every write to /dev/full fails for lack of space, but a report this short can wait in the
    // stream's buffer, so the error may not show until a flush.
    std::FILE* full = std::fopen("/dev/full", "w");
#else
    ScratchDir dir;
    write_file("locked.txt", "");  // a stream opened for reading fails every write
    std::FILE* full = std::fopen("locked.txt", "r");
#endif
    ASSERT_NE(full, nullptr);
    auto table = std::make_unique<EntrantTable>();
    // The order is left unset because the table has no entrants, so no place in it should be
    // looked up.
    RankOrder order;
    print_total_report(full, *table, order);
    EXPECT_EQ(finish_report(full), -1);
    // The test closes the stream itself, so finish_report must leave it open even when it fails.
    std::fclose(full);
    MemoryStream good;
    print_total_report(good.get(), *table, order);
    EXPECT_EQ(finish_report(good.get()), 0);
}
