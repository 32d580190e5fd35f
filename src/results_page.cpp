/*
 * Writes a season's results as a single HTML page, through the five callbacks gathered in the sink
 * at the end. The head, the rules line and the standings go out as they are handed over, while
 * course rows are kept in a static page record and written at the end, followed by corrections,
 * problems, the legend and the footer. The callbacks share that record, one output buffer and a
 * few value slots, so one page can be made at a time. The opening callback must run first, since
 * it sets the language and clears the marks and course flags that the others use.
 */
#include "results_page.hpp"

#include <cstdio>
#include <cstring>

#include "adjustments.hpp"
#include "categories.hpp"
#include "entrant_names.hpp"
#include "messages.hpp"
#include "platform.hpp"
#include "problems.hpp"
#include "sink.hpp"
#include "text.hpp"

namespace {

// The page is built in a buffer and written a buffer at a time: a row is
// many small pieces, each a write of its own otherwise.
struct Html {
    std::FILE* out;  // where a full buffer goes; nullptr for a piece kept in memory
    char* text;
    std::size_t room;
    // Bytes held, without the terminating zero. It stays below room, so that flush_html can put a
    // zero at this index.
    std::size_t used;
};

// For a piece kept in memory this does nothing, and add_raw counts on that: its second test then
// finds the text still too long and leaves it out.
void flush_html(Html& html) {
    if (html.out == nullptr || html.used == 0) return;
    html.text[html.used] = '\0';
    report_text(html.out, html.text);
    html.used = 0;
}

// A piece kept in memory is sized for what it holds; one that would not
// fit is cut at a whole piece rather than overrun.
void add_raw(Html& html, const char* text, std::size_t length) {
    // The extra byte is for the terminating zero. With 65000 bytes held in the 65536-byte page
    // buffer, a piece of 600 needs 65601, so the buffer is written out first and the piece starts
    // an empty one.
    if (html.used + length + 1 > html.room) flush_html(html);
    if (html.used + length + 1 > html.room) return;
    std::memcpy(html.text + html.used, text, length);
    html.used += length;
    // Ending the text after each piece lets a piece in memory be read as a string at any moment,
    // with no closing step.
    html.text[html.used] = '\0';
}

void add(Html& html, const char* text) {
    add_raw(html, text, std::strlen(text));
}

// Text is escaped a slice at a time, so that any length fits the buffer.
constexpr std::size_t SLICE_BYTES = 128;

// A slice ends before a character's continuation bytes, so that no valid
// character is cut in two and taken for invalid text.
void add_text(Html& html, const char* text, std::size_t length) {
    // Room for a full slice at its greatest growth, and the terminating zero.
    char escaped[HTML_BYTES_PER_BYTE * SLICE_BYTES + 1];
    for (std::size_t at = 0, slice = 0; at < length; at += slice) {
        slice = length - at < SLICE_BYTES ? length - at : SLICE_BYTES;
        // Steps back while the next slice would start on a UTF-8 continuation byte. A three-byte
        // character starting at offset 127 has such a byte at 128, so the slice shrinks to 127 and
        // the character opens the next one. The slice never goes below 124 here, so a long run of
        // stray continuation bytes still moves forward.
        while (at + slice < length && slice > SLICE_BYTES - 4 &&
               (static_cast<unsigned char>(text[at + slice]) & 0xC0) == 0x80)
            --slice;
        add_raw(html, escaped, escape_html(text + at, slice, escaped, sizeof escaped));
    }
}

void add_text(Html& html, const char* text) {
    add_text(html, text, std::strlen(text));
}

// The element isolates the text's direction, so that a right-to-left name cannot reorder the
// numbers and punctuation beside it. It is markup, so it has no place inside an attribute or the
// page's title element.
void add_bdi(Html& html, const char* text, std::size_t length) {
    add(html, "<bdi>");
    add_text(html, text, length);
    add(html, "</bdi>");
}

void add_bdi(Html& html, const char* text) {
    add_bdi(html, text, std::strlen(text));
}

// What the page is written in, and the marks it has used so far, which
// its legend explains.
enum class Mark : uint8_t { dropped, none, dns, dsq, void_course, adjusted };
// Must equal the number of Mark values, which index page.marks. A new mark needs this raised, a
// use_mark call where it is shown and an entry in add_legend.
constexpr int MARK_COUNT = 6;

// What the page keeps of each course for the end, where the course tables
// follow the standings: its order, and each row's rank, time and date as
// the course's files gave them, and whether a row without a rank was
// disqualified (the check after a stopped run judges each file anew).
struct CourseRows {
    // False from begin_page until keep_course has been given the course. end_page leaves out the
    // tables of courses still false, as a run that stops early may not reach them all.
    bool written;
    RankOrder order;
    // Indexed by position in order, as the three arrays below are, and not by entrant.
    bool dsq[MAX_ENTRANTS];
    // Rank, time and date are filled just for positions that have a rank. The other positions may
    // hold values from an earlier use and must not be read.
    int16_t rank[MAX_ENTRANTS];
    int8_t time[MAX_ENTRANTS][3];
    uint16_t date[MAX_ENTRANTS];
};

struct Page {
    // Set by begin_page to a catalog that is never null. Nothing that writes a message may run
    // before that.
    const LanguageCatalog* language;
    long long made_on;
    bool marks[MARK_COUNT];
    CourseRows courses[COURSE_COUNT];
    // Filled by write_standings for the links at the top of the page. Its count is set to zero
    // there first, so a season without an entrant list has no categories.
    CategoryTable categories;
};

Page page;
// A flag of its own, because zero is a time that can be given: read_epoch_seconds accepts "0".
bool made_on_given = false;
long long made_on_seconds = 0;

constexpr std::size_t PAGE_BUFFER_SIZE = 65536;
// Shared by the callbacks. Each one that writes starts again at its first byte through page_html,
// so it must flush before it returns or its last text is lost.
char page_buffer[PAGE_BUFFER_SIZE];

Html page_html(std::FILE* out) {
    return {out, page_buffer, sizeof page_buffer, 0};
}

const LanguageCatalog& language() {
    return *page.language;
}

void use_mark(Mark mark) {
    page.marks[static_cast<int>(mark)] = true;
}

// A message's values are HTML already (names in <bdi>, numbers as the
// language writes them); its own words are escaped here.
void write_piece(const char* piece, std::size_t length, const MessageValue* value, void* context) {
    Html& html = *static_cast<Html*>(context);
    if (value != nullptr) return add(html, value->text);
    add_text(html, piece, length);
}

// The pieces are not joined in a string first: expand_message hands them to write_piece, which
// adds them to html, passed along as the context.
void add_message_text(Html& html, const char* text, const MessageValue* values = nullptr,
                      std::size_t count = 0) {
    expand_message(text, values, count, write_piece, &html);
}

void add_message(Html& html, Message message, const MessageValue* values = nullptr,
                 std::size_t count = 0) {
    add_message_text(html, message_text(language(), message), values, count);
}

// The values of one message, each built in a slot of its own: a problem
// names at most an entrant, a file, a course, a line and two counts.
constexpr int VALUE_SLOTS = 6;
// Holds a problem's message even if each of its bytes grows to the longest escape. The 64 bytes
// more take the element put around it and the terminating zero.
constexpr std::size_t VALUE_SIZE = HTML_BYTES_PER_BYTE * PROBLEM_MESSAGE_SIZE + 64;
// A value is a pointer into its slot and holds good until that slot is used again. Two values of
// one message therefore need different slots, while messages written one after the other can share
// slot 0.
char value_text[VALUE_SLOTS][VALUE_SIZE];

// Emptying the slot first makes a value to which nothing is added read as empty text and not as
// what the slot held before. With no file to flush to, a value stays in its slot.
Html value_html(int slot) {
    value_text[slot][0] = '\0';
    return {nullptr, value_text[slot], VALUE_SIZE, 0};
}

// The Html here ends with the call but the slot is static, so the returned text stays valid until
// the slot's next use.
const char* bdi_value(int slot, const char* text, std::size_t length) {
    Html html = value_html(slot);
    add_bdi(html, text, length);
    return html.text;
}

// Unlike bdi_value this adds no element, so the result can also stand in an attribute, as
// add_course_number_heading needs.
const char* number_value(int slot, long long number) {
    char shown[SHOWN_SIZE];
    Html html = value_html(slot);
    add_text(html, shown_number(language(), number, shown));
    return html.text;
}

void add_number(Html& html, long long number) {
    char shown[SHOWN_SIZE];
    add_text(html, shown_number(language(), number, shown));
}

// The five characters that could open an element or end an attribute.
const char* html_reference(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        // Both kinds of quote are covered, so the same escaped text can go between tags or inside
        // an attribute value.
        case '"':
            return "&quot;";
        case '\'':
            return "&#39;";
        default:
            return nullptr;
    }
}

}  // namespace

