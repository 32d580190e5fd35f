/*
 * Checks order_course and order_total against hand-worked tables and then against random seasons.
 * Helpers build an EntrantTable from either total ticks or points. order_course fills a RankOrder
 * with entrant indices, fastest first, and adds that course's points to the table; order_total
 * reads those sums and ranks by them, so it has to follow the course calls. Both break ties by the
 * lower entrant index.
 */
#include "ranking.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// The vector may hold at most MAX_ENTRANTS values, since the loop writes straight into the fixed
// records. Points start at zero, so after one order_course call they are that course's alone.
std::unique_ptr<EntrantTable> table_with_totals(const std::vector<int32_t>& totals) {
    auto table = std::make_unique<EntrantTable>();
    table->count = static_cast<int16_t>(totals.size());
    for (std::size_t i = 0; i < totals.size(); ++i) table->records[i].total_ticks = totals[i];
    return table;
}

std::unique_ptr<EntrantTable> table_with_points(const std::vector<int16_t>& points) {
    auto table = std::make_unique<EntrantTable>();
    table->count = static_cast<int16_t>(points.size());
    std::copy(points.begin(), points.end(), table->points);
    return table;
}

std::vector<int16_t> first(const RankOrder& order, std::size_t count) {
    return {order, order + count};
}

std::vector<int16_t> points_of(const EntrantTable& table) {
    return {table.points, table.points + table.count};
}

// Fills the whole array, past the entrants in use too, so that a result leaning on earlier content
// shows up.
void scribble(RankOrder& order, int16_t value) {
    std::fill(order, order + MAX_ENTRANTS, value);
}

}  // namespace

// The expected points are listed by entrant index, not by place.
struct CourseCase {
    std::vector<int32_t> totals;
    std::vector<int16_t> order;
    std::vector<int16_t> points;
};

TEST(OrderCourse, SortsByTotalTicksWithTiesInEntrantOrderAndScoresByPlace) {
    // Last place earns 1 and the first earns the number of entrants. In the second case entrant 4
    // has 100 ticks and gets 5; entrants 1 and 3 tie at 300 and still get 4 and 3, the lower index
    // first.
    const CourseCase cases[] = {
        {{500}, {0}, {1}},
        {{500, 300, 500, 300, 100}, {4, 1, 3, 0, 2}, {2, 4, 1, 3, 5}},
        {{7, 7, 7, 7}, {0, 1, 2, 3}, {4, 3, 2, 1}},
        {{40, 30, 20, 10}, {3, 2, 1, 0}, {1, 2, 3, 4}},
        {{32767, -32768, 0, -5, 5}, {1, 3, 2, 4, 0}, {1, 5, 3, 4, 2}},
        {{33600, 32767, 32759}, {2, 1, 0}, {1, 2, 3}},  // no wrap past 39'00"07
    };
    for (const CourseCase& c : cases) {
        auto table = table_with_totals(c.totals);
        RankOrder order;
        scribble(order, 0);
        order_course(*table, order);
        EXPECT_EQ(first(order, c.totals.size()), c.order);
        EXPECT_EQ(points_of(*table), c.points);
    }
}

TEST(OrderCourse, AddsToThePointsOfEarlierCourses) {
    auto table = table_with_totals({3, 2, 1});
    // Entrant 2 is fastest and gains 3, entrant 0 is slowest and gains 1, hence 303 and 101.
    table->points[0] = 100;
    table->points[1] = 200;
    table->points[2] = 300;
    RankOrder order;
    order_course(*table, order);
    EXPECT_EQ(points_of(*table), (std::vector<int16_t>{101, 202, 303}));
}

TEST(OrderCourse, PriorArrayContentHasNoEffectAndTheRestIsUntouched) {
    // 4 is a valid index among the five entrants and 511 is the last slot of a full table, so the
    // junk includes values that look like real entries.
    for (int16_t junk : {int16_t{0}, int16_t{-1}, int16_t{4}, int16_t{511}}) {
        auto table = table_with_totals({9, 3, 9, 1, 3});
        RankOrder order;
        scribble(order, junk);
        order_course(*table, order);
        EXPECT_EQ(first(order, 5), (std::vector<int16_t>{3, 1, 4, 0, 2}));
        EXPECT_TRUE(
            std::all_of(order + 5, order + MAX_ENTRANTS, [&](int16_t v) { return v == junk; }));
    }
}

