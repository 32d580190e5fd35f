// The WebAssembly module of the web page, in place of main.  For each file
// the page writes its UTF-8 name into rovarank_name_buffer() and its first
// bytes (at most rovarank_head_buffer_size()) into rovarank_head_buffer(),
// then calls rovarank_add_file with the name's length, the file's size, the
// count of bytes read (-1: the browser could not read it) and its local
// last-write time; rovarank_add_file returns 0, or -1 when it refused the
// file.  rovarank_run_format(format) then runs the program once on the
// files handed over so far, in the format 0 (text), 1 (JSON) or 2 (CSV),
// the results going to standard output (in JSON and CSV the diagnostic
// also to standard error, with a line end); it returns the exit status,
// or -1 for another format.  rovarank_entrants gives the count ranked (-1
// when the run stopped) and rovarank_diagnostic the run's NUL-terminated
// diagnostic, empty when none.
#include <cstdint>
#include <cstring>

#include "driver.hpp"
#include "platform.hpp"
#include "platform_web.hpp"

namespace {

// Room for any name a browser hands over: 255 UTF-16 units, each up to
// three bytes in UTF-8, and the NUL.
constexpr std::size_t NAME_BUFFER_SIZE = 1024;

char name_buffer[NAME_BUFFER_SIZE];
unsigned char head_buffer[HEADER_SIZE];
int16_t entrants = -1;
ReportFormat latest_format = ReportFormat::text;

}  // namespace

#define ROVARANK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

ROVARANK_EXPORT(rovarank_name_buffer) char* rovarank_name_buffer() {
    return name_buffer;
}

ROVARANK_EXPORT(rovarank_name_buffer_size) uint32_t rovarank_name_buffer_size() {
    return NAME_BUFFER_SIZE;
}

ROVARANK_EXPORT(rovarank_head_buffer) unsigned char* rovarank_head_buffer() {
    return head_buffer;
}

ROVARANK_EXPORT(rovarank_head_buffer_size) uint32_t rovarank_head_buffer_size() {
    return HEADER_SIZE;
}

// A name that holds a NUL would be listed as its first part: refused.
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

ROVARANK_EXPORT(rovarank_run_format) int32_t rovarank_run_format(int32_t format) {
    if (format < 0 || format > 2) return -1;
    latest_format = static_cast<ReportFormat>(format);
    web_clear_console();
    const ProgramResult result = run_executable(latest_format);
    entrants = result.entrants;
    return result.exit_status;
}

ROVARANK_EXPORT(rovarank_entrants) int32_t rovarank_entrants() {
    return entrants;
}

ROVARANK_EXPORT(rovarank_diagnostic) const char* rovarank_diagnostic() {
    return latest_format == ReportFormat::text ? web_console_text() : held_console_text();
}