// Each round turns a stretch of text into its shown form and then escapes that form, so the
// references it writes are not themselves escaped. Returns the bytes written without the
// terminating zero. The zero is written even when nothing else fits, so room must be at least 1.
std::size_t escape_html(const char* text, std::size_t length, char* html, std::size_t room) {
    char shown[SLICE_BYTES * REPLACEMENT_SIZE + 1];
    std::size_t used = 0;
    for (std::size_t read = 0; read < length;) {
        const std::size_t taken = shown_text(text + read, length - read, shown, sizeof shown);
        for (const char* c = shown; *c != '\0'; ++c) {
            const char* reference = html_reference(*c);
            const std::size_t bytes = reference != nullptr ? std::strlen(reference) : 1;
            // A reference goes in whole or not at all, since half of one would be read as other
            // text. With room for 6 bytes, a less-than sign takes 4 and leaves the zero its place;
            // a second would need 9 and is left out.
            if (used + bytes + 1 > room) break;
            std::memcpy(html + used, reference != nullptr ? reference : c, bytes);
            used += bytes;
        }
        // If shown_text took nothing, read would not move and the loop would not end.
        if (taken == 0) break;
        read += taken;
    }
    html[used] = '\0';
    return used;
}

// begin_page copies the value, so it must be set before the page is begun. A later call does not
// change a page under way. Without it the page takes the current time.
void set_made_on(long long seconds) {
    made_on_given = true;
    made_on_seconds = seconds;
}

// Takes decimal digits alone: an empty string, a sign, a space or a value past the last second
// gives -1 and leaves seconds as it was. Leading zeros are accepted, so "007" gives 7.
int16_t read_epoch_seconds(const char* text, long long& seconds) {
    if (text[0] == '\0') return -1;
    long long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return -1;
        value = value * 10 + (*c - '0');
        // Tested at each digit and not once at the end, so a very long string of digits stops soon
        // after it passes the limit and value does not overflow.
        if (value > LAST_EPOCH_SECOND) return -1;
    }
    seconds = value;
    return 0;
}

