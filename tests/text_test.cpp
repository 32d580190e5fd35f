#include "text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "record_files.hpp"

namespace {

// The first length bytes of text, cleaned (all of them by default).
std::string cleaned(const std::string& text, std::size_t length = std::string::npos) {
    char clean[REPLACEMENT_SIZE * 64 + 1];
    length = clean_utf8(text.data(), std::min(length, text.size()), clean, sizeof clean);
    EXPECT_EQ(length, std::string(clean).size());
    return clean;
}

std::string as_json(const std::string& text) {
    char quoted[JSON_TEXT_SIZE];
    quote_json(text.data(), text.size(), quoted);
    return quoted;
}

std::string as_csv(const std::string& text) {
    char field[CSV_TEXT_SIZE];
    quote_csv(text.data(), text.size(), field);
    return field;
}

const std::string FFFD = "\xEF\xBF\xBD";

}  // namespace

// Each maximal subpart of invalid text (a stray byte, or the start of a
// sequence cut short) is one U+FFFD, as a browser's decoder makes it;
// valid text, whatever its width, passes unchanged.
TEST(CleanUtf8, ReplacesEachStrayByteAndKeepsValidText) {
    struct CleanCase {
        std::string text, expected;
        std::size_t length = std::string::npos;  // of text, cleaned
    };
    const CleanCase cases[] = {
        {"ASTRID", "ASTRID"},
        {utf8(u8"日本語テスト選手"), utf8(u8"日本語テスト選手")},
        {utf8(u8"Zoë 😀"), utf8(u8"Zoë 😀")},
        {"bad\xFFname", "bad" + FFFD + "name"},
        {"\xC3", FFFD},                                   // cut sequence
        {"cut\xE6\x97", "cut" + FFFD},                    // cut three-byte sequence: one mark
        {"\xE6\x97x", FFFD + "x"},                        // broken off by an ASCII byte
        {"\xF0\x9F\x8F\xC3\xA9", FFFD + utf8(u8"é")},     // cut four-byte, then a sequence
        {"\xC0\xAF", FFFD + FFFD},                        // overlong
        {"\xE0\x80\x80", FFFD + FFFD + FFFD},             // overlong three-byte
        {"\xED\xA0\x80", FFFD + FFFD + FFFD},             // surrogate
        {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},  // past U+10FFFF
        {"\x80\x80x", FFFD + FFFD + "x"},
        {"ab\xC3\xA9", "ab" + FFFD, 3},  // a problem's name cut inside a sequence
        {"", ""},
    };
    for (const auto& [text, expected, length] : cases)
        EXPECT_EQ(cleaned(text, length), expected) << testing::PrintToString(text);
}

TEST(QuoteJson, EscapesQuotesBackslashesAndControlsAndCleansUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"ASTRID", "\"ASTRID\""},
        {"o\"neil", "\"o\\\"neil\""},
        {"back\\slash", "\"back\\\\slash\""},
        {std::string("a\x01\x1F\n", 4), "\"a\\u0001\\u001f\\u000a\""},
        {"del\x7F", "\"del\x7F\""},
        {"x\xFE.cd2 open error.", "\"x" + FFFD + ".cd2 open error.\""},
        {utf8(u8"日本"), utf8(u8"\"日本\"")},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(as_json(text), expected) << text;
}

