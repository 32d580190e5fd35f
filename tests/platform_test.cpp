#include "platform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

TEST(DirectorySearch, ListsOnlyVisibleOrdinaryFiles) {
    ScratchDir dir;
    write_record("plain.cd1", 0, 0, 0);
    write_record(".hidden.cd1", 0, 0, 0);
    fs::create_directory("folder.cd1");
    write_record("locked.cd1", 0, 0, 0);
    fs::permissions("locked.cd1", fs::perms::owner_read);
    write_record("del\x7f.cd1", 0, 0, 0);
    write_record("next\xc2\x85line.cd1", 0, 0, 0);
    write_record("no-break\xc2\xa0space.cd1", 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"),
              (std::vector<std::string>{"locked.cd1", "no-break\xc2\xa0space.cd1", "plain.cd1"}));
}

#ifndef _WIN32
TEST(DirectorySearch, ListsRegularFilesAfterLinksAndNoControlOrWildcardNames) {
    ScratchDir dir;
    write_record("plain.cd1", 0, 0, 0);
    ASSERT_EQ(mkfifo("pipe.cd1", 0600), 0);
    fs::create_symlink("nowhere", "dangling.cd1");
    fs::create_symlink("plain.cd1", "linked.cd1");
    write_record("bell\a.cd1", 0, 0, 0);
    write_record("unit\x1f.cd1", 0, 0, 0);
    write_record("space\x20.cd1", 0, 0, 0);
    write_record("tilde~.cd1", 0, 0, 0);
    write_record("star*.cd1", 0, 0, 0);
    write_record("what?.cd1", 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"),
              (std::vector<std::string>{"linked.cd1", "plain.cd1", "space .cd1", "tilde~.cd1"}));
}
#else
TEST(DirectorySearch, ListsNoHiddenOrSystemFileAndNoNameOnlyAShortNameMatches) {
    ScratchDir dir;
    for (const char* name : {"plain.cd1", "secret.cd1", "system.cd1", "abc.cd1x", "space .cd1"})
        write_record(name, 0, 0, 0);
    mark_hidden("secret.cd1");
    mark_system("system.cd1");
    EXPECT_EQ(list_all("*.cd1"), (std::vector<std::string>{"plain.cd1", "space .cd1"}));
    EXPECT_TRUE(list_all("secret.cd1").empty());
}

TEST(DirectorySearch, NameThatIsNoValidUtf16IsNotListed) {
    ScratchDir dir;
    write_record("plain.cd1", 0, 0, 0);
    if (!write_unpaired_surrogate_record())
        GTEST_SKIP() << "this file system holds no name with an unpaired surrogate (Wine keeps "
                        "names in UTF-8)";
    EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{"plain.cd1"});
}

// Names a folder made elsewhere (a share, a copied disk, a Linux folder
// under Wine) can hold, which Win32 takes for a device, a path on another
// drive or a name cut at its trailing dot or space: each opens, and is
// described, as the very file listed; a name no call opens as itself is
// left out of the listing and noted, never opened as another file.
TEST(DirectorySearch, EachListedNameOpensAsTheFileItselfOrIsNotedAsUnopenable) {
    ScratchDir dir;
    // Made and removed by their Unix names: removed as Win32 takes them,
    // some would stay and others would remove another file.
    struct UnixFiles {
        std::vector<std::string> names;
        ~UnixFiles() {
            for (const std::string& name : names) remove_file_from_unix(name);
        }
    } made;
    const struct {
        const char* name;
        bool opens;  // false: no call opens it as itself
    } cases[] = {
        {"ANNA.cd1", true},          {"Z:ANNA.cd1", true},  {"C:ANNA.cd1", true},
        {"aux.cd1", true},           {"CON.cd1", true},     {"NUL.cd1", true},
        {"COM1.cd1", true},          {"lpt1.cd1", true},    {"PRN.cd1", true},
        {"CONIN$.cd1", true},        {"CONOUT$.cd1", true}, {"ANNA.cd1.", true},
        {"ANNA.cd1 ", true},         {"ANNA.cd1. .", true}, {"dot..cd1", true},
        {"   .cd1", true},           {"trail .cd1", true},  {"R\u202eL.cd1", true},
        {"e\u0301\u0301.cd1", true}, {"A<B.cd1", false},    {"A>B.cd1", false},
        {"A\"B.cd1", false},         {"A|B.cd1", false},
    };
    std::vector<std::string> listed, unopenable;
    int32_t ticks = 0;
    for (const auto& c : cases) {
        // A header of its own and a size of its own tell each file apart.
        ++ticks;
        const std::string bytes =
            record_header(0, 0, ticks) + std::string(static_cast<std::size_t>(ticks), 'x');
        if (!write_file_from_unix(c.name, bytes))
            GTEST_SKIP() << "only Wine makes files by their Unix names";
        made.names.push_back(c.name);
        const bool matches = std::string(c.name).ends_with(".cd1");
        if (matches) (c.opens ? listed : unopenable).push_back(c.name);
    }
    std::sort(listed.begin(), listed.end());
    std::sort(unopenable.begin(), unopenable.end());
    EXPECT_EQ(list_all("*.cd1"), listed);
    EXPECT_EQ(latest_left_out().unopenable, unopenable);
    ticks = 0;
    for (const auto& c : cases) {
        ++ticks;
        DirEntry entry{};
        RecordFile file;
        unsigned char header[HEADER_SIZE] = {};
        if (!c.opens) {
            EXPECT_NE(find_first_entry(c.name, 0, entry), 0) << c.name;
            EXPECT_EQ(file.open(c.name), -1) << c.name;
            continue;
        }
        ASSERT_EQ(find_first_entry(c.name, 0, entry), 0) << c.name;
        EXPECT_STREQ(entry.name, c.name);
        EXPECT_EQ(entry.size, HEADER_SIZE + static_cast<uint32_t>(ticks)) << c.name;
        ASSERT_EQ(file.open(c.name), 0) << c.name;
        ASSERT_EQ(file.read(header, HEADER_SIZE), static_cast<int32_t>(HEADER_SIZE)) << c.name;
        EXPECT_EQ(header[9], ticks) << c.name;
        ASSERT_EQ(file.describe(entry), 0) << c.name;
        EXPECT_EQ(entry.size, HEADER_SIZE + static_cast<uint32_t>(ticks)) << c.name;
    }
}
#endif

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