namespace {

// The head: the one style allowed by its hash, nothing else at all.
void add_head(Html& html, const Rules& rules) {
    add(html, "<!DOCTYPE html>\n<html lang=\"");
    add(html, language().code);
    add(html, "\" dir=\"");
    add(html, language().dir);
    add(html,
        "\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'sha256-");
    // The browser applies the style only if this hash matches its text byte for byte. Change
    // RESULTS_PAGE_STYLE without the hash and the page is shown unstyled.
    add(html, RESULTS_PAGE_STYLE_HASH);
    add(html,
        "'; base-uri 'none'; form-action 'none'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    // The title element holds text alone, so the title is added without the isolating element that
    // the heading in begin_page gives it.
    if (rules.has_title)
        add_text(html, rules.title);
    else
        add_message(html, Message::results_title);
    add(html, "</title>\n<style>");
    // Nothing may be added around the style inside its element, not even a line break: the hash
    // covers all the text between the two tags.
    add(html, RESULTS_PAGE_STYLE);
    add(html, "</style>\n</head>\n");
}

// The rules line is put together from a clause for each rule, in the
// order the options list them.
constexpr std::size_t RULES_SIZE = 32768;
// The rules and the points need a buffer each, since the points list is read as a value while the
// rules line is being written.
char rules_text[RULES_SIZE];
char points_text[RULES_SIZE];

// Gives places of 10, 8 and 6 points as "10, 8, 6", each number written as the page's language
// does. The text is overwritten by the next call.
const char* points_list(const Rules& rules) {
    Html html{nullptr, points_text, sizeof points_text, 0};
    points_text[0] = '\0';
    for (int16_t place = 0; place < rules.points_count; ++place) {
        if (place > 0) add(html, ", ");
        add_number(html, rules.points[place]);
    }
    return points_text;
}

Message tie_break_message(TieBreak tie_break) {
    return tie_break == TieBreak::countback ? Message::results_tiebreak_countback
                                            : Message::results_tiebreak_last;
}

// Names one tie-break, or two joined by a message of their own, and then puts the result into the
// clause. Further tie-breaks would not be named.
void add_tie_break_clause(Html& html, const Rules& rules) {
    if (rules.tiebreak_count == 0) return add_message(html, Message::results_rule_tiebreak_none);
    Html first = value_html(0);
    add_message(first, tie_break_message(rules.tiebreak[0]));
    if (rules.tiebreak_count > 1) {
        Html second = value_html(1);
        add_message(second, tie_break_message(rules.tiebreak[1]));
        const MessageValue pair[] = {{"first", first.text}, {"second", second.text}};
        // Slot 2, because slots 0 and 1 are still being read as the two names while the joined
        // text is written.
        Html both = value_html(2);
        add_message(both, Message::results_tiebreak_then, pair, 2);
        // This copies the pointer and not the text: first now refers to slot 2, so the clause
        // below is the same for one tie-break or two.
        first = both;
    }
    const MessageValue value{"tiebreak", first.text};
    add_message(html, Message::results_rule_tiebreak, &value, 1);
}

void add_best_clause(Html& html, const Rules& rules) {
    // Counting as many results as there are courses means that none is dropped, which has a
    // wording without a number.
    if (rules.best == COURSE_COUNT) return add_message(html, Message::results_rule_best_all);
    const MessageValue value{"count", number_value(0, rules.best)};
    // The count picks among the language's plural forms, so the chosen text is passed on here and
    // not a Message.
    add_message_text(html, plural_text(language(), Message::results_rule_best, rules.best), &value,
                     1);
}

void add_points_clause(Html& html, const Rules& rules) {
    if (rules.points_count == 0) return add_message(html, Message::results_rule_points_design);
    const MessageValue value{"points", points_list(rules)};
    add_message(html, Message::results_rule_points_table, &value, 1);
}

// A paragraph of class css_class holding message with its one value.
void add_note(Html& html, const char* css_class, Message message, const MessageValue& value) {
    add(html, "<p class=\"");
    add(html, css_class);
    add(html, "\">");
    add_message(html, message, &value, 1);
    add(html, "</p>\n");
}

void add_rule_clauses(Html& html, const Rules& rules, const SeasonTable& season) {
    add_message(html, rules.missing == MissingRule::dns ? Message::results_rule_missing_dns
                                                        : Message::results_rule_missing_stop);
    add_message(html, Message::results_rule_separator);
    add_message(html, rules.ties == TieRule::share ? Message::results_rule_ties_share
                                                   : Message::results_rule_ties_place);
    add_message(html, Message::results_rule_separator);
    add_points_clause(html, rules);
    add_message(html, Message::results_rule_separator);
    add_best_clause(html, rules);
    add_message(html, Message::results_rule_separator);
    add_tie_break_clause(html, rules);
    // Without an entrant list there are no categories to tell of. Returning before the separator
    // keeps the line from ending in one.
    if (season.list == nullptr) return;
    add_message(html, Message::results_rule_separator);
    add_message(html, rules.categories == CategoryRule::own
                          ? Message::results_rule_categories_own
                          : Message::results_rule_categories_overall);
}

void add_rules_line(Html& html, const Rules& rules, const SeasonTable& season) {
    Html clauses{nullptr, rules_text, sizeof rules_text, 0};
    // The clauses are escaped as they are built here. The finished line then goes into its message
    // as a value, which write_piece does not escape a second time.
    rules_text[0] = '\0';
    add_rule_clauses(clauses, rules, season);
    add_note(html, "rules", Message::results_rules, MessageValue{"rules", rules_text});
}

void begin_page(std::FILE* out, const Rules& rules, const SeasonTable& season) {
    use_binary_report(out);
    // No language asked for, or a code that find_language does not know, gives the default
    // language and no error.
    const LanguageCatalog* chosen = rules.lang[0] != '\0' ? find_language(rules.lang) : nullptr;
    page.language = chosen != nullptr ? chosen : &default_language();
    // Read once, at the start, so the footer tells when the page was begun and not when it was
    // finished.
    page.made_on = made_on_given ? made_on_seconds : current_time_seconds();
    // The marks and the written flags are static, so what an earlier page left would put wrong
    // entries in this legend and old rows in this page.
    for (bool& mark : page.marks) mark = false;
    for (CourseRows& rows : page.courses) rows.written = false;
    Html html = page_html(out);
    add_head(html, rules);
    add(html, "<body>\n<header>\n<h1>");
    if (rules.has_title)
        add_bdi(html, rules.title);
    else
        add_message(html, Message::results_title);
    add(html, "</h1>\n");
    add_rules_line(html, rules, season);
    add(html, "</header>\n<main>\n");
    // The header must leave the buffer here, as the next callback to write starts again at its
    // first byte.
    flush_html(html);
}

// Each course's rows are kept as they are handed over: the next course
// renames each entry and reads over each record.
void keep_course(std::FILE*, EntrantTable& table, const SeasonTable& season, int16_t course,
                 const RankOrder& order) {
    // Writes nothing to the page; it only fills the rows that end_page reads later.
    CourseRows& rows = page.courses[course];
    rows.written = true;
    const char digit = static_cast<char>('1' + course);
    // Begun anew for each course and carried from one position to the next, so the positions must
    // be gone through in order.
    RankState state;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        rows.order[position] = entrant;
        rows.dsq[position] = season.status[entrant][course] == CourseStatus::dsq;
        // From here on a row has no rank, time or date. Its order and dsq are set above because
        // add_unranked_row reads just those.
        if (position >= season.ranked[course]) continue;
        // Must come before the date is read below. The digit is the course's number as a
        // character: course 0 gives '1'.
        refresh_date(table.entries[entrant], digit);
        const CourseRecord& record = table.records[entrant];
        rows.rank[position] = shared_rank(state, position, record.total_ticks);
        rows.time[position][0] = record.minutes;
        rows.time[position][1] = record.seconds;
        rows.time[position][2] = record.ticks;
        rows.date[position] = table.entries[entrant].date;
    }
}

// An entrant's name as the page shows it: the list's name, else the base
// of its file's name.
void add_entrant_name(Html& html, const EntrantTable& table, const SeasonTable& season,
                      int16_t entrant) {
    const char* listed = entrant_field(season, entrant, ListColumn::name);
    // A name not given is an empty string here, so it is the first character that is tested and
    // not the pointer.
    if (listed[0] != '\0') return add_bdi(html, listed);
    const char* file = table.entries[entrant].name;
    add_bdi(html, file, base_name_length(file));
}

void add_field(Html& html, const char* field) {
    add(html, "<li>");
    add_bdi(html, field);
    add(html, "</li>");
}

// The list's other fields under the name, those it gives.
void add_entrant_fields(Html& html, const SeasonTable& season, int16_t entrant) {
    const char* club = entrant_field(season, entrant, ListColumn::club);
    const char* number = entrant_field(season, entrant, ListColumn::number);
    const char* category = entrant_field(season, entrant, ListColumn::category);
    // With no field given, the list element is left out, as it would stand empty under the name.
    if (club[0] == '\0' && number[0] == '\0' && category[0] == '\0') return;
    add(html, "<ul class=\"who\">");
    if (club[0] != '\0') add_field(html, club);
    if (number[0] != '\0') {
        const MessageValue value{"number", bdi_value(0, number, std::strlen(number))};
        add(html, "<li>");
        add_message(html, Message::results_number, &value, 1);
        add(html, "</li>");
    }
    if (category[0] != '\0') add_field(html, category);
    add(html, "</ul>");
}

// The fields go with the name in the standings and categories when there is an entrant list. The
// course tables pass false and show the name alone.
void add_name_cell(Html& html, const EntrantTable& table, const SeasonTable& season,
                   int16_t entrant, bool fields) {
    add(html, "<th scope=\"row\">");
    add_entrant_name(html, table, season, entrant);
    if (fields) add_entrant_fields(html, season, entrant);
    add(html, "</th>");
}

void add_course_number_heading(Html& html, int16_t course) {
    // The number is used twice, in the tooltip and as the heading itself, so slot 0 must not be
    // used for anything else before the second use. Courses count from 0 and are shown from 1.
    const MessageValue value{"course", number_value(0, course + 1)};
    add(html, "<th scope=\"col\"><abbr title=\"");
    add_message(html, Message::course_heading, &value, 1);
    add(html, "\">");
    add(html, value.text);
    add(html, "</abbr></th>");
}

void add_column_heading(Html& html, Message message) {
    add(html, "<th scope=\"col\">");
    add_message(html, message);
    add(html, "</th>");
}

// The columns and their two conditions must match the cells of add_grid_rows, or the numbers stand
// under the wrong headings.
void add_grid_heading(Html& html, const SeasonTable& season) {
    add(html, "<table class=\"grid\">\n<thead><tr>");
    add_column_heading(html, Message::table_rank);
    add_column_heading(html, Message::table_name);
    for (int16_t course = 0; course < COURSE_COUNT; ++course)
        add_course_number_heading(html, course);
    if (corrections_shown(season)) {
        add(html, "<th scope=\"col\"><abbr title=\"");
        add_message(html, Message::results_adjustment);
        add(html, "\">");
        add_message(html, Message::results_adjustment_short);
        add(html, "</abbr></th>");
    }
    add_column_heading(html, Message::table_total);
    if (season.tie_breaks) {
        add(html, "<th scope=\"col\" class=\"decided\">");
        add_message(html, Message::results_decided_by);
        add(html, "</th>");
    }
    add(html, "</tr></thead>\n<tbody>\n");
}

// As in the text grid: a course not raced or void is blank, a
// disqualification DSQ, no result a dash, a dropped score in brackets.
void add_grid_cell(Html& html, const SeasonTable& season, int16_t entrant, int16_t course) {
    // Each mark is noted as its cell is written, which is how the legend comes to explain the
    // marks used and no others.
    const CourseStatus status = season.status[entrant][course];
    add(html, "<td>");
    // Tested before the entrant's status, so on a void course a disqualified entrant's cell is
    // blank too. A void course is noted for the legend; one not raced is not.
    if (!season.raced[course] || season.void_reason[course] != nullptr) {
        if (season.void_reason[course] != nullptr) use_mark(Mark::void_course);
    } else if (status == CourseStatus::dsq) {
        use_mark(Mark::dsq);
        add_message(html, Message::mark_dsq);
    } else if (status != CourseStatus::ok) {
        use_mark(Mark::none);
        // The bytes are an en dash in UTF-8. The legend's entry for this mark repeats them and
        // must stay the same.
        add(html, "\xE2\x80\x93");
    } else if (season.counted[entrant][course]) {
        add_number(html, season.course_points[entrant][course]);
    } else {
        use_mark(Mark::dropped);
        const MessageValue value{"points", number_value(0, season.course_points[entrant][course])};
        add_message(html, Message::results_dropped, &value, 1);
    }
    add(html, "</td>");
}

void add_decision_cell(Html& html, const SeasonTable& season, int16_t entrant) {
    add(html, "<td class=\"decided\">");
    const int8_t decided_by = season.decided_by[entrant];
    // A negative value means that no tie-break decided this entrant's place, and the cell stays
    // empty.
    if (decided_by >= 0) add_message(html, tie_break_message(static_cast<TieBreak>(decided_by)));
    add(html, "</td>");
}

void add_grid_rows(Html& html, const EntrantTable& table, const SeasonTable& season,
                   const RankOrder& order) {
    // A new state for each grid, so a category's ranks do not go on from those of the full
    // standings.
    RankState state;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        add(html, "<tr><td>");
        add_number(html, shared_rank(state, position, season.total_rank[entrant]));
        add(html, "</td>");
        add_name_cell(html, table, season, entrant, season.list != nullptr);
        for (int16_t course = 0; course < COURSE_COUNT; ++course)
            add_grid_cell(html, season, entrant, course);
        if (corrections_shown(season)) {
            add(html, "<td>");
            add_number(html, season.adjustment[entrant]);
            add(html, "</td>");
        }
        add(html, "<td class=\"total\">");
        add_number(html, table.points[entrant]);
        add(html, "</td>");
        if (season.tie_breaks) add_decision_cell(html, season, entrant);
        add(html, "</tr>\n");
    }
}