TEST(QuoteCsv, QuotesOnlyFieldsThatNeedItAndDoublesTheirQuotes) {
    const std::pair<std::string, std::string> cases[] = {
        {"ASTRID", "ASTRID"},         {"o'neil jr", "o'neil jr"},   {"neil, jr", "\"neil, jr\""},
        {"o\"neil", "\"o\"\"neil\""}, {"cr\rlf\n", "\"cr\rlf\n\""}, {"bad\xFF", "bad" + FFFD},
        {"lone\rcr", "\"lone\rcr\""}, {"x;=1+1", "\"x;=1+1\""},     {";", "\";\""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(as_csv(text), expected) << text;
}

// A field a spreadsheet would take for a formula is made text by an
// apostrophe, before the quoting; only its first character counts, as
// cleaned, and JSON keeps the text as it stands.
TEST(QuoteCsv, PutsAnApostropheBeforeAFieldThatStartsAFormula) {
    const std::pair<std::string, std::string> cases[] = {
        {"=1+2", "'=1+2"},
        {"+A", "'+A"},
        {"-2+3", "'-2+3"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"\tTAB", "'\tTAB"},
        {"\rCR", "\"'\rCR\""},
        {"=HYPERLINK(\"x\",\"click\")", "\"'=HYPERLINK(\"\"x\"\",\"\"click\"\")\""},
        {"=a,b", "\"'=a,b\""},
        {"=1;2", "\"'=1;2\""},
        {"=", "'="},
        {"a=1+2", "a=1+2"},
        {"1-2", "1-2"},
        {"'=x", "'=x"},
        {" =1", " =1"},
        {"\xFF=1", FFFD + "=1"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(as_csv(text), expected) << text;
    for (const std::string text : {"=1+2", "+A", "-2+3", "@SUM(1+1)"})
        EXPECT_EQ(as_json(text), "\"" + text + "\"") << text;
}

// The longest name with every byte invalid, and the longest diagnostic.
TEST(QuoteJson, TheLongestTextFitsItsBuffer) {
    const std::string stray(DATA_TEXT_LENGTH, '\xFF');
    std::string expected = "\"";
    for (std::size_t i = 0; i < DATA_TEXT_LENGTH; ++i) expected += FFFD;
    EXPECT_EQ(as_json(stray), expected + "\"");
    const std::string quotes(DATA_TEXT_LENGTH, '"');
    EXPECT_EQ(as_csv(quotes).size(), 2 * DATA_TEXT_LENGTH + 2);
}

// Shown text: every control, line or paragraph separator and stray byte is
// one U+FFFD; the room is filled with whole characters only, and the count
// returned is of the bytes taken from the text.
TEST(ShownText, ReplacesWhatATerminalActsOnAndCutsNoCharacter) {
    struct ShownCase {
        std::string text;
        std::size_t room;
        std::string shown;
        std::size_t taken;
    };
    const ShownCase cases[] = {
        {"plain", 16, "plain", 5},
        {"\x1B]0;x\x07", 16, FFFD + "]0;x" + FFFD, 6},
        {"a\r\nb\t\x7F", 32, "a" + FFFD + FFFD + "b" + FFFD + FFFD, 6},
        {"\xC2\x9B\xC2\x85\xC2\xA0", 16, FFFD + FFFD + "\xC2\xA0", 6},
        {"\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAE", 16, FFFD + FFFD + "\xE2\x80\xAE", 9},
        {"cut\xE6\x97", 16, "cut" + FFFD + FFFD, 5},
        {"ab\xC3\xA9", 4, "ab", 2},
        {"ab\xC3\xA9", 5, "ab\xC3\xA9", 4},
        {"a\x1B", 4, "a", 1},
        {utf8(u8"日本"), 4, utf8(u8"日"), 3},
    };
    for (const ShownCase& c : cases) {
        char shown[64];
        EXPECT_EQ(shown_text(c.text.data(), c.text.size(), shown, c.room), c.taken) << c.text;
        EXPECT_EQ(std::string(shown), c.shown) << c.text;
    }
}

// A shown column: a name that fits is padded to the width; one wider is cut
// to a column less and an ellipsis, a wide character that would cross the
// cut left out and its column a blank; zero-width marks stay with their
// character, and a stray byte is one column.
TEST(ShownColumn, PadsANameThatFitsAndCutsOneWiderWithAnEllipsis) {
    struct ColumnCase {
        std::u8string text;
        int width;
        std::u8string column;
        int columns;  // of text, as text_columns counts them
    };
    const ColumnCase cases[] = {
        {u8"Bo", 8, u8"Bo      ", 2},
        {u8"", 8, u8"        ", 0},
        {u8"Astrid Berg", 11, u8"Astrid Berg", 11},
        {u8"Astrid Berg", 10, u8"Astrid Be\u2026", 11},
        {u8"Annemarie Kowalczyk-Brzezinska", 24, u8"Annemarie Kowalczyk-Brz\u2026", 30},
        {u8"東京 花子", 12, u8"東京 花子   ", 9},
        {u8"北京市朝阳区建国门外大街永安里", 24, u8"北京市朝阳区建国门外大\u2026 ", 30},
        {u8"ab日", 3, u8"ab\u2026", 4},
        {u8"Zoe\u0308 Lindqvist", 14, u8"Zoe\u0308 Lindqvist ", 13},
        {u8"Zoe\u0308\u0301", 3, u8"Zoe\u0308\u0301", 3},
        {u8"Zoe\u0308x", 3, u8"Zo\u2026", 4},
        {u8"x\u200b\u200b", 1, u8"x\u200b\u200b", 1},
    };
    for (const ColumnCase& c : cases) {
        const std::string text = utf8(c.text);
        char column[128];
        format_shown_column(text.data(), text.size(), c.width, column, sizeof column);
        EXPECT_EQ(std::string(column), utf8(c.column)) << text << " in " << c.width;
        EXPECT_EQ(text_columns(text.data(), text.size()), c.columns) << text;
    }
    const std::string stray =
        "\xff\xfe"
        "abc";
    char column[32];
    format_shown_column(stray.data(), stray.size(), 4, column, sizeof column);
    EXPECT_EQ(std::string(column),
              "\xff\xfe"
              "a\xE2\x80\xA6");
    EXPECT_EQ(text_columns(stray.data(), stray.size()), 5);
    // Too little room for the text and its blanks: nothing is written.
    format_shown_column("abcdef", 6, 8, column, 17);
    EXPECT_EQ(std::string(column), "");
}
