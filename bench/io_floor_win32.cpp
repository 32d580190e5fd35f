// The I/O floor of a season run on Windows: list *.cd1 once and probe each
// listed file, then per course open, read and close each entrant's file,
// look its date up once and write a row.  Course names are the listed names
// with their last digit changed, matched by the file system's own rules for
// letter case; the rows go out in blocks of 4096 bytes, as a buffered
// stream writes them.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr int MAX_ENTRANTS = 512;
constexpr int COURSES = 8;
constexpr DWORD HEADER_SIZE = 12;

wchar_t names[MAX_ENTRANTS][MAX_PATH];
int entrant_count = 0;
char output[4096];
std::size_t output_used = 0;

bool read_header(const wchar_t* name) {
    const HANDLE file =
        CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    unsigned char header[HEADER_SIZE];
    DWORD got = 0;
    const bool read = ReadFile(file, header, HEADER_SIZE, &got, nullptr) && got > 0;
    CloseHandle(file);
    return read;
}

bool flush_output() {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(output_used);
    output_used = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output, size, &written, nullptr) &&
           written == size;
}

bool write_row(int entrant, const wchar_t* name, const FILETIME& written) {
    char row[3 * MAX_PATH + 64];
    char utf8[3 * MAX_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr) == 0)
        return false;
    const unsigned long long units =
        (static_cast<unsigned long long>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    const int length =
        std::snprintf(row, sizeof row, "   %3d  %s  %llu\r\n", entrant + 1, utf8, units);
    if (length < 0) return false;
    const auto size = static_cast<std::size_t>(length);
    if (output_used + size > sizeof output && !flush_output()) return false;
    std::memcpy(output + output_used, row, size);
    output_used += size;
    return true;
}

void find_entrants() {
    WIN32_FIND_DATAW data{};
    const HANDLE search = FindFirstFileExW(L"*.cd1", FindExInfoBasic, &data, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (entrant_count < MAX_ENTRANTS && read_header(data.cFileName))
            std::wcscpy(names[entrant_count++], data.cFileName);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    std::qsort(names, static_cast<std::size_t>(entrant_count), sizeof names[0],
               [](const void* a, const void* b) {
                   return std::wcscmp(static_cast<const wchar_t*>(a),
                                      static_cast<const wchar_t*>(b));
               });
}

}  // namespace

int main() {
    find_entrants();
    for (int course = 0; course < COURSES; ++course) {
        for (int e = 0; e < entrant_count; ++e) {
            names[e][std::wcslen(names[e]) - 1] = static_cast<wchar_t>(L'1' + course);
            if (!read_header(names[e])) return 1;
        }
        for (int e = 0; e < entrant_count; ++e) {
            WIN32_FILE_ATTRIBUTE_DATA info{};
            if (!GetFileAttributesExW(names[e], GetFileExInfoStandard, &info) ||
                !write_row(e, names[e], info.ftLastWriteTime))
                return 1;
        }
    }
    return output_used == 0 || flush_output() ? 0 : 1;
}
