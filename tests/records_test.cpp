/*
 * Checks how a course's record files become table rows. The lower tests feed header bytes straight
 * to the tick arithmetic, the magic test and the decoder. The LoadCourse tests put files in a
 * scratch directory, build a table of listed names and call load_course through a helper that also
 * captures its console text. Courses are counted from 0 while file names count from 1, so course 3
 * reads ".cd4". A load rewrites the table it is given, so several tests load twice to see what is
 * replaced and what stays.
 */
#include "records.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform.hpp"
#include "record_files.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Builds a table as a listing would leave it: names in place, no course loaded. The names are
// copied without a length check, so each must fit an entry's name with its NUL.
std::unique_ptr<EntrantTable> table_of(std::initializer_list<const char*> names) {
    auto table = std::make_unique<EntrantTable>();
    for (const char* name : names) std::strcpy(table->entries[table->count++].name, name);
    return table;
}

struct LoadOutcome {
    int16_t status;
    std::string console;
};

// Runs load_course with standard output captured, since its diagnostics go there. The capture must
// begin before the call, and finish() restores the output before any expectation is checked.
LoadOutcome load(EntrantTable& table, int16_t course) {
    CapturedStdout capture;
    const int16_t status = load_course(table, course);
    return {status, capture.finish()};
}

// Copies up to HEADER_SIZE bytes over a zeroed header, so short input looks like a short file
// whose missing bytes read as zero, and longer input is cut.
void header_of(const std::string& bytes, unsigned char (&header)[HEADER_SIZE]) {
    std::memset(header, 0, HEADER_SIZE);
    std::memcpy(header, bytes.data(), std::min(bytes.size(), HEADER_SIZE));
}

}  // namespace

struct TotalCase {
    int minutes, seconds, ticks;
    int32_t total;
};

// A second is 14 ticks and a minute 840, so 2'05" and 7 ticks are 125 * 14 + 7 = 1757. The
// 39-minute case lands on 32767, the largest 16-bit value, and the 40-minute case goes past it, so
// the total needs a wider type. Negative bytes count as negative time.
TEST(TotalTicks, AreExactForEverySignedTime) {
    const TotalCase cases[] = {
        {2, 5, 7, 1757},     {0, 0, 0, 0},
        {38, 59, 13, 32759}, {39, 0, 7, 32767},
        {40, 0, 0, 33600},   {127, 127, 127, 108585},
        {-1, 0, 0, -840},    {0, -5, 0, -70},
        {0, 0, -1, -1},      {-128, -128, -128, -109440},
    };
    for (const TotalCase& c : cases) {
        EXPECT_EQ(compute_total_ticks(static_cast<int8_t>(c.minutes),
                                      static_cast<int8_t>(c.seconds), static_cast<int8_t>(c.ticks)),
                  c.total)
            << c.minutes << "'" << c.seconds << "\"" << c.ticks;
    }
}

// The fifth byte, a NUL, belongs to the magic: "ROVA" followed by 1 or X fails, while bare "ROVA"
// passes because header_of fills in the zero. The bytes after the fifth may hold anything.
TEST(MagicTest, AcceptsExactlyTheFiveMagicBytes) {
    const std::pair<std::string, bool> cases[] = {
        {record_header(1, 2, 3), true},
        {std::string("ROVA\0\xff\xff\xff\xff\xff\xff\xff", 12), true},
        {std::string("ROVA", 4), true},  // the rest reads as zeros
        {std::string("rova\0", 5), false},
        {std::string("ROVA\x01", 5), false},
        {std::string("ROVAX", 5), false},
        {std::string("ROV\0A", 5), false},
        {std::string("ROV", 3), false},
        {std::string(), false},
    };
    for (const auto& [bytes, passes] : cases) {
        unsigned char header[HEADER_SIZE];
        header_of(bytes, header);
        EXPECT_EQ(has_record_magic(header), passes) << bytes.size() << " bytes";
    }
}

