#include "rules.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "messages.hpp"
#include "text.hpp"

namespace {

constexpr const char* KEY_NAMES[RULE_KEY_COUNT] = {
    "title",    "missing",    "ties",        "points",   "best",
    "entrants", "categories", "adjustments", "tiebreak", "lang"};

using Error = char[RULE_ERROR_SIZE];

// Bytes of a value shown in a message, with the NUL: enough to know it by,
// and few enough that every message fits its buffer whole.
constexpr std::size_t SHOWN_VALUE_ROOM = 61;

// The value is shown as text that cannot act on the terminal.
int16_t fail(Error& error, const char* label, const char* what, const char* value,
             const char* hint) {
    char shown[SHOWN_VALUE_ROOM];
    shown_text(value, std::strlen(value), shown, sizeof shown);
    std::snprintf(error, RULE_ERROR_SIZE, "%s: %s'%s'%s", label, what, shown, hint);
    return -1;
}

// A number of digits only, no sign or blank, at most limit; leading zeros
// are part of it, as in 0010.
bool read_number(const char* text, std::size_t length, int16_t limit, int16_t& number) {
    if (length == 0) return false;
    int value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit + 1;  // too big already; the rest must still be digits
    }
    if (value > limit) return false;
    number = static_cast<int16_t>(value);
    return true;
}

int16_t apply_points(Rules& rules, const char* value, const char* label, Error& error) {
    if (std::strcmp(value, "design") == 0) {
        rules.points_count = 0;
        return 0;
    }
    Rules parsed = rules;
    parsed.points_count = 0;
    for (const char* piece = value;; ++piece) {
        const char* comma = std::strchr(piece, ',');
        const std::size_t length =
            comma ? static_cast<std::size_t>(comma - piece) : std::strlen(piece);
        if (parsed.points_count == MAX_POINTS_PLACES) {
            char what[32];
            std::snprintf(what, sizeof what, "more than %d places in ",
                          static_cast<int>(MAX_POINTS_PLACES));
            return fail(error, label, what, value, "");
        }
        int16_t& slot = parsed.points[parsed.points_count];
        if (!read_number(piece, length, MAX_PLACE_POINTS, slot))
            return fail(error, label, "not 'design' or a list of numbers from 0 to 1000: ", value,
                        "");
        ++parsed.points_count;
        if (comma == nullptr) break;
        piece = comma;
    }
    rules = parsed;
    return 0;
}

// One line of UTF-8 text: a title is printed first in the report.  Its
// other controls are shown as U+FFFD, as in names, so the title can
// neither move the cursor nor retitle the terminal.
int16_t apply_title(Rules& rules, const char* value, const char* label, Error& error) {
    const std::size_t length = std::strlen(value);
    if (length >= TITLE_SIZE) return fail(error, label, "longer than 255 bytes: ", value, "");
    const auto* bytes = reinterpret_cast<const unsigned char*>(value);
    for (std::size_t at = 0; at < length;) {
        const TextCharacter c = next_character(bytes + at, length - at);
        if (!c.valid || bytes[at] == '\n' || bytes[at] == '\r')
            return fail(error, label, "not one line of UTF-8 text: ", value, "");
        at += c.length;
    }
    shown_text(value, length, rules.title, sizeof rules.title);
    rules.has_title = true;
    return 0;
}

template <typename Value>
int16_t apply_choice(Value& target, const char* value, const char* first, const char* second,
                     const char* label, Error& error) {
    if (std::strcmp(value, first) == 0) {
        target = Value{0};
    } else if (std::strcmp(value, second) == 0) {
        target = Value{1};
    } else {
        char hint[48];
        std::snprintf(hint, sizeof hint, " (%s or %s)", first, second);
        return fail(error, label, "unknown value ", value, hint);
    }
    return 0;
}

// The codes a user is offered, "en, de, fr, es, sv or cs": every language
// of the catalog but the pseudo-language, which is for the tests.
void language_list(char* list, std::size_t room) {
    std::size_t used = 0;
    const std::size_t shown = static_cast<std::size_t>(LANGUAGE_COUNT) - 1;
    for (std::size_t i = 0; i < shown; ++i) {
        const char* joint = i == 0 ? "" : i + 1 == shown ? " or " : ", ";
        used += static_cast<std::size_t>(
            std::snprintf(list + used, room - used, "%s%s", joint, LANGUAGE_CATALOGS[i].code));
    }
}

