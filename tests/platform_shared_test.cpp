// The parts of the platform layer every system shares: the matcher, the
// rule for listable names and the DOS date packing.
#include <gtest/gtest.h>

#include <string>

#include "platform_internal.hpp"
#include "record_files.hpp"

namespace {

// Local time is UTC here: a conversion that cannot fail inside the range
// the tests use (days_from_civil run backwards, Howard Hinnant's).
bool utc_civil(int64_t seconds, CivilTime& local) {
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t rest = seconds - days * 86400;
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t day_of_era = z - era * 146097;
    const int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t mp = (5 * day_of_year + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    local.year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
    local.month = static_cast<int>(month);
    local.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    local.hour = static_cast<int>(rest / 3600);
    local.minute = static_cast<int>(rest / 60 % 60);
    local.second = static_cast<int>(rest % 60);
    return true;
}

bool failing_conversion(int64_t, CivilTime&) {
    return false;
}

}  // namespace

TEST(PatternMatch, WildcardsAndLetterCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.cd1", "alpha.cd1", true},
        {"*.cd1", "ALPHA.CD1", true},
        {"*.cd1", ".cd1", true},
        {"*.cd1", "alpha.cd1x", false},
        {"*.cd1", "alpha.cd10", false},
        {"*.cd1", "alpha.cd2", false},
        {"*.cd1", "cd1", false},
        {"*.cd1", "a.b.cd1", true},
        {"?p.*", "UP.CD1", true},
        {"?p.*", "p.cd1", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*", "", true},
        {"[ab].cd1", "[ab].cd1", true},  // brackets and backslashes are plain bytes
        {"[ab].cd1", "a.cd1", false},
        {"a\\*.cd1", "a\\x.cd1", true},
        {"\xc3\xa9*", "\xc3\xa9t\xc3\xa9", true},
        {"\xc3\xa9*", "\xc3\x89t\xc3\xa9", false},  // only ASCII letters fold
        {"alpha.cd2", "ALPHA.CD2", true},
        {"ZED.CD1", "zed.cd1", true},  // both ends of the alphabet fold
        {"zed.cd1", "ZED.CD1", true},
        {"@[", "`{", false},  // the bytes beside A and Z, and beside a and z, do not
        {"`{", "@[", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match_pattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(ListableName, KeepsPrintableNamesAndDropsControlsDotsAndWildcards) {
    const std::pair<std::string, bool> cases[] = {
        {"plain.cd1", true},
        {"with space.cd1", true},
        {std::string("a\x20.cd1"), true},
        {std::string("a\x7e.cd1"), true},
        {std::string("a\x1f.cd1"), false},
        {std::string("a\x01.cd1"), false},
        {std::string("a\x7f.cd1"), false},
        {"\xc2\x80.cd1", false},          // U+0080, the first C1 control
        {"a\xc2\x85.cd1", false},         // U+0085, next line
        {"a\xc2\x9f.cd1", false},         // U+009F, the last
        {"a\xc2\xa0.cd1", true},          // U+00A0, a no-break space
        {"\xc3\xa9t\xc3\xa9.cd1", true},  // é, whose second byte is no C1
        {"a\x85.cd1", true},              // a lone byte 85 is no character
        {"\xe2\x80\x85.cd1", true},       // U+2005 holds 80 and 85 but no C2
        {".hidden.cd1", false},
        {"a.hidden.cd1", true},
        {"star*.cd1", false},
        {"what?.cd1", false},
    };
    for (const auto& [name, listable] : cases)
        EXPECT_EQ(listable_name(name.c_str()), listable) << name;
    EXPECT_TRUE(listed_for("*.cd1", "plain.cd1"));
    EXPECT_FALSE(listed_for("*.cd1", "plain.cd2"));
    EXPECT_FALSE(listed_for("*.cd1", "a\xc2\x85.cd1"));
}

TEST(PackDosTime, ConvertsInRangeAndClampsOnBothSidesOfEachLimit) {
    struct Case {
        int64_t seconds;
        DosStamp stamp;
    };
    const Case cases[] = {
        {utc_seconds(1980, 1, 1), {dos_time(0, 0, 0), dos_date(1980, 1, 1)}},
        {utc_seconds(1979, 12, 31, 23, 59, 59), EARLIEST_DOS_STAMP},
        {utc_seconds(1970, 1, 1), EARLIEST_DOS_STAMP},
        {utc_seconds(1969, 7, 20, 20, 17), EARLIEST_DOS_STAMP},
        {utc_seconds(1999, 12, 31, 23, 59, 59), {dos_time(23, 59, 58), dos_date(1999, 12, 31)}},
        {utc_seconds(2024, 2, 29, 13, 45, 31), {dos_time(13, 45, 30), dos_date(2024, 2, 29)}},
        {utc_seconds(2107, 6, 30, 8, 30), {dos_time(8, 30, 0), dos_date(2107, 6, 30)}},
        {utc_seconds(2107, 12, 31, 23, 59, 59), {dos_time(23, 59, 58), dos_date(2107, 12, 31)}},
        {utc_seconds(2108, 1, 1), LATEST_DOS_STAMP},
        {utc_seconds(3001, 1, 1), LATEST_DOS_STAMP},
    };
    for (const Case& c : cases) {
        const DosStamp stamp = pack_dos_time(c.seconds, utc_civil);
        EXPECT_EQ(stamp.date, c.stamp.date) << c.seconds;
        EXPECT_EQ(stamp.time, c.stamp.time) << c.seconds;
    }
    EXPECT_EQ(LATEST_DOS_STAMP.date, dos_date(2107, 12, 31));
    EXPECT_EQ(LATEST_DOS_STAMP.time, dos_time(23, 59, 58));
    EXPECT_EQ(EARLIEST_DOS_STAMP.date, dos_date(1980, 1, 1));
    EXPECT_EQ(EARLIEST_DOS_STAMP.time, dos_time(0, 0, 0));
}

TEST(PackDosTime, ConversionThatFailsClampsByTheSignOfTheTime) {
    const std::pair<int64_t, DosStamp> cases[] = {
        {-1, EARLIEST_DOS_STAMP},
        {-62135596800, EARLIEST_DOS_STAMP},  // the year 1
        {0, LATEST_DOS_STAMP},
        {utc_seconds(2024, 6, 1), LATEST_DOS_STAMP},
        {utc_seconds(30000, 1, 1), LATEST_DOS_STAMP},  // past what Windows' C library converts
    };
    for (const auto& [seconds, expected] : cases) {
        const DosStamp stamp = pack_dos_time(seconds, failing_conversion);
        EXPECT_EQ(stamp.date, expected.date) << seconds;
        EXPECT_EQ(stamp.time, expected.time) << seconds;
    }
}

TEST(CappedSize, HoldsThirtyTwoBitsAndCapsAbove) {
    EXPECT_EQ(capped_size(0), 0u);
    EXPECT_EQ(capped_size(4294967295u), 4294967295u);
    EXPECT_EQ(capped_size(4294967296u), 4294967295u);
    EXPECT_EQ(capped_size(UINT64_MAX), 4294967295u);
}
