#include "rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RuleCase {
    RuleKey key;
    const char* value;
    const char* error;  // empty when the value is good
};

std::string applied_error(Rules& rules, RuleKey key, const char* value) {
    char error[RULE_ERROR_SIZE] = {};
    const int16_t result = apply_rule(rules, key, value, "--x", error);
    EXPECT_EQ(result == 0, error[0] == '\0') << value;
    return error;
}

std::string season_error(const std::string& text, Rules& rules) {
    char error[RULE_ERROR_SIZE] = {};
    return read_season_rules(text.data(), text.size(), rules, error) == 0 ? "" : error;
}

}  // namespace

TEST(Rules, ValuesAreTakenOrRefusedWithWhatIsWrong) {
    const RuleCase cases[] = {
        {RuleKey::missing, "dns", ""},
        {RuleKey::missing, "stop", ""},
        {RuleKey::missing, "DNS", "--x: unknown value 'DNS' (stop or dns)"},
        {RuleKey::ties, "share", ""},
        {RuleKey::ties, "", "--x: unknown value '' (place or share)"},
        {RuleKey::best, "1", ""},
        {RuleKey::best, "8", ""},
        {RuleKey::best, "0", "--x: not a number from 1 to 8: '0'"},
        {RuleKey::best, "9", "--x: not a number from 1 to 8: '9'"},
        {RuleKey::best, "+6", "--x: not a number from 1 to 8: '+6'"},
        {RuleKey::points, "design", ""},
        {RuleKey::points, "25,18,15", ""},
        {RuleKey::points, "0", ""},
        {RuleKey::points, "1000,0", ""},
        {RuleKey::points, "1001", "--x: not 'design' or a list of numbers from 0 to 1000: '1001'"},
        {RuleKey::points, "10,,8",
         "--x: not 'design' or a list of numbers from 0 to 1000: '10,,8'"},
        {RuleKey::points, "10,8,",
         "--x: not 'design' or a list of numbers from 0 to 1000: '10,8,'"},
        {RuleKey::points, "-1", "--x: not 'design' or a list of numbers from 0 to 1000: '-1'"},
        {RuleKey::points, "", "--x: not 'design' or a list of numbers from 0 to 1000: ''"},
        {RuleKey::title, "Spring League 2024", ""},
        {RuleKey::title, "Ligue de printemps \xC3\xA9t\xC3\xA9", ""},
        {RuleKey::title, "two\nlines", "--x: not one line of UTF-8 text: 'two\nlines'"},
        {RuleKey::title, "bad \xFF byte", "--x: not one line of UTF-8 text: 'bad \xFF byte'"},
    };
    for (const RuleCase& c : cases) {
        Rules rules;
        EXPECT_EQ(applied_error(rules, c.key, c.value), c.error) << c.value;
    }
}

TEST(Rules, AWrongValueLeavesTheRulesAsTheyWere) {
    Rules rules;
    applied_error(rules, RuleKey::points, "10,8,6");
    applied_error(rules, RuleKey::points, "10,x");
    EXPECT_EQ(rules.points_count, 3);
    EXPECT_EQ(rules.points[2], 6);
    EXPECT_EQ(place_points(rules, 20, 1), 8);
}

TEST(Rules, APointsListHoldsAtMostOnePlaceForEachEntrant) {
    std::string list = "1";
    for (int i = 1; i < MAX_POINTS_PLACES; ++i) list += ",1";
    Rules rules;
    EXPECT_EQ(applied_error(rules, RuleKey::points, list.c_str()), "");
    EXPECT_EQ(rules.points_count, MAX_POINTS_PLACES);
    EXPECT_NE(applied_error(rules, RuleKey::points, (list + ",1").c_str()), "");
    EXPECT_NE(applied_error(rules, RuleKey::title, std::string(TITLE_SIZE, 'a').c_str()), "");
    EXPECT_EQ(applied_error(rules, RuleKey::title, std::string(TITLE_SIZE - 1, 'a').c_str()), "");
}

TEST(Rules, PlacesEarnTheDesignsPointsOrTheTables) {
    Rules rules;
    EXPECT_EQ(place_points(rules, 6, 0), 6);
    EXPECT_EQ(place_points(rules, 6, 5), 1);
    applied_error(rules, RuleKey::points, "25,18,15");
    EXPECT_EQ(place_points(rules, 6, 0), 25);
    EXPECT_EQ(place_points(rules, 6, 2), 15);
    EXPECT_EQ(place_points(rules, 6, 3), 0);
}

TEST(Rules, TheBestScoresCountAndEarlierCoursesFirstAmongEqualOnes) {
    struct BestCase {
        int16_t best;
        int16_t scores[COURSE_COUNT];
        int16_t total;
        bool counted[COURSE_COUNT];
    };
    const BestCase cases[] = {
        {8, {1, 2, 3, 4, 5, 6, 7, 8}, 36, {1, 1, 1, 1, 1, 1, 1, 1}},
        {6, {1, 2, 3, 4, 5, 6, 7, 8}, 33, {0, 0, 1, 1, 1, 1, 1, 1}},
        {6, {5, 5, 5, 5, 5, 5, 5, 5}, 30, {1, 1, 1, 1, 1, 1, 0, 0}},
        {2, {0, 9, 3, 9, 9, 0, 0, 0}, 18, {0, 1, 0, 1, 0, 0, 0, 0}},
        {1, {0, 0, 0, 0, 0, 0, 0, 0}, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const BestCase& c : cases) {
        Rules rules;
        rules.best = c.best;
        bool counted[COURSE_COUNT];
        EXPECT_EQ(best_total(rules, c.scores, counted), c.total);
        for (int k = 0; k < COURSE_COUNT; ++k) EXPECT_EQ(counted[k], c.counted[k]) << k;
    }
}

TEST(SeasonFile, SetsEachKeyAndSkipsCommentsBlanksAndLineEnds) {
    Rules rules;
    const std::string text =
        "\xEF\xBB\xBF# the league's rules\r\n"
        "title = Spring League 2024 # not a comment\r\n"
        "\r\n"
        "  missing=dns\n"
        "ties\t=  share  \n"
        "   # indented comment\n"
        "points = 10,8,6\n"
        "best = 6";
    EXPECT_EQ(season_error(text, rules), "");
    EXPECT_STREQ(rules.title, "Spring League 2024 # not a comment");
    EXPECT_EQ(rules.missing, MissingRule::dns);
    EXPECT_EQ(rules.ties, TieRule::share);
    EXPECT_EQ(rules.points_count, 3);
    EXPECT_EQ(rules.best, 6);
}

TEST(SeasonFile, ABadLineNamesItsNumberAndWhatIsWrong) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"best = 6\n\nbset = 6\n", "3: unknown key 'bset'"},
        {"# rules\n[rovarank]\n", "2: expected 'key = value'"},
        {" = dns\n", "1: expected 'key = value'"},
        {"missing = maybe\r\n", "1: missing: unknown value 'maybe' (stop or dns)"},
        {"best = 6\nbest = 0\n", "2: best: not a number from 1 to 8: '0'"},
        {"Title = x\n", "1: unknown key 'Title'"},
        {std::string("title = a\0b\n", 12), "1: not text"},
    };
    for (const auto& [text, error] : cases) {
        Rules rules;
        EXPECT_EQ(season_error(text, rules), error) << text;
    }
}
