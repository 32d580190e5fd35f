// The web page's platform file on the files handed over to it, as the
// page's script hands them.
#include "platform_web.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data_report.hpp"
#include "driver.hpp"
#include "options.hpp"
#include "platform.hpp"
#include "problems.hpp"
#include "record_files.hpp"

namespace {

constexpr CivilTime MAY_4_2024 = {2024, 5, 4, 10, 0, 0};

// A fresh folder of files, each with a record header unless head is given.
class WebFolder : public ::testing::Test {
protected:
    void SetUp() override { web_clear(); }
    void TearDown() override { web_clear(); }

    static void hand(const std::string& name, const std::string& head = record_header(2, 5, 7),
                     CivilTime modified = MAY_4_2024, uint64_t size = 0) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
        const uint64_t length = size != 0 ? size : head.size();
        ASSERT_EQ(web_add_file(
                      {name.c_str(), length, bytes, static_cast<int32_t>(head.size()), modified}),
                  0);
    }

    static void hand_unreadable(const std::string& name) {
        ASSERT_EQ(web_add_file({name.c_str(), 12, nullptr, -1, MAY_4_2024}), 0);
    }

    static std::string found(const char* name) {
        DirEntry entry{};
        return find_first_entry(name, 0, entry) == 0 ? entry.name : "";
    }
};

}  // namespace

TEST_F(WebFolder, ListsMatchingListableNamesInByteOrderWhateverTheOrderHandedOver) {
    for (const char* name : {"b.cd1", "B.CD1", "a.cd1", "a.cd2", ".hidden.cd1", "bell\a.cd1",
                             "star*.cd1", "Åsa.cd1", "notes.txt"})
        hand(name);
    const std::string longest = std::string(ENTRY_NAME_SIZE - 5, 'x') + ".cd1";
    hand(longest);
    hand("x" + longest);  // too long for an entry: left out, not cut
    EXPECT_EQ(list_all("*.cd1"),
              (std::vector<std::string>{"B.CD1", "a.cd1", "b.cd1", longest, "Åsa.cd1"}));
    EXPECT_EQ(list_all("?.CD2"), (std::vector<std::string>{"a.cd2"}));
    EXPECT_TRUE(list_all("*.cd3").empty());
}

TEST_F(WebFolder, ExactNameWinsElseTheFirstNameEqualIgnoringCaseInByteOrder) {
    for (const char* name :
         {"alpha.cd1", "ALPHA.CD2", "Alpha.cd2", "alpha.cd2", "Beta.CD3", "beta.Cd3", ".dot.cd1"})
        hand(name);
    struct Case {
        const char* wanted;
        const char* described;  // empty when none
        int16_t opened;
    };
    const Case cases[] = {
        {"alpha.cd2", "alpha.cd2", 0}, {"Alpha.cd2", "Alpha.cd2", 0}, {"ALPHA.cd2", "ALPHA.CD2", 0},
        {"aLpHa.Cd2", "ALPHA.CD2", 0}, {"BETA.cd3", "Beta.CD3", 0},   {"ALPHA.CD1", "alpha.cd1", 0},
        {"gamma.cd1", "", -1},         {".DOT.cd1", "", 0},  // held, but no name a listing may show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found(c.wanted), c.described) << c.wanted;
        RecordFile file;
        EXPECT_EQ(file.open(c.wanted), c.opened) << c.wanted;
    }
}

