#include "platform.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "record_files.hpp"

namespace fs = std::filesystem;

namespace {

DirEntry sentinel_entry() {
    DirEntry entry;
    std::memset(&entry, 0xA5, sizeof entry);
    std::strcpy(entry.name, "untouched");
    return entry;
}

bool same_entry(const DirEntry& a, const DirEntry& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<std::string> list_all(const char* pattern) {
    std::vector<std::string> names;
    DirEntry entry{};
    for (int16_t rc = find_first_entry(pattern, 0, entry); rc == 0; rc = find_next_entry(entry))
        names.emplace_back(entry.name);
    return names;
}

uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t dos_time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace

TEST(DirectorySearch, NoMatchLeavesEveryFieldUntouched) {
    ScratchDir dir;
    write_record("alpha.txt", 0, 0, 0);
    for (const char* pattern : {"*.cd1", "alpha.cd1", "missing/x.cd1"}) {
        DirEntry entry = sentinel_entry();
        const DirEntry before = entry;
        EXPECT_NE(find_first_entry(pattern, 0, entry), 0) << pattern;
        EXPECT_TRUE(same_entry(entry, before)) << pattern;
    }
}

TEST(DirectorySearch, ThreeFilesGiveThreeResultsThenAFailureKeepingTheThird) {
    ScratchDir dir;
    for (const char* name : {"b.cd1", "c.cd1", "a.cd1"}) write_record(name, 0, 0, 0);
    DirEntry entry{};
    ASSERT_EQ(find_first_entry("*.cd1", 0, entry), 0);
    EXPECT_STREQ(entry.name, "a.cd1");
    ASSERT_EQ(find_next_entry(entry), 0);
    EXPECT_STREQ(entry.name, "b.cd1");
    ASSERT_EQ(find_next_entry(entry), 0);
    EXPECT_STREQ(entry.name, "c.cd1");
    const DirEntry third = entry;
    EXPECT_NE(find_next_entry(entry), 0);
    EXPECT_TRUE(same_entry(entry, third));
}

TEST(DirectorySearch, ListsOnlyVisibleRegularFiles) {
    ScratchDir dir;
    write_record("plain.cd1", 0, 0, 0);
    write_record(".hidden.cd1", 0, 0, 0);
    fs::create_directory("folder.cd1");
    ASSERT_EQ(mkfifo("pipe.cd1", 0600), 0);
    fs::create_symlink("nowhere", "dangling.cd1");
    fs::create_symlink("plain.cd1", "linked.cd1");
    write_record("locked.cd1", 0, 0, 0);
    fs::permissions("locked.cd1", fs::perms::owner_read);
    write_record("bell\a.cd1", 0, 0, 0);
    write_record("del\x7f.cd1", 0, 0, 0);
    write_record("star*.cd1", 0, 0, 0);
    write_record("what?.cd1", 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"),
              (std::vector<std::string>{"linked.cd1", "locked.cd1", "plain.cd1"}));
}

TEST(DirectorySearch, AttributeMarksReadOnlyFilesAndHasAZeroHighByte) {
    ScratchDir dir;
    write_record("locked.cd1", 0, 0, 0);
    write_record("open.cd1", 0, 0, 0);
    fs::permissions("locked.cd1", fs::perms::owner_read | fs::perms::group_read);
    for (auto [name, attribute] : {std::pair{"locked.cd1", 0x01}, std::pair{"open.cd1", 0x00}}) {
        DirEntry entry = sentinel_entry();
        ASSERT_EQ(find_first_entry(name, 0, entry), 0);
        EXPECT_EQ(entry.attribute, attribute) << name;
    }
}

TEST(DirectorySearch, ExactNameListsThatOneFile) {
    ScratchDir dir;
    for (const char* name : {"a.cd1", "a.cd2", "b.cd2"}) write_record(name, 0, 0, 0);
    DirEntry entry{};
    ASSERT_EQ(find_first_entry("a.cd2", 0, entry), 0);
    EXPECT_STREQ(entry.name, "a.cd2");
    EXPECT_NE(find_next_entry(entry), 0);
    EXPECT_STREQ(entry.name, "a.cd2");
}

TEST(DirectorySearch, EntryOwnNameAsPatternFillsAllFields) {
    ScratchDir dir;
    write_file("racer.cd3", std::string(37, 'x'));
    set_file_date("racer.cd3", 2003, 7, 4, 17, 42);
    fs::permissions("racer.cd3", fs::perms::owner_read);
    DirEntry entry = sentinel_entry();
    std::strcpy(entry.name, "racer.cd3");
    ASSERT_EQ(find_first_entry(entry.name, 0, entry), 0);
    EXPECT_STREQ(entry.name, "racer.cd3");
    EXPECT_EQ(entry.attribute, 0x01);
    EXPECT_EQ(entry.size, 37u);
    EXPECT_EQ(entry.date, dos_date(2003, 7, 4));
    EXPECT_EQ(entry.time, dos_time(17, 42, 0));
}

TEST(DirectorySearch, NewSearchReplacesTheOneUnderWay) {
    ScratchDir dir;
    for (const char* name : {"a.cd1", "b.cd1", "c.cd1", "x.cd2", "y.cd2"})
        write_record(name, 0, 0, 0);
    DirEntry entry{};
    ASSERT_EQ(find_first_entry("*.cd1", 0, entry), 0);
    ASSERT_EQ(find_first_entry("*.cd2", 0, entry), 0);
    EXPECT_STREQ(entry.name, "x.cd2");
    ASSERT_EQ(find_next_entry(entry), 0);
    EXPECT_STREQ(entry.name, "y.cd2");
    EXPECT_NE(find_next_entry(entry), 0);
}

TEST(DirectorySearch, PatternMatchesIgnoringCaseAndKeepsNamesAsHeld) {
    ScratchDir dir;
    for (const char* name : {"UP.CD1", "low.cd1", "Mix.Cd1", "other.cd10", "x.cd2", "cd1"})
        write_record(name, 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"), (std::vector<std::string>{"Mix.Cd1", "UP.CD1", "low.cd1"}));
    EXPECT_EQ(list_all("?p.*"), (std::vector<std::string>{"UP.CD1"}));
}

TEST(DirectorySearch, ListingIsInByteOrderOfTheNames) {
    ScratchDir dir;
    const std::vector<std::string> sorted{"Zed.cd1", "_under.cd1", "alpha.cd1", "beta.cd1",
                                          "\xc3\xa9t\xc3\xa9.cd1"};
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) write_record(*it, 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"), sorted);
}

TEST(DirectorySearch, ExactNameFallsBackToTheFirstEntryEqualIgnoringCase) {
    ScratchDir dir;
    write_record("alpha.cd2", 0, 0, 0);
    write_record("Alpha.cd2", 0, 0, 0);
    write_record("exact.cd2", 0, 0, 0);
    write_record("EXACT.CD2", 0, 0, 0);
    EXPECT_EQ(list_all("ALPHA.CD2"), std::vector<std::string>{"Alpha.cd2"});
    EXPECT_EQ(list_all("exact.cd2"), std::vector<std::string>{"exact.cd2"});
    EXPECT_EQ(list_all("EXACT.CD2"), std::vector<std::string>{"EXACT.CD2"});
    EXPECT_TRUE(list_all("alpha.cd3").empty());
    EXPECT_EQ(list_all("aLPHA.CD2"), std::vector<std::string>{"Alpha.cd2"});  // index now built
}

TEST(DirectorySearch, CaseFallbackSeesFilesRemovedAndAddedAfterAnEarlierLookUp) {
    ScratchDir dir;
    write_record("gone.cd2", 0, 0, 0);
    EXPECT_EQ(list_all("GONE.CD2"), std::vector<std::string>{"gone.cd2"});
    fs::remove("gone.cd2");
    EXPECT_TRUE(list_all("GONE.CD2").empty());
    write_record("later.cd2", 0, 0, 0);
    EXPECT_EQ(list_all("LATER.CD2"), std::vector<std::string>{"later.cd2"});
}

TEST(DirectorySearch, ExactNameAddedAfterACaseFallbackWinsFromTheNextListingOn) {
    ScratchDir dir;
    write_record("alpha.cd2", 0, 0, 0);
    EXPECT_EQ(list_all("ALPHA.CD2"), std::vector<std::string>{"alpha.cd2"});
    write_record("ALPHA.CD2", 0, 0, 0);
    list_all("*.cd1");
    EXPECT_EQ(list_all("ALPHA.CD2"), std::vector<std::string>{"ALPHA.CD2"});
    EXPECT_EQ(list_all("alpha.cd2"), std::vector<std::string>{"alpha.cd2"});
}

TEST(DirectorySearch, LongestNameIsKeptWhole) {
    ScratchDir dir;
    const std::string name = std::string(251, 'n') + ".cd1";
    write_record(name, 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{name});
}

TEST(DirectorySearch, SizeIsCappedAtFourGibibytesLessOne) {
    ScratchDir dir;
    write_record("huge.cd1", 0, 0, 0);
    ASSERT_EQ(truncate("huge.cd1", 4294967296LL + 5), 0);
    DirEntry entry{};
    ASSERT_EQ(find_first_entry("huge.cd1", 0, entry), 0);
    EXPECT_EQ(entry.size, 4294967295u);
}

struct DateCase {
    int year, month, day, hour, minute, second;
    uint16_t date, time;
};

TEST(DirectorySearch, LastWriteTimePacksAsLocalDosDateAndTime) {
    ScratchDir dir;
    const DateCase cases[] = {
        {1980, 1, 1, 0, 0, 0, dos_date(1980, 1, 1), dos_time(0, 0, 0)},
        {1999, 12, 31, 23, 59, 59, dos_date(1999, 12, 31), dos_time(23, 59, 58)},
        {2024, 2, 29, 13, 45, 31, dos_date(2024, 2, 29), dos_time(13, 45, 30)},
        {1979, 12, 31, 23, 59, 59, dos_date(1980, 1, 1), dos_time(0, 0, 0)},
        {1970, 1, 1, 0, 0, 0, dos_date(1980, 1, 1), dos_time(0, 0, 0)},
        {2107, 12, 31, 23, 59, 59, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {2108, 1, 1, 0, 0, 0, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
    };
    for (const DateCase& c : cases) {
        write_record("dated.cd1", 0, 0, 0);
        tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, "dated.cd1", times, 0), 0);
        DirEntry entry{};
        ASSERT_EQ(find_first_entry("dated.cd1", 0, entry), 0);
        EXPECT_EQ(entry.date, c.date) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(entry.time, c.time) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(DirectorySearch, DatesFollowTheLocalTimeZone) {
    ScratchDir dir;
    write_record("zone.cd1", 0, 0, 0);
    const time_t one_am = 315536400;  // 1980-01-01 01:00 UTC
    const timespec times[2] = {{one_am, 0}, {one_am, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "zone.cd1", times, 0), 0);
    DirEntry entry{};
    ASSERT_EQ(find_first_entry("zone.cd1", 0, entry), 0);
    EXPECT_EQ(entry.time, dos_time(1, 0, 0));
    setenv("TZ", "EST5", 1);
    tzset();
    ASSERT_EQ(find_first_entry("zone.cd1", 0, entry), 0);
    EXPECT_EQ(entry.date, dos_date(1980, 1, 1));  // 1979-12-31 20:00 there: clamped
    EXPECT_EQ(entry.time, dos_time(0, 0, 0));
    setenv("TZ", "JST-9", 1);
    tzset();
    ASSERT_EQ(find_first_entry("zone.cd1", 0, entry), 0);
    EXPECT_EQ(entry.date, dos_date(1980, 1, 1));
    EXPECT_EQ(entry.time, dos_time(10, 0, 0));
}

TEST(RecordFileOpen, ReadsRegularFilesOnly) {
    ScratchDir dir;
    write_file("short.cd1", "ROV");
    fs::create_directory("folder.cd1");
    ASSERT_EQ(mkfifo("pipe.cd1", 0600), 0);
    RecordFile file;
    ASSERT_EQ(file.open("short.cd1"), 0);
    char buffer[12] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer), "ROV");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    RecordFile other;
    EXPECT_EQ(other.open("folder.cd1"), -1);
    EXPECT_EQ(other.open("pipe.cd1"), -1);  // a FIFO without a writer must not block
    EXPECT_EQ(other.open("absent.cd1"), -1);
}

TEST(RecordFileOpen, FallsBackToTheNameIgnoringCaseAndClosesOnEveryPath) {
    ScratchDir dir;
    write_file("racer.cd2", "ROVA");
    ASSERT_EQ(mkfifo("pipe.cd1", 0600), 0);
    const int before = open_descriptor_count();
    {
        RecordFile file;
        ASSERT_EQ(file.open("RACER.CD2"), 0);
        char buffer[4];
        EXPECT_EQ(file.read(buffer, sizeof buffer), 4);
        ASSERT_EQ(file.open("Racer.cd2"), 0);  // answered by the index the first miss built
        EXPECT_EQ(file.read(buffer, sizeof buffer), 4);
        EXPECT_EQ(file.open("pipe.cd1"), -1);
    }
    EXPECT_EQ(open_descriptor_count(), before);
}

TEST(ConsoleWrite, WritesTheTextUnchangedAndAtOnce) {
    CapturedStdout capture;
    std::printf("buffered ");
    EXPECT_EQ(console_write("name.CD3"), 0);
    EXPECT_EQ(console_write(" open error."), 0);
    EXPECT_EQ(console_write(""), 0);
    std::fflush(stdout);
    EXPECT_EQ(capture.finish(), "name.CD3 open error.buffered ");
}
