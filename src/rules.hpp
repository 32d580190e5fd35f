// The league's rules: what a missing result means, how ties and places
// earn points, how many courses count, the season's title, and their
// reading from options and the season file.
#ifndef ROVARANK_RULES_HPP
#define ROVARANK_RULES_HPP

#include <cstddef>
#include <cstdint>

#include "rovarank/types.hpp"

/// What a course without a usable file does to the run.
enum class MissingRule : uint8_t { stop, dns };

/// What equal times on a course earn.
enum class TieRule : uint8_t { place, share };

/// How each category of the entrant list is ranked: as its rows of the
/// total standings, or as a season of its own.
enum class CategoryRule : uint8_t { overall, own };

/// The rules a season file or an option may set.
enum class RuleKey : uint8_t {
    title,
    missing,
    ties,
    points,
    best,
    entrants,
    categories,
    adjustments,
    tiebreak,
    lang
};

/// How many rule keys there are.
constexpr std::size_t RULE_KEY_COUNT = 10;

/// Bytes of the entrant list's or the corrections file's name as given,
/// its NUL included.
constexpr std::size_t LIST_NAME_SIZE = 1024;

/// What orders two entrants with equal totals: more first places, then
/// more second places and so on, or the better place on the latest course
/// where their places differ.
enum class TieBreak : uint8_t { countback, last };

/// Most tie-breaks a run goes by: each at most once.
constexpr int8_t MAX_TIE_BREAKS = 2;

/// Most places a points table may list, and most points for one place.
constexpr int16_t MAX_POINTS_PLACES = MAX_ENTRANTS;
constexpr int16_t MAX_PLACE_POINTS = 1000;

/// Bytes of a title as given, its NUL included.
constexpr std::size_t TITLE_SIZE = 256;

/// Bytes of a title as kept, its NUL included: each byte of the longest
/// title given may become the three of U+FFFD.
constexpr std::size_t TITLE_ROOM = 3 * (TITLE_SIZE - 1) + 1;

/// Most bytes of a season file, and so of any line or value in it.
constexpr std::size_t SEASON_FILE_LIMIT = 65536;

/// Bytes of the words that say what is wrong with a rule, with the NUL.
constexpr std::size_t RULE_ERROR_SIZE = 192;

/// Bytes of a language's code as kept, its NUL included.
constexpr std::size_t LANGUAGE_CODE_SIZE = 8;

/// The rules of a run; the defaults are the plain run's.
struct Rules {
    MissingRule missing = MissingRule::stop;
    TieRule ties = TieRule::place;
    int16_t points_count = 0;  // places the table lists; 0: count of ranked minus place
    int16_t points[MAX_POINTS_PLACES] = {};
    int16_t best = COURSE_COUNT;  // course scores that count
    bool has_title = false;
    char title[TITLE_ROOM] = {};  // controls shown as U+FFFD
    CategoryRule categories = CategoryRule::overall;
    char entrants[LIST_NAME_SIZE] = {};  // the entrant list's file as named, empty for the default
    char adjustments[LIST_NAME_SIZE] = {};   // the corrections file as named, empty for the default
    TieBreak tiebreak[MAX_TIE_BREAKS] = {};  // in the order they are tried
    int8_t tiebreak_count = 0;               // none: equal totals share their rank
    char lang[LANGUAGE_CODE_SIZE] = {};      // the results page's language, empty for English
};

/// Returns the rule key named name (exactly, as the season file spells it),
/// or false when there is none.
bool find_rule_key(const char* name, RuleKey& key);

/// Returns the name of key as the season file spells it; it cannot fail.
const char* rule_key_name(RuleKey key);

/// Returns the name of tie_break as the options and the outputs spell it
/// ("countback", "last"); it cannot fail.
const char* tie_break_name(TieBreak tie_break);

/// Sets key in rules from value (a title keeps its control characters,
/// U+2028 and U+2029 as U+FFFD); returns 0, or -1 with error holding what
/// is wrong (naming the rule as label, "--best" or "best", the value shown
/// as shown_text shows it) and rules as they were.
int16_t apply_rule(Rules& rules, RuleKey key, const char* value, const char* label,
                   char (&error)[RULE_ERROR_SIZE]);

/// Sets rules from the text of a season file (UTF-8, "key = value" lines,
/// blank lines and lines starting with # ignored, CR LF or LF, a leading
/// byte-order mark skipped, each key at most once; a value wholly in double
/// quotes taken without them, and but for a title in any letter case and
/// with blanks beside its commas); returns 0, or -1 with error holding the
/// line number and what is wrong with it ("3: unknown key 'bset'", "4:
/// best: given twice, on lines 2 and 4"), the file's text shown as
/// shown_text shows it, or " saved as UTF-16; save it as UTF-8", and rules
/// as they were.
int16_t read_season_rules(const char* text, std::size_t length, Rules& rules,
                          char (&error)[RULE_ERROR_SIZE]);

/// Returns the points of place (0 first) on a course that ranks ranked
/// entrants: ranked - place by default, else the table's number for that
/// place, 0 past its end; it cannot fail.
int16_t place_points(const Rules& rules, int16_t ranked, int16_t place);

/// Marks in counted which of the eight scores make the total (the best
/// highest, the earlier course first among equal scores) and returns their
/// sum; it cannot fail.
int16_t best_total(const Rules& rules, const int16_t (&scores)[COURSE_COUNT],
                   bool (&counted)[COURSE_COUNT]);

#endif