// Serves the full standings and each category alike, as a category comes with a table, season and
// order of its own.
void add_grid(Html& html, const EntrantTable& table, const SeasonTable& season,
              const RankOrder& order) {
    add_grid_heading(html, season);
    add_grid_rows(html, table, season, order);
    add(html, "</tbody>\n</table>\n");
}

void add_category_heading(Html& html, const char* name) {
    const MessageValue value{"category", bdi_value(0, name, std::strlen(name))};
    add_message(html, Message::results_category, &value, 1);
}

// The links at the top, when there is more than the total to go to.
void add_contents(Html& html, const EntrantList& list) {
    if (page.categories.count == 0) return;
    add(html, "<nav aria-label=\"");
    add_message(html, Message::results_contents);
    add(html, "\"><ul>\n<li><a href=\"#standings\">");
    add_message(html, Message::results_standings);
    add(html, "</a></li>\n");
    for (int16_t category = 0; category < page.categories.count; ++category) {
        // The text around the number takes 25 bytes and the terminating zero one, which leaves 6
        // digits; a 16-bit count needs at most 5.
        char id[32];
        // Numbered from 1, as write_category numbers its sections. The two must stay the same or
        // the links lead nowhere.
        std::snprintf(id, sizeof id, "<li><a href=\"#category-%d\">", category + 1);
        add(html, id);
        add_category_heading(html, category_name(list, page.categories, category));
        add(html, "</a></li>\n");
    }
    add(html, "</ul></nav>\n");
}