TEST(OrderCourse, WinnerOfEveryCourseAmongFiveHundredTwelveEndsWith4096) {
    std::vector<int32_t> totals(MAX_ENTRANTS);
    // Totals fall as the index rises, so the last entrant wins each course: 8 times 512 is 4096.
    // Entrant 0 comes last each time and ends with 8.
    for (int i = 0; i < MAX_ENTRANTS; ++i) totals[static_cast<std::size_t>(i)] = 1000 - i;
    auto table = table_with_totals(totals);
    RankOrder order;
    for (int course = 0; course < COURSE_COUNT; ++course) order_course(*table, order);
    EXPECT_EQ(order[0], MAX_ENTRANTS - 1);
    EXPECT_EQ(table->points[MAX_ENTRANTS - 1], 4096);
    EXPECT_EQ(table->points[0], 8);
}

struct TotalCase {
    std::vector<int16_t> points;
    std::vector<int16_t> order;
};

TEST(OrderTotal, SortsByPointsMostFirstWithTiesInEntrantOrder) {
    const TotalCase cases[] = {
        {{8}, {0}},
        {{10, 20, 10, 20, 5}, {1, 3, 0, 2, 4}},
        {{12, 12}, {0, 1}},
        {{5, 5, 5}, {0, 1, 2}},
        {{20, 25, 30, 25}, {2, 1, 3, 0}},
    };
    for (const TotalCase& c : cases) {
        auto table = table_with_points(c.points);
        RankOrder order;
        scribble(order, 3);
        order_total(*table, order);
        EXPECT_EQ(first(order, c.points.size()), c.order);
        // Ranking the totals must leave the points as they were.
        EXPECT_EQ(points_of(*table), c.points);
    }
}

// Random seasons: whatever the times, the orders and the points must keep
// the invariants the reports rely on.
TEST(RankingProperties, HoldForRandomSeasons) {
    // The fixed seed makes a failing season repeatable with the same standard library; another one
    // may map the distributions differently.
    std::mt19937 random(20261220);
    for (int season = 0; season < 200; ++season) {
        // Every tenth season may fill the table up to its 512 entrants; the others stay small to
        // keep the run short.
        const int count =
            std::uniform_int_distribution<int>(1, season % 10 == 0 ? 512 : 40)(random);
        // A small spread forces ties: at 1 there are only 52 possible totals, from -50 to 1.
        const int spread = std::uniform_int_distribution<int>(1, 2000)(random);
        auto table = std::make_unique<EntrantTable>();
        table->count = static_cast<int16_t>(count);
        RankOrder order;
        for (int course = 0; course < COURSE_COUNT; ++course) {
            for (int i = 0; i < count; ++i)
                table->records[i].total_ticks =
                    std::uniform_int_distribution<int>(-50, spread)(random);
            scribble(order, static_cast<int16_t>(course));
            order_course(*table, order);
            std::vector<int16_t> seen(order, order + count);
            std::sort(seen.begin(), seen.end());
            // Sorted, the order must read 0, 1, 2 and so on, which proves that no entrant is lost
            // or listed twice.
            for (int i = 0; i < count; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
            for (int r = 1; r < count; ++r) {
                const int32_t before = table->records[order[r - 1]].total_ticks;
                const int32_t here = table->records[order[r]].total_ticks;
                ASSERT_TRUE(before < here || (before == here && order[r - 1] < order[r]));
            }
        }
        long sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += table->points[i];
            ASSERT_GE(table->points[i], 8);
            ASSERT_LE(table->points[i], 8 * count);
        }
        // Each course hands out 1 to count once each, ties included. With 3 entrants that is 6 a
        // course and 48 over the eight.
        ASSERT_EQ(sum, 8L * count * (count + 1) / 2);
        order_total(*table, order);
        for (int r = 1; r < count; ++r) {
            const int16_t before = table->points[order[r - 1]];
            const int16_t here = table->points[order[r]];
            ASSERT_TRUE(before > here || (before == here && order[r - 1] < order[r]));
        }
    }
}
