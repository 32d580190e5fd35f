/*
 * Turns the CSV text of corrections into a table of checked lines, then ties each line to an
 * entrant of the season, stopping at a fault with a message that starts with the line number.
 * read_adjustments locates the columns from the header and passes each further record through
 * take_line and check_void_again before counting it. match_adjustments needs that filled table: it
 * resolves the names first, so that the checks for repeated disqualifications and for points sums
 * compare entrant indices rather than spellings. Helpers return 0 or -1 and put the message in the
 * caller's buffer, so callers just hand -1 on. The large work arrays are static, which keeps them
 * off the stack but means that calls share them and must not overlap.
 */
#include "adjustments.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "csv_reader.hpp"
#include "entrant_list.hpp"
#include "platform_internal.hpp"

namespace {

// The order is shared: these values index COLUMN_NAMES, REQUIRED, Columns::at and Fields, so a new
// column goes before COLUMNS and into both tables below.
enum Column : int { ENTRANT, COURSE, ACTION, VALUE, REASON, COLUMNS };

constexpr const char* COLUMN_NAMES[COLUMNS] = {"entrant", "course", "action", "value", "reason"};
// Course and value may be missing as columns because some actions take neither; a line whose
// action does need one is then refused by take_course or take_value.
constexpr bool REQUIRED[COLUMNS] = {true, false, true, false, true};
// In the order of AdjustmentAction, since take_action casts the index found here to that type.
constexpr const char* ACTION_NAMES[] = {"time", "dsq", "void", "points"};

// Which field of a record holds each column, -1 for none.
struct Columns {
    int16_t at[COLUMNS];
    int16_t count;  // fields of the header
};

// One line's fields, each NUL-terminated; empty where the line has none.
using Fields = char[COLUMNS][ADJUSTMENT_FIELD_BYTES + 1];

int16_t fail(char* error, std::size_t room, int32_t line, const char* what, const char* detail = "",
             const char* after = "") {
    std::snprintf(error, room, "%d: %s%s%s", static_cast<int>(line), what, detail, after);
    return -1;
}

// Keeps the header's width along with the column positions, because take_fields holds each later
// line to it.
int16_t read_header(const CsvRecord& header, Columns& columns, char* error, std::size_t room) {
    columns.count = header.field_count;
    if (find_csv_columns(header, COLUMN_NAMES, COLUMNS, columns.at, error, room) != 0) return -1;
    for (int c = 0; c < COLUMNS; ++c) {
        if (REQUIRED[c] && columns.at[c] == -1)
            return fail(error, room, header.line, "no ", COLUMN_NAMES[c], " column");
    }
    return 0;
}

int16_t take_fields(const CsvRecord& record, const Columns& columns, Fields& fields, char* error,
                    std::size_t room) {
    if (check_csv_width(record, columns.count, error, room) != 0) return -1;
    for (int c = 0; c < COLUMNS; ++c) {
        if (take_csv_field(record, columns.at[c], COLUMN_NAMES[c], ADJUSTMENT_FIELD_BYTES,
                           fields[c], error, room) != 0)
            return -1;
    }
    return 0;
}

// A whole number with an optional sign, at most limit either way.
bool read_signed(const char* text, int16_t limit, int16_t& number) {
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // Refuses an empty text and a sign standing alone.
    if (*text == '\0') return false;
    int value = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
        // Capping at limit + 1 keeps a long run of digits from overflowing while still marking it
        // as too large: with limit 3600, "99999" goes 9, 99, 999, 3601, 3601 and is refused below.
        value = std::min(value * 10 + (*text - '0'), limit + 1);
    }
    if (value > limit) return false;
    number = static_cast<int16_t>(negative ? -value : value);
    return true;
}

