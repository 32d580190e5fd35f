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

const std::string FFFD = "\xEF\xBF\xBD";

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
        {RuleKey::title, "two\nlines", "--x: not one line of UTF-8 text: 'two\xEF\xBF\xBDlines'"},
        {RuleKey::title, "two\rlines", "--x: not one line of UTF-8 text: 'two\xEF\xBF\xBDlines'"},
        {RuleKey::title, "bad \xFF byte",
         "--x: not one line of UTF-8 text: 'bad \xEF\xBF\xBD byte'"},
        {RuleKey::title, "\x1B]0;PWNED\x07", ""},
        {RuleKey::points, "0001000,00,7", ""},
        {RuleKey::points, "00001001",
         "--x: not 'design' or a list of numbers from 0 to 1000: '00001001'"},
        {RuleKey::best, "00008", ""},
        {RuleKey::best, "000000000000000000009",
         "--x: not a number from 1 to 8: '000000000000000000009'"},
        {RuleKey::missing, "\x1B[2J\x1B[H",
         "--x: unknown value '\xEF\xBF\xBD[2J\xEF\xBF\xBD[H' (stop or dns)"},
        {RuleKey::ties,
         "a\xC2\x9B"
         "31m",
         "--x: unknown value 'a\xEF\xBF\xBD"
         "31m' (place or share)"},
    };
    for (const RuleCase& c : cases) {
        Rules rules;
        EXPECT_EQ(applied_error(rules, c.key, c.value), c.error) << c.value;
    }
}

// A language is one of the catalog's, in any letter case, kept as the
// catalog spells it; the pseudo-language is taken but not offered.
TEST(Rules, ALanguageIsOneOfTheCatalogsAndKeptAsItSpellsIt) {
    const struct {
        const char* value;
        const char* lang;
        const char* error;
    } cases[] = {
        {"de", "de", ""},
        {"CS", "cs", ""},
        {"Sv", "sv", ""},
        {"qps", "qps", ""},
        {"xx", "", "--x: unknown language 'xx' (en, de, fr, es, sv or cs)"},
        {"", "", "--x: unknown language '' (en, de, fr, es, sv or cs)"},
        {"de-DE", "", "--x: unknown language 'de-DE' (en, de, fr, es, sv or cs)"},
        {"\x1B[2J", "", "--x: unknown language '\xEF\xBF\xBD[2J' (en, de, fr, es, sv or cs)"},
    };
    for (const auto& c : cases) {
        Rules rules;
        EXPECT_EQ(applied_error(rules, RuleKey::lang, c.value), c.error) << c.value;
        EXPECT_STREQ(rules.lang, c.lang) << c.value;
    }
}

