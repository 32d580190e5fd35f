/*
 * Turns the leading bytes of record files into CourseRecord values, one course at a time across
 * the entrant table. For each entrant the entry's name is rewritten in place to the course's file,
 * read_header opens, describes and reads that file, and decode_header fills the record. Each load
 * overwrites what the one before left in the table, so a course must be ranked and written before
 * the next is loaded.
 */
#include "records.hpp"

#include <cstring>

#include "platform.hpp"

namespace {

// Changes only the last character, so course 4 turns ELSA.cd1 into ELSA.cd5; name must not be
// empty, since the index is its length less one.
void set_course_digit(char* name, int16_t course) {
    name[std::strlen(name) - 1] = static_cast<char>('1' + course);
}

int16_t report_failure(const char* name, const char* message) {
    console_write(name);
    console_write(message);
    return -1;
}

int16_t load_entrant(EntrantTable& table, int16_t entrant, int16_t course, HeaderRead& result) {
    char* name = table.entries[entrant].name;
    CourseRecord& record = table.records[entrant];
    set_course_digit(name, course);
    unsigned char header[HEADER_SIZE];
    result = read_header(name, header, &table.entries[entrant]);
    // Cleared before the failure checks, so a file that cannot be read leaves no time from the
    // previous course.
    record = CourseRecord{};
    if (result == HeaderRead::open_failed) return report_failure(name, " open error.");
    if (result == HeaderRead::read_failed) return report_failure(name, " read error.");
    decode_header(header, record);
    if (!has_record_magic(header)) return report_failure(name, " is not ROVA data.");
    return 0;
}

}  // namespace

// The date comes from the file whose bytes are read, through the open
// file: a look-up by name later could find another version of it.
HeaderRead read_header(const char* name, unsigned char (&header)[HEADER_SIZE],
                       DirEntry* described) {
    // A short file must be judged by its own bytes and zeros, never by
    // whatever the buffer held before.
    std::memset(header, 0, HEADER_SIZE);
    RecordFile file;
    if (file.open(name) != 0) return HeaderRead::open_failed;
    if (described != nullptr && file.describe(*described) != 0) return HeaderRead::open_failed;
    // Only an empty or failed read stops here; a file of 1 to 11 bytes is ok, its missing bytes
    // staying 0.
    if (file.read(header, HEADER_SIZE) <= 0) return HeaderRead::read_failed;
    return HeaderRead::ok;
}

int16_t probe_record_file(const char* name) {
    unsigned char header[HEADER_SIZE];
    if (read_header(name, header) != HeaderRead::ok) return -1;
    return has_record_magic(header) ? 0 : -1;
}

bool has_record_magic(const unsigned char (&header)[HEADER_SIZE]) {
    return std::memcmp(header, RECORD_MAGIC, sizeof RECORD_MAGIC) == 0;
}

int32_t compute_total_ticks(int8_t minutes, int8_t seconds, int8_t ticks) {
    return (int32_t{minutes} * 60 + seconds) * TICKS_PER_SECOND + ticks;
}

void decode_header(const unsigned char (&header)[HEADER_SIZE], CourseRecord& record) {
    std::memcpy(record.magic, header, sizeof record.magic);
    std::memcpy(record.spare, header + 5, sizeof record.spare);
    record.minutes = static_cast<int8_t>(header[7]);
    record.seconds = static_cast<int8_t>(header[8]);
    record.ticks = static_cast<int8_t>(header[9]);
    record.total_ticks = compute_total_ticks(record.minutes, record.seconds, record.ticks);
}

int16_t load_course(EntrantTable& table, int16_t course, LoadFailure* failure) {
    HeaderRead result = HeaderRead::ok;
    for (int16_t entrant = 0; entrant < table.count; ++entrant) {
        if (load_entrant(table, entrant, course, result) == 0) continue;
        if (failure != nullptr) *failure = {entrant, result};
        // Entrants after the failing one still hold the previous course's names and records.
        return -1;
    }
    return 0;
}