// Has to run before the course, value and entrant are taken, as all three depend on the action set
// here.
int16_t take_action(const Fields& fields, int32_t line, Adjustment& adjustment, char* error,
                    std::size_t room) {
    const char* action = fields[ACTION];
    if (action[0] == '\0') return fail(error, room, line, "no action");
    for (std::size_t a = 0; a < sizeof ACTION_NAMES / sizeof ACTION_NAMES[0]; ++a) {
        if (!equal_ignoring_case(action, ACTION_NAMES[a])) continue;
        adjustment.action = static_cast<AdjustmentAction>(a);
        return 0;
    }
    return fail(error, room, line, "unknown action '", action, "' (time, dsq, void or points)");
}

// Points go to the total, so they name no course; every other action
// names one.
int16_t take_course(const Fields& fields, int32_t line, Adjustment& adjustment, char* error,
                    std::size_t room) {
    const char* course = fields[COURSE];
    // The -1 stays only for points; for the other actions a number from 0 to 7 replaces it or the
    // line fails.
    adjustment.course = -1;
    if (adjustment.action == AdjustmentAction::points) {
        if (course[0] == '\0') return 0;
        return fail(error, room, line, "points take no course: '", course, "'");
    }
    if (course[0] == '\0') return fail(error, room, line, "no course");
    int16_t number = 0;
    // The test of the first character shuts out the signs read_signed would accept, so "+3" fails
    // while "08" passes as 8. The limit refuses 9 and up, the last test refuses 0.
    if (course[0] < '0' || course[0] > '9' || !read_signed(course, COURSE_COUNT, number) ||
        number < 1)
        return fail(error, room, line, "course not a number from 1 to 8: '", course, "'");
    // Stored from 0, so course "4" becomes 3; messages add the 1 back.
    adjustment.course = static_cast<int8_t>(number - 1);
    return 0;
}

// An action without a value must leave the field empty rather than have it ignored, and its stored
// value is 0.
int16_t take_value(const Fields& fields, int32_t line, Adjustment& adjustment, char* error,
                   std::size_t room) {
    const char* value = fields[VALUE];
    adjustment.value = 0;
    const AdjustmentAction action = adjustment.action;
    if (action == AdjustmentAction::dsq || action == AdjustmentAction::void_course) {
        if (value[0] == '\0') return 0;
        const char* what =
            action == AdjustmentAction::dsq ? "dsq takes no value: '" : "void takes no value: '";
        return fail(error, room, line, what, value, "'");
    }
    const bool time = action == AdjustmentAction::time;
    const char* range = time ? "a whole number of seconds from -3600 to 3600"
                             : "a whole number from -10000 to 10000";
    if (value[0] == '\0') return fail(error, room, line, "no value (", range, ")");
    if (read_signed(value, time ? MAX_TIME_ADJUSTMENT : MAX_POINTS_ADJUSTMENT, adjustment.value))
        return 0;
    // fail joins only three pieces, so the range is worked into the first one here.
    char what[96];
    std::snprintf(what, sizeof what, "value not %s: '", range);
    return fail(error, room, line, what, value, "'");
}

// '*' is everyone, which only a cancelled course concerns.
int16_t take_entrant(const Fields& fields, int32_t line, Adjustment& adjustment, char* error,
                     std::size_t room) {
    const char* entrant = fields[ENTRANT];
    adjustment.everyone = std::strcmp(entrant, "*") == 0;
    const bool void_course = adjustment.action == AdjustmentAction::void_course;
    // One comparison covers both mistakes: void with a named entrant, and '*' with another action.
    if (adjustment.everyone != void_course)
        return fail(error, room, line,
                    void_course ? "void is for entrant '*' alone" : "'*' is for void alone");
    // Fits with its NUL, because take_fields limits each field to ADJUSTMENT_FIELD_BYTES and the
    // destination has one byte more.
    std::memcpy(adjustment.entrant, entrant, std::strlen(entrant) + 1);
    return 0;
}