// The catalog's own spelling of the code is kept, whatever case it was
// given in.
int16_t apply_language(Rules& rules, const char* value, const char* label, Error& error) {
    const LanguageCatalog* language = find_language(value);
    if (language == nullptr) {
        char hint[64] = " (";
        language_list(hint + 2, sizeof hint - 3);
        std::strcat(hint, ")");
        return fail(error, label, "unknown language ", value, hint);
    }
    std::snprintf(rules.lang, sizeof rules.lang, "%s", language->code);
    return 0;
}

// A file's name is kept as given, for the run to find and its messages to
// name; it is one line of UTF-8 text, as a title is.
int16_t apply_file_name(char (&target)[LIST_NAME_SIZE], const char* value, const char* label,
                        Error& error) {
    const std::size_t length = std::strlen(value);
    if (length == 0) return fail(error, label, "no file named: ", value, "");
    if (length >= LIST_NAME_SIZE) return fail(error, label, "longer than 1023 bytes: ", value, "");
    const auto* bytes = reinterpret_cast<const unsigned char*>(value);
    for (std::size_t at = 0; at < length;) {
        const TextCharacter c = next_character(bytes + at, length - at);
        if (!c.valid || bytes[at] < 0x20 || bytes[at] == 0x7F)
            return fail(error, label, "not one line of UTF-8 text: ", value, "");
        at += c.length;
    }
    std::memcpy(target, value, length + 1);
    return 0;
}

constexpr const char* TIE_BREAK_NAMES[MAX_TIE_BREAKS] = {"countback", "last"};

bool find_tiebreak(const char* piece, std::size_t length, TieBreak& tie) {
    for (int8_t i = 0; i < MAX_TIE_BREAKS; ++i) {
        if (std::strlen(TIE_BREAK_NAMES[i]) == length &&
            std::strncmp(piece, TIE_BREAK_NAMES[i], length) == 0) {
            tie = static_cast<TieBreak>(i);
            return true;
        }
    }
    return false;
}

// "none" alone, or each tie-break at most once, in the order to try them.
int16_t apply_tiebreak(Rules& rules, const char* value, const char* label, Error& error) {
    TieBreak order[MAX_TIE_BREAKS] = {};
    int8_t count = 0;
    for (const char* piece = value; std::strcmp(value, "none") != 0;) {
        const std::size_t length = std::strcspn(piece, ",");
        TieBreak tie{};
        if (count == MAX_TIE_BREAKS || !find_tiebreak(piece, length, tie) ||
            std::find(order, order + count, tie) != order + count)
            return fail(error, label,
                        "not 'none' or a list of countback and last, each at most once: ", value,
                        "");
        order[count++] = tie;
        if (piece[length] == '\0') break;
        piece += length + 1;
    }
    std::copy(order, order + MAX_TIE_BREAKS, rules.tiebreak);
    rules.tiebreak_count = count;
    return 0;
}

int16_t apply_best(Rules& rules, const char* value, const char* label, Error& error) {
    int16_t best = 0;
    if (!read_number(value, std::strlen(value), COURSE_COUNT, best) || best < 1)
        return fail(error, label, "not a number from 1 to 8: ", value, "");
    rules.best = best;
    return 0;
}

