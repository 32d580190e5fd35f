#include "driver.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data_report.hpp"
#include "options.hpp"
#include "platform.hpp"
#include "record_files.hpp"

namespace {

std::vector<std::string> entrant_names(const EntrantTable& table) {
    std::vector<std::string> names;
    for (int i = 0; i < table.count; ++i) names.emplace_back(table.entries[i].name);
    return names;
}

// What a run of the request that arguments make wrote to standard output,
// and its exit status; text, when given, is written beside the data.
struct RequestRun {
    int status;
    std::string out;
};

RequestRun run_arguments(const std::vector<const char*>& arguments, TextBeside text = {},
                         const EntrantList* list = nullptr) {
    Options options;
    EXPECT_EQ(
        parse_options(static_cast<int>(arguments.size()), arguments.data(), false, options, stderr),
        0);
    RunRequest request{options.format, options.check, {}, ".", false, text};
    EXPECT_EQ(settle_rules(options, request.rules, stderr), 0);
    if (list != nullptr) {
        request.list = list;
        request.rules.in_force = true;
    }
    CapturedStdout out;
    const int status = run_request(request).exit_status;
    return {status, out.finish()};
}

}  // namespace

TEST(DiscoverEntrants, KeepsAcceptedFilesWithoutGapsAndZeroesTheirPoints) {
    ScratchDir dir;
    write_record("a.cd1", 0, 0, 0);
    write_file("b.cd1", "not a record");
    write_record("c.cd1", 0, 0, 0);
    write_file("d.cd1", "");
    auto table = std::make_unique<EntrantTable>();
    table->points[0] = table->points[1] = 77;
    CapturedStdout capture;
    EXPECT_EQ(discover_entrants(*table), 2);
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(entrant_names(*table), (std::vector<std::string>{"a.cd1", "c.cd1"}));
    EXPECT_EQ(table->points[0], 0);
    EXPECT_EQ(table->points[1], 0);
}

TEST(DiscoverEntrants, TakesAtMostTheFirstFiveHundredTwelveInListingOrder) {
    for (int files : {512, 600}) {
        ScratchDir dir;
        write_file("0000.cd1", "junk");  // rejected ahead of the first acceptance
        for (int i = 1; i <= files; ++i) write_record(std::to_string(1000 + i) + ".cd1", 0, 0, 0);
        auto table = std::make_unique<EntrantTable>();
        EXPECT_EQ(discover_entrants(*table), MAX_ENTRANTS) << files;
        EXPECT_STREQ(table->entries[0].name, "1001.cd1");
        EXPECT_STREQ(table->entries[511].name, "1512.cd1");
    }
}

TEST(DiscoverEntrants, WithoutAnAcceptableFileSaysSoAndFails) {
    for (bool with_bad_files : {false, true}) {
        ScratchDir dir;
        write_record("elsewhere.cd2", 0, 0, 0);
        if (with_bad_files) {
            write_file("empty.cd1", "");
            write_file("wrong.cd1", "ROVB");
            make_directory("folder.cd1");
        }
        auto table = std::make_unique<EntrantTable>();
        CapturedStdout capture;
        EXPECT_EQ(discover_entrants(*table), -1);
        EXPECT_EQ(capture.finish(), "ROVA data not found.");
        EXPECT_EQ(table->count, 0);
    }
}