int16_t take_line(const CsvRecord& record, const Columns& columns, Adjustment& adjustment,
                  char* error, std::size_t room) {
    static Fields fields;
    if (take_fields(record, columns, fields, error, room) != 0) return -1;
    const int32_t line = record.line;
    adjustment.line = line;
    if (fields[ENTRANT][0] == '\0') return fail(error, room, line, "no entrant");
    // The order decides which fault is reported when a line has several, and the action must come
    // first.
    if (take_action(fields, line, adjustment, error, room) != 0 ||
        take_course(fields, line, adjustment, error, room) != 0 ||
        take_value(fields, line, adjustment, error, room) != 0 ||
        take_entrant(fields, line, adjustment, error, room) != 0)
        return -1;
    if (fields[REASON][0] == '\0') return fail(error, room, line, "no reason");
    std::memcpy(adjustment.reason, fields[REASON], std::strlen(fields[REASON]) + 1);
    return 0;
}

// A course cancelled twice is a slip, whatever the reasons say; void_line
// holds the line that cancelled each course so far, 0 for none.
int16_t check_void_again(const Adjustment& a, int32_t (&void_line)[COURSE_COUNT], char* error,
                         std::size_t room) {
    if (a.action != AdjustmentAction::void_course) return 0;
    // A void line has passed take_course, so its course is a valid index from 0 to 7.
    int32_t& earlier = void_line[a.course];
    if (earlier != 0) {
        char what[64];
        std::snprintf(what, sizeof what, "course %d is void twice (line %d)", a.course + 1,
                      static_cast<int>(earlier));
        return fail(error, room, a.line, what);
    }
    earlier = a.line;
    return 0;
}

}  // namespace

int16_t read_adjustments(const char* text, std::size_t length, AdjustmentTable& table, char* error,
                         std::size_t room) {
    static CsvRecord record;
    CsvReader reader;
    start_csv(reader, text, length);
    table.count = 0;
    char why[64];
    // The reader gives 1 for a record, 0 at the end of the text and -1 for a fault described in
    // why.
    int16_t got = read_csv_record(reader, record, why, sizeof why);
    if (got == 0) return fail(error, room, 1, "no entrant column");
    if (got == -1) return fail(error, room, record.line, why);
    Columns columns{};
    if (read_header(record, columns, error, room) != 0) return -1;
    int32_t void_line[COURSE_COUNT] = {};
    while ((got = read_csv_record(reader, record, why, sizeof why)) == 1) {
        // Tested only once a further record has been read, so exactly 10000 corrections pass and
        // the next one fails.
        if (table.count == MAX_ADJUSTMENTS)
            return fail(error, room, record.line, "more than 10000 corrections");
        // The line is built in its table slot but belongs to the table only after count goes up,
        // so a refused line is never counted.
        Adjustment& adjustment = table.lines[table.count];
        if (take_line(record, columns, adjustment, error, room) != 0 ||
            check_void_again(adjustment, void_line, error, room) != 0)
            return -1;
        ++table.count;
    }
    return got == -1 ? fail(error, room, record.line, why) : 0;
}

