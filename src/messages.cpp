/*
 * Picks a language's texts and writes counts, dates and times in its style. Each shown_ function
 * empties the caller's buffer of SHOWN_SIZE bytes and then appends through put, which moves the
 * write position and cuts what does not fit. Dates and times go through put_pattern, which reads
 * the catalog's pattern one run of equal characters at a time. expand_message needs no buffer: it
 * hands its pieces to a callback in the order of the text.
 */
#include "messages.hpp"

#include <cstdio>
#include <cstring>

namespace {

// Only a's letters are folded, so b must be lower case already: "EN" matches "en", but a catalog
// code spelled "EN" would match nothing.
bool same_code(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (x != *b) return false;
    }
    // Both must end together, so "en" does not match "eng".
    return *a == *b;
}

// CLDR's cardinal rules, for whole numbers only: the counts a page shows.
const char* form_for(const LanguageCatalog& language, const MessageForms& forms, long long count) {
    const long long n = count < 0 ? -count : count;
    // 0 takes the form of one here; under the rules below it takes other.
    if (std::strcmp(language.plural, "fr") == 0) return n <= 1 ? forms.one : forms.other;
    if (n == 1) return forms.one;
    // Under this rule 3 takes few and 5 takes other. Any other rule name falls through to the last
    // line.
    if (std::strcmp(language.plural, "one-few-other") == 0 && n >= 2 && n <= 4) return forms.few;
    return forms.other;
}

// Appends text to buffer at *at, keeping room for the NUL.
void put(char* buffer, std::size_t& at, const char* text, std::size_t length) {
    // at never passes SHOWN_SIZE - 1, so the subtraction cannot wrap. With 60 bytes written, a
    // text of 5 is cut to 3.
    if (length > SHOWN_SIZE - 1 - at) length = SHOWN_SIZE - 1 - at;
    std::memcpy(buffer + at, text, length);
    at += length;
    buffer[at] = '\0';
}

// digits is a least width: day 7 gives "07" for dd and "7" for d, and day 17 keeps both its digits
// for d.
void put_number(char* buffer, std::size_t& at, long long value, int digits) {
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%0*lld", digits, value);
    put(buffer, at, text, static_cast<std::size_t>(length));
}

// The length of the run of letter at pattern (as "dd" or "yyyy").
std::size_t run_of(const char* pattern) {
    // Starting at 1 needs a pattern that is not at its NUL; in return the result is never 0, so
    // put_pattern's loop moves on each time.
    std::size_t length = 1;
    while (pattern[length] == pattern[0]) ++length;
    return length;
}

struct Moment {
    int year, month, day, hour, minute;
};

// Writes pattern with its fields taken from moment.
void put_pattern(const LanguageCatalog& language, const char* pattern, const Moment& at_moment,
                 char* buffer, std::size_t& at) {
    while (*pattern != '\0') {
        const std::size_t run = run_of(pattern);
        const int wide = static_cast<int>(run);
        switch (*pattern) {
            case 'd':
                put_number(buffer, at, at_moment.day, wide);
                break;
            case 'M':
                put_number(buffer, at, at_moment.month, wide);
                break;
            case 'y':
                // For 2005, yy gives "05" and yyyy gives "2005".
                put_number(buffer, at, run == 2 ? at_moment.year % 100 : at_moment.year, wide);
                break;
            case 'H':
                put_number(buffer, at, at_moment.hour, wide);
                break;
            case 'h':
                // Hours 0 and 12 both give 12, and 13 gives 1.
                put_number(buffer, at, (at_moment.hour + 11) % 12 + 1, wide);
                break;
            case 'm':
                put_number(buffer, at, at_moment.minute, wide);
                break;
            case 'a': {
                const char* mark = at_moment.hour < 12 ? language.am : language.pm;
                put(buffer, at, mark, std::strlen(mark));
                break;
            }
            default:
                // Other characters are copied as they stand, so a pattern cannot hold the field
                // letters above as plain words.
                put(buffer, at, pattern, run);
                break;
        }
        pattern += run;
    }
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
Moment civil_from_days(long long days) {
    // Counts from 1 March of year 0 instead, which puts a leap day at the end of its year.
    days += 719468;
    // Division truncates toward zero, so a negative count is first moved down to round to the era
    // below. That keeps of_era from 0 to 146096.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long of_era = days - era * 146097;
    const long long year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
    const long long of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long shifted = (5 * of_year + 2) / 153;
    const int day = static_cast<int>(of_year - (153 * shifted + 2) / 5 + 1);
    // shifted counts months from March as 0. Day 0 gives shifted 10, so month 1, and the year,
    // still 1969 when begun in March, gains one below to make 1970.
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
    return Moment{year, month, day, 0, 0};
}

}  // namespace