void write_standings(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                     const RankOrder& order) {
    Html html = page_html(out);
    page.categories.count = 0;
    if (season.list != nullptr) {
        // The categories must be found before the links are written, and the links come ahead of
        // the section they point to first.
        find_categories(*season.list, table, season, page.categories);
        add_contents(html, *season.list);
    }
    add(html, "<section id=\"standings\">\n<h2>");
    add_message(html, Message::results_standings);
    add(html, "</h2>\n");
    add_grid(html, table, season, order);
    add(html, "</section>\n");
    flush_html(html);
}

void write_category(std::FILE* out, const CategoryStandings& standings) {
    Html html = page_html(out);
    char opening[64];
    std::snprintf(opening, sizeof opening, "<section class=\"category\" id=\"category-%d\">\n<h2>",
                  standings.index + 1);
    add(html, opening);
    add_category_heading(html, standings.name);
    add(html, "</h2>\n");
    add_grid(html, standings.table, standings.season, standings.order);
    add(html, "</section>\n");
    flush_html(html);
}

// A time as the program writes it, 2'03"21, its quotes escaped.
void add_time(Html& html, const int8_t (&time)[3]) {
    // Minutes are written as they are, seconds and hundredths in two digits. The third number of a
    // kept time is in ticks, so it is converted before it is shown.
    char shown[32];
    std::snprintf(shown, sizeof shown, "%d'%02d\"%02d", time[0], time[1],
                  hundredths_of_ticks(time[2]));
    add_text(html, shown);
}

