// The WebAssembly module of the web page, in place of main: the page writes
// each file's name and first bytes into the buffers below, hands the file
// over, then runs the program once; the report goes to standard output,
// the diagnostic stays for the page to read.
#include <cstdint>
#include <cstring>

#include "driver.hpp"
#include "platform_web.hpp"

namespace {

// Room for any name a browser hands over: 255 UTF-16 units, each up to
// three bytes in UTF-8, and the NUL.
constexpr std::size_t NAME_BUFFER_SIZE = 1024;

char name_buffer[NAME_BUFFER_SIZE];
unsigned char head_buffer[HEADER_SIZE];
int16_t entrants = -1;

}  // namespace

#define ROVARANK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

/// Returns the buffer the page writes a file's UTF-8 name into.
ROVARANK_EXPORT(rovarank_name_buffer) char* rovarank_name_buffer() {
    return name_buffer;
}

/// Returns the size of the name buffer, its NUL included.
ROVARANK_EXPORT(rovarank_name_buffer_size) uint32_t rovarank_name_buffer_size() {
    return NAME_BUFFER_SIZE;
}

/// Returns the buffer the page writes a file's first bytes into.
ROVARANK_EXPORT(rovarank_head_buffer) unsigned char* rovarank_head_buffer() {
    return head_buffer;
}

/// Returns the size of the head buffer: the bytes of a file the program reads.
ROVARANK_EXPORT(rovarank_head_buffer_size) uint32_t rovarank_head_buffer_size() {
    return HEADER_SIZE;
}

/// Hands over the file whose name_length bytes of name and head_length
/// bytes of head (-1: unreadable) are in the buffers, with its size and
/// local last-write time; returns 0, or -1 when the name holds a NUL or
/// does not fit, or web_add_file refuses the file.
ROVARANK_EXPORT(rovarank_add_file)
int32_t rovarank_add_file(uint32_t name_length, uint64_t size, int32_t head_length, int32_t year,
                          int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second) {
    if (name_length >= NAME_BUFFER_SIZE) return -1;
    name_buffer[name_length] = '\0';
    if (std::strlen(name_buffer) != name_length) return -1;
    const HandedFile file{name_buffer, size, head_buffer, head_length,
                          CivilTime{year, month, day, hour, minute, second}};
    return web_add_file(file);
}

/// Runs the program on the files handed over, the report going to standard
/// output; returns its exit status.
ROVARANK_EXPORT(rovarank_run) int32_t rovarank_run() {
    const ProgramResult result = run_program();
    entrants = result.entrants;
    return result.exit_status;
}

/// Returns the entrant count of the latest run, -1 when it stopped.
ROVARANK_EXPORT(rovarank_entrants) int32_t rovarank_entrants() {
    return entrants;
}

/// Returns the diagnostic of the latest run, NUL-terminated, empty when none.
ROVARANK_EXPORT(rovarank_diagnostic) const char* rovarank_diagnostic() {
    return web_console_text();
}
