// The results page's writer: its escaping, the moment it says it was
// made, its language and the marks it explains, on seasons ranked in a
// scratch folder.
#include "results_page.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "messages.hpp"
#include "problems.hpp"
#include "record_files.hpp"

namespace {

std::string escaped(const std::string& text) {
    std::string html(HTML_BYTES_PER_BYTE * text.size() + 1, '\0');
    const std::size_t length = escape_html(text.data(), text.size(), html.data(), html.size());
    EXPECT_EQ(std::strlen(html.c_str()), length) << text;
    return html.substr(0, length);
}

// The season of the folder ranked under rules and written as the page.
std::string page_of(const Rules& rules) {
    auto table = std::make_unique<EntrantTable>();
    auto season = std::make_unique<SeasonTable>();
    auto files = std::make_unique<SeasonFiles>();
    MemoryStream out;
    RESULTS_PAGE_SINK.begin(out.get(), rules, *season);
    const int16_t entrants =
        run_season(*table, *season, *files, rules, out.get(), RESULTS_PAGE_SINK);
    const ProblemScope scope{rules, *table, *season, *files, "."};
    RESULTS_PAGE_SINK.end(out.get(), {table->count, entrants != -1, "", &scope});
    return out.text();
}

int count_of(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST(ResultsPage, EscapesEveryTextAndKeepsItValidUtf8) {
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"ANNA", "ANNA"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b", "a &amp; b"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"&amp;", "&amp;amp;"},
        // A right-to-left override stays, for <bdi> to keep in its place.
        {"\xE2\x80\xAE"
         "evil",
         "\xE2\x80\xAE"
         "evil"},
        {"tab\there", "tab\xEF\xBF\xBDhere"},
        {"bell\x07\x1B[2J", "bell\xEF\xBF\xBD\xEF\xBF\xBD[2J"},
        {"line\xE2\x80\xA8next", "line\xEF\xBF\xBDnext"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xC3", "cut \xEF\xBF\xBD"},
        {"Bj\xC3\xB6rn", "Bj\xC3\xB6rn"},
        {"", ""},
        // Each byte at its most: six bytes for a quote, three for a control.
        {"\"\"\"", "&quot;&quot;&quot;"},
        {"\x01\x02", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(escaped(c.text), c.html) << c.text;
    // A text longer than one pass of the escaping, with a character at
    // every boundary it could be cut at.
    std::string long_text;
    for (int i = 0; i < 300; ++i) long_text += "\xC3\xB6<";
    std::string long_html;
    for (int i = 0; i < 300; ++i) long_html += "\xC3\xB6&lt;";
    EXPECT_EQ(escaped(long_text), long_html);
}

TEST(ResultsPage, ReadsSourceDateEpochAsDecimalSecondsOnly) {
    const struct {
        const char* text;
        int16_t status;
        long long seconds;
    } cases[] = {
        {"0", 0, 0},
        {"1766304000", 0, 1766304000},
        {"0001766304000", 0, 1766304000},
        {"253402300799", 0, 253402300799LL},
        {"253402300800", -1, 7},
        {"99999999999999999999999", -1, 7},
        {"", -1, 7},
        {"-1", -1, 7},
        {"+1", -1, 7},
        {" 1", -1, 7},
        {"1 ", -1, 7},
        {"1.5", -1, 7},
        {"0x10", -1, 7},
        {"1e9", -1, 7},
    };
    for (const auto& c : cases) {
        long long seconds = 7;
        EXPECT_EQ(read_epoch_seconds(c.text, seconds), c.status) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
}

// Hostile names, a hostile title: each only text, each name in <bdi>.
// Windows holds no file name with a quote or an angle bracket.
TEST(ResultsPage, HostileNamesAndTitleStayTextInBdi) {
    ScratchDir dir;
    const struct {
        const char* file;
        const char* html;
    } names[] = {
        {"A&B'", "<bdi>A&amp;B&#39;</bdi>"},
        {"x\xE2\x80\xAE"
         "cba",
         "<bdi>x\xE2\x80\xAE"
         "cba</bdi>"},
#ifndef _WIN32
        {"<script>", "<bdi>&lt;script&gt;</bdi>"},
        {"say \"hi\"", "<bdi>say &quot;hi&quot;</bdi>"},
#endif
    };
    std::vector<std::string> files;
    for (const auto& name : names) files.push_back(name.file);
    write_field(files);
    Rules rules;
    char error[RULE_ERROR_SIZE];
    ASSERT_EQ(apply_rule(rules, RuleKey::title, "<b>Spring</b> & \"co\"", "--title", error), 0);
    set_made_on(0);
    const std::string page = page_of(rules);
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("<title>&lt;b&gt;Spring&lt;/b&gt; &amp; &quot;co&quot;</title>"),
              std::string::npos);
    EXPECT_NE(page.find("<h1><bdi>&lt;b&gt;Spring&lt;/b&gt; &amp; &quot;co&quot;</bdi></h1>"),
              std::string::npos);
    // Each name in the grid and in each of the eight course tables.
    for (const auto& name : names)
        EXPECT_EQ(count_of(page, std::string("<th scope=\"row\">") + name.html), 9) << name.file;
}

TEST(ResultsPage, TheLanguageOfTheRulesSetsLangDirAndWords) {
    ScratchDir dir;
    write_field({"ANNA", "BEN"});
    set_made_on(0);
    const struct {
        const char* lang;
        const char* html;
    } cases[] = {{"", "<html lang=\"en\" dir=\"ltr\">"},
                 {"de", "<html lang=\"de\" dir=\"ltr\">"},
                 {"cs", "<html lang=\"cs\" dir=\"ltr\">"},
                 {"qps", "<html lang=\"qps\" dir=\"ltr\">"}};
    for (const auto& c : cases) {
        Rules rules;
        std::strcpy(rules.lang, c.lang);
        const std::string page = page_of(rules);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u) << c.lang;
        EXPECT_NE(page.find(c.html), std::string::npos) << c.lang;
        const LanguageCatalog& language = c.lang[0] ? *find_language(c.lang) : default_language();
        const std::string heading =
            std::string("<h2>") + message_text(language, Message::results_standings) + "</h2>";
        EXPECT_NE(page.find(heading), std::string::npos) << c.lang;
        EXPECT_EQ(page.find('\r'), std::string::npos) << c.lang;
        EXPECT_EQ(page.substr(page.size() - 8), "</html>\n") << c.lang;
    }
}

TEST(ResultsPage, SaysWhenItWasMadeInUtcToTheMinute) {
    ScratchDir dir;
    write_field({"ANNA"});
    const struct {
        long long seconds;
        const char* lang;
        const char* line;
    } cases[] = {
        {0, "", "<p>Made on 1/1/70, 12:00 AM UTC</p>"},
        {1766361599, "", "<p>Made on 12/21/25, 11:59 PM UTC</p>"},
        {1766361599, "cs", "21.12.25 23:59"},
    };
    for (const auto& c : cases) {
        Rules rules;
        std::strcpy(rules.lang, c.lang);
        set_made_on(c.seconds);
        const std::string page = page_of(rules);
        EXPECT_NE(page.find(c.line), std::string::npos) << c.seconds << page;
        EXPECT_NE(page.find("<p>rovarank " ROVARANK_VERSION "</p>"), std::string::npos);
    }
}

// Only the marks a page uses are explained, each once.
TEST(ResultsPage, TheLegendExplainsEachMarkUsed) {
    ScratchDir dir;
    write_field({"ANNA", "BEN", "CARL"});
    set_made_on(0);
    const std::string plain = page_of(Rules{});
    EXPECT_EQ(plain.find("id=\"marks\""), std::string::npos) << plain;
    Rules rules;
    rules.best = 6;
    rules.missing = MissingRule::dns;
    std::remove("BEN.cd3");
    const std::string marked = page_of(rules);
    // ANNA and CARL drop two scores, BEN one beside his course 3, which is
    // a dash in the grid and DNS in its table.
    EXPECT_EQ(count_of(marked, "<td>("), 5) << marked;
    EXPECT_EQ(count_of(marked, "<td>\xE2\x80\x93</td>"), 1);
    EXPECT_EQ(count_of(marked, "<td>DNS</td>"), 1);
    EXPECT_EQ(count_of(marked, "<dt>(12)</dt><dd>a score left out of the total"), 1);
    EXPECT_EQ(count_of(marked, "<dt>\xE2\x80\x93</dt><dd>no result on this course</dd>"), 1);
    EXPECT_EQ(count_of(marked, "<dt>DNS</dt><dd>"), 1);
    EXPECT_EQ(count_of(marked, "<dt>DSQ</dt>"), 0);
    EXPECT_EQ(count_of(marked, "<dt>*</dt>"), 0);
}