std::size_t span(const char* first, const char* last) {
    return static_cast<std::size_t>(last - first);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The text between first and last without the blanks around it.
void trim(const char*& first, const char*& last) {
    while (first < last && is_blank(*first)) ++first;
    while (last > first && is_blank(last[-1])) --last;
}

// The file's text in detail is shown as text that cannot act on the
// terminal.
int16_t line_fail(Error& error, int line, const char* what, const char* detail = "",
                  std::size_t length = 0) {
    char shown[SHOWN_VALUE_ROOM];
    shown_text(detail, length, shown, sizeof shown);
    std::snprintf(error, RULE_ERROR_SIZE, "%d: %s%s%s", line, what, shown, length > 0 ? "'" : "");
    return -1;
}

bool find_key(const char* name, std::size_t length, RuleKey& key) {
    for (std::size_t i = 0; i < RULE_KEY_COUNT; ++i) {
        if (std::strlen(KEY_NAMES[i]) == length && std::memcmp(name, KEY_NAMES[i], length) == 0) {
            key = static_cast<RuleKey>(i);
            return true;
        }
    }
    return false;
}

// Where each key was given in the file so far; 0 for not yet.
using KeyLines = int[RULE_KEY_COUNT];

// A value may be as long as the file: a points list may pad its numbers
// with zeros.
char value_text[SEASON_FILE_LIMIT + 1];

// The value with the blanks beside a list's commas and the letter case of
// a word taken out, as an option would give it.
char option_text[SEASON_FILE_LIMIT + 1];

char fold_letter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A file written by hand says "DNS", "25, 18, 15" or "\"Club League\"" for
// what an option says as dns, 25,18,15 or Club League: the quotes around a
// whole value go, and but for a title, so do letter case and the blanks
// beside commas.
void unquote(const char*& first, const char*& last) {
    if (span(first, last) >= 2 && *first == '"' && last[-1] == '"') {
        ++first;
        --last;
    }
}

// A title and a file's name are text; the other values are words.
bool keeps_case(RuleKey key) {
    return key == RuleKey::title || key == RuleKey::entrants || key == RuleKey::adjustments;
}

// A run of blanks is dropped whole when a comma stands on either side.
void as_option_text(RuleKey key, const char* first, const char* last) {
    std::size_t used = 0;
    for (const char* at = first; at < last;) {
        if (keeps_case(key) || !is_blank(*at)) {
            option_text[used++] = keeps_case(key) ? *at : fold_letter(*at);
            ++at;
            continue;
        }
        const char* run_end = at;
        while (run_end < last && is_blank(*run_end)) ++run_end;
        const bool by_comma =
            (used > 0 && option_text[used - 1] == ',') || (run_end < last && *run_end == ',');
        for (; at < run_end; ++at) {
            if (!by_comma) option_text[used++] = *at;
        }
    }
    option_text[used] = '\0';
}

int16_t read_season_line(const char* first, const char* last, int line, Rules& rules,
                         KeyLines& lines, Error& error) {
    const char* equals = static_cast<const char*>(std::memchr(first, '=', span(first, last)));
    if (equals == nullptr) return line_fail(error, line, "expected 'key = value'");
    const char* key_first = first;
    const char* key_last = equals;
    trim(key_first, key_last);
    if (key_first == key_last) return line_fail(error, line, "expected 'key = value'");
    RuleKey key{};
    if (!find_key(key_first, span(key_first, key_last), key))
        return line_fail(error, line, "unknown key '", key_first, span(key_first, key_last));
    const char* value_first = equals + 1;
    trim(value_first, last);
    if (span(value_first, last) > SEASON_FILE_LIMIT)
        return line_fail(error, line, "value longer than 65536 bytes");
    unquote(value_first, last);
    std::memcpy(value_text, value_first, span(value_first, last));
    value_text[span(value_first, last)] = '\0';
    as_option_text(key, value_first, last);
    const char* name = rule_key_name(key);
    Error why;
    // A value refused is shown as the file gives it: the same refusal, as
    // what is refused as an option's text is refused as given too.
    if (apply_rule(rules, key, option_text, name, why) != 0) {
        apply_rule(rules, key, value_text, name, why);
        std::snprintf(error, RULE_ERROR_SIZE, "%d: %.176s", line, why);  // why fits whole
        return -1;
    }
    int& given = lines[static_cast<std::size_t>(key)];
    if (given != 0) {
        std::snprintf(error, RULE_ERROR_SIZE, "%d: %s: given twice, on lines %d and %d", line, name,
                      given, line);
        return -1;
    }
    given = line;
    return 0;
}

// A CR that ends no line is what is left of a file whose lines end in CR
// alone; read as one line, its rules would be lost in silence or taken for
// a title.
int16_t check_line_ends(const char* text, std::size_t length, const char* first, const char* last,
                        int line, Error& error) {
    if (std::memchr(first, '\0', span(first, last)) != nullptr)
        return line_fail(error, line, "not text");
    if (std::memchr(first, '\r', span(first, last)) == nullptr) return 0;
    if (std::memchr(text, '\n', length) == nullptr)
        return line_fail(error, line, "its lines end in CR alone; save it with LF or CR LF");
    return line_fail(error, line, "a CR alone within the line; lines end in LF or CR LF");
}

}  // namespace