// The date is packed in 16 bits: seven for the years since 1980, four for the month and five for
// the day. The value 12527 is 24 * 512 + 7 * 32 + 15, so year 2004, month 7, day 15.
void add_date(Html& html, uint16_t date) {
    char shown[SHOWN_SIZE];
    add_text(html,
             shown_date(language(), 1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F, shown));
}

void add_ranked_row(Html& html, const EntrantTable& table, const SeasonTable& season,
                    int16_t course, int16_t position) {
    // Rank, time and date come from the kept rows, because by now the table's records may hold
    // another course. The name and points still come from the table and the season.
    const CourseRows& rows = page.courses[course];
    const int16_t entrant = rows.order[position];
    add(html, "<tr><td>");
    add_number(html, rows.rank[position]);
    add(html, "</td>");
    add_name_cell(html, table, season, entrant, false);
    add(html, "<td>");
    add_time(html, rows.time[position]);
    // The star goes beside the time and is noted for the legend, which explains it once for all
    // the course tables.
    if (corrections_shown(season) && season.time_adjusted[entrant][course]) {
        use_mark(Mark::adjusted);
        add(html, " *");
    }
    add(html, "</td><td>");
    add_number(html, season.course_points[entrant][course]);
    add(html, "</td><td>");
    add_date(html, rows.date[position]);
    add(html, "</td></tr>\n");
}

void add_unranked_row(Html& html, const EntrantTable& table, const SeasonTable& season,
                      int16_t course, int16_t position) {
    const int16_t entrant = page.courses[course].order[position];
    // Taken from the kept row and not from season.status, which may have changed since the course
    // was handed over.
    const bool dsq = page.courses[course].dsq[position];
    use_mark(dsq ? Mark::dsq : Mark::dns);
    // Rank, points and date are left blank, but their cells are still written so that the row has
    // the table's five columns.
    add(html, "<tr><td></td>");
    add_name_cell(html, table, season, entrant, false);
    add(html, "<td>");
    add_message(html, dsq ? Message::mark_dsq : Message::mark_dns);
    add(html, "</td><td></td><td></td></tr>\n");
}

void add_course_heading(Html& html, int16_t course) {
    char opening[64];
    std::snprintf(opening, sizeof opening, "<section class=\"course\" id=\"course-%d\">\n<h2>",
                  course + 1);
    add(html, opening);
    const MessageValue value{"course", number_value(0, course + 1)};
    add_message(html, Message::course_heading, &value, 1);
    add(html, "</h2>\n");
}

void add_course_columns(Html& html) {
    add(html, "<table>\n<thead><tr>");
    add_column_heading(html, Message::table_rank);
    add_column_heading(html, Message::table_name);
    add_column_heading(html, Message::table_time);
    add_column_heading(html, Message::table_points);
    add_column_heading(html, Message::table_date);
    add(html, "</tr></thead>\n<tbody>\n");
}

void add_void_line(Html& html, const char* reason) {
    add_note(html, "void", Message::results_void,
             MessageValue{"reason", bdi_value(0, reason, std::strlen(reason))});
}

void add_course_table(Html& html, const EntrantTable& table, const SeasonTable& season,
                      int16_t course) {
    add_course_heading(html, course);
    // A course can have been handed over and yet not raced. It gets a sentence in place of a
    // table, and its section is closed here because the function returns early.
    if (!season.raced[course]) {
        add(html, "<p>");
        add_message(html, Message::results_not_raced);
        add(html, "</p>\n</section>\n");
        return;
    }
    // The reason comes above the table and does not replace it: a void course still shows its
    // rows.
    if (season.void_reason[course] != nullptr) add_void_line(html, season.void_reason[course]);
    add_course_columns(html);
    // Splits the positions as keep_course did: those below it have a kept rank, time and date, and
    // the rest do not. Both must go by the same count.
    const int16_t ranked = season.ranked[course];
    for (int16_t position = 0; position < ranked; ++position)
        add_ranked_row(html, table, season, course, position);
    for (int16_t position = ranked; position < table.count; ++position)
        add_unranked_row(html, table, season, course, position);
    add(html, "</tbody>\n</table>\n</section>\n");
}

// A line's entrant: the one matched, everyone, or the name as the file
// gives it.
void add_adjusted_entrant(Html& html, const ProblemScope& scope, int32_t index) {
    const Adjustment& line = scope.season.adjustments->lines[index];
    // The match is looked up by the line's index. It is -1 when the scope has no adjustments, and
    // the row then falls back on what the line itself says.
    const int32_t entrant = scope.adjustments != nullptr ? scope.adjusted->entrant_of[index] : -1;
    add(html, "<th scope=\"row\">");
    if (entrant >= 0 && entrant < scope.table.count)
        add_entrant_name(html, scope.table, scope.season, static_cast<int16_t>(entrant));
    else if (line.everyone)
        add_message(html, Message::results_everyone);
    else
        add_bdi(html, line.entrant);
    add(html, "</th>");
}

void add_change(Html& html, const Adjustment& line) {
    // The sign picks the wording and the number is shown without it: -5 becomes 5 with the wording
    // for removed. Zero counts as added.
    const bool added = line.value >= 0;
    const int value = added ? line.value : -line.value;
    // A disqualification and a void course have wordings without a number, so they are dealt with
    // before the value is used.
    if (line.action == AdjustmentAction::dsq) return add_message(html, Message::results_change_dsq);
    if (line.action == AdjustmentAction::void_course)
        return add_message(html, Message::results_change_void);
    if (line.action == AdjustmentAction::time) {
        const MessageValue seconds{"seconds", number_value(0, value)};
        return add_message(
            html, added ? Message::results_change_time_added : Message::results_change_time_removed,
            &seconds, 1);
    }
    const MessageValue count{"count", number_value(0, value)};
    const Message message =
        added ? Message::results_change_points_added : Message::results_change_points_removed;
    add_message_text(html, plural_text(language(), message, value), &count, 1);
}