// The exact bytes of both data formats on a run that stops on course 2,
// with a tie on course 1 and a name that CSV must quote (a quote in a name
// is tested with the command, since Windows names cannot hold one).
TEST(RunRankingsAsData, WritesTheCoursesRankedAndTheDiagnosticThatStoppedTheRun) {
    ScratchDir dir;
    write_season({"able", {19, 30, 30, 30, 30, 30, 30, 30}, 2024, 5, 1});
    write_season({"b,c", {19, 30, 30, 30, 30, 30, 30, 30}, 2107, 12, 31});
    write_file("able.cd2", "");
    auto table = std::make_unique<EntrantTable>();
    table->count = 7;  // a count of an earlier run must not show through
    const std::string course_1_json =
        "{\"course\":1,\"results\":["
        "{\"rank\":1,\"entrant\":0,\"name\":\"able\",\"time\":\"0'01\\\"36\",\"ticks\":19,"
        "\"points\":2,\"points_so_far\":2,\"date\":\"2024-05-01\"},"
        "{\"rank\":1,\"entrant\":1,\"name\":\"b,c\",\"time\":\"0'01\\\"36\",\"ticks\":19,"
        "\"points\":1,\"points_so_far\":1,\"date\":\"2107-12-31\"}]}";
    const struct {
        const ReportSink& sink;
        std::string expected;
    } cases[] = {
        {JSON_SINK, "{\"courses\":[" + course_1_json +
                        "],\"total\":null,\"complete\":false,\"entrants\":2,"
                        "\"diagnostic\":\"able.cd2 read error.\"}\n"},
        {CSV_SINK,
         "table,rank,name,time,ticks,points,date\r\n"
         "1,1,able,\"0'01\"\"36\",19,2,2024-05-01\r\n"
         "1,1,\"b,c\",\"0'01\"\"36\",19,1,2107-12-31\r\n"},
    };
    for (const auto& c : cases) {
        MemoryStream out;
        CapturedStdout console;
        EXPECT_EQ(run_rankings_as_data(*table, out.get(), c.sink), -1);
        EXPECT_EQ(out.text(), c.expected);
        EXPECT_STREQ(held_console_text(), "able.cd2 read error.");
        EXPECT_EQ(console.finish(), "") << "nothing goes to the console";
    }
}

TEST(RunRankingsAsData, WritesTheTotalOfACompleteRunAndNoDiagnostic) {
    ScratchDir dir;
    write_season({"solo", {1, 2, 3, 4, 5, 6, 7, 8}, 2024, 5, 1});
    auto table = std::make_unique<EntrantTable>();
    MemoryStream out;
    EXPECT_EQ(run_rankings_as_data(*table, out.get(), JSON_SINK), 1);
    const std::string json = out.text();
    EXPECT_NE(json.find("{\"course\":8,\"results\":[{\"rank\":1,\"entrant\":0,\"name\":\"solo\","
                        "\"time\":\"0'00\\\"57\",\"ticks\":8,\"points\":1,\"points_so_far\":8,"
                        "\"date\":\"2024-05-08\"}]}"),
              std::string::npos)
        << json;
    EXPECT_EQ(json.substr(json.find("],\"total\"")),
              "],\"total\":[{\"rank\":1,\"entrant\":0,\"name\":\"solo\",\"points\":8}],"
              "\"complete\":true,\"entrants\":1,\"diagnostic\":null}\n");
    MemoryStream empty_folder_out;
    ScratchDir empty;
    EXPECT_EQ(run_rankings_as_data(*table, empty_folder_out.get(), JSON_SINK), -1);
    EXPECT_EQ(empty_folder_out.text(),
              "{\"courses\":[],\"total\":null,\"complete\":false,\"entrants\":0,"
              "\"diagnostic\":\"ROVA data not found.\"}\n");
}