namespace {

// The first line, in the file's order, that disqualifies an entrant on a
// course an earlier line already did.
int16_t check_dsq_twice(const AdjustmentTable& table, const AdjustmentMatch& match, char* error,
                        std::size_t room) {
    static int32_t dsq[MAX_ADJUSTMENTS];
    int32_t count = 0;
    for (int32_t i = 0; i < table.count; ++i) {
        if (table.lines[i].action == AdjustmentAction::dsq) dsq[count++] = i;
    }
    // Orders by entrant, then course, then place in the file; course is below 8 and i below 10000,
    // so the parts cannot run into each other. Entrant 2, course 1, index 5 gives (2 * 8 + 1) *
    // 10000 + 5 = 170005.
    auto key = [&](int32_t i) {
        return (int64_t{match.entrant_of[i]} * COURSE_COUNT + table.lines[i].course) *
                   MAX_ADJUSTMENTS +
               i;
    };
    std::sort(dsq, dsq + count, [&](int32_t a, int32_t b) { return key(a) < key(b); });
    int32_t later = -1;  // the first line found again
    int32_t first = -1;
    for (int32_t at = 1; at < count; ++at) {
        const int32_t a = dsq[at - 1];
        const int32_t b = dsq[at];
        const bool same = match.entrant_of[a] == match.entrant_of[b] &&
                          table.lines[a].course == table.lines[b].course;
        // Repeats are neighbours after the sort, but groups come in entrant order, so the smallest
        // later index is kept. With repeats at indices 2, 5, 9 for one entrant and 1, 4 for the
        // next, 5 is found first and then gives way to 4.
        if (!same || (later != -1 && later < b)) continue;
        later = b;
        first = a;
    }
    if (later == -1) return 0;
    const Adjustment& again = table.lines[later];
    char what[ADJUSTMENT_FIELD_BYTES + 96];
    std::snprintf(what, sizeof what, "%s is disqualified on course %d twice (line %d)",
                  again.entrant, again.course + 1, static_cast<int>(table.lines[first].line));
    return fail(error, room, again.line, what);
}

// Several points lines of one entrant add up; their sum keeps to one
// line's limit, so a total stays a number the tables hold.
int16_t check_points_sums(const AdjustmentTable& table, const AdjustmentMatch& match, char* error,
                          std::size_t room) {
    static int32_t sum[MAX_COURSE_FILES];
    static int32_t last[MAX_COURSE_FILES];  // each entrant's last points line
    auto points = [&](int32_t i) { return table.lines[i].action == AdjustmentAction::points; };
    // The sums outlast a call, so those about to be used are cleared first; last needs no
    // clearing, being written before it is read.
    for (int32_t i = 0; i < table.count; ++i) {
        if (points(i)) sum[match.entrant_of[i]] = 0;
    }
    for (int32_t i = 0; i < table.count; ++i) {
        if (!points(i)) continue;
        // At most 10000 lines of at most 10000 points each reach 100000000, which int32_t holds.
        sum[match.entrant_of[i]] += table.lines[i].value;
        last[match.entrant_of[i]] = i;
    }
    for (int32_t i = 0; i < table.count; ++i) {
        const int32_t e = match.entrant_of[i];
        // The test for points comes first because a void line has entrant -1, which must not index
        // last. Only the full sum counts, judged at the entrant's last points line: 6000, 7000 and
        // -4000 pass with 9000 despite 13000 on the way.
        if (!points(i) || last[e] != i || std::abs(sum[e]) <= MAX_POINTS_ADJUSTMENT) continue;
        char what[ADJUSTMENT_FIELD_BYTES + 96];
        std::snprintf(what, sizeof what, "%s's points add up to %d, more than 10000 either way",
                      table.lines[i].entrant, static_cast<int>(sum[e]));
        return fail(error, room, table.lines[i].line, what);
    }
    return 0;
}

}  // namespace

int16_t match_adjustments(const AdjustmentTable& table, const SeasonFiles& files,
                          AdjustmentMatch& match, char* error, std::size_t room) {
    const int32_t* order = entrants_by_name(files);
    for (int32_t i = 0; i < table.count; ++i) {
        const Adjustment& a = table.lines[i];
        match.entrant_of[i] = -1;
        if (a.everyone) continue;
        const int32_t e = find_entrant(files, order, a.entrant, a.line, error, room);
        // With -2 the message is left as find_entrant set it; only the plain miss, -1, gets its
        // text here.
        if (e == -2) return -1;
        if (e == -1) return fail(error, room, a.line, "no entrant '", a.entrant, "'");
        match.entrant_of[i] = e;
    }
    // Both checks read entrant_of for the whole table, so they wait until each line is matched.
    if (check_dsq_twice(table, match, error, room) != 0) return -1;
    return check_points_sums(table, match, error, room);
}