const LanguageCatalog* find_language(const char* code) {
    for (const LanguageCatalog& language : LANGUAGE_CATALOGS)
        if (same_code(code, language.code)) return &language;
    return nullptr;
}

const LanguageCatalog& default_language() {
    // Relies on the table's order: whichever language stands first is the default.
    return LANGUAGE_CATALOGS[0];
}

const char* message_text(const LanguageCatalog& language, Message message) {
    return language.texts[static_cast<std::size_t>(message)].other;
}

const char* plural_text(const LanguageCatalog& language, Message message, long long count) {
    return form_for(language, language.texts[static_cast<std::size_t>(message)], count);
}

const char* shown_number(const LanguageCatalog& language, long long count, char* buffer) {
    char digits[24];
    // Negating as unsigned gives even the lowest long long its magnitude.
    const unsigned long long magnitude = count < 0 ? 0ULL - static_cast<unsigned long long>(count)
                                                   : static_cast<unsigned long long>(count);
    const int length = std::snprintf(digits, sizeof digits, "%llu", magnitude);
    const bool grouped = magnitude >= static_cast<unsigned long long>(language.group_from);
    std::size_t at = 0;
    buffer[0] = '\0';
    if (count < 0) put(buffer, at, "-", 1);
    for (int i = 0; i < length; ++i) {
        put(buffer, at, digits + i, 1);
        // Digits still to come: 1234567 gets a separator after the 1 (6 left) and the 4 (3 left),
        // and none after the 7.
        const int left = length - 1 - i;
        if (grouped && left > 0 && left % 3 == 0)
            put(buffer, at, language.group, std::strlen(language.group));
    }
    return buffer;
}

const char* shown_date(const LanguageCatalog& language, int year, int month, int day,
                       char* buffer) {
    std::size_t at = 0;
    buffer[0] = '\0';
    put_pattern(language, language.date, Moment{year, month, day, 0, 0}, buffer, at);
    return buffer;
}

const char* shown_date_time(const LanguageCatalog& language, long long seconds, char* buffer) {
    // Rounds down before 1970 too: -1 second is day -1 with of_day 86399, shown as 23:59 on 31
    // December 1969.
    const long long days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const long long of_day = seconds - days * 86400;
    Moment moment = civil_from_days(days);
    moment.hour = static_cast<int>(of_day / 3600);
    moment.minute = static_cast<int>(of_day % 3600 / 60);
    std::size_t at = 0;
    buffer[0] = '\0';
    for (const char* text = language.date_time; *text != '\0';) {
        if (std::strncmp(text, "{date}", 6) == 0) {
            put_pattern(language, language.date, moment, buffer, at);
            text += 6;
        } else if (std::strncmp(text, "{time}", 6) == 0) {
            put_pattern(language, language.time, moment, buffer, at);
            text += 6;
        } else {
            put(buffer, at, text, 1);
            ++text;
        }
    }
    return buffer;
}

const char* shown_time(const LanguageCatalog& language, int hour, int minute, char* buffer) {
    std::size_t at = 0;
    buffer[0] = '\0';
    put_pattern(language, language.time, Moment{0, 0, 0, hour, minute}, buffer, at);
    return buffer;
}

void expand_message(const char* text, const MessageValue* values, std::size_t count,
                    MessageWriter write, void* context) {
    // run marks the start of the text not yet written. A {name} without a value does not move it,
    // so it goes out with the plain text around it.
    const char* run = text;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at != '{') continue;
        const char* close = std::strchr(at, '}');
        // An open brace that is never closed leaves the rest as plain text for the last write.
        if (close == nullptr) break;
        const auto length = static_cast<std::size_t>(close - at - 1);
        for (std::size_t i = 0; i < count; ++i) {
            // Lengths are compared first, so a value named "n" does not answer {name}. Of two
            // values with one name, the first wins.
            if (std::strlen(values[i].name) != length ||
                std::strncmp(values[i].name, at + 1, length) != 0)
                continue;
            if (at > run) write(run, static_cast<std::size_t>(at - run), nullptr, context);
            write(values[i].text, std::strlen(values[i].text), &values[i], context);
            run = close + 1;
            break;
        }
        // Goes on after the closing brace. Values are handed over unscanned, so braces inside them
        // are not expanded.
        at = close;
    }
    const std::size_t rest = std::strlen(run);
    if (rest > 0) write(run, rest, nullptr, context);
}
