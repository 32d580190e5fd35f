// The message catalog: the words of the results page (and of the page,
// which has its own copy of the same catalog) in each language shipped,
// their plural forms, and numbers and dates in each language's short form.
#ifndef ROVARANK_MESSAGES_HPP
#define ROVARANK_MESSAGES_HPP

#include <cstddef>
#include <cstdint>

#include "message_names.hpp"

/// The three forms a message may take for a count; a message that is not
/// a count has the same text in each.
struct MessageForms {
    const char* one;
    const char* few;
    const char* other;
};

/// One language of the catalog, as lang/CODE.json describes it.
struct LanguageCatalog {
    const char* code;       // "en", "cs", "qps" (the pseudo-language)
    const char* name;       // its own name
    const char* dir;        // "ltr" or "rtl"
    const char* plural;     // the plural rule: "one-other", "fr" or "one-few-other"
    const char* date;       // the short date pattern (d dd M MM yy yyyy)
    const char* time;       // the short time pattern (H HH h mm a)
    const char* date_time;  // "{date}" and "{time}" with the words between
    const char* am;
    const char* pm;
    const char* group;  // what separates each three digits
    long group_from;    // the least number whose digits are grouped
    const MessageForms* texts;
};

/// Every language of the catalog, English first, the pseudo-language last.
extern const LanguageCatalog LANGUAGE_CATALOGS[LANGUAGE_COUNT];

/// The language whose code is code, in any ASCII letter case; returns
/// nullptr for a code the catalog does not hold.
const LanguageCatalog* find_language(const char* code);

/// The English catalog, the default language; it cannot fail.
const LanguageCatalog& default_language();

/// The text of message in language; it cannot fail.
const char* message_text(const LanguageCatalog& language, Message message);

/// The form of message that count takes in language by its plural rule;
/// it cannot fail.
const char* plural_text(const LanguageCatalog& language, Message message, long long count);

/// Bytes enough for any number, date or date and time the functions below
/// write, with its NUL.
constexpr std::size_t SHOWN_SIZE = 64;

/// Writes count into buffer (SHOWN_SIZE bytes) with language's digit
/// grouping, a minus sign before a negative number; returns buffer.
const char* shown_number(const LanguageCatalog& language, long long count, char* buffer);

/// Writes the date year-month-day into buffer (SHOWN_SIZE bytes) in
/// language's short form; returns buffer.
const char* shown_date(const LanguageCatalog& language, int year, int month, int day, char* buffer);

/// Writes the date and time, to the minute, of seconds since 1970-01-01
/// 00:00 UTC, in UTC, into buffer (SHOWN_SIZE bytes) in language's short
/// form; returns buffer.
const char* shown_date_time(const LanguageCatalog& language, long long seconds, char* buffer);

/// Writes the time hour:minute (0 to 23, 0 to 59) into buffer (SHOWN_SIZE
/// bytes) in language's short form; returns buffer.
const char* shown_time(const LanguageCatalog& language, int hour, int minute, char* buffer);

/// One value of a message: what {name} in its text stands for.
struct MessageValue {
    const char* name;
    const char* text;
};

/// The writer of a message's pieces: piece (length bytes) is a run of the
/// text as it stands when value is nullptr, else the text of value.
using MessageWriter = void (*)(const char* piece, std::size_t length, const MessageValue* value,
                               void* context);

/// Calls write for each piece of text in order, each {name} in it given as
/// its value in values (count of them); a {name} without a value is
/// written as it stands.  The writer escapes as its output needs; it
/// cannot fail.
void expand_message(const char* text, const MessageValue* values, std::size_t count,
                    MessageWriter write, void* context);
#endif