// Only a file system that tells letter case apart holds two spellings.
#ifndef _WIN32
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

// The first look-up after a listing tries the exact name before any case
// twin, even one that sorts ahead of it and is no regular file.
TEST(DirectorySearch, ExactNameWinsOverACaseTwinThatIsNoFile) {
    ScratchDir dir;
    write_season({"alpha", {1, 2, 3, 4, 5, 6, 7, 8}});
    fs::create_directory("ALPHA.CD1");
    fs::create_directory("ALPHA.CD2");
    EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{"alpha.cd1"});
    EXPECT_EQ(list_all("alpha.cd2"), std::vector<std::string>{"alpha.cd2"});
    RecordFile file;
    EXPECT_EQ(file.open("alpha.cd1"), 0);
}

// Once a miss has built the index, a spelling held in the folder is taken
// as spelled, though a twin sorts ahead of it and it is not all small
// letters: by the look-up of its date and by the open of the file.
TEST(DirectorySearch, CapitalisedNameIsTakenAsSpelledOnceTheIndexIsBuilt) {
    ScratchDir dir;
    const std::pair<const char*, int> twins[] = {{"BOB.cd3", 1}, {"Bob.cd3", 2}, {"bob.cd3", 3}};
    for (const auto& [name, ticks] : twins) {
        write_record(name, 0, 0, ticks);
        set_file_date(name, 2020 + ticks, 1, ticks);
    }
    list_all("*.cd1");
    EXPECT_TRUE(list_all("ALICE.CD3").empty());  // a miss: the index is built
    for (const auto& [name, ticks] : twins) {
        DirEntry entry{};
        ASSERT_EQ(find_first_entry(name, 0, entry), 0) << name;
        EXPECT_STREQ(entry.name, name);
        EXPECT_EQ(entry.date, dos_date(2020 + ticks, 1, ticks)) << name;
        RecordFile file;
        ASSERT_EQ(file.open(name), 0) << name;
        char header[12] = {};
        ASSERT_EQ(file.read(header, sizeof header), 12) << name;
        EXPECT_EQ(header[9], ticks) << name;
    }
}
#else
TEST(DirectorySearch, ExactNameFollowsTheFileSystemsOwnCaseRules) {
    ScratchDir dir;
    write_record("alpha.cd2", 0, 0, 0);
    write_record("\xc3\xa9t\xc3\xa9.cd2", 0, 0, 0);
    EXPECT_EQ(list_all("ALPHA.CD2"), std::vector<std::string>{"alpha.cd2"});
    EXPECT_EQ(list_all("\xc3\x89T\xc3\x89.CD2"), std::vector<std::string>{"\xc3\xa9t\xc3\xa9.cd2"});
    EXPECT_TRUE(list_all("alpha.cd3").empty());
}

