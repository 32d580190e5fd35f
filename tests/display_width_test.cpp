/*
 * Checks the number of columns, 0, 1 or 2, that display_width gives single code points, one call
 * for each pair in a table.
 */
#include "display_width.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

// The edges of the ranges, where a search that is off by one shows.
TEST(DisplayWidth, FollowsTheCategoriesAndEastAsianWidths) {
    // Neighbours show both ends of a range: 02FF gives 1, 0300 and 036F give 0, 0370 gives 1
    // again. The last entry lies beyond Unicode's end.
    const std::pair<char32_t, int> cases[] = {
        {0x0000, 1},  {0x0041, 1},  {0x00AD, 1},  {0x02FF, 1},  {0x0300, 0},   {0x036F, 0},
        {0x0370, 1},  {0x0488, 0},  {0x0600, 0},  {0x1100, 2},  {0x115F, 2},   {0x1160, 0},
        {0x11FF, 0},  {0x1200, 1},  {0x200A, 1},  {0x200B, 0},  {0x200D, 0},   {0x2010, 1},
        {0x3000, 2},  {0x3029, 2},  {0x302A, 0},  {0x302E, 2},  {0xAC00, 2},   {0xD7A3, 2},
        {0xD7A4, 1},  {0xFF01, 2},  {0xFF61, 1},  {0x1F3C1, 2}, {0x1F3FB, 2},  {0x3FFFD, 2},
        {0x3FFFE, 1}, {0xE0001, 0}, {0xE01EF, 0}, {0xE01F0, 1}, {0x10FFFF, 1}, {0x110000, 1},
    };
    for (const auto& [code_point, width] : cases)
        EXPECT_EQ(display_width(code_point), width)
            << std::hex << static_cast<uint32_t>(code_point);
}