TEST_F(WebFolder, DescribesDateSizeAndAttributeAsTheSystemsDo) {
    hand("summer.cd1", record_header(1, 2, 3), {2024, 7, 15, 0, 30, 59});
    hand("early.cd1", record_header(1, 2, 3), {1979, 12, 31, 23, 59, 59});
    hand("late.cd1", record_header(1, 2, 3), {2108, 1, 1, 0, 0, 0});
    hand("huge.cd1", record_header(1, 2, 3), MAY_4_2024, 5'000'000'000);
    DirEntry entry{};
    ASSERT_EQ(find_first_entry("summer.cd1", 0, entry), 0);
    EXPECT_EQ(entry.date, (44 << 9) | (7 << 5) | 15);
    EXPECT_EQ(entry.time, (0 << 11) | (30 << 5) | 29);
    EXPECT_EQ(entry.size, 12u);
    EXPECT_EQ(entry.attribute, 0);
    ASSERT_EQ(find_first_entry("early.cd1", 0, entry), 0);
    EXPECT_EQ(entry.date, EARLIEST_DOS_STAMP.date);
    ASSERT_EQ(find_first_entry("late.cd1", 0, entry), 0);
    EXPECT_EQ(entry.date, LATEST_DOS_STAMP.date);
    EXPECT_EQ(entry.time, LATEST_DOS_STAMP.time);
    ASSERT_EQ(find_first_entry("huge.cd1", 0, entry), 0);
    EXPECT_EQ(entry.size, 4294967295u);
}

TEST_F(WebFolder, FileHandedOverAgainReplacesTheFirst) {
    hand("racer.cd1", record_header(1, 0, 0), MAY_4_2024);
    EXPECT_EQ(found("racer.cd1"), "racer.cd1");  // sorted once before the second hand-over
    hand("racer.cd1", "ROVA", {2001, 9, 8, 12, 0, 0});
    EXPECT_EQ(list_all("*.cd1"), (std::vector<std::string>{"racer.cd1"}));
    DirEntry entry{};
    ASSERT_EQ(find_first_entry("racer.cd1", 0, entry), 0);
    EXPECT_EQ(entry.size, 4u);
    EXPECT_EQ(entry.date, (21 << 9) | (9 << 5) | 8);
    RecordFile file;
    ASSERT_EQ(file.open("racer.cd1"), 0);
    char bytes[HEADER_SIZE];
    EXPECT_EQ(file.read(bytes, sizeof bytes), 4);
}

// An open file describes the file handed over when it was opened, as a
// listing described it, even once a file of its name is handed over again.
TEST_F(WebFolder, OpenFileDescribesTheFileItOpened) {
    hand("racer.cd1", record_header(1, 0, 0), {2003, 7, 4, 17, 42, 0}, 37);
    DirEntry listed{};
    ASSERT_EQ(find_first_entry("racer.cd1", 0, listed), 0);
    RecordFile file;
    DirEntry described{};
    std::strcpy(described.name, "untouched");
    EXPECT_EQ(file.describe(described), -1);
    ASSERT_EQ(file.open("racer.cd1"), 0);
    hand("racer.cd1", "ROVA", {2011, 1, 2, 12, 0, 0});
    ASSERT_EQ(file.describe(described), 0);
    EXPECT_STREQ(described.name, "untouched");
    EXPECT_EQ(described.date, listed.date);
    EXPECT_EQ(described.time, listed.time);
    EXPECT_EQ(described.size, 37u);
    EXPECT_EQ(described.attribute, 0);
    RecordFile again;
    ASSERT_EQ(again.open("racer.cd1"), 0);
    ASSERT_EQ(again.describe(described), 0);
    EXPECT_EQ(described.size, 4u);
}

TEST_F(WebFolder, RecordFilesReadTheirFirstBytesThenEndAndCloseOnEveryPath) {
    hand("long.cd1", std::string("ROVA\0\0\0\x01\x02\x03\x04\x05", 12), MAY_4_2024, 1 << 20);
    hand("short.cd1", "RO");
    hand("empty.cd1", "");
    hand_unreadable("locked.cd1");
    EXPECT_EQ(list_all("*.cd1"),
              (std::vector<std::string>{"empty.cd1", "locked.cd1", "long.cd1", "short.cd1"}));
    {
        RecordFile first, second;
        ASSERT_EQ(first.open("long.cd1"), 0);
        ASSERT_EQ(second.open("short.cd1"), 0);
        EXPECT_EQ(web_open_file_count(), 2u);
        char bytes[16] = {};
        EXPECT_EQ(first.read(bytes, 8), 8);
        EXPECT_EQ(std::memcmp(bytes, "ROVA\0\0\0\x01", 8), 0);
        EXPECT_EQ(second.read(bytes, sizeof bytes), 2);
        EXPECT_EQ(first.read(bytes, sizeof bytes), 4);  // the rest of what is held
        EXPECT_EQ(bytes[3], '\x05');
        EXPECT_EQ(first.read(bytes, sizeof bytes), 0);
        ASSERT_EQ(second.open("empty.cd1"), 0);  // the second's earlier file is closed
        EXPECT_EQ(web_open_file_count(), 2u);
        EXPECT_EQ(second.read(bytes, sizeof bytes), 0);
        EXPECT_EQ(second.open("locked.cd1"), -1);
        EXPECT_EQ(second.open("missing.cd1"), -1);
    }
    EXPECT_EQ(web_open_file_count(), 0u);
    RecordFile closed;
    char byte;
    EXPECT_EQ(closed.read(&byte, 1), -1);
}

TEST_F(WebFolder, RefusesAFileWithoutANameOrWithAHeadOutOfRange) {
    const unsigned char head[HEADER_SIZE] = {};
    EXPECT_EQ(web_add_file({"", 12, head, 12, MAY_4_2024}), -1);
    EXPECT_EQ(web_add_file({"x.cd1", 13, head, 13, MAY_4_2024}), -1);
    EXPECT_EQ(web_add_file({"x.cd1", 12, head, -3, MAY_4_2024}), -1);
    EXPECT_TRUE(list_all("*").empty());
}

TEST_F(WebFolder, ConsoleOutputIsKeptApartForThePageUntilCleared) {
    EXPECT_EQ(console_write("name.CD3"), 0);
    EXPECT_EQ(console_write(" open error."), 0);
    EXPECT_EQ(console_write(""), 0);
    EXPECT_STREQ(web_console_text(), "name.CD3 open error.");
    web_clear();
    EXPECT_STREQ(web_console_text(), "");
}

TEST_F(WebFolder, WholeRunGivesTheEntrantCountAndStatusThePageShows) {
    EXPECT_EQ(run_executable().exit_status, 1);
    EXPECT_STREQ(web_console_text(), "ROVA data not found.");
    web_clear();
    hand("solo.cd1", record_header(0, 0, 0));  // course 2 is found in another case
    for (const char* name :
         {"SOLO.cd2", "solo.cd3", "solo.cd4", "solo.cd5", "solo.cd6", "solo.cd7", "solo.cd8"})
        hand(name);
    const ProgramResult result = run_executable();
    EXPECT_EQ(result.entrants, 1);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_STREQ(web_console_text(), "");
}

// The page asks for the data formats too: their diagnostic is held for the
// data, and the console text the page shows for the text report stays empty.
TEST_F(WebFolder, DataRunsHoldTheirDiagnosticApartFromTheConsoleText) {
    hand("solo.cd1", record_header(0, 0, 0));
    MemoryStream out;
    auto table = std::make_unique<EntrantTable>();
    EXPECT_EQ(run_rankings_as_data(*table, out.get(), JSON_SINK), -1);
    EXPECT_STREQ(held_console_text(), "solo.cd2 open error.");
    EXPECT_STREQ(web_console_text(), "");
    EXPECT_EQ(out.text().substr(0, 35), "{\"courses\":[{\"course\":1,\"results\":[");
    EXPECT_EQ(run_rankings(*table, out.get()), -1);
    EXPECT_STREQ(web_console_text(), "solo.cd2 open error.");
}

// The page hands over the folder's season file apart from the record
// files; the runs with rules and the check then read it as the command does.
TEST_F(WebFolder, TheSeasonFileHandedOverSetsTheRulesOfTheRunAndTheCheck) {
    hand("solo.cd1", record_header(0, 0, 0));
    hand("solo.cd2");
    hand_unreadable("solo.cd3");
    const std::string ini = "missing = dns\nbest = 2\n";
    web_set_season_file(ini.data(), ini.size());
    Options options;
    RunRules run;
    ASSERT_EQ(settle_rules(options, run, stderr), 0);
    EXPECT_TRUE(run.in_force);
    EXPECT_EQ(run.rules.best, 2);
    auto table = std::make_unique<EntrantTable>();
    auto season = std::make_unique<SeasonTable>();
    auto files = std::make_unique<SeasonFiles>();
    MemoryStream out;
    SEASON_JSON_SINK.begin(out.get(), run.rules, *season);
    EXPECT_EQ(run_season(*table, *season, *files, run.rules, out.get(), SEASON_JSON_SINK), 1);
    examine_season(run.rules, *table, *season, *files);
    const ProblemScope scope{run.rules, *table, *season, *files, "."};
    SEASON_JSON_SINK.end(out.get(), {1, true, "", &scope});
    const std::string json = out.text();
    EXPECT_NE(json.find("\"rules\":{\"missing\":\"dns\",\"ties\":\"place\",\"points\":"
                        "\"design\",\"best\":2,\"tiebreak\":[]}"),
              std::string::npos);
    EXPECT_NE(json.find("{\"name\":\"solo\",\"course\":3,\"file\":\"solo.cd3\",\"problem\":"
                        "\"unreadable\",\"message\":\"cannot be opened: the browser could not "
                        "read it\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"counted\":[true,true,false,false,false,false,false,false]"),
              std::string::npos);
    web_set_season_file(nullptr, 0);
    ASSERT_EQ(settle_rules(options, run, stderr), 0);
    EXPECT_FALSE(run.in_force);
}

// Two spellings of the season file are a usage error naming both, as on
// the other systems; a season file handed over afterwards is read again.
TEST_F(WebFolder, TheSeasonFileUnderTwoSpellingsIsAUsageError) {
    hand("solo.cd1", record_header(0, 0, 0));
    web_set_season_spellings({"rovarank.ini", "ROVARANK.INI"});
    Options options;
    RunRules run;
    MemoryStream err;
    EXPECT_EQ(settle_rules(options, run, err.get()), -1);
    EXPECT_EQ(err.text(),
              "rovarank: rovarank.ini: found as both ROVARANK.INI and rovarank.ini\n"
              "Try 'rovarank --help'.\n");
    const std::string ini = "best = 2\n";
    web_set_season_file(ini.data(), ini.size());
    ASSERT_EQ(settle_rules(options, run, stderr), 0);
    EXPECT_EQ(run.rules.best, 2);
    web_set_season_file(nullptr, 0);
}

// A season file the program cannot take stops the run with the words the
// other systems give, whether it is too long or the browser could not
// read it; one of just the longest length is taken.
TEST_F(WebFolder, ASeasonFileTooLongOrUnreadableIsAUsageErrorInTheProgramsWords) {
    const std::string longest = "best = 2\n#" + std::string(65536 - 11, 'x') + "\n";
    ASSERT_EQ(longest.size(), 65536U);
    struct Case {
        const char* what;
        std::string text;
        bool readable;
        const char* message;
    };
    const Case cases[] = {
        {"longest", longest, true, ""},
        {"a byte too long", longest + "\n", true,
         "rovarank: rovarank.ini: longer than 65536 bytes\nTry 'rovarank --help'.\n"},
        {"unreadable", "", false,
         "rovarank: rovarank.ini: cannot be opened: the browser could not read it\n"
         "Try 'rovarank --help'.\n"},
    };
    for (const Case& c : cases) {
        if (c.readable)
            web_set_season_file(c.text.data(), c.text.size());
        else
            web_set_unreadable_season_file();
        Options options;
        RunRules run;
        MemoryStream err;
        EXPECT_EQ(settle_rules(options, run, err.get()), c.message[0] == '\0' ? 0 : -1) << c.what;
        EXPECT_EQ(err.text(), c.message) << c.what;
        if (c.message[0] == '\0') EXPECT_EQ(run.rules.best, 2) << c.what;
    }
    web_set_season_file(nullptr, 0);
}

// The page may hand files over by name before it reads them: a run opens
// each on a stand-in of a sound record, and names the files it opened so,
// once each, that the page reads those alone and runs again.
TEST_F(WebFolder, FilesNotReadYetOpenOnAStandInAndAreNamedOnceForThePageToRead) {
    std::vector<std::string> season;
    for (const char* name : {"ANNA", "BEA"}) {
        for (int course = 1; course <= 8; ++course)
            season.push_back(std::string(name) + ".cd" + std::to_string(course));
    }
    for (const std::string& name : season)
        ASSERT_EQ(web_add_file({name.c_str(), 12, nullptr, WEB_HEAD_NOT_READ, MAY_4_2024}), 0);
    ASSERT_EQ(web_add_file({"junk.cd2", 12, nullptr, WEB_HEAD_NOT_READ, MAY_4_2024}), 0);
    ASSERT_EQ(web_add_file({"tiny.cd3", 0, nullptr, WEB_HEAD_NOT_READ, {}}), 0);
    {
        RecordFile tiny;
        ASSERT_EQ(tiny.open("TINY.cd3"), 0);
        char bytes[16] = {};
        EXPECT_EQ(tiny.read(bytes, sizeof bytes), 12);
        EXPECT_EQ(std::memcmp(bytes, "ROVA\0\0\0\0\0\0\0\0", 12), 0);
        ASSERT_EQ(tiny.open("tiny.cd3"), 0);
    }
    ASSERT_EQ(web_wanted_count(), 1u);
    EXPECT_STREQ(web_wanted_name(0), "tiny.cd3");
    EXPECT_EQ(web_wanted_name(1), nullptr);
    web_clear_wanted();
    run_executable();
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i < web_wanted_count(); ++i) wanted.push_back(web_wanted_name(i));
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(wanted, season);
    for (const std::string& name : season) hand(name, record_header(1, 2, 3));
    web_clear_wanted();
    web_clear_console();
    const ProgramResult result = run_executable();
    EXPECT_EQ(web_wanted_count(), 0u);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.entrants, 2);
    EXPECT_STREQ(web_console_text(), "");
}

