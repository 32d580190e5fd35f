// Fuzzer of the entrant list and the corrections file: an input is either
// a file's bytes as they stand, read as both for what every reading must
// keep (each line's fields within their limits and showable, the lines in
// order, a refusal that says which line), or the makings of a list that
// is written here as a spreadsheet might save it (either separator, quoted
// or not, blanks around fields, CR LF or LF, a byte-order mark, blank
// lines, columns in any order and letter case, other columns holding
// anything) and must read back as made.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adjustments.hpp"
#include "entrant_list.hpp"

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

// Consumes the input a byte at a time, then yields zeros.
class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Text a report may show: UTF-8 (no overlong form, surrogate or code
// point past U+10FFFF) without C0, DEL or C1 controls.
bool showable(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int more = lead < 0x80   ? 0
                         : lead < 0xC2 ? -1
                         : lead < 0xE0 ? 1
                         : lead < 0xF0 ? 2
                         : lead < 0xF5 ? 3
                                       : -1;
        if (more < 0 || i + static_cast<std::size_t>(more) >= text.size() + (more == 0 ? 1 : 0))
            return false;
        uint32_t point = more == 0 ? lead : lead & (0x3Fu >> more);
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3Fu);
        }
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (point < least[more] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

void check_reading(const std::string& text) {
    static EntrantList list;
    char error[256];
    if (read_entrant_list(text.data(), text.size(), list, error, sizeof error) != 0) {
        // A refusal names a line: "LINE: what".
        int line = 0;
        char colon = 0;
        check(std::sscanf(error, "%d%c", &line, &colon) == 2 && colon == ':' && line >= 1);
        return;
    }
    check(list.count >= 0 && list.count <= MAX_LIST_ENTRANTS);
    int32_t before = 1;
    for (int32_t i = 0; i < list.count; ++i) {
        check(list.lines[i].line > before);
        before = list.lines[i].line;
        check(list_field(list, i, ListColumn::file)[0] != '\0');
        for (int c = 0; c < LIST_COLUMNS; ++c) {
            const std::string field = list_field(list, i, static_cast<ListColumn>(c));
            check(field.size() <= LIST_FIELD_BYTES && showable(field));
        }
    }
}

// The same bytes as a corrections file: each line within its limits, its
// course and value as its action has them, '*' with void alone.
void check_adjustments(const std::string& text) {
    static AdjustmentTable table;
    char error[256];
    if (read_adjustments(text.data(), text.size(), table, error, sizeof error) != 0) {
        int line = 0;
        char colon = 0;
        check(std::sscanf(error, "%d%c", &line, &colon) == 2 && colon == ':' && line >= 1);
        return;
    }
    check(table.count >= 0 && table.count <= MAX_ADJUSTMENTS);
    for (int32_t i = 0; i < table.count; ++i) {
        const Adjustment& a = table.lines[i];
        check(a.line > (i == 0 ? 1 : table.lines[i - 1].line));
        check(a.entrant[0] != '\0' && showable(a.entrant) && std::strlen(a.entrant) <= 200);
        check(a.reason[0] != '\0' && showable(a.reason) && std::strlen(a.reason) <= 200);
        const bool points = a.action == AdjustmentAction::points;
        check(points ? a.course == -1 : a.course >= 0 && a.course < 8);
        check(a.everyone == (a.action == AdjustmentAction::void_course));
        const int limit = points                               ? MAX_POINTS_ADJUSTMENT
                          : a.action == AdjustmentAction::time ? MAX_TIME_ADJUSTMENT
                                                               : 0;
        check(a.value >= -limit && a.value <= limit);
    }
}

constexpr const char* COLUMNS[LIST_COLUMNS] = {"file", "name", "club", "number", "category"};

// Pieces of text a field is made of: separators, quotes, blanks, letters
// and characters beyond ASCII; other columns get tabs, line ends, controls
// and bytes that are no UTF-8 too.
std::string read_piece(ByteReader& in, bool own) {
    static const char* const PIECES[] = {"a",
                                         "Z",
                                         ",",
                                         ";",
                                         "\"",
                                         " ",
                                         "x y",
                                         "\xc3\xa9",
                                         "\xe6\x97\xa5",
                                         "\xf0\x9f\x8f\x81",
                                         "0",
                                         "=1+1",
                                         "\t",
                                         "\n",
                                         "\r\n",
                                         "\x01",
                                         "\xc2\x85",
                                         "\xff"};
    const std::size_t choices = own ? 12 : std::size(PIECES);
    return PIECES[in.next() % choices];
}

std::string read_field(ByteReader& in, bool own) {
    std::string field;
    for (int pieces = in.next() % 6; pieces > 0; --pieces) field += read_piece(in, own);
    return field;
}

// Blanks at either end are kept only inside quotes.
bool needs_quotes(const std::string& field, char separator) {
    if (field.empty()) return false;
    if (field.find_first_of(std::string("\"\r\n") + separator) != std::string::npos) return true;
    const char first = field.front(), last = field.back();
    return first == ' ' || first == '\t' || last == ' ' || last == '\t';
}

std::string quoted(const std::string& field) {
    std::string text = "\"";
    for (char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    return text + "\"";
}

int line_ends(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++count;
    }
    return count;
}

struct Made {
    std::string text;
    std::vector<std::vector<std::string>> own;  // each line's five fields
    std::vector<int32_t> lines;
};

// The header: the file column and some of the others, each once, in an
// order and letter case of the input's, with other columns between.
std::vector<int> read_header(ByteReader& in, Made& made, char separator, const char* end) {
    std::vector<int> columns;  // the list's column of each field, -1 for another
    std::vector<int> left = {0, 1, 2, 3, 4};
    while (!left.empty()) {
        if (in.next() % 4 == 0) columns.push_back(-1);
        const std::size_t pick = in.next() % left.size();
        if (left[pick] == 0 || in.next() % 4 != 0) columns.push_back(left[pick]);
        left.erase(left.begin() + static_cast<long>(pick));
    }
    for (std::size_t f = 0; f < columns.size(); ++f) {
        std::string name = columns[f] < 0 ? "E-mail" : COLUMNS[columns[f]];
        if (in.next() % 2) {
            for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        made.text += (f == 0 ? "" : std::string(1, separator)) + name;
    }
    made.text += end;
    return columns;
}

Made make_list(ByteReader& in) {
    Made made;
    const char separator = in.next() % 2 ? ';' : ',';
    const char* end = in.next() % 2 ? "\r\n" : "\n";
    if (in.next() % 4 == 0) made.text = "\xEF\xBB\xBF";
    const std::vector<int> columns = read_header(in, made, separator, end);
    for (int rows = in.next() % 12; rows > 0 && !in.done(); --rows) {
        // Blank lines, and lines of separators only where the header has
        // a separator (with one column a separator is text).
        if (in.next() % 5 == 0)
            made.text += in.next() % 2 || columns.size() == 1
                             ? std::string(end)
                             : " " + std::string(1, separator) + end;
        std::vector<std::string> own(LIST_COLUMNS);
        std::string line;
        const std::size_t fields =
            columns.size() - (in.next() % 3 == 0 ? in.next() % columns.size() : 0);
        for (std::size_t f = 0; f < fields; ++f) {
            std::string field = read_field(in, columns[f] >= 0);
            if (columns[f] == 0 && field.find_first_not_of(" \t") == std::string::npos)
                field = "F" + field;
            if (columns[f] >= 0) own[static_cast<std::size_t>(columns[f])] = field;
            const bool quote = needs_quotes(field, separator) || in.next() % 4 == 0;
            const std::string blanks = in.next() % 3 == 0 ? " " : "";
            line += (f == 0 ? "" : std::string(1, separator)) + blanks +
                    (quote ? quoted(field) : field) + (quote ? blanks : "");
        }
        if (std::find(columns.begin(), columns.begin() + static_cast<long>(fields), 0) ==
            columns.begin() + static_cast<long>(fields))
            continue;  // a row without its file would be refused: not made
        made.lines.push_back(1 + line_ends(made.text));
        made.own.push_back(own);
        made.text += line + end;
    }
    return made;
}

void check_round_trip(ByteReader& in) {
    const Made made = make_list(in);
    static EntrantList list;
    char error[256];
    check(read_entrant_list(made.text.data(), made.text.size(), list, error, sizeof error) == 0);
    check(list.count == static_cast<int32_t>(made.own.size()));
    for (int32_t i = 0; i < list.count; ++i) {
        check(list.lines[i].line == made.lines[static_cast<std::size_t>(i)]);
        for (int c = 0; c < LIST_COLUMNS; ++c)
            check(made.own[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] ==
                  list_field(list, i, static_cast<ListColumn>(c)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        check_reading(text);
        check_adjustments(text);
    } else {
        ByteReader in(data + 1, size - 1);
        check_round_trip(in);
    }
    return 0;
}
