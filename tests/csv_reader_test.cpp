// The CSV reader on the lists organisers' spreadsheets save: separators,
// quoting, line ends, blanks, the lines each record starts on, and each
// error with its line.
#include "csv_reader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// All that one text gives. records and lines run in parallel, lines[i] being where records[i]
// starts; records read ahead of an error are kept.
struct Read {
    std::vector<std::vector<std::string>> records;
    std::vector<int32_t> lines;
    std::string error;  // "LINE: why" when the reading failed
};

// Reads to the end of the text or to the first error. A return of 0 means no record is left and -1
// that why holds the reason; anything else is a record.
Read read_all(const std::string& text) {
    CsvReader reader;
    start_csv(reader, text.data(), text.size());
    // On the heap, as a record has room for 64 fields and a long line, and reused for each read,
    // so its fields are copied out before the next.
    auto record = std::make_unique<CsvRecord>();
    Read read;
    char why[64];
    for (;;) {
        const int16_t got = read_csv_record(reader, *record, why, sizeof why);
        if (got == 0) return read;
        if (got == -1) {
            // On failure the record still carries a line number, the one the message is to name.
            read.error = std::to_string(record->line) + ": " + why;
            return read;
        }
        std::vector<std::string> fields;
        // Each field is built from its stored length and not up to a NUL, which is what lets the
        // case with a NUL byte come back whole.
        for (int16_t f = 0; f < record->field_count; ++f)
            fields.emplace_back(csv_field(*record, f), record->field_length[f]);
        read.records.push_back(fields);
        read.lines.push_back(record->line);
    }
}

using Records = std::vector<std::vector<std::string>>;

TEST(CsvReader, ReadsWhatSpreadsheetsSave) {
    const struct {
        const char* what;
        std::string text;
        Records records;
        std::vector<int32_t> lines;
    } cases[] = {
        {"commas, LF", "file,name\nANNA,Anna\n", {{"file", "name"}, {"ANNA", "Anna"}}, {1, 2}},
        {"semicolons, CR LF",
         "file;name\r\nANNA;Anna B\r\n",
         {{"file", "name"}, {"ANNA", "Anna B"}},
         {1, 2}},
        {"the first separator of the header decides",
         "file;a,b\nX;1,2\n",
         {{"file", "a,b"}, {"X", "1,2"}},
         {1, 2}},
        {"a separator in quotes in the header does not",
         "\"a,b\";c\nX;Y\n",
         {{"a,b", "c"}, {"X", "Y"}},
         {1, 2}},
        {"no separator: one column", "file\nANNA, B\n", {{"file"}, {"ANNA, B"}}, {1, 2}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "file,name\nA,B",
         {{"file", "name"}, {"A", "B"}},
         {1, 2}},
        {"quotes, doubled quotes, separators and line ends inside",
         "file,name\nA,\"Smith, \"\"Jo\"\"\nJr\"\nB,x\n",
         {{"file", "name"}, {"A", "Smith, \"Jo\"\nJr"}, {"B", "x"}},
         {1, 2, 4}},
        {"a CR LF inside quotes stays", "a\n\"x\r\ny\"\n", {{"a"}, {"x\r\ny"}}, {1, 2}},
        {"blanks around fields outside quotes trimmed, inside kept",
         "a , b\n  x  ,\" y \"  \n",
         {{"a", "b"}, {"x", " y "}},
         {1, 2}},
        {"blank lines and lines of separators passed over",
         "a,b\n\n , \n,,\r\nX,Y\n\n",
         {{"a", "b"}, {"X", "Y"}},
         {1, 5}},
        {"a quoted empty field is no blank line", "a\n\"\"\n", {{"a"}, {""}}, {1, 2}},
        {"empty fields kept", "a,b,c\n,x,\n", {{"a", "b", "c"}, {"", "x", ""}}, {1, 2}},
        {"a quote within a field is a quote", "a\nO\"Neil\n", {{"a"}, {"O\"Neil"}}, {1, 2}},
        {"text after a closing quote joins the field",
         "a\n\"ab\" cd \n",
         {{"a"}, {"ab cd"}},
         {1, 2}},
        {"a lone CR ends a line", "a\rb\r", {{"a"}, {"b"}}, {1, 2}},
        {"no line end at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"an empty text", "", {}, {}},
        {"a NUL is a byte of its field",
         std::string("a\nx\0y\n", 6),
         {{"a"}, {std::string("x\0y", 3)}},
         {1, 2}},
    };
    for (const auto& c : cases) {
        const Read read = read_all(c.text);
        EXPECT_EQ(read.error, "") << c.what;
        EXPECT_EQ(read.records, c.records) << c.what;
        EXPECT_EQ(read.lines, c.lines) << c.what;
    }
}

TEST(CsvReader, SaysWhatIsWrongAndOnWhichLine) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"a,b\nX,\"open\nstill\n", "2: a quote left open"},
        {"a\n\n\"", "3: a quote left open"},
        {"a\n" + std::string(70000, 'x') + "\n", "2: a line of more than 65536 bytes"},
        {"a,b\nx" + std::string(64, ',') + "\n", "2: a line of more than 64 fields"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all(c.text).error, c.error) << c.text.substr(0, 40);
    // A record as many fields long as the room holds is read.
    EXPECT_EQ(read_all("a,b\nx" + std::string(63, ',') + "\n").records.at(1).size(), 64u);
}

}  // namespace