TEST(DecodeHeader, ReadsSignedTimeBytesAndIgnoresSpareAndTrailingBytes) {
    std::string base = record_header(2, 5, 7);
    std::string noisy = base;
    // Bytes 5, 6, 10 and 11 lie outside both the magic and the time bytes 7 to 9, so changing them
    // must leave the decoded record the same.
    noisy[5] = '\x55';
    noisy[6] = '\xaa';
    noisy[10] = '\x7f';
    noisy[11] = '\x80';
    CourseRecord plain{}, other{};
    unsigned char header[HEADER_SIZE];
    header_of(base, header);
    decode_header(header, plain);
    header_of(noisy, header);
    decode_header(header, other);
    EXPECT_EQ(other.minutes, plain.minutes);
    EXPECT_EQ(other.seconds, plain.seconds);
    EXPECT_EQ(other.ticks, plain.ticks);
    EXPECT_EQ(other.total_ticks, 1757);
    EXPECT_EQ(plain.total_ticks, 1757);

    // The time bytes are signed: 0xFF reads as -1, 0xFB as -5 and 0x80 as -128.
    header_of(record_header(0xFF, 0xFB, 0x80), header);
    decode_header(header, plain);
    EXPECT_EQ(plain.minutes, -1);
    EXPECT_EQ(plain.seconds, -5);
    EXPECT_EQ(plain.ticks, -128);
}

TEST(ReadHeader, TakesBytesAsStoredAndZerosWhatIsMissing) {
    ScratchDir dir;
    // 10, 13 and 26 are LF, CR and Ctrl-Z, which a text-mode read on Windows would alter or take
    // as the end of the file.
    write_record("binary.cd1", 10, 13, 26);
    write_file("short.cd1", "ROVA\0\0\0\x05");
    unsigned char header[HEADER_SIZE];
    ASSERT_EQ(read_header("binary.cd1", header), HeaderRead::ok);
    CourseRecord record{};
    decode_header(header, record);
    EXPECT_EQ(record.minutes, 10);
    EXPECT_EQ(record.seconds, 13);
    EXPECT_EQ(record.ticks, 26);
    // The buffer is filled with 0xEE first, so the zeros found after the call must have been put
    // there by read_header.
    std::memset(header, 0xEE, sizeof header);
    ASSERT_EQ(read_header("short.cd1", header), HeaderRead::ok);
    for (std::size_t i = 8; i < HEADER_SIZE; ++i) EXPECT_EQ(header[i], 0) << i;
}

TEST(LoadCourse, LoadsEveryEntrantAndRenamesItsEntry) {
    ScratchDir dir;
    write_record("ALPHA.CD4", 2, 5, 7);
    write_record("bravo.cd4", 0, 59, 13);
    auto table = table_of({"ALPHA.CD1", "bravo.cd1"});
    // Just the last character of each name changes, so "ALPHA.CD1" becomes "ALPHA.CD4" and keeps
    // its upper case.
    const LoadOutcome outcome = load(*table, 3);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.console, "");
    EXPECT_STREQ(table->entries[0].name, "ALPHA.CD4");
    EXPECT_STREQ(table->entries[1].name, "bravo.cd4");
    EXPECT_EQ(table->records[0].total_ticks, 1757);
    EXPECT_EQ(table->records[1].total_ticks, 839);
}

TEST(LoadCourse, FindsCourseFilesIgnoringCaseButNamesThemAsListed) {
    ScratchDir dir;
    write_record("alpha.cd2", 1, 0, 0);
    auto table = table_of({"ALPHA.CD1"});
    EXPECT_EQ(load(*table, 1).status, 0);
    EXPECT_EQ(table->records[0].total_ticks, 840);
    // The entry is named "ALPHA.CD2" after the first load. No file matches course 2 in any case,
    // and the message uses the listed spelling, not that of the file found before.
    EXPECT_EQ(load(*table, 2).console, "ALPHA.CD3 open error.");
}