void add_adjustment_row(Html& html, const ProblemScope& scope, int32_t index) {
    const Adjustment& line = scope.season.adjustments->lines[index];
    add(html, "<tr>");
    add_adjusted_entrant(html, scope, index);
    add(html, "<td>");
    // A negative course marks a change to the total. Other values count from 0, so 1 is added to
    // show them.
    if (line.course < 0) {
        add_message(html, Message::table_total);
    } else {
        const MessageValue value{"course", number_value(0, line.course + 1)};
        add_message(html, Message::course_heading, &value, 1);
    }
    add(html, "</td><td>");
    add_change(html, line);
    add(html, "</td><td>");
    add_bdi(html, line.reason);
    add(html, "</td></tr>\n");
}

void add_adjustments(Html& html, const ProblemScope& scope) {
    // Without corrections to show there is no section at all, and the lines below are not touched.
    if (!corrections_shown(scope.season)) return;
    add(html, "<section id=\"adjustments\">\n<h2>");
    add_message(html, Message::results_adjustments);
    add(html, "</h2>\n<table>\n<thead><tr>");
    add_column_heading(html, Message::table_name);
    add_column_heading(html, Message::results_column_course);
    add_column_heading(html, Message::results_column_change);
    add_column_heading(html, Message::results_column_reason);
    add(html, "</tr></thead>\n<tbody>\n");
    for (int32_t i = 0; i < scope.season.adjustments->count; ++i)
        add_adjustment_row(html, scope, i);
    add(html, "</tbody>\n</table>\n</section>\n");
}

// The message that tells each kind of problem in plain words, or none
// for those the page gives as the program's own words.
Message problem_message(const Problem& problem, bool& known) {
    known = true;
    switch (problem.kind) {
        case ProblemKind::missing:
            // Two wordings, as this problem does not always name a file.
            return problem.file != nullptr ? Message::problem_missing_file
                                           : Message::problem_missing;
        case ProblemKind::unreadable:
            return Message::problem_unreadable;
        case ProblemKind::empty:
            return Message::problem_empty;
        case ProblemKind::not_record_data:
            return Message::problem_not_record_data;
        case ProblemKind::short_header:
            return Message::problem_short;
        case ProblemKind::impossible_time:
            return Message::problem_impossible_time;
        case ProblemKind::no_result:
            return Message::problem_no_result;
        case ProblemKind::two_files:
            return Message::problem_two_files;
        case ProblemKind::not_in_entrants:
            return Message::problem_not_in_entrants;
        case ProblemKind::no_record_files:
            return Message::problem_no_record_files;
        case ProblemKind::no_course_1:
            return Message::results_problem_no_course_1;
        case ProblemKind::beyond_512:
            return Message::results_problem_beyond_512;
        case ProblemKind::name_rule:
            return Message::results_problem_name_rule;
        case ProblemKind::unopenable:
            return Message::results_problem_unopenable;
        case ProblemKind::season_file_name:
            return Message::results_problem_season_file_name;
        case ProblemKind::adjustment_without_result:
            return Message::results_problem_adjustment_without_result;
        // The one kind without a message here; add_problem then writes the program's own words. As
        // the switch has no default, a compiler can warn when a new kind is not listed.
        case ProblemKind::folder:
            break;
    }
    // The message returned with known false is only there to return something and must not be
    // shown.
    known = false;
    return Message::problem_missing;
}

// The file a problem names; that of an entrant missing from the list is
// in its message, "not in FILE".
const char* problem_file(const Problem& problem, std::size_t& length) {
    const char* file = problem.file != nullptr ? problem.file : "";
    // The name starts after these seven characters: "not in list.txt" gives "list.txt". It points
    // into the message and is not a copy, so it lasts as long as the problem does.
    if (problem.kind == ProblemKind::not_in_entrants)
        file = problem.message + std::strlen("not in ");
    length = std::strlen(file);
    return file;
}

// The line of the list or of the corrections that a problem's message
// names after the file as it shows it: "FILE:LINE: ...".
long long problem_line(const Problem& problem) {
    const bool lined = problem.kind == ProblemKind::no_record_files ||
                       problem.kind == ProblemKind::adjustment_without_result;
    if (!lined || problem.file == nullptr) return 0;
    // The message holds the name in its shown form, which may differ in length from the name
    // itself, so the shown form is measured.
    const std::size_t skip = shown_whole(problem.file).size();
    // Makes sure the reading below starts no further than the message's terminating zero.
    if (std::strlen(problem.message) <= skip) return 0;
    long long line = 0;
    // Skips the name and the colon after it. For the file "a.txt" and a message starting
    // "a.txt:12:", skip is 5 and reading starts at index 6, which gives 12. With no digits there,
    // the line is 0.
    for (const char* at = problem.message + skip + 1; *at >= '0' && *at <= '9'; ++at)
        line = line * 10 + (*at - '0');
    return line;
}

void add_problem_words(Html& html, const Problem& problem) {
    // The file is named if there is one, else the entrant. A name comes with a length, so it is
    // not read as a string with a zero at its end.
    if (problem.file != nullptr)
        add_bdi(html, problem.file);
    else if (problem.name != nullptr)
        add_bdi(html, problem.name, problem.name_length);
    add(html, ": ");
    add_bdi(html, problem.message);
}

