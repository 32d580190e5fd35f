// The categories of an entrant list: which entrants each holds and in what
// order they come, and a category's rows of the total ranked anew.
#include "categories.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data_report.hpp"
#include "ranking.hpp"
#include "record_files.hpp"
#include "tiebreak.hpp"

namespace {

// A season of entrants named by letter, each on the list's line given (-1
// for none), read from list text; the tables are too large for the stack.
struct Fixture {
    std::unique_ptr<EntrantList> list = std::make_unique<EntrantList>();
    std::unique_ptr<EntrantTable> table = std::make_unique<EntrantTable>();
    std::unique_ptr<SeasonTable> season = std::make_unique<SeasonTable>();

    Fixture(const std::string& text, const std::vector<int32_t>& lines) {
        char error[128];
        EXPECT_EQ(read_entrant_list(text.data(), text.size(), *list, error, sizeof error), 0)
            << error;
        table->count = static_cast<int16_t>(lines.size());
        season->list = list.get();
        for (int16_t e = 0; e < table->count; ++e) {
            table->entries[e] = DirEntry{};
            table->entries[e].name[0] = static_cast<char>('A' + e);
            std::strcpy(table->entries[e].name + 1, ".cd8");
            table->points[e] = 0;
            season->list_line[e] = lines[static_cast<std::size_t>(e)];
        }
        for (int16_t k = 0; k < COURSE_COUNT; ++k) season->raced[k] = true;
        season->raced_count = COURSE_COUNT;
    }
};

// The categories as "NAME:e,e;NAME:e".
std::string categories_of(const Fixture& f) {
    auto categories = std::make_unique<CategoryTable>();
    find_categories(*f.list, *f.table, *f.season, *categories);
    std::string shown;
    for (int16_t c = 0; c < categories->count; ++c) {
        shown += std::string(c == 0 ? "" : ";") + category_name(*f.list, *categories, c) + ":";
        for (int16_t at = 0; at < categories->size[c]; ++at)
            shown += std::string(at == 0 ? "" : ",") +
                     std::to_string(categories->members[categories->first[c] + at]);
    }
    return shown;
}

TEST(Categories, InTheOrderTheListFirstNamesThemEachInEntrantOrder) {
    const struct {
        const char* what;
        const char* list;
        std::vector<int32_t> lines;  // each entrant's line of the list
        const char* categories;
    } cases[] = {
        {"a line matching no entrant names M first",
         "file,category\nZ,M\nA,W\nB,M\n",
         {1, 2},
         "M:1;W:0"},
        {"entrants in entrant order whatever their lines' order",
         "file,category\nC,W\nB,M\nA,W\n",
         {2, 1, 0},
         "W:0,2;M:1"},
        {"no category, or no line: in none", "file,category\nA,\nB,W\n", {0, -1, 1}, "W:2"},
        {"names compared exactly", "file,category\nA,w\nB,W\nC,w\n", {0, 1, 2}, "w:0,2;W:1"},
        {"a category whose lines match no entrant has no place",
         "file,category\nX,J\nA,W\n",
         {1},
         "W:0"},
        {"no category at all", "file,name\nA,Anna\n", {0}, ""},
    };
    for (const auto& c : cases) {
        Fixture f(c.list, c.lines);
        EXPECT_EQ(categories_of(f), c.categories) << c.what;
    }
}

// A category's rows of the total: those the total ranks equal share a
// rank, and the next takes its place's.
TEST(Categories, OverallTheTotalsRowsAreRankedAnew) {
    Fixture f("file,category\nA,M\nB,W\nC,W\nD,M\nE,W\nF,W\n", {0, 1, 2, 3, 4, 5});
    const int16_t points[] = {10, 8, 9, 5, 8, 2};
    for (int16_t e = 0; e < f.table->count; ++e) {
        f.table->points[e] = points[e];
        for (int16_t k = 0; k < COURSE_COUNT; ++k) {
            f.season->status[e][k] = CourseStatus::ok;
            f.season->course_points[e][k] = static_cast<int16_t>(k == 0 ? points[e] : 0);
            f.season->counted[e][k] = true;
        }
    }
    auto files = std::make_unique<SeasonFiles>();
    MemoryStream out;
    const Rules rules{};
    // The total ranked as the season's run ranks it, before its categories.
    RankOrder total;
    order_total(*f.table, total);
    decide_rows(rules, *f.table, *f.season, total);
    write_categories(rules, *f.list, *f.table, *f.season, *files, nullptr, out.get(), GRID_SINK);
    EXPECT_EQ(out.text(),
              "1,A,A,,,M,10,0,0,0,0,0,0,0,10\r\n2,D,D,,,M,5,0,0,0,0,0,0,0,5\r\n"
              "1,C,C,,,W,9,0,0,0,0,0,0,0,9\r\n2,B,B,,,W,8,0,0,0,0,0,0,0,8\r\n"
              "2,E,E,,,W,8,0,0,0,0,0,0,0,8\r\n4,F,F,,,W,2,0,0,0,0,0,0,0,2\r\n");
}

}  // namespace