// Each entry takes the description of the file read, as a listing gives
// it, found under another letter case too; the listed spelling stays.
TEST(LoadCourse, TakesTheDateOfEachFileItReads) {
    ScratchDir dir;
    // The 12 header bytes and 8 more give the size of 20 checked below; the bytes past the header
    // must not disturb the load.
    write_file("found.cd3", record_header(0, 0, 0) + "and more");
    set_file_date("found.cd3", 2024, 2, 29, 13, 46);
    write_record("Cased.cd3", 0, 0, 1);
    set_file_date("Cased.cd3", 2001, 9, 8);
    auto table = table_of({"found.cd2", "CASED.CD2"});
    // A date already in the entry must be replaced by that of the file read.
    table->entries[0].date = dos_date(1999, 1, 2);
    ASSERT_EQ(load(*table, 2).status, 0);
    const char* files[] = {"found.cd3", "Cased.cd3"};
    for (int entrant = 0; entrant < 2; ++entrant) {
        DirEntry listed{};
        // The search uses the spelling on disk, so the expected description does not depend on
        // finding a file under another case.
        ASSERT_EQ(find_first_entry(files[entrant], 0, listed), 0);
        const DirEntry& entry = table->entries[entrant];
        EXPECT_EQ(entry.date, listed.date) << files[entrant];
        EXPECT_EQ(entry.time, listed.time) << files[entrant];
        EXPECT_EQ(entry.size, listed.size) << files[entrant];
        EXPECT_EQ(entry.attribute, listed.attribute) << files[entrant];
    }
    EXPECT_EQ(table->entries[0].date, dos_date(2024, 2, 29));
    EXPECT_EQ(table->entries[0].time, dos_time(13, 46, 0));
    EXPECT_EQ(table->entries[0].size, 20u);
    EXPECT_EQ(table->entries[1].date, dos_date(2001, 9, 8));
    EXPECT_STREQ(table->entries[1].name, "CASED.CD3");
}

TEST(LoadCourse, WritesEachDiagnosticAfterTheRewrittenName) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* console;
    };
    const Case cases[] = {
        {"missing", "", "racer.cd5 open error."},
        {"empty", "", "racer.cd5 read error."},
        {"bad magic", std::string("ROVB\0\0\0\x01\x02\x03\0\0", 12), "racer.cd5 is not ROVA data."},
        {"lower case magic", std::string("rova\0\0\0\x01\x02\x03\0\0", 12),
         "racer.cd5 is not ROVA data."},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // "missing" and "empty" both have no bytes; the label decides whether the file is made at
        // all. That separates an open error from a read error.
        if (std::string(c.what) != "missing") write_file("racer.cd5", c.bytes);
        auto table = table_of({"racer.cd4"});
        const LoadOutcome outcome = load(*table, 4);
        EXPECT_EQ(outcome.status, -1) << c.what;
        EXPECT_EQ(outcome.console, c.console) << c.what;
    }
}

// A failed load leaves the table partly changed. The first entrant has its new time, 5 * 14 = 70
// ticks, and the second has its new name. The third keeps both name and time from the course
// before, 4 * 14 + 2 = 58 ticks, though its own file exists.
TEST(LoadCourse, StopsAtTheFirstFailingEntrant) {
    ScratchDir dir;
    write_record("first.cd4", 0, 4, 0);
    write_record("second.cd4", 0, 4, 1);
    write_record("third.cd4", 0, 4, 2);
    write_record("first.cd5", 0, 5, 0);
    write_record("third.cd5", 0, 5, 2);
    auto table = table_of({"first.cd1", "second.cd1", "third.cd1"});
    ASSERT_EQ(load(*table, 3).status, 0);
    const LoadOutcome outcome = load(*table, 4);
    EXPECT_EQ(outcome.status, -1);
    EXPECT_EQ(outcome.console, "second.cd5 open error.");
    EXPECT_EQ(table->records[0].total_ticks, 70);
    EXPECT_STREQ(table->entries[0].name, "first.cd5");
    EXPECT_STREQ(table->entries[1].name, "second.cd5");
    EXPECT_EQ(table->records[2].total_ticks, 58);
    EXPECT_STREQ(table->entries[2].name, "third.cd4");
}

TEST(LoadCourse, EmptyFileIsClosed) {
    ScratchDir dir;
    write_file("empty.cd1", "");
    auto table = table_of({"empty.cd1"});
    // Counted after the set-up and compared once the capture has ended, so a difference would come
    // from a file left open on the error path.
    const int before = open_descriptor_count();
    EXPECT_EQ(load(*table, 0).console, "empty.cd1 read error.");
    EXPECT_EQ(open_descriptor_count(), before);
}