// The folder's entrants.csv and adjustments.csv, each in any letter case
// among the spellings of both, and a file named by its path are read whole from what the page
// handed over, with the other systems' words for a list that cannot be had; a file not handed over
// yet is named, once, for the page to read.  (The list's limit is the page's test: a 16 MiB module
// memory outlives Node's WASI at its exit.)
TEST_F(WebFolder, FilesReadWholeComeFromThePageWithTheOtherSystemsWords) {
    struct Case {
        const char* what;
        std::vector<std::string> spellings;
        WebTextState state;
        std::string bytes;
        int16_t got;
        const char* reason;
        const char* file = ENTRANT_LIST_FILE;  // the one read: its spellings among the others
    };
    const Case cases[] = {
        {"none", {}, WebTextState::readable, "", 1, ""},
        {"corrections, no list", {"adjustments.csv"}, WebTextState::readable, "entrant\n", 1, ""},
        {"a list, no corrections",
         {"entrants.csv"},
         WebTextState::readable,
         "file\n",
         1,
         "",
         ADJUSTMENTS_FILE},
        {"corrections beside two lists",
         {"entrants.csv", "Adjustments.CSV", "ENTRANTS.CSV"},
         WebTextState::readable,
         "entrant\n",
         0,
         "",
         ADJUSTMENTS_FILE},
        {"two spellings of corrections",
         {"adjustments.csv", "entrants.csv", "ADJUSTMENTS.CSV"},
         WebTextState::readable,
         "",
         -1,
         "found as both ADJUSTMENTS.CSV and adjustments.csv",
         ADJUSTMENTS_FILE},
        {"one spelling", {"Entrants.CSV"}, WebTextState::readable, "file\nASTRID\n", 0, ""},
        {"unreadable",
         {"ENTRANTS.csv"},
         WebTextState::unreadable,
         "",
         -1,
         "cannot be read: the browser could not read it"},
        {"gone", {"entrants.csv"}, WebTextState::absent, "", 1, ""},
        {"two spellings",
         {"entrants.csv", "ENTRANTS.CSV"},
         WebTextState::readable,
         "",
         -1,
         "found as both ENTRANTS.CSV and entrants.csv"},
    };
    for (const Case& c : cases) {
        web_clear();
        web_set_list_spellings(c.spellings);
        for (const std::string& name : c.spellings) {
            std::memcpy(web_text_buffer(c.bytes.size()), c.bytes.data(), c.bytes.size());
            web_add_text_file(name.c_str(), c.state);
        }
        std::string text;
        std::string reason;
        EXPECT_EQ(read_folder_list(c.file, text, reason), c.got) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        if (c.got == 0) EXPECT_EQ(text, c.bytes) << c.what;
        EXPECT_EQ(web_wanted_text_count(), 0u) << c.what;
    }
    web_clear();
    web_set_list_spellings({"Entrants.CSV"});
    std::string text;
    std::string reason;
    EXPECT_EQ(read_folder_list(ENTRANT_LIST_FILE, text, reason), 1);
    EXPECT_EQ(read_text_file("lists/2026.csv", LIST_FILE_LIMIT, text, reason), 1);
    EXPECT_EQ(read_folder_list(ENTRANT_LIST_FILE, text, reason), 1);
    ASSERT_EQ(web_wanted_text_count(), 2u);
    EXPECT_STREQ(web_wanted_text_name(0), "Entrants.CSV");
    EXPECT_STREQ(web_wanted_text_name(1), "lists/2026.csv");
    EXPECT_EQ(web_wanted_text_name(2), nullptr);
    const std::string list = "file;name\nASTRID;Astrid Berg\n";
    std::memcpy(web_text_buffer(list.size()), list.data(), list.size());
    web_add_text_file("Entrants.CSV", WebTextState::readable);
    web_clear_wanted();
    EXPECT_EQ(read_folder_list(ENTRANT_LIST_FILE, text, reason), 0);
    EXPECT_EQ(text, list);
    EXPECT_EQ(read_text_file("entrants.csv", LIST_FILE_LIMIT, text, reason), 1);
    EXPECT_EQ(web_wanted_count() + web_wanted_text_count(), 1u);
}