const char* tie_break_name(TieBreak tie_break) {
    return TIE_BREAK_NAMES[static_cast<std::size_t>(tie_break)];
}

bool find_rule_key(const char* name, RuleKey& key) {
    return find_key(name, std::strlen(name), key);
}

const char* rule_key_name(RuleKey key) {
    return KEY_NAMES[static_cast<std::size_t>(key)];
}

int16_t apply_rule(Rules& rules, RuleKey key, const char* value, const char* label,
                   char (&error)[RULE_ERROR_SIZE]) {
    switch (key) {
        case RuleKey::title:
            return apply_title(rules, value, label, error);
        case RuleKey::missing:
            return apply_choice(rules.missing, value, "stop", "dns", label, error);
        case RuleKey::ties:
            return apply_choice(rules.ties, value, "place", "share", label, error);
        case RuleKey::points:
            return apply_points(rules, value, label, error);
        case RuleKey::best:
            return apply_best(rules, value, label, error);
        case RuleKey::entrants:
            return apply_file_name(rules.entrants, value, label, error);
        case RuleKey::categories:
            return apply_choice(rules.categories, value, "overall", "own", label, error);
        case RuleKey::adjustments:
            return apply_file_name(rules.adjustments, value, label, error);
        case RuleKey::tiebreak:
            return apply_tiebreak(rules, value, label, error);
        case RuleKey::lang:
            return apply_language(rules, value, label, error);
    }
    return -1;
}

namespace {

// Notepad saves "Unicode" as UTF-16, mark first; without the mark, one of
// the first two bytes is NUL, which no text the program reads holds.
bool is_utf16(const char* text, std::size_t length) {
    if (length < 2) return false;
    const auto a = static_cast<unsigned char>(text[0]);
    const auto b = static_cast<unsigned char>(text[1]);
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || ((a == 0) != (b == 0));
}

}  // namespace

int16_t read_season_rules(const char* text, std::size_t length, Rules& rules,
                          char (&error)[RULE_ERROR_SIZE]) {
    if (is_utf16(text, length)) {
        std::snprintf(error, RULE_ERROR_SIZE, " saved as UTF-16; save it as UTF-8");
        return -1;
    }
    const char* end = text + length;
    const char* at = text;
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) at += 3;
    KeyLines lines = {};
    Rules parsed = rules;  // a file with a wrong line sets no rule at all
    for (int line = 1; at < end; ++line) {
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', span(at, end)));
        const char* last = newline ? newline : end;
        if (last > at && last[-1] == '\r') --last;
        const char* first = at;
        while (first < last && is_blank(*first)) ++first;
        if (check_line_ends(text, length, first, last, line, error) != 0) return -1;
        if (first < last && *first != '#' &&
            read_season_line(first, last, line, parsed, lines, error) != 0)
            return -1;
        at = newline ? newline + 1 : end;
    }
    rules = parsed;
    return 0;
}

int16_t place_points(const Rules& rules, int16_t ranked, int16_t place) {
    if (rules.points_count == 0) return static_cast<int16_t>(ranked - place);
    return place < rules.points_count ? rules.points[place] : int16_t{0};
}

int16_t best_total(const Rules& rules, const int16_t (&scores)[COURSE_COUNT],
                   bool (&counted)[COURSE_COUNT]) {
    int total = 0;
    // Every course counting is the common case, and the choosing below
    // would pick them all.
    if (rules.best >= COURSE_COUNT) {
        for (int16_t k = 0; k < COURSE_COUNT; ++k) {
            counted[k] = true;
            total += scores[k];
        }
        return static_cast<int16_t>(total);
    }
    for (int16_t k = 0; k < COURSE_COUNT; ++k) counted[k] = false;
    for (int16_t chosen = 0; chosen < rules.best; ++chosen) {
        int16_t pick = -1;
        for (int16_t k = 0; k < COURSE_COUNT; ++k) {
            if (!counted[k] && (pick == -1 || scores[k] > scores[pick])) pick = k;
        }
        counted[pick] = true;
        total += scores[pick];
    }
    return static_cast<int16_t>(total);
}
