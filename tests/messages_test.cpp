/*
 * Checks the message catalogs: finding a language by its code, choosing a plural form, showing
 * numbers, dates and times, and splitting a message around its values. Most tests get their
 * catalog through one helper, which turns a missing language into a test failure. The functions
 * that show a value are handed a buffer by the caller, and the tests reuse one buffer, so each
 * result is compared before the next call.
 */
#include "messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Falls back to the default language after recording the failure, so a missing code fails the test
// without a null pointer being followed.
const LanguageCatalog& language(const char* code) {
    const LanguageCatalog* found = find_language(code);
    EXPECT_NE(found, nullptr) << code;
    return found != nullptr ? *found : default_language();
}

TEST(Messages, EveryShippedLanguageIsFoundInAnyLetterCase) {
    for (const char* code : {"en", "de", "fr", "es", "sv", "cs", "CS", "De", "qps"})
        EXPECT_NE(find_language(code), nullptr) << code;
    // The code has to match as a whole: neither a beginning of a code, such as "e", nor a longer
    // one, such as "en-US", finds English.
    for (const char* code : {"", "e", "eng", "en-US", "pt", "c"})
        EXPECT_EQ(find_language(code), nullptr) << code;
    EXPECT_STREQ(default_language().code, "en");
}

// The forms of "course.heading" stand in for any message: each is the
// message's own text whatever the count; the rules are those of CLDR, as a
// browser's Intl.PluralRules gives them.
TEST(Messages, PluralRulesPickTheFormOfEachLanguage) {
    struct Case {
        const char* code;
        long long count;
        const char* form;
    };
    // Zero is "one" in French but "other" in English. Czech takes "few" for 2 to 4 but not for 22,
    // and the sign is ignored, so -3 counts as 3.
    const Case cases[] = {
        {"en", 0, "other"}, {"en", 1, "one"},    {"en", 2, "other"},  {"fr", 0, "one"},
        {"fr", 1, "one"},   {"fr", 2, "other"},  {"cs", 1, "one"},    {"cs", 2, "few"},
        {"cs", 4, "few"},   {"cs", 5, "other"},  {"cs", 22, "other"}, {"cs", 0, "other"},
        {"sv", 1, "one"},   {"de", 22, "other"}, {"es", 1, "one"},    {"cs", -3, "few"},
    };
    for (const Case& c : cases) {
        const MessageForms forms{"one", "few", "other"};
        // A copy, so the language keeps its plural rule while its texts are swapped for the
        // probe's and the shared catalog stays untouched.
        LanguageCatalog probe = language(c.code);
        // Message{} is the message with value 0, so filling the first element is enough. The size
        // is kept at 1 or more, as an array cannot have none.
        const MessageForms table[MESSAGE_COUNT > 0 ? MESSAGE_COUNT : 1] = {forms};
        probe.texts = table;
        EXPECT_STREQ(plural_text(probe, Message{}, c.count), c.form) << c.code << " " << c.count;
    }
}

// What Intl.NumberFormat and Intl.DateTimeFormat (dateStyle and timeStyle
// "short", in UTC) give in Chromium and Node for the same language.
TEST(Messages, NumbersAndDatesTakeEachLanguagesShortForm) {
    struct Case {
        const char* code;
        const char* thousands;
        const char* millions;
        const char* date_time;
        const char* date;
    };
    // Spanish leaves 1234 ungrouped but groups the millions. French separates with a narrow
    // no-break space, Swedish and Czech with an ordinary no-break space, so the texts must be
    // compared as bytes and not by eye.
    const Case cases[] = {
        {"en", "1,234", "-1,234,567", "12/1/26, 7:05 PM", "4/6/24"},
        {"de", "1.234", "-1.234.567", "01.12.26, 19:05", "06.04.24"},
        {"fr", "1\u202f234", "-1\u202f234\u202f567", "01/12/2026 19:05", "06/04/2024"},
        {"es", "1234", "-1.234.567", "1/12/26, 19:05", "6/4/24"},
        {"sv", "1\u00a0234", "-1\u00a0234\u00a0567", "2026-12-01 19:05", "2024-04-06"},
        {"cs", "1\u00a0234", "-1\u00a0234\u00a0567", "01.12.26 19:05", "06.04.24"},
    };
    char buffer[SHOWN_SIZE];
    for (const Case& c : cases) {
        const LanguageCatalog& lang = language(c.code);
        EXPECT_STREQ(shown_number(lang, 1234, buffer), c.thousands) << c.code;
        EXPECT_STREQ(shown_number(lang, -1234567, buffer), c.millions) << c.code;
        EXPECT_STREQ(shown_number(lang, 999, buffer), "999") << c.code;
        // These seconds since 1970 are 1 December 2026, 19:05 UTC; day and month differ, so
        // swapping them would show.
        EXPECT_STREQ(shown_date_time(lang, 1796151900, buffer), c.date_time) << c.code;
        EXPECT_STREQ(shown_date(lang, 2024, 4, 6, buffer), c.date) << c.code;
    }
}

