/*
 * Builds the record files and file dates that tests load, and reads back what they produce. A
 * season turns each tick total into a header, writes it and then dates the file, and a field is a
 * season per name. File dates set here pass through utc_seconds, so days and months past their
 * range carry over.
 */
#include "record_files.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform.hpp"

namespace {

// Days from 1970-01-01 to a civil date (Howard Hinnant's days_from_civil).
int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
    // January and February count as months 10 and 11 of the year before, so a leap day is the last
    // day of its year.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t year_of_era = year - era * 400;
    const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

}  // namespace

void test_helper_failure(const std::string& why) {
#ifdef __cpp_exceptions
    throw std::runtime_error(why);
#else
    std::fprintf(stderr, "test helper failed: %s\n", why.c_str());
    std::abort();
#endif
}

std::string utf8(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::string record_header(int minutes, int seconds, int ticks) {
    // The length is given because the literal's first NUL would otherwise end the string after
    // four bytes.
    std::string header("ROVA\0\0\0", 7);
    header += static_cast<char>(minutes);
    header += static_cast<char>(seconds);
    header += static_cast<char>(ticks);
    header += std::string(2, '\0');
    return header;
}

void write_record(const std::string& name, int minutes, int seconds, int ticks) {
    write_file(name, record_header(minutes, seconds, ticks));
}

int64_t utc_seconds(int year, int month, int day, int hour, int minute, int second) {
    const int64_t months = int64_t{year} * 12 + (month - 1);
    // Month 13 of 2024 makes 24300 months, hence January 2025. Day 1 is converted and day - 1
    // added, so day 32 simply runs on.
    const int64_t days = days_from_civil(months / 12, months % 12 + 1, 1) + (day - 1);
    return days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

void set_file_date(const std::string& name, int year, int month, int day, int hour, int minute) {
    set_file_time(name, utc_seconds(year, month, day, hour, minute));
}

uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t dos_time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

void write_season(const EntrantSeason& entrant) {
    for (int course = 0; course < 8; ++course) {
        const int total = entrant.ticks[course];
        const std::string name = entrant.base + ".cd" + std::to_string(course + 1);
        // 1757 ticks give 2 minutes, 125 % 60 = 5 seconds and 7 ticks. The date must be set after
        // this write, which would renew the file's time.
        write_record(name, total / 840, total / 14 % 60, total % 14);
        set_file_date(name, entrant.year, entrant.month, entrant.day + course);
    }
}

void write_field(const std::vector<std::string>& names) {
    int seconds = 60;
    for (const std::string& name : names) {
        EntrantSeason entrant{name, {}, 2024, 5, 1};
        for (int course = 0; course < 8; ++course) entrant.ticks[course] = (seconds + course) * 14;
        write_season(entrant);
        seconds += 10;
    }
}

std::vector<std::string> list_all(const char* pattern) {
    std::vector<std::string> names;
    DirEntry entry{};
    for (int16_t rc = find_first_entry(pattern, 0, entry); rc == 0; rc = find_next_entry(entry))
        names.emplace_back(entry.name);
    return names;
}

std::string lf_lines(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR just before an LF: a lone CR stays, and CR CR LF becomes CR LF.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    }
    return lines;
}

std::string MemoryStream::text() {
    // Bytes still in the stream's buffer would be missing from the file read next.
    std::fflush(stream_);
    return read_file(path_);
}