// The page ranks a season once for its data and its text report: beside
// the data, the text report is the text run's, byte for byte, under the
// rules given or, plain, as the run without rules writes it, and the data
// are what they are without it.
TEST(RunRequest, TheTextBesideTheDataIsTheTextRunsReport) {
#ifdef __wasi__
    GTEST_SKIP() << "standard output is not captured here; the page's tests hold its run against "
                    "the program's";
#endif
    ScratchDir dir;
    write_season({"ANNA", {19, 30, 40, 50, 60, 70, 80, 90}, 2024, 5, 1});
    write_season({"BEN", {19, 31, 39, 55, 61, 65, 85, 95}, 2024, 6, 1});
    write_season({"ELSA", {25, 29, 41, 45, 59, 75, 79, 99}, 2024, 7, 1});
    const struct {
        std::vector<const char*> rules;  // for the data; the text run's are these, or none if plain
        bool plain;
        bool without_elsa_5;
        const char* problems;
    } cases[] = {
        {{"--missing=stop"}, true, false, ""},
        {{"--missing=stop"}, true, true, ""},
        {{"--missing=dns", "--best=6", "--ties=share", "--title=Spring"},
         false,
         true,
         "ELSA: no course 5 file (ELSA.cd5)\n"},
        {{"--points=10,5"}, false, false, ""},
        // Each entrant's best course earns 3: the tie-breaks' lines follow.
        {{"--best=1", "--tiebreak=countback,last"}, false, false, ""},
    };
    for (const auto& c : cases) {
        if (c.without_elsa_5) std::remove("ELSA.cd5");
        std::vector<const char*> data = c.rules;
        data.insert(data.begin(), "--format=json");
        MemoryStream report;
        MemoryStream problems;
        const RequestRun both = run_arguments(data, {report.get(), problems.get(), c.plain});
        const std::string held = held_console_text();
        const RequestRun text = run_arguments(c.plain ? std::vector<const char*>{} : c.rules);
        const RequestRun alone = run_arguments(data);
        const std::string what =
            std::string(c.rules[0]) + (c.without_elsa_5 ? " without ELSA.cd5" : "");
        EXPECT_EQ(both.out, alone.out) << what;
        EXPECT_EQ(both.status, text.status) << what;
        // The text run's console is its standard output here, the
        // diagnostic written past the buffered report.
        std::string text_report = text.out;
        const std::size_t diagnostic = text_report.find(held);
        ASSERT_NE(diagnostic, std::string::npos) << what;
        text_report.erase(diagnostic, held.size());
        EXPECT_EQ(report.text(), text_report) << what;
        EXPECT_EQ(report.text().find("\nTie-breaks\nELSA ahead of BEN: countback\nBEN ahead of "
                                     "ANNA: countback\n") != std::string::npos,
                  std::string(c.rules[0]) == "--best=1")
            << what;
        EXPECT_EQ(held.empty(), !c.without_elsa_5 || !c.plain) << what;
        EXPECT_EQ(problems.text(), c.problems) << what;
        if (c.without_elsa_5) write_season({"ELSA", {25, 29, 41, 45, 59, 75, 79, 99}, 2024, 7, 1});
    }
    ScratchDir empty;
    MemoryStream report;
    MemoryStream problems;
    EXPECT_EQ(
        run_arguments({"--format=json", "--missing=stop"}, {report.get(), problems.get(), true})
            .status,
        1);
    EXPECT_EQ(report.text() + held_console_text(), "ROVA data not found.");
}

// With an entrant list the text run writes the rules' report with the
// list's names, so the plain text beside the data is that report too.
TEST(RunRequest, TheTextBesideTheDataShowsTheListsNames) {
#ifdef __wasi__
    GTEST_SKIP() << "standard output is not captured here; the page's tests hold its run against "
                    "the program's";
#endif
    ScratchDir dir;
    write_season({"ANNA", {19, 30, 40, 50, 60, 70, 80, 90}, 2024, 5, 1});
    write_season({"BEN", {19, 31, 39, 55, 61, 65, 85, 95}, 2024, 6, 1});
    const std::string text = "file,name\nANNA,Anna Lindqvist-Berg\n";
    auto list = std::make_unique<EntrantList>();
    char error[128];
    ASSERT_EQ(read_entrant_list(text.data(), text.size(), *list, error, sizeof error), 0);
    MemoryStream report;
    MemoryStream problems;
    const RequestRun both =
        run_arguments({"--format=json"}, {report.get(), problems.get(), true}, list.get());
    const RequestRun alone = run_arguments({}, {}, list.get());
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(report.text(), alone.out);
    EXPECT_NE(alone.out.find("     1  Anna Lindqvist-Berg   "), std::string::npos) << alone.out;
}
