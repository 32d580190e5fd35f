// Display widths: how many terminal columns a code point takes.
#ifndef ROVARANK_DISPLAY_WIDTH_HPP
#define ROVARANK_DISPLAY_WIDTH_HPP

/// Returns the columns code point takes on a terminal: 0 for a combining
/// mark, a format character (but U+00AD), a conjoining Hangul vowel or
/// final consonant (U+1160 to U+11FF) or U+200B, 2 for an East Asian wide
/// or fullwidth character, otherwise 1 (also for values that are no code
/// point); it cannot fail.
int display_width(char32_t code_point);

#endif
