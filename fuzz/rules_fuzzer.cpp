// Fuzzer of the rules: each input is a season file, read as the program
// reads rovarank.ini, directly and through the season's folder, and its
// text is one rule option's value too.  The parsed rules are checked
// against a reading of the same text made here in another way: which line
// fails, each place's points, best N's choice, the title kept; a failed
// parse leaves the defaults and a message that cannot act on a terminal.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "options.hpp"
#include "rules.hpp"

namespace fs = std::filesystem;

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

// The code points of text, or false when it is not UTF-8: decoded by value,
// then checked for overlong forms, surrogates and the end of Unicode.
bool decode_utf8(const std::string& text, std::vector<char32_t>& points) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int more = lead < 0x80    ? 0
                         : lead >= 0xF8 ? -1
                         : lead >= 0xF0 ? 3
                         : lead >= 0xE0 ? 2
                         : lead >= 0xC0 ? 1
                                        : -1;
        if (more < 0 || (more > 0 && i + static_cast<std::size_t>(more) >= text.size()))
            return false;
        char32_t point = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (point < least[more] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        points.push_back(point);
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

bool is_terminal_control(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x2028 || point == 0x2029;
}

// Text a terminal shows as it is: UTF-8 without a control, line end apart.
bool harmless(const std::string& text) {
    std::vector<char32_t> points;
    if (!decode_utf8(text, points)) return false;
    for (char32_t point : points) {
        if (point != '\n' && is_terminal_control(point)) return false;
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// A number of digits alone, leading zeros allowed, at most limit.
bool model_number(const std::string& text, int limit, int& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::size_t first = text.find_first_not_of('0');
    const std::string digits = first == std::string::npos ? "0" : text.substr(first);
    if (digits.size() > 4 || std::stoi(digits) > limit) return false;
    value = std::stoi(digits);
    return true;
}

// A file's name: one line of UTF-8 text, kept as given.
bool model_file_name(const std::string& value, char (&name)[LIST_NAME_SIZE]) {
    std::vector<char32_t> points;
    if (value.empty() || value.size() >= LIST_NAME_SIZE || !decode_utf8(value, points))
        return false;
    for (char32_t point : points) {
        if (point < 0x20 || point == 0x7F) return false;
    }
    std::memcpy(name, value.c_str(), value.size() + 1);
    return true;
}

// "none", or countback and last, each at most once, comma-separated.
bool model_tiebreak(const std::string& value, Rules& rules) {
    std::vector<TieBreak> order;
    for (std::size_t start = 0; value != "none";) {
        const std::size_t comma = value.find(',', start);
        const std::string piece = value.substr(start, comma - start);
        if (piece != "countback" && piece != "last") return false;
        const TieBreak tie = piece == "last" ? TieBreak::last : TieBreak::countback;
        if (std::find(order.begin(), order.end(), tie) != order.end()) return false;
        order.push_back(tie);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    rules.tiebreak_count = static_cast<int8_t>(order.size());
    std::copy(order.begin(), order.end(), rules.tiebreak);
    return true;
}

// What the program must make of one rule's value.
bool model_value(RuleKey key, const std::string& value, Rules& rules) {
    int number = 0;
    switch (key) {
        case RuleKey::entrants:
            return model_file_name(value, rules.entrants);
        case RuleKey::adjustments:
            return model_file_name(value, rules.adjustments);
        case RuleKey::categories:
            if (value != "overall" && value != "own") return false;
            rules.categories = value == "own" ? CategoryRule::own : CategoryRule::overall;
            return true;
        case RuleKey::tiebreak:
            return model_tiebreak(value, rules);
        case RuleKey::missing:
            if (value != "stop" && value != "dns") return false;
            rules.missing = value == "dns" ? MissingRule::dns : MissingRule::stop;
            return true;
        case RuleKey::ties:
            if (value != "place" && value != "share") return false;
            rules.ties = value == "share" ? TieRule::share : TieRule::place;
            return true;
        case RuleKey::best:
            if (!model_number(value, 8, number) || number == 0) return false;
            rules.best = static_cast<int16_t>(number);
            return true;
        case RuleKey::points: {
            if (value == "design") {
                rules.points_count = 0;
                return true;
            }
            std::vector<int16_t> list;
            for (std::size_t start = 0;; ++start) {
                const std::size_t comma = value.find(',', start);
                if (!model_number(value.substr(start, comma - start), 1000, number)) return false;
                list.push_back(static_cast<int16_t>(number));
                if (comma == std::string::npos) break;
                start = comma;
            }
            if (list.size() > static_cast<std::size_t>(MAX_POINTS_PLACES)) return false;
            rules.points_count = static_cast<int16_t>(list.size());
            std::copy(list.begin(), list.end(), rules.points);
            return true;
        }
        case RuleKey::lang: {
            // The catalog's codes, in any ASCII letter case, kept as it spells them.
            std::string code;
            for (char c : value)
                code += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            for (const char* known : {"en", "de", "fr", "es", "sv", "cs", "qps"}) {
                if (code != known) continue;
                std::snprintf(rules.lang, sizeof rules.lang, "%s", known);
                return true;
            }
            return false;
        }
        case RuleKey::title: {
            std::vector<char32_t> points;
            if (value.size() > 255 || !decode_utf8(value, points)) return false;
            std::string kept;
            std::size_t at = 0;
            for (char32_t point : points) {
                const std::size_t length = point < 0x80      ? 1
                                           : point < 0x800   ? 2
                                           : point < 0x10000 ? 3
                                                             : 4;
                if (point == '\n' || point == '\r') return false;
                kept += is_terminal_control(point) ? "\xEF\xBF\xBD" : value.substr(at, length);
                at += length;
            }
            std::memcpy(rules.title, kept.c_str(), kept.size() + 1);
            rules.has_title = true;
            return true;
        }
    }
    return false;
}

const char* const KEYS[RULE_KEY_COUNT] = {"title",    "missing",  "ties",       "points",
                                          "best",     "entrants", "categories", "adjustments",
                                          "tiebreak", "lang"};

// A season file's value as an option's: the quotes of a wholly quoted
// value dropped, then but for a title the letters made small and the
// blanks beside each comma dropped.
std::string model_file_value(RuleKey key, std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (key == RuleKey::title || key == RuleKey::entrants || key == RuleKey::adjustments)
        return value;
    std::string pieces;
    for (std::size_t start = 0;;) {
        const std::size_t comma = value.find(',', start);
        const std::string piece = value.substr(start, comma - start);
        const bool first = start == 0, last = comma == std::string::npos;
        const std::size_t from = first ? 0 : piece.find_first_not_of(" \t");
        const std::size_t to = last ? piece.size() : piece.find_last_not_of(" \t") + 1;
        if (from != std::string::npos && to > from) pieces += piece.substr(from, to - from);
        if (last) break;
        pieces += ',';
        start = comma + 1;
    }
    for (char& c : pieces) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return pieces;
}

// The season file as the program must read it: the rules, or the number of
// the first line that is wrong.
struct Reading {
    Rules rules;
    int failed_line = 0;  // 0 when the file is good, -1 for a file saved as UTF-16
};

Reading model_season(std::string text) {
    Reading reading;
    if (text.size() >= 2 && (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0 ||
                             (text[0] == '\0') != (text[1] == '\0'))) {
        reading.failed_line = -1;
        return reading;
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    bool given[RULE_KEY_COUNT] = {};
    std::size_t start = 0;
    for (int line = 1; start < text.size(); ++line) {
        const std::size_t end = text.find('\n', start);
        std::string content = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!content.empty() && content.back() == '\r') content.pop_back();
        const std::string bare = trimmed(content);
        bool good =
            content.find('\0') == std::string::npos && content.find('\r') == std::string::npos;
        if (good && !bare.empty() && bare[0] != '#') {
            const std::size_t equals = bare.find('=');
            const std::string key = trimmed(bare.substr(0, equals));
            std::size_t index = 0;
            while (index < RULE_KEY_COUNT && key != KEYS[index]) ++index;
            good = equals != std::string::npos && index < RULE_KEY_COUNT && !given[index] &&
                   model_value(static_cast<RuleKey>(index),
                               model_file_value(static_cast<RuleKey>(index),
                                                trimmed(bare.substr(equals + 1))),
                               reading.rules);
            if (index < RULE_KEY_COUNT) given[index] = true;
        }
        if (!good) {
            reading.rules = Rules{};
            reading.failed_line = line;
            return reading;
        }
    }
    return reading;
}

void check_same_rules(const Rules& got, const Rules& want) {
    check(got.missing == want.missing && got.ties == want.ties && got.best == want.best);
    check(got.points_count == want.points_count);
    check(std::memcmp(got.points, want.points, sizeof got.points) == 0);
    check(got.has_title == want.has_title && std::strcmp(got.title, want.title) == 0);
    check(!got.has_title || harmless(got.title));
    check(std::strcmp(got.entrants, want.entrants) == 0 &&
          std::strcmp(got.adjustments, want.adjustments) == 0);
    check(got.categories == want.categories && got.tiebreak_count == want.tiebreak_count);
    check(std::equal(got.tiebreak, got.tiebreak + got.tiebreak_count, want.tiebreak));
    check(std::strcmp(got.lang, want.lang) == 0);
}

// Each place's points, from the list or by the design's count.
void check_places(const Rules& rules, int16_t ranked) {
    for (int16_t place = 0; place < ranked; ++place) {
        const int want = rules.points_count == 0      ? ranked - place
                         : place < rules.points_count ? rules.points[place]
                                                      : 0;
        check(place_points(rules, ranked, place) == want);
    }
}

// Best N: N courses counted, none left out scoring more than one counted,
// the earlier course first among equal scores, and the sum returned.
void check_best(const Rules& rules, const int16_t (&scores)[COURSE_COUNT]) {
    bool counted[COURSE_COUNT];
    const int total = best_total(rules, scores, counted);
    int count = 0, sum = 0;
    for (int k = 0; k < COURSE_COUNT; ++k) {
        count += counted[k] ? 1 : 0;
        sum += counted[k] ? scores[k] : 0;
        for (int j = 0; j < COURSE_COUNT; ++j) {
            if (!counted[k] || counted[j]) continue;
            check(scores[k] > scores[j] || (scores[k] == scores[j] && k < j));
        }
    }
    check(count == rules.best && sum == total);
}

std::string written(std::FILE* stream, char*& buffer, std::size_t& size) {
    std::fflush(stream);
    return std::string(buffer, size);
}

// Through the season's folder, as a run reads it: the same rules, or the
// usage error that names the file and the line.
void check_settled(const std::string& text, const Reading& want, const char* error) {
    {
        std::FILE* file = std::fopen("rovarank.ini", "wb");
        check(file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size());
        std::fclose(file);
    }
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&buffer, &size);
    RunRules run;
    const int16_t result = settle_rules(Options{}, run, err);
    const std::string said = written(err, buffer, size);
    std::fclose(err);
    std::free(buffer);
    check((result == 0) == (want.failed_line == 0));
    if (result == 0) {
        check(said.empty() && run.in_force);
        check_same_rules(run.rules, want.rules);
    } else {
        check(said ==
              std::string("rovarank: rovarank.ini:") + error + "\nTry 'rovarank --help'.\n");
    }
}

// The text as the value of one rule option: taken exactly when apply_rule
// takes it, else a usage error that cannot act on a terminal.
void check_option(RuleKey key, const std::string& text) {
    const std::string value = text.substr(0, text.find('\0'));
    const std::string argument =
        std::string("--") + KEYS[static_cast<std::size_t>(key)] + "=" + value;
    const char* arguments[] = {argument.c_str()};
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&buffer, &size);
    Options options;
    const int16_t parsed = parse_options(1, arguments, false, options, err);
    const std::string said = written(err, buffer, size);
    std::fclose(err);
    std::free(buffer);
    Rules rules;
    char error[RULE_ERROR_SIZE];
    const bool taken = apply_rule(rules, key, value.c_str(), "--x", error) == 0;
    Rules modelled;
    check(taken == model_value(key, value, modelled));
    if (taken) check_same_rules(rules, modelled);
    check((parsed == 0) == taken);
    check(taken ? said.empty() : harmless(said) && said.rfind("rovarank: --", 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const fs::path scratch =
        fs::temp_directory_path() / ("rovarank-rules-fuzz-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    fs::current_path(scratch);
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    });
    return 0;
}

// The first byte picks the option and the count ranked, the next eight are
// the course scores; the rest is the season file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    uint8_t head[1 + COURSE_COUNT] = {};
    std::memcpy(head, data, size < sizeof head ? size : sizeof head);
    const std::size_t skipped = size < sizeof head ? size : sizeof head;
    const std::string text(reinterpret_cast<const char*>(data) + skipped, size - skipped);
    if (text.size() > SEASON_FILE_LIMIT) return 0;  // no season file is read so long
    Rules rules;
    char error[RULE_ERROR_SIZE] = {};
    const int16_t result = read_season_rules(text.data(), text.size(), rules, error);
    const Reading want = model_season(text);
    check((result == 0) == (want.failed_line == 0));
    check_same_rules(rules, want.rules);
    if (result != 0)
        check(harmless(error) &&
              (want.failed_line == -1
                   ? std::string(error) == " saved as UTF-16; save it as UTF-8"
                   : std::string(error).rfind(std::to_string(want.failed_line) + ": ", 0) == 0));
    check_settled(text, want, error);
    check_places(rules, static_cast<int16_t>(1 + head[0] * 2));
    int16_t scores[COURSE_COUNT];
    for (int k = 0; k < COURSE_COUNT; ++k) scores[k] = static_cast<int16_t>(head[1 + k] % 16);
    check_best(rules, scores);
    check_option(static_cast<RuleKey>(head[0] % RULE_KEY_COUNT), text);
    return 0;
}