// A title keeps what it shows: every character a terminal acts on, or
// takes for a line end, becomes U+FFFD, as in names; the rest is kept.
TEST(Rules, ATitleShowsEachControlAsAReplacementMark) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x1B]0;PWNED\x07", FFFD + "]0;PWNED" + FFFD},
        {"\x1B]52;c;cHduZWQ=\x07", FFFD + "]52;c;cHduZWQ=" + FFFD},
        {"a\tb\x7F"
         "c",
         "a" + FFFD + "b" + FFFD + "c"},
        {"\xC2\x9B"
         "2J\xC2\x9D"
         "0;x\xC2\x9C",
         FFFD + "2J" + FFFD + "0;x" + FFFD},
        {"\xC2\x85next", FFFD + "next"},
        {"one\xE2\x80\xA8two\xE2\x80\xA9three", "one" + FFFD + "two" + FFFD + "three"},
        {"\xC2\xA0\xE2\x80\xAF\xC3\xA9t\xC3\xA9 \xE2\x80\xAE",
         "\xC2\xA0\xE2\x80\xAF\xC3\xA9t\xC3\xA9 \xE2\x80\xAE"},
        {std::string(TITLE_SIZE - 1, '\x1B'),
         [] {
             std::string all;
             for (std::size_t i = 0; i + 1 < TITLE_SIZE; ++i) all += FFFD;
             return all;
         }()},
    };
    for (const auto& [given, kept] : cases) {
        Rules rules;
        EXPECT_EQ(applied_error(rules, RuleKey::title, given.c_str()), "") << given;
        EXPECT_TRUE(rules.has_title);
        EXPECT_EQ(std::string(rules.title), kept) << given;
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
        {"best = 6\nmissing = dns\n\nbest = 6\n", "4: best: given twice, on lines 1 and 4"},
        {"title = A\r\ntitle = B\r\n", "2: title: given twice, on lines 1 and 2"},
        {"the_key_that_is_longer_than_31_bytes = 6\n",
         "1: unknown key 'the_key_that_is_longer_than_31_bytes'"},
        {"best of the season = 6\n", "1: unknown key 'best of the season'"},
        {std::string(300, 'k') + " = 6\n", "1: unknown key '" + std::string(60, 'k') + "'"},
        {"# Spring\rtitle = Spring League\rbest = 6\r",
         "1: its lines end in CR alone; save it with LF or CR LF"},
        {"title = Spring League\rbest = 6\r",
         "1: its lines end in CR alone; save it with LF or CR LF"},
        {"best = 6\ntitle = a\rb\n", "2: a CR alone within the line; lines end in LF or CR LF"},
        {"\x1B[2J\x1B[H = 1\n", "1: unknown key '" + FFFD + "[2J" + FFFD + "[H'"},
        {"best = \x1B]0;PWNED\x07\n",
         "1: best: not a number from 1 to 8: '" + FFFD + "]0;PWNED" + FFFD + "'"},
        {"ties = \xC2\x9B"
         "2J\n",
         "1: ties: unknown value '" + FFFD + "2J' (place or share)"},
        {"[\xE2\x80\xA8]\n", "1: expected 'key = value'"},
        {"title = two\xFF\n", "1: title: not one line of UTF-8 text: 'two" + FFFD + "'"},
        {"missing = Maybe\n", "1: missing: unknown value 'Maybe' (stop or dns)"},
        {"points = 25, x\n",
         "1: points: not 'design' or a list of numbers from 0 to 1000: '25, x'"},
        {"points = 25 18\n",
         "1: points: not 'design' or a list of numbers from 0 to 1000: '25 18'"},
        {"best = \"9\"\n", "1: best: not a number from 1 to 8: '9'"},
        {"best = \"6\n", "1: best: not a number from 1 to 8: '\"6'"},
        {std::string("\xFF\xFEt\0i\0t\0", 8), " saved as UTF-16; save it as UTF-8"},
        {std::string("\xFE\xFF\0t\0i", 6), " saved as UTF-16; save it as UTF-8"},
        {std::string("b\0e\0s\0t\0", 8), " saved as UTF-16; save it as UTF-8"},
        {std::string("\0b\0e", 4), " saved as UTF-16; save it as UTF-8"},
    };
    for (const auto& [text, error] : cases) {
        Rules rules;
        EXPECT_EQ(season_error(text, rules), error) << text;
        EXPECT_EQ(rules.best, COURSE_COUNT) << text;
        EXPECT_FALSE(rules.has_title) << text;
    }
}

// A file written by hand reads as the options would: a word in any letter
// case, blanks beside a list's commas, a value wholly in double quotes.
TEST(SeasonFile, AValueReadsAsTheOptionsTextWouldRead) {
    struct HandCase {
        const char* text;
        MissingRule missing;
        TieRule ties;
        std::vector<int16_t> points;  // empty for the design's
        int16_t best;
        const char* title;  // nullptr for none
    };
    const HandCase cases[] = {
        {"missing = DNS\n", MissingRule::dns, TieRule::place, {}, 8, nullptr},
        {"missing = Stop\nties = SHARE\n", MissingRule::stop, TieRule::share, {}, 8, nullptr},
        {"points = 25, 18, 15\n", MissingRule::stop, TieRule::place, {25, 18, 15}, 8, nullptr},
        {"points = 25 ,18\t,\t 15\n", MissingRule::stop, TieRule::place, {25, 18, 15}, 8, nullptr},
        {"points = Design\n", MissingRule::stop, TieRule::place, {}, 8, nullptr},
        {"title = \"Club League\"\n", MissingRule::stop, TieRule::place, {}, 8, "Club League"},
        {"title = \"Club\" League\n", MissingRule::stop, TieRule::place, {}, 8, "\"Club\" League"},
        {"title = \"\"\n", MissingRule::stop, TieRule::place, {}, 8, ""},
        {"title = \"  Spaced  \"\n", MissingRule::stop, TieRule::place, {}, 8, "  Spaced  "},
        {"title = \"\n", MissingRule::stop, TieRule::place, {}, 8, "\""},
        {"title = DNS Cup\n", MissingRule::stop, TieRule::place, {}, 8, "DNS Cup"},
        {"best = \"6\"\nmissing = \"dns\"\npoints = \"10, 5\"\n",
         MissingRule::dns,
         TieRule::place,
         {10, 5},
         6,
         nullptr},
    };
    for (const HandCase& c : cases) {
        Rules rules;
        ASSERT_EQ(season_error(c.text, rules), "") << c.text;
        EXPECT_EQ(rules.missing, c.missing) << c.text;
        EXPECT_EQ(rules.ties, c.ties) << c.text;
        EXPECT_EQ(std::vector<int16_t>(rules.points, rules.points + rules.points_count), c.points)
            << c.text;
        EXPECT_EQ(rules.best, c.best) << c.text;
        EXPECT_EQ(rules.has_title, c.title != nullptr) << c.text;
        if (c.title != nullptr) {
            EXPECT_STREQ(rules.title, c.title) << c.text;
        }
    }
}