// Every value any problem's message may name; each message takes those
// it names.
void add_problem_message(Html& html, const Problem& problem, Message message,
                         const ProblemScope& scope) {
    std::size_t length = 0;
    const char* file = problem_file(problem, length);
    const char* name = problem.name != nullptr ? problem.name : "";
    const std::size_t name_length = problem.name != nullptr ? problem.name_length : 0;
    // The six values are all alive until the message is written, so each has a slot of its own. A
    // seventh would need VALUE_SLOTS raised.
    const MessageValue values[] = {{"name", bdi_value(0, name, name_length)},
                                   {"file", bdi_value(1, file, length)},
                                   {"course", number_value(2, problem.course)},
                                   {"line", number_value(3, problem_line(problem))},
                                   {"count", number_value(4, MAX_ENTRANTS)},
                                   {"total", number_value(5, scope.files.entrant_count)}};
    add_message(html, message, values, sizeof values / sizeof values[0]);
}

// Carries what add_problem needs through the visitor's single untyped context. It holds
// references, so it must not outlive the call that visits the problems.
struct ProblemList {
    Html& html;
    const ProblemScope& scope;
};

void add_problem(const Problem& problem, void* context) {
    const ProblemList& list = *static_cast<const ProblemList*>(context);
    Html& html = list.html;
    bool known = false;
    const Message message = problem_message(problem, known);
    add(html, "<li>");
    if (known)
        add_problem_message(html, problem, message, list.scope);
    else
        add_problem_words(html, problem);
    add(html, "</li>\n");
}

void count_problem(const Problem&, void* context) {
    ++*static_cast<int32_t*>(context);
}

void add_problems(Html& html, const ProblemScope& scope) {
    int32_t count = 0;
    // The problems are gone through twice, first to count them, so that neither heading nor empty
    // list is written when there are none.
    visit_problems(scope, count_problem, &count);
    if (count == 0) return;
    add(html, "<section id=\"problems\">\n<h2>");
    add_message(html, Message::results_problems);
    add(html, "</h2>\n<ul>\n");
    ProblemList list{html, scope};
    visit_problems(scope, add_problem, &list);
    add(html, "</ul>\n</section>\n");
}

// An entry is left out if its mark was not used. The term is added unescaped, so it must be HTML
// already.
void add_legend_entry(Html& html, Mark mark, const char* term, Message meaning) {
    if (!page.marks[static_cast<int>(mark)]) return;
    add(html, "<dt>");
    add(html, term);
    add(html, "</dt><dd>");
    add_message(html, meaning);
    add(html, "</dd>\n");
}

// The slot is emptied before the message is built, so the values passed in must lie in other
// slots.
const char* message_value(int slot, Message message, const MessageValue* values = nullptr,
                          std::size_t count = 0) {
    Html html = value_html(slot);
    add_message(html, message, values, count);
    return html.text;
}

void add_legend(Html& html) {
    bool any = false;
    // If no mark was used, the whole section is left out.
    for (bool used : page.marks) any = any || used;
    if (!any) return;
    add(html, "<section id=\"marks\">\n<h2>");
    add_message(html, Message::results_marks);
    add(html, "</h2>\n<dl>\n");
    // An example number, so that the legend shows a dropped score the way the grid writes it. It
    // uses slot 1 because the term that contains it is built in slot 0.
    const MessageValue points{"points", number_value(1, 12)};
    add_legend_entry(html, Mark::dropped, message_value(0, Message::results_dropped, &points, 1),
                     Message::results_legend_dropped);
    add_legend_entry(html, Mark::none, "\xE2\x80\x93", Message::results_legend_none);
    // Slot 0 can serve each term in turn, because add_legend_entry has copied one into the page
    // before the next is built.
    add_legend_entry(html, Mark::dns, message_value(0, Message::mark_dns),
                     Message::results_legend_dns);
    add_legend_entry(html, Mark::dsq, message_value(0, Message::mark_dsq),
                     Message::results_legend_dsq);
    add_legend_entry(html, Mark::void_course, message_value(0, Message::results_change_void),
                     Message::results_legend_void);
    add_legend_entry(html, Mark::adjusted, "*", Message::results_legend_adjusted);
    add(html, "</dl>\n</section>\n");
}

void add_stopped(Html& html, const char* diagnostic) {
    add_note(html, "stopped", Message::results_stopped,
             MessageValue{"diagnostic", bdi_value(0, diagnostic, std::strlen(diagnostic))});
}

void add_footer(Html& html) {
    char shown[SHOWN_SIZE];
    Html date = value_html(0);
    add_text(date, shown_date_time(language(), page.made_on, shown));
    const MessageValue made{"date", date.text};
    // Closes the main element that begin_page opened; the categories and course tables written in
    // between lie inside it.
    add(html, "</main>\n<footer>\n<p>");
    add_message(html, Message::results_made_on, &made, 1);
    add(html, "</p>\n<p>");
    const MessageValue version{"version", ROVARANK_VERSION};
    add_message(html, Message::results_made_with, &version, 1);
    add(html, "</p>\n</footer>\n</body>\n</html>\n");
}

void end_page(std::FILE* out, const SeasonOutcome& outcome) {
    const ProblemScope& scope = *outcome.problems;
    Html html = page_html(out);
    // A stopped run still gets a whole page: this note tells why it stopped, and the courses
    // handed over before that follow.
    if (!outcome.complete) add_stopped(html, outcome.diagnostic);
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        if (page.courses[course].written) add_course_table(html, scope.table, scope.season, course);
    }
    add_adjustments(html, scope);
    add_problems(html, scope);
    // Must come after the course tables, which still add marks of their own, such as the star of
    // an adjusted time.
    add_legend(html);
    add_footer(html);
    flush_html(html);
}

}  // namespace

// The order is that of SeasonSink's members and not that of the calls: write_category stands last,
// though its sections must be written before end_page closes the page.
const SeasonSink RESULTS_PAGE_SINK = {begin_page, keep_course, write_standings, end_page,
                                      write_category};