// After a listing, an exact look-up still reads the file as it is now:
// its size and date, whether it has become hidden, a system file or a
// folder, and the spelling the folder holds for a name it was not given in.
TEST(DirectorySearch, ExactNameAfterAListingSeesTheFileAsItIsNow) {
    ScratchDir dir;
    for (const char* name : {"a.cd1", "a.cd2", "b.cd2", "c.cd2", "d.cd2", "e.cd2"})
        write_record(name, 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{"a.cd1"});
    write_file("a.cd2", std::string(40, 'x'));
    set_file_date("a.cd2", 2001, 2, 3, 4, 6);
    mark_hidden("b.cd2");
    mark_system("c.cd2");
    fs::remove("d.cd2");
    fs::create_directory("d.cd2");
    DirEntry entry{};
    ASSERT_EQ(find_first_entry("a.cd2", 0, entry), 0);
    EXPECT_STREQ(entry.name, "a.cd2");
    EXPECT_EQ(entry.size, 40u);
    EXPECT_EQ(entry.date, dos_date(2001, 2, 3));
    EXPECT_EQ(entry.time, dos_time(4, 6, 0));
    for (const char* name : {"b.cd2", "c.cd2", "d.cd2"})
        EXPECT_TRUE(list_all(name).empty()) << name;
    EXPECT_EQ(list_all("E.CD2"), std::vector<std::string>{"e.cd2"});
}

// The names a listing found are those of its folder: in another folder a
// name is found as that folder spells it.
TEST(DirectorySearch, ListedNamesServeOnlyTheFolderListed) {
    ScratchDir first;
    write_record("a.cd1", 0, 0, 0);
    write_record("bob.cd3", 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{"a.cd1"});
    ScratchDir second;
    write_record("BOB.CD3", 0, 0, 0);
    EXPECT_EQ(list_all("bob.cd3"), std::vector<std::string>{"BOB.CD3"});
}
#endif

// The season file's look-up reads the whole folder; a listing after it
// lists the folder it is in as that folder is now: another folder, or one
// changed since the look-up, is read anew.
TEST(DirectorySearch, AListingAfterTheSeasonFilesLookUpSeesTheFolderAsItIsNow) {
    ScratchDir first;
    write_record("a.cd1", 0, 0, 0);
    std::string text, reason;
    EXPECT_EQ(read_season_file("rovarank.ini", text, reason), 1);
    {
        ScratchDir second;
        write_record("b.cd1", 0, 0, 0);
        EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{"b.cd1"});
    }
    EXPECT_EQ(read_season_file("rovarank.ini", text, reason), 1);
    EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{"a.cd1"});
    EXPECT_EQ(read_season_file("rovarank.ini", text, reason), 1);
    write_record("c.cd1", 0, 0, 0);
    // The folder's clock may not have moved within the test's few
    // microseconds; its date set apart, the change must show.
    std::error_code ignored;
    fs::last_write_time(".", fs::file_time_type::clock::now() - std::chrono::hours(48), ignored);
    EXPECT_EQ(list_all("*.cd1"), (std::vector<std::string>{"a.cd1", "c.cd1"}));
}

TEST(DirectorySearch, LongestNameIsKeptWhole) {
    ScratchDir dir;
    const std::string name = std::string(251, 'n') + ".cd1";
    write_record(name, 0, 0, 0);
    EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{name});
}

#ifdef _WIN32
// 255 UTF-16 units of three UTF-8 bytes each, less the extension's.
TEST(DirectorySearch, LongestWindowsNameIsKeptWholeInUtf8) {
    ScratchDir dir;
    std::string name;
    for (int i = 0; i < 251; ++i) name += "\xe6\x97\xa5";
    name += ".cd1";
    write_record(name, 0, 0, 0);
    bool held_whole = false;
    for (const auto& item : fs::directory_iterator("."))
        held_whole = held_whole || item.path().filename() == utf8_path(name);
    if (!held_whole)
        GTEST_SKIP() << "this file system cuts a name of 757 UTF-8 bytes (Wine keeps names in a "
                        "Unix file system of 255 bytes a name)";
    EXPECT_EQ(list_all("*.cd1"), std::vector<std::string>{name});
}
#endif

