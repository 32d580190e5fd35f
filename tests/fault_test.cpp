/*
 * Checks what the report says when course files change, vanish or turn out to be no regular files
 * at different moments of a run. Some tests take the steps themselves, discovering, loading,
 * ordering and printing, and change a file between two of them; others prepare a folder and run
 * the whole program on it. Expected output often comes from an undisturbed run over the same
 * entrants, so both runs must be given the same records. Each case works in a fresh scratch
 * folder, and files are named relative to it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data_report.hpp"
#include "driver.hpp"
#include "ranking.hpp"
#include "record_files.hpp"
#include "records.hpp"
#include "report.hpp"
#include "rules.hpp"
#include "season.hpp"
#include "season_report.hpp"
#include "sink.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// A finished run: its status, the console and the report it wrote.
struct SteppedRun {
    // The number of entrants found, or -1 when discovery or a load failed.
    int16_t status;
    std::string console;
    std::string report;
};

// Runs the season of the working directory course by course, as the
// driver does, calling disturb just before course disturbed_course loads.
SteppedRun run_disturbed(int16_t disturbed_course, const std::function<void()>& disturb) {
    // With disturbed_course -1 the disturbance never runs, as courses count from 0. A failed load
    // leaves the loop at once, so the report keeps the tables printed before it and gets neither
    // this course's table nor the total.
    auto table = std::make_unique<EntrantTable>();
    MemoryStream out;
    // Capturing starts before discovery, so messages from discovery and from loading both end up
    // in the console text.
    CapturedStdout console;
    int16_t status = discover_entrants(*table);
    RankOrder order;
    for (int16_t course = 0; status != -1 && course < COURSE_COUNT; ++course) {
        // By now discovery has listed the file and the earlier courses have been printed, so the
        // fault can be noticed only by this load.
        if (course == disturbed_course) disturb();
        if (load_course(*table, course) != 0) {
            status = -1;
            break;
        }
        // The same order object is filled again for each course and for the total, so it has to be
        // computed after the load and before the table that uses it.
        order_course(*table, order);
        print_course_report(out.get(), *table, course, order);
    }
    if (status != -1) {
        order_total(*table, order);
        print_total_report(out.get(), *table, order);
    }
    return {status, console.finish(), out.text()};
}

// The ranks change between courses: able wins course 1 with 10 against 11, baker wins course 2
// with 19 against 20. Baker's course 1 is dated 10 March 2023 and its course 2 the day after, so a
// row taken from the wrong course shows in rank, time and date.
void write_two_entrants() {
    write_season({"able", {10, 20, 30, 40, 50, 60, 70, 80}});
    write_season({"baker", {11, 19, 29, 41, 51, 61, 71, 81}, 2023, 3, 10});
}

// The report up to the table of course (0 to 8; 8 keeps it whole).
std::string tables_before(const std::string& report, int course) {
    if (course == COURSE_COUNT) return report;
    // The headings count from 1 and course from 0: for course 2 the cut falls before "COURSE 3",
    // leaving two tables. For course 0 nothing is left, as in a run that stopped before its first
    // table.
    const std::size_t end = report.find("\nCOURSE " + std::to_string(course + 1) + "\n");
    return end == std::string::npos ? report : report.substr(0, end);
}

// Ways a course file can change behind the program's back.
void remove_file(const char* name) {
    fs::remove(name);
}
// The file has to go first, since a directory cannot be created under a name that a file holds.
void make_directory(const char* name) {
    fs::remove(name);
    fs::create_directory(name);
}
#ifndef _WIN32
// Opening a FIFO for reading normally blocks until some process opens it for writing, so a reader
// that did not look at the file's type first would hang here.
void make_fifo(const char* name) {
    fs::remove(name);
    ASSERT_EQ(mkfifo(name, 0600), 0);
}
#endif
// The file still opens, but there is nothing in it to read, so the message is a read error and not
// an open error.
void make_empty(const char* name) {
    write_file(name, "");
}
// The first four bytes differ from ROVA in the last letter alone, so the mark has to be compared
// in full.
void make_foreign(const char* name) {
    write_file(name, "ROVB and then some");
}

// The file's suffix counts courses from 1 and course counts from 0, so baker.cd3 goes with 2. A
// mismatch would change the file at the wrong moment, after it was read or long before.
struct Disturbance {
    const char* file;
    int16_t course;  // loaded just after the change
    void (*change)(const char*);
    // The whole console text, compared for equality, so a second message or a line feed would fail
    // the test.
    const char* console;
};

// Each kind of change is made once to a course 1 file, where no table has been printed yet, and
// once to a later course, where earlier tables must survive.
const Disturbance DISTURBANCES[] = {
    {"baker.cd1", 0, remove_file, "baker.cd1 open error."},
    {"able.cd1", 0, make_directory, "able.cd1 open error."},
#ifndef _WIN32
    {"baker.cd1", 0, make_fifo, "baker.cd1 open error."},
#endif
    {"able.cd1", 0, make_empty, "able.cd1 read error."},
    {"baker.cd1", 0, make_foreign, "baker.cd1 is not ROVA data."},
    {"baker.cd3", 2, remove_file, "baker.cd3 open error."},
    {"able.cd5", 4, make_directory, "able.cd5 open error."},
#ifndef _WIN32
    {"baker.cd8", 7, make_fifo, "baker.cd8 open error."},
#endif
    {"able.cd6", 5, make_empty, "able.cd6 read error."},
    {"baker.cd4", 3, make_foreign, "baker.cd4 is not ROVA data."},
};

// Finds the first row with the name, or gives an empty string. To reach a later table the caller
// passes the report from that table on.
std::string row_of(const std::string& report, const std::string& name) {
    const std::size_t at = report.find("  " + name + " ");
    if (at == std::string::npos) return "";
    // If no line feed comes before the name, rfind gives npos and adding 1 wraps to 0, the start
    // of the report.
    const std::size_t start = report.rfind('\n', at) + 1;
    return report.substr(start, report.find('\n', at) - start);
}

// Gives the program's output for the current folder, to be used as the expected text. The status
// is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
std::string clean_report() {
    const RunResult run = run_program(fs::current_path().string());
    EXPECT_EQ(run.status, 0);
    return run.out;
}

// The owner keeps the right to read the folder, needed to list it, and the right to search it,
// needed to open files in it; what goes is the right to write.
void make_read_only(const std::string& dir) {
    for (const auto& item : fs::directory_iterator(dir))
        fs::permissions(item.path(), fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
}

}  // namespace

TEST(FaultAfterDiscovery, StopsAtTheChangedFileWithTheEarlierTablesIntact) {
    std::string undisturbed;
    {
        ScratchDir dir;
        write_two_entrants();
        // No course is -1, so the empty function is never called and this is the plain run whose
        // tables the disturbed ones are cut from.
        const SteppedRun run = run_disturbed(-1, [] {});
        ASSERT_EQ(run.status, 2);
        ASSERT_EQ(run.console, "");
        undisturbed = run.report;
    }
    for (const Disturbance& d : DISTURBANCES) {
        ScratchDir dir;
        write_two_entrants();
        // The change spoils the folder, so each disturbance gets its own. With baker.cd3 removed
        // at course 2, the report must equal the first two tables of the undisturbed one.
        const SteppedRun run = run_disturbed(d.course, [&] { d.change(d.file); });
        EXPECT_EQ(run.status, -1) << d.console;
        EXPECT_EQ(run.console, d.console);
        EXPECT_EQ(run.report, tables_before(undisturbed, d.course)) << d.console;
    }
}

// The new file differs from the old one in content and in date, so a row that looked at the folder
// again when being written would show 12/31/99.
void replace_file(const char* name) {
    fs::remove(name);
    write_record(name, 0, 0, 3);
    set_file_date(name, 1999, 12, 31);
}

// A course file replaced, removed or made something else after it was read
// and before its row is written: the row keeps the time and the date of
// the file read, in every format, never another version's date or the
// previous course's.
TEST(FaultAfterLoad, RowKeepsTheDateOfTheFileThatWasRead) {
#ifndef _WIN32
    const auto changes = {replace_file, remove_file, make_directory, make_fifo};
#else
    const auto changes = {replace_file, remove_file, make_directory};  // Windows has no FIFO
#endif
    const struct {
        const ReportSink* sink;
        // A part of the output, looked for and not compared as a whole. Each format writes the
        // quote in the time its own way: plain in text, with a backslash in JSON, doubled in CSV.
        // Baker's 2 points here and 3 so far mean that course 1 gave 1.
        const char* baker_row;
    } formats[] = {
        {&TEXT_SINK, "     1  baker      0'01\"36  03/11/23\n"},
        {&JSON_SINK,
         "\"name\":\"baker\",\"time\":\"0'01\\\"36\",\"ticks\":19,\"points\":2,"
         "\"points_so_far\":3,\"date\":\"2023-03-11\"}"},
        {&CSV_SINK, "2,1,baker,\"0'01\"\"36\",19,2,2023-03-11\r\n"},
    };
    for (auto change : changes) {
        for (const auto& format : formats) {
            ScratchDir dir;
            write_two_entrants();
            auto table = std::make_unique<EntrantTable>();
            ASSERT_EQ(discover_entrants(*table), 2);
            RankOrder order;
            MemoryStream first, second;
            ASSERT_EQ(load_course(*table, 0), 0);
            order_course(*table, order);
            // Course 1 is printed first so that its date, 03/10/23, has been in use and would show
            // if it were carried over into course 2.
            print_course_report(first.get(), *table, 0, order);
            ASSERT_EQ(load_course(*table, 1), 0);
            // The change has to come after the load, which must still find the real file, and
            // before the table is written.
            change("baker.cd2");
            order_course(*table, order);
            format.sink->course(second.get(), *table, 1, order);
            EXPECT_EQ(row_of(first.text(), "baker"), "     2  baker      0'00\"79  03/10/23");
            EXPECT_NE(second.text().find(format.baker_row), std::string::npos) << second.text();
        }
    }
}

// The run with rules, disturbed through its writer: the table of course 2
// is written just after baker.cd2 was replaced or removed, and still shows
// the time and the date of the file read.
TEST(FaultAfterLoad, ARunWithRulesKeepsTheDateOfTheFileThatWasRead) {
    // The lambda below captures nothing and can use this variable only because it is static; the
    // loop sets it before each run.
    static void (*change)(const char*) = nullptr;
    // A copy, so replacing its course function leaves SEASON_TEXT_SINK as it was, and the
    // replacement can still call the original.
    SeasonSink disturbing = SEASON_TEXT_SINK;
    disturbing.course = [](std::FILE* out, EntrantTable& table, const SeasonTable& season,
                           int16_t course, const RankOrder& order) {
        // Course 1 here is the one headed COURSE 2. Its writer is called once the course is
        // loaded, so changing the file first thing puts the change between load and row.
        if (course == 1) change("baker.cd2");
        SEASON_TEXT_SINK.course(out, table, season, course, order);
    };
    for (auto each : {replace_file, remove_file}) {
        change = each;
        ScratchDir dir;
        write_two_entrants();
        auto table = std::make_unique<EntrantTable>();
        auto season = std::make_unique<SeasonTable>();
        auto files = std::make_unique<SeasonFiles>();
        Rules rules;
        rules.missing = MissingRule::dns;
        MemoryStream out;
        ASSERT_EQ(run_season(*table, *season, *files, rules, out.get(), disturbing), 2);
        const std::string report = out.text();
        // Both courses have a baker row and row_of takes the first, so the report is cut at this
        // heading to reach the second course's row. The uncut report gives the first course's.
        const std::size_t course_2 = report.find("\nCOURSE 2\n");
        ASSERT_NE(course_2, std::string::npos) << report;
        EXPECT_EQ(row_of(report.substr(course_2), "baker"),
                  "     1  baker      0'01\"36  03/11/23");
        EXPECT_EQ(row_of(report, "baker"), "     2  baker      0'00\"79  03/10/23");
    }
}

TEST(FaultEndToEnd, CourseFileThatIsNoRegularFileStopsTheRunWithoutHanging) {
    // Windows has no FIFO, and its links need a privilege users lack.
    const std::function<void()> makers[] = {
        [] { fs::create_directory("baker.cd3"); },
#ifndef _WIN32
        [] { ASSERT_EQ(mkfifo("baker.cd3", 0600), 0); },
        [] { fs::create_symlink("nowhere.cd3", "baker.cd3"); },
        [] { fs::create_symlink(".", "baker.cd3"); },
        [] { fs::create_symlink("baker.cd3", "baker.cd3"); },
        [] { fs::create_symlink("/dev/zero", "baker.cd3"); },
#endif
    };
    std::string expected;
    {
        ScratchDir dir;
        write_two_entrants();
        // The message comes before the tables in the expected output, although courses 1 and 2 are
        // intact and their tables are printed.
        expected = "baker.cd3 open error." + tables_before(clean_report(), 2);
    }
    for (const auto& make : makers) {
        ScratchDir dir;
        write_two_entrants();
        // The name must be free, or creating a directory, FIFO or link under it would fail.
        fs::remove("baker.cd3");
        make();
        const RunResult run = run_program(dir.path());
        EXPECT_EQ(run.status, 1);  // -1 would mean killed after hanging
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, "");
    }
}

// Whatever a course file's name reaches that is no regular file gives one
// problem, in the same words on every system; such a file alone, and a
// dangling link (which reaches nothing), makes no entrant.
TEST(FaultEndToEnd, CourseFileThatIsNoRegularFileIsSaidSoByTheRules) {
    const struct {
        const char* what;
        std::function<void()> make;
        // The one problem line expected. A dangling link reads as a missing file, the others as
        // something that is not a regular file.
        const char* line;
    } cases[] = {
        {"folder", [] { fs::create_directory("baker.cd3"); }, "baker.cd3: not a regular file\n"},
#ifndef _WIN32
        {"FIFO", [] { ASSERT_EQ(mkfifo("baker.cd3", 0600), 0); },
         "baker.cd3: not a regular file\n"},
        {"device", [] { fs::create_symlink("/dev/zero", "baker.cd3"); },
         "baker.cd3: not a regular file\n"},
        {"link loop", [] { fs::create_symlink("baker.cd3", "baker.cd3"); },
         "baker.cd3: not a regular file\n"},
        {"dangling link", [] { fs::create_symlink("nowhere.cd3", "baker.cd3"); },
         "baker: no course 3 file (baker.cd3)\n"},
#endif
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_two_entrants();
        fs::remove("baker.cd3");
        c.make();
#ifndef _WIN32
        // These names look like course files but reach no regular file. None may add an entrant or
        // a problem, so the count below stays at 1 problem and 2 entrants.
        ASSERT_EQ(mkfifo("piped.cd1", 0600), 0);
        fs::create_symlink("/dev/null", "device.cd1");
        fs::create_symlink("nowhere.cd2", "ghost.cd2");
        fs::create_symlink("loop.cd4", "loop.cd4");
#endif
        fs::create_directory("folder.cd1");
        // The outcome is the same under both rules: dns does not turn the bad course 3 file into
        // an accepted absence.
        for (const char* rule : {"--missing=stop", "--missing=dns"}) {
            const RunResult check = run_program(".", {"--check", rule});
            EXPECT_EQ(check.status, 1) << c.what << rule;
            EXPECT_EQ(check.out, std::string(c.line) + "1 problem; 2 entrants\n") << c.what << rule;
        }
    }
}

TEST(FaultEndToEnd, SymlinkedEntrantIsListedAndDanglingLoopingOrFolderLinksAreNot) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links on Windows need a privilege ordinary users lack";
#endif
    // The links below point into this folder, so it must outlive the run; being declared first, it
    // is destroyed last.
    ScratchDir elsewhere;
    write_season({"carol", {5, 6, 7, 8, 9, 10, 11, 12}, 2022, 8, 1});
    std::string expected;
    {
        ScratchDir dir;
        write_two_entrants();
        write_season({"carol", {5, 6, 7, 8, 9, 10, 11, 12}, 2022, 8, 1});
        expected = clean_report();
    }
    ScratchDir dir;
    write_two_entrants();
    for (int course = 1; course <= 8; ++course) {
        const std::string name = "carol.cd" + std::to_string(course);
        fs::create_symlink(elsewhere.path() + "/" + name, name);
    }
    // Ghost, hollow and loop have good files for courses 2 to 8 and just their course 1 name
    // spoilt, so it is the course 1 file that decides whether an entrant is listed.
    write_season({"ghost", {1, 1, 1, 1, 1, 1, 1, 1}});
    fs::remove("ghost.cd1");
    fs::create_symlink(elsewhere.path() + "/nothing.cd1", "ghost.cd1");
    write_season({"hollow", {1, 1, 1, 1, 1, 1, 1, 1}});
    fs::remove("hollow.cd1");
    fs::create_symlink(elsewhere.path(), "hollow.cd1");
    write_season({"loop", {1, 1, 1, 1, 1, 1, 1, 1}});
    fs::remove("loop.cd1");
    fs::create_symlink("loop.cd1", "loop.cd1");
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    // The date is that of the file the link leads to, 1 August 2022, and not of the link, which
    // was made a moment ago.
    EXPECT_NE(run.out.find("  carol      0'00\"36  08/01/22\n"), std::string::npos);
}

TEST(FaultEndToEnd, ReadOnlyFilesInAReadOnlyFolderAreListedAndRead) {
    ScratchDir dir;
    write_two_entrants();
    write_season({"MIXED", {3, 3, 3, 3, 3, 3, 3, 3}});
    fs::rename("MIXED.cd1", "MIXED.CD1");  // later courses found ignoring case
    // The expected report is taken while the folder is still writable, so that the rights are the
    // one difference between the two runs.
    const std::string expected = clean_report();
    // Without this check the test would also pass if MIXED were missing from both reports.
    ASSERT_NE(expected.find("  MIXED  "), std::string::npos);
    make_read_only(dir.path());
    const RunResult run = run_program(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST(FaultEndToEnd, TenThousandUnrelatedFilesChangeNothing) {
    ScratchDir dir;
    write_two_entrants();
    write_season({"MIXED", {3, 3, 3, 3, 3, 3, 3, 3}});
    fs::rename("MIXED.cd1", "MIXED.CD1");
    const std::string expected = clean_report();
    // Near misses of the pattern and of the course names among the noise.
    const char* const forms[] = {"noise%05d.txt", "n%05d.cd10", "n%05d.cd1.bak", ".n%05d.cd1",
                                 "N%05d.CD2"};
    // Each of the five forms gets 2000 names, and as 2 and 5 share no factor, half of each form's
    // files hold a record header and half a single x. Names such as N00004.CD2 fit a course file
    // but have no course 1 file beside them, so they make no entrant.
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, forms[i % 5], i);
        write_file(name, i % 2 ? record_header(0, 0, 1) : "x");
    }
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = run_program(dir.path());
    // Used only in the check that Windows builds leave out, where it would otherwise draw a
    // warning.
    [[maybe_unused]] const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    // Under Wine each look-up ignoring case reads the whole folder, so the
    // bound would say nothing about Windows.
#ifndef _WIN32
    EXPECT_LT(elapsed, std::chrono::seconds(10));
#endif
}
