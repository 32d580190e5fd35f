#include "rules.hpp"

#include <cstdio>
#include <cstring>

#include "text.hpp"

namespace {

constexpr const char* KEY_NAMES[RULE_KEY_COUNT] = {"title", "missing", "ties", "points", "best"};

using Error = char[RULE_ERROR_SIZE];

int16_t fail(Error& error, const char* label, const char* what, const char* value,
             const char* hint) {
    std::snprintf(error, RULE_ERROR_SIZE, "%s: %s'%.60s'%s", label, what, value, hint);
    return -1;
}

// A number of digits only, no sign or blank, at most limit.
bool read_number(const char* text, std::size_t length, int16_t limit, int16_t& number) {
    if (length == 0 || length > 4) return false;
    int value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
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
        if (parsed.points_count == MAX_POINTS_PLACES)
            return fail(error, label, "more than 512 places in ", value, "");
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

// One line of UTF-8 text: a title is printed first in the report.
int16_t apply_title(Rules& rules, const char* value, const char* label, Error& error) {
    const std::size_t length = std::strlen(value);
    if (length >= TITLE_SIZE) return fail(error, label, "longer than 255 bytes: ", value, "");
    const auto* bytes = reinterpret_cast<const unsigned char*>(value);
    for (std::size_t at = 0; at < length;) {
        const TextCharacter c = next_character(bytes + at, length - at);
        if (!c.valid || bytes[at] < 0x20 || bytes[at] == 0x7F)
            return fail(error, label, "not one line of UTF-8 text: ", value, "");
        at += c.length;
    }
    std::memcpy(rules.title, value, length + 1);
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

// The text between first and last without the blanks around it, copied
// into out; false when it does not fit.
bool trimmed(const char* first, const char* last, char* out, std::size_t room) {
    while (first < last && is_blank(*first)) ++first;
    while (last > first && is_blank(last[-1])) --last;
    const auto length = static_cast<std::size_t>(last - first);
    if (length >= room) return false;
    std::memcpy(out, first, length);
    out[length] = '\0';
    return true;
}

int16_t line_fail(Error& error, int line, const char* what, const char* detail) {
    std::snprintf(error, RULE_ERROR_SIZE, "%d: %s%.60s%s", line, what, detail,
                  detail[0] != '\0' ? "'" : "");
    return -1;
}

int16_t read_season_line(const char* first, const char* last, int line, Rules& rules,
                         Error& error) {
    char key_text[32];
    char value[TITLE_SIZE + 8];
    const char* equals = static_cast<const char*>(std::memchr(first, '=', span(first, last)));
    if (equals == nullptr) return line_fail(error, line, "expected 'key = value'", "");
    if (!trimmed(first, equals, key_text, sizeof key_text) || key_text[0] == '\0')
        return line_fail(error, line, "expected 'key = value'", "");
    if (!trimmed(equals + 1, last, value, sizeof value))
        return line_fail(error, line, "value longer than 255 bytes", "");
    RuleKey key{};
    if (!find_rule_key(key_text, key)) return line_fail(error, line, "unknown key '", key_text);
    char why[RULE_ERROR_SIZE - 16];
    Error full;
    if (apply_rule(rules, key, value, key_text, full) != 0) {
        std::memcpy(why, full, sizeof why - 1);
        why[sizeof why - 1] = '\0';
        std::snprintf(error, RULE_ERROR_SIZE, "%d: %s", line, why);
        return -1;
    }
    return 0;
}

}  // namespace

bool find_rule_key(const char* name, RuleKey& key) {
    for (std::size_t i = 0; i < RULE_KEY_COUNT; ++i) {
        if (std::strcmp(name, KEY_NAMES[i]) == 0) {
            key = static_cast<RuleKey>(i);
            return true;
        }
    }
    return false;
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
    }
    return -1;
}

int16_t read_season_rules(const char* text, std::size_t length, Rules& rules,
                          char (&error)[RULE_ERROR_SIZE]) {
    const char* end = text + length;
    const char* at = text;
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) at += 3;
    for (int line = 1; at < end; ++line) {
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', span(at, end)));
        const char* last = newline ? newline : end;
        if (last > at && last[-1] == '\r') --last;
        const char* first = at;
        while (first < last && is_blank(*first)) ++first;
        if (std::memchr(first, '\0', span(first, last)) != nullptr)
            return line_fail(error, line, "not text", "");
        if (first < last && *first != '#' && read_season_line(first, last, line, rules, error) != 0)
            return -1;
        at = newline ? newline + 1 : end;
    }
    return 0;
}

int16_t place_points(const Rules& rules, int16_t ranked, int16_t place) {
    if (rules.points_count == 0) return static_cast<int16_t>(ranked - place);
    return place < rules.points_count ? rules.points[place] : int16_t{0};
}

int16_t best_total(const Rules& rules, const int16_t (&scores)[COURSE_COUNT],
                   bool (&counted)[COURSE_COUNT]) {
    int total = 0;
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
