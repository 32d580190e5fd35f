#include "driver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "record_files.hpp"

namespace {

std::vector<std::string> entrant_names(const EntrantTable& table) {
    std::vector<std::string> names;
    for (int i = 0; i < table.count; ++i) names.emplace_back(table.entries[i].name);
    return names;
}

}  // namespace

TEST(ProbeRecordFile, AcceptsFilesThatStartWithTheMagic) {
    ScratchDir dir;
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
