// The results page: the results with rules as one HTML document, its style
// inside and no script, in the language the rules name, for a club's
// website or notice board.
#ifndef ROVARANK_RESULTS_PAGE_HPP
#define ROVARANK_RESULTS_PAGE_HPP

#include <cstddef>
#include <cstdint>

#include "season.hpp"

/// The page's style sheet, as src/results_page.css holds it.
extern const char RESULTS_PAGE_STYLE[];

/// The base64 of the SHA-256 of RESULTS_PAGE_STYLE, the one style the
/// page's Content-Security-Policy allows.
extern const char RESULTS_PAGE_STYLE_HASH[];

/// Writes the results with rules as one HTML document with LF line ends in
/// the language of the rules' lang (English when empty): the title, a line
/// of the rules, links to the standings and each category's, the standings
/// grid and each category's, the course tables, the corrections with their
/// reasons, the problems, the marks used and when and by what it was made;
/// every text escaped and every name, club, file name and reason in <bdi>.
extern const SeasonSink RESULTS_PAGE_SINK;

/// Sets the moment, in seconds since 1970-01-01 00:00 UTC, that the pages
/// written from now on say they were made; without it a page takes the
/// clock's time when it begins; it cannot fail.
void set_made_on(long long seconds);

/// The latest moment read_epoch_seconds takes: the last second of 9999.
constexpr long long LAST_EPOCH_SECOND = 253402300799LL;

/// Reads text as SOURCE_DATE_EPOCH gives a moment: the decimal digits of
/// the seconds since 1970-01-01 00:00 UTC, at most LAST_EPOCH_SECOND;
/// returns 0 with seconds set, or -1 for any other text (empty, a sign, a
/// blank, a point) and seconds as they were.
int16_t read_epoch_seconds(const char* text, long long& seconds);

/// Most bytes of HTML that one byte of text becomes: U+FFFD's three bytes
/// for a control, each as a reference of up to six.
constexpr std::size_t HTML_BYTES_PER_BYTE = 18;

/// Writes length bytes of text into html (room bytes, at least
/// HTML_BYTES_PER_BYTE * length + 1) as HTML text that is also an
/// attribute's value: valid UTF-8 with every control, U+2028 and U+2029 as
/// U+FFFD (as shown_text shows them) and &, <, >, " and ' as references,
/// ended by a NUL; returns the bytes written before it; it cannot fail.
std::size_t escape_html(const char* text, std::size_t length, char* html, std::size_t room);

#endif