TEST(LoadCourse, ShortFilesReadMissingBytesAsZeroOnEveryCourse) {
    ScratchDir dir;
    write_file("four.cd1", "ROVA");
    // A full record between the two short ones leaves 3'30" and 7 ticks in the row, so the zeros
    // expected on the third course cannot be leftovers. In the eight-byte files the last byte is
    // the minutes, giving 2 * 840 ticks.
    write_record("four.cd2", 3, 30, 7);
    write_file("four.cd3", "ROVA");
    write_file("eight.cd1", std::string("ROVA\0\0\0\x02", 8));
    write_record("eight.cd2", 3, 30, 7);
    write_file("eight.cd3", std::string("ROVA\0\0\0\x02", 8));
    auto table = table_of({"four.cd1", "eight.cd1"});
    ASSERT_EQ(load(*table, 0).status, 0);
    EXPECT_EQ(table->records[0].total_ticks, 0);
    EXPECT_EQ(table->records[1].total_ticks, 2 * 840);
    ASSERT_EQ(load(*table, 1).status, 0);
    EXPECT_EQ(table->records[0].total_ticks, 3 * 840 + 30 * 14 + 7);
    ASSERT_EQ(load(*table, 2).status, 0);
    EXPECT_EQ(table->records[0].total_ticks, 0);
    EXPECT_EQ(table->records[1].seconds, 0);
    EXPECT_EQ(table->records[1].ticks, 0);
    EXPECT_EQ(table->records[1].total_ticks, 2 * 840);
}

TEST(LoadCourse, OneByteFileIsNotTakenForARecord) {
    ScratchDir dir;
    write_record("one.cd1", 1, 1, 1);
    write_file("one.cd2", "R");
    auto table = table_of({"one.cd1"});
    ASSERT_EQ(load(*table, 0).status, 0);
    // One byte is enough to avoid the read error that an empty file gives; with the rest taken as
    // zeros it fails the magic test, even after a good load.
    EXPECT_EQ(load(*table, 1).console, "one.cd2 is not ROVA data.");
}

TEST(LoadCourse, CourseFileThatIsNotARegularFileIsAnOpenError) {
    ScratchDir dir;
    make_directory("folder.cd2");
#if !defined(_WIN32) && !defined(__wasi__)
    // Opening a FIFO for reading normally waits for a writer, and this one has none, so
    // load_course must turn it down without hanging.
    ASSERT_EQ(mkfifo("pipe.cd2", 0600), 0);
    const auto entrants = {"folder.cd1", "pipe.cd1"};
#else
    const auto entrants = {"folder.cd1"};  // Windows and WASI have no FIFO
#endif
    for (const char* entrant : entrants) {
        // Each entrant gets its own table, as a load stops at the first failure and would not
        // reach the second name.
        auto table = table_of({entrant});
        const LoadOutcome outcome = load(*table, 1);
        EXPECT_EQ(outcome.status, -1);
        EXPECT_EQ(outcome.console,
                  std::string(entrant, std::strlen(entrant) - 1) + "2 open error.");
    }
}

TEST(ProbeRecordFile, AcceptsFilesThatStartWithTheMagic) {
    ScratchDir dir;
    // Lengths are given so that the NULs count as file bytes. Files of 4 or 5 bytes pass if the
    // magic holds with missing bytes read as zeros; anything shorter fails, as do a missing file
    // and a folder.
    const std::pair<std::string, int16_t> cases[] = {
        {record_header(1, 2, 3), 0},
        {record_header(1, 2, 3) + "trailing bytes", 0},
        {std::string("ROVA", 4), 0},
        {std::string("ROVA\0", 5), 0},
        {std::string("rova\0\0\0\0\0\0\0\0", 12), -1},
        {std::string("ROVA\x01\0\0\0\0\0\0\0", 12), -1},
        {std::string("ROV\0\0\0\0\0\0\0\0\0", 12), -1},
        {std::string("ROV", 3), -1},
        {std::string("R", 1), -1},
        {std::string(), -1},
    };
    for (const auto& [bytes, expected] : cases) {
        write_file("probe.cd1", bytes);
        EXPECT_EQ(probe_record_file("probe.cd1"), expected) << bytes.size() << " bytes";
    }
    EXPECT_EQ(probe_record_file("absent.cd1"), -1);
    make_directory("folder.cd1");
    EXPECT_EQ(probe_record_file("folder.cd1"), -1);
}