// The tie-breaks are an ordered list, each at most once, or none; as the
// season file gives them, in any letter case and with blanks by commas.
TEST(Rules, TheTieBreaksAreAnOrderedListOrNone) {
    const std::string refused = "not 'none' or a list of countback and last, each at most once: '";
    const struct {
        const char* value;
        bool taken;
        std::vector<TieBreak> order;
    } cases[] = {
        {"none", true, {}},
        {"countback", true, {TieBreak::countback}},
        {"last", true, {TieBreak::last}},
        {"countback,last", true, {TieBreak::countback, TieBreak::last}},
        {"last,countback", true, {TieBreak::last, TieBreak::countback}},
        {"last,last", false, {}},
        {"countback,last,countback", false, {}},
        {"none,last", false, {}},
        {"", false, {}},
        {"countback,", false, {}},
        {",last", false, {}},
        {"count", false, {}},
        {"lastx", false, {}},
        {"Last", false, {}},
        {"countback last", false, {}},
    };
    for (const auto& c : cases) {
        Rules rules;
        rules.tiebreak_count = 1;  // a refused value leaves what was there
        EXPECT_EQ(applied_error(rules, RuleKey::tiebreak, c.value),
                  c.taken ? "" : "--x: " + refused + c.value + "'")
            << c.value;
        const std::vector<TieBreak> order(rules.tiebreak, rules.tiebreak + rules.tiebreak_count);
        EXPECT_EQ(order, c.taken ? c.order : std::vector<TieBreak>{TieBreak::countback}) << c.value;
    }
    Rules rules;
    EXPECT_EQ(rules.tiebreak_count, 0);
    EXPECT_EQ(season_error("tiebreak = Countback , LAST\n", rules), "");
    EXPECT_EQ(std::vector<TieBreak>(rules.tiebreak, rules.tiebreak + rules.tiebreak_count),
              (std::vector<TieBreak>{TieBreak::countback, TieBreak::last}));
    EXPECT_EQ(season_error("tiebreak = last\ntiebreak = none\n", rules),
              "2: tiebreak: given twice, on lines 1 and 2");
    EXPECT_EQ(season_error("tiebreak = Last,, countback\n", rules),
              "1: tiebreak: " + refused + "Last,, countback'");
}

// The two files' names keep their letter case and blanks, as a title does.
TEST(SeasonFile, AFilesNameIsKeptAsGiven) {
    Rules rules;
    EXPECT_EQ(season_error("entrants = Lists/Spring List.CSV\n"
                           "adjustments = \"Fixes , Spring.CSV\"\n",
                           rules),
              "");
    EXPECT_STREQ(rules.entrants, "Lists/Spring List.CSV");
    EXPECT_STREQ(rules.adjustments, "Fixes , Spring.CSV");
    EXPECT_EQ(season_error("adjustments = \"\"\n", rules), "1: adjustments: no file named: ''");
    EXPECT_STREQ(rules.adjustments, "Fixes , Spring.CSV");
}

// A message shows at most 60 bytes of the value, and cuts no character:
// a value of 2-byte characters shows 30 of them, one of 3-byte
// characters 20, one of controls 20 replacement marks.
TEST(SeasonFile, AMessageShowsAValuesStartWithoutCuttingACharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(100, 'x'), std::string(60, 'x')},
        {"x" +
             [] {
                 std::string s;
                 for (int i = 0; i < 40; ++i) s += "\xC3\xA9";
                 return s;
             }(),
         "x" +
             [] {
                 std::string s;
                 for (int i = 0; i < 29; ++i) s += "\xC3\xA9";
                 return s;
             }()},
        {std::string(40, '\x07'),
         [] {
             std::string s;
             for (int i = 0; i < 20; ++i) s += FFFD;
             return s;
         }()},
    };
    for (const auto& [value, shown] : cases) {
        Rules rules;
        EXPECT_EQ(season_error("missing = " + value + "\n", rules),
                  "1: missing: unknown value '" + shown + "' (stop or dns)");
    }
}

// A value may be as long as a good one: 512 places of 1000 points, or of
// points padded with zeros.
TEST(SeasonFile, TakesAPointsListOfEveryPlace) {
    for (const char* place : {"1000", "0000000001"}) {
        std::string list = place;
        for (int i = 1; i < MAX_POINTS_PLACES; ++i) list += std::string(",") + place;
        Rules rules;
        EXPECT_EQ(season_error("title = Long\npoints = " + list + "\n", rules), "") << place;
        EXPECT_EQ(rules.points_count, MAX_POINTS_PLACES);
        EXPECT_EQ(place_points(rules, 600, 511), place[0] == '1' ? 1000 : 1);
        EXPECT_EQ(season_error("points = " + list + ",1\n", rules).substr(0, 37),
                  std::string("1: points: more than 512 places in '") + place[0]);
    }
}