TEST(Messages, TwelveHourTimesMarkMorningAndMidnight) {
    char buffer[SHOWN_SIZE];
    const LanguageCatalog& en = language("en");
    EXPECT_STREQ(shown_date_time(en, 0, buffer), "1/1/70, 12:00 AM");
    // 43259 is 12:00:59, and the seconds are dropped, not rounded up to 12:01.
    EXPECT_STREQ(shown_date_time(en, 43200 + 59, buffer), "1/1/70, 12:00 PM");
    EXPECT_STREQ(shown_date_time(en, 951782400 + 3600 * 9 + 60 * 7, buffer), "2/29/00, 9:07 AM");
    // A minute before 1970 must fall on the previous day, so the division into days has to round
    // down and not towards zero.
    EXPECT_STREQ(shown_date_time(language("de"), -60, buffer), "31.12.69, 23:59");
    EXPECT_STREQ(shown_time(en, 0, 5, buffer), "12:05 AM");
    EXPECT_STREQ(shown_time(en, 13, 5, buffer), "1:05 PM");
    // Czech shows the hour without a leading zero, Swedish with one.
    EXPECT_STREQ(shown_time(language("cs"), 9, 5, buffer), "9:05");
    EXPECT_STREQ(shown_time(language("sv"), 9, 5, buffer), "09:05");
}

struct Pieces {
    std::vector<std::string> texts;
};

// Called once for each piece. A non-null value means the piece was put in for a name in braces,
// and it is marked with "=" to tell it from the message's own text. The length is used because a
// piece may be the middle of a longer string.
void keep(const char* piece, std::size_t length, const MessageValue* value, void* context) {
    auto* pieces = static_cast<Pieces*>(context);
    pieces->texts.push_back((value != nullptr ? std::string("=") : std::string()) +
                            std::string(piece, length));
}

TEST(Messages, ExpandingGivesEachValueAsAPieceOfItsOwn) {
    const MessageValue values[] = {{"name", "<ANNA>"}, {"course", "3"}};
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // A name with no value, such as {club}, and a brace never closed stay in the surrounding text
    // as one piece. An empty message gives no call at all.
    const Case cases[] = {
        {"{name} has no course {course} file.", {"=<ANNA>", " has no course ", "=3", " file."}},
        {"{name}{name}", {"=<ANNA>", "=<ANNA>"}},
        {"no values", {"no values"}},
        {"{club} stays", {"{club} stays"}},
        {"open { brace", {"open { brace"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Pieces pieces;
        expand_message(c.text, values, 2, keep, &pieces);
        EXPECT_EQ(pieces.texts, c.pieces) << c.text;
    }
}

// The pseudo-language marks every message, so that a page built with it
// shows any word that does not come from the catalog.
TEST(Messages, ThePseudoLanguageMarksEveryMessage) {
    const LanguageCatalog& pseudo = language("qps");
    const LanguageCatalog& en = default_language();
    for (int i = 0; i < MESSAGE_COUNT; ++i) {
        const auto message = static_cast<Message>(i);
        // The expected text is the English message between the brackets U+27E6 and U+27E7, so the
        // pseudo-language must follow any change to the English one.
        EXPECT_EQ(std::string(message_text(pseudo, message)),
                  "\u27e6" + std::string(message_text(en, message)) + "\u27e7");
    }
}

}  // namespace
