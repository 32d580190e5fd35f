// The operating-system services rovarank uses: the directory search, the
// record-file reads and the unbuffered console output.
#ifndef ROVARANK_PLATFORM_HPP
#define ROVARANK_PLATFORM_HPP

#include <cstddef>
#include <cstdint>

#include "rovarank/types.hpp"

/// Starts a new search of the current directory for pattern (an exact name,
/// or one with the wildcards * and ?, matched ignoring ASCII case) and fills
/// entry with the first listed file; returns 0, or a non-zero error code with
/// entry untouched when nothing is listed.  Pattern may lie inside entry.
/// Exact names absent as spelled resolve through an index of the directory
/// checked once after each listing with wildcards.
int16_t find_first_entry(const char* pattern, uint16_t mask, DirEntry& entry);

/// Fills entry with the next file of the latest search; returns 0, or a
/// non-zero error code with entry untouched when the listing is exhausted.
int16_t find_next_entry(DirEntry& entry);

/// Writes text to standard output at once, unbuffered and unchanged;
/// returns 0, or -1 when the write fails.
int16_t console_write(const char* text);

/// A record file open for reading; closed when the object goes away.
class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    /// Opens name (matched ignoring ASCII case when the exact name is
    /// absent) read-only without blocking; returns 0, or -1 when it cannot
    /// be opened or is not a regular file.
    int16_t open(const char* name);

    /// Reads up to size bytes from the current position into buffer;
    /// returns the count delivered, 0 at the end of the file, -1 on error.
    int32_t read(void* buffer, std::size_t size);

private:
    int fd_ = -1;
};

#endif