TEST(DirectorySearch, SizeIsCappedAtFourGibibytesLessOne) {
    ScratchDir dir;
    write_record("huge.cd1", 0, 0, 0);
    fs::resize_file("huge.cd1", 4294967296LL + 5);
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
        {2107, 6, 30, 12, 0, 0, dos_date(2107, 6, 30), dos_time(12, 0, 0)},
        {2107, 12, 31, 23, 59, 59, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {2108, 1, 1, 0, 0, 0, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {3001, 6, 1, 0, 0, 0, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
    };
    for (const DateCase& c : cases) {
        write_record("dated.cd1", 0, 0, 0);
        set_file_time("dated.cd1", utc_seconds(c.year, c.month, c.day, c.hour, c.minute, c.second));
        DirEntry entry{};
        ASSERT_EQ(find_first_entry("dated.cd1", 0, entry), 0);
        EXPECT_EQ(entry.date, c.date) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(entry.time, c.time) << c.year << "-" << c.month << "-" << c.day;
    }
}

// A Windows process takes its zone when it starts; the end-to-end tests
// show it there.
#ifndef _WIN32
TEST(DirectorySearch, DatesFollowTheLocalTimeZone) {
    ScratchDir dir;
    write_record("zone.cd1", 0, 0, 0);
    set_file_time("zone.cd1", utc_seconds(1980, 1, 1, 1));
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
#endif

TEST(RecordFileOpen, ReadsRegularFilesOnly) {
    ScratchDir dir;
    write_file("short.cd1", "ROV");
    fs::create_directory("folder.cd1");
    RecordFile file;
    ASSERT_EQ(file.open("short.cd1"), 0);
    char buffer[12] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer), "ROV");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    RecordFile other;
    EXPECT_EQ(other.open("folder.cd1"), -1);
    EXPECT_EQ(other.open("absent.cd1"), -1);
}

// The open file describes itself as the listing described it, its name
// left alone, and still does once that name reaches another file.
TEST(RecordFileOpen, DescribesTheFileItOpenedWhateverItsNameReachesNow) {
    ScratchDir dir;
    write_file("racer.cd3", std::string(37, 'x'));
    set_file_date("racer.cd3", 2003, 7, 4, 17, 42);
    write_record("newer.cd3", 0, 0, 0);
    set_file_date("newer.cd3", 2011, 1, 2);
    fs::permissions("newer.cd3", fs::perms::owner_read);
    DirEntry listed{};
    ASSERT_EQ(find_first_entry("racer.cd3", 0, listed), 0);
    DirEntry described = sentinel_entry();
    {
        RecordFile file;
        EXPECT_EQ(file.describe(described), -1);
        EXPECT_TRUE(same_entry(described, sentinel_entry()));
        ASSERT_EQ(file.open("racer.cd3"), 0);
#ifndef _WIN32
        fs::rename("newer.cd3", "racer.cd3");
#else
        fs::remove("racer.cd3");  // Windows replaces no open file, and removes it once closed
#endif
        ASSERT_EQ(file.describe(described), 0);
    }
    EXPECT_STREQ(described.name, "untouched");
    EXPECT_EQ(described.attribute, 0);
    EXPECT_EQ(described.size, 37u);
    EXPECT_EQ(described.date, dos_date(2003, 7, 4));
    EXPECT_EQ(described.time, dos_time(17, 42, 0));
    EXPECT_EQ(described.time, listed.time);
#ifdef _WIN32
    fs::rename("newer.cd3", "racer.cd3");
#endif
    RecordFile newer;
    ASSERT_EQ(newer.open("racer.cd3"), 0);
    ASSERT_EQ(newer.describe(described), 0);
    EXPECT_EQ(described.attribute, 0x01);
    EXPECT_EQ(described.size, 12u);
    EXPECT_EQ(described.date, dos_date(2011, 1, 2));
}

#ifndef _WIN32
TEST(RecordFileOpen, FifoWithoutAWriterIsRefusedWithoutBlocking) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo("pipe.cd1", 0600), 0);
    RecordFile file;
    EXPECT_EQ(file.open("pipe.cd1"), -1);
}
#else
// By the Win32 rules device names open devices whatever their extension;
// by the full path they reach files only, and in a folder without such
// files none opens, and none may block the run.
TEST(RecordFileOpen, DeviceNamesAreRefusedWithoutBlocking) {
    ScratchDir dir;
    for (const char* name : {"NUL", "nul.cd1", "CON", "CON.cd2", "CONIN$", "AUX.cd3", "COM1.cd1"}) {
        RecordFile file;
        EXPECT_EQ(file.open(name), -1) << name;
    }
}
#endif

TEST(RecordFileOpen, FallsBackToTheNameIgnoringCaseAndClosesOnEveryPath) {
    ScratchDir dir;
    write_file("racer.cd2", "ROVA");
    fs::create_directory("folder.cd1");
    const int before = open_descriptor_count();
    {
        RecordFile file;
        ASSERT_EQ(file.open("RACER.CD2"), 0);
        char buffer[4];
        EXPECT_EQ(file.read(buffer, sizeof buffer), 4);
        ASSERT_EQ(file.open("Racer.cd2"), 0);  // on POSIX, through the index the first miss built
        EXPECT_EQ(file.read(buffer, sizeof buffer), 4);
        EXPECT_EQ(file.open("folder.cd1"), -1);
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
