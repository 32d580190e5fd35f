// The Windows side of the platform layer: listing the current directory,
// exact look-ups by the file system's own rules for letter case, record-file
// reads, console output and the console's code page.  Names are UTF-16 only
// here; everything above this file sees UTF-8.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which they build on.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform.hpp"
#include "platform_internal.hpp"

// A name is at most this many UTF-16 units, and each unit takes at most
// three bytes in UTF-8 (a surrogate pair, two units, takes four).
constexpr std::size_t MAX_NAME_UNITS = 255;
static_assert(3 * MAX_NAME_UNITS + 1 == ENTRY_NAME_SIZE, "DirEntry::name must hold any file name");

namespace {

// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr int64_t FILETIME_EPOCH_OFFSET = 11644473600;
constexpr int64_t FILETIME_UNITS_PER_SECOND = 10000000;
// Room for any piece of the report with its line ends doubled: the longest
// is a name column, which holds no line end.
constexpr std::size_t CONSOLE_PIECE_SIZE = 2 * ENTRY_NAME_SIZE + 16;
// The longest piece a report format writes: a few numbers of 16-bit fields.
constexpr std::size_t FORMATTED_PIECE_SIZE = 64;
// The report's buffer on a device that is no console: what the C runtime
// gives a file or a pipe, as the C library does on Linux.
constexpr std::size_t REPORT_BUFFER_SIZE = 4096;
constexpr DWORD UNLISTED_ATTRIBUTES =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class FindHandle {
public:
    FindHandle(const wchar_t* pattern, WIN32_FIND_DATAW& data)
        : handle_(FindFirstFileExW(pattern, FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH)) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    bool found() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool next(WIN32_FIND_DATAW& data) { return FindNextFileW(handle_, &data) != 0; }

private:
    HANDLE handle_;
};

// Strict conversions: a name with an unpaired surrogate, or text that is no
// valid UTF-8, converts to nothing rather than to replacement marks.
bool to_utf8(const wchar_t* wide, std::string& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    text.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, text.data(), size, nullptr,
                        nullptr);
    text.pop_back();
    return true;
}

// Arguments convert leniently: an unpaired surrogate becomes U+FFFD, so a
// folder named so is reported as not found rather than dropped.
std::string lenient_utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();
    return text;
}

bool to_utf16(const char* text, std::wstring& wide) {
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (size <= 0) return false;
    wide.resize(static_cast<std::size_t>(size));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), size);
    wide.pop_back();
    return true;
}

// The zone's daylight-saving rule is applied to the date itself;
// FileTimeToLocalFileTime would apply today's offset to every date.
bool to_local(int64_t seconds, CivilTime& local) {
    const int64_t units = (seconds + FILETIME_EPOCH_OFFSET) * FILETIME_UNITS_PER_SECOND;
    if (units < 0) return false;
    FILETIME moment{static_cast<DWORD>(units & 0xFFFFFFFF), static_cast<DWORD>(units >> 32)};
    SYSTEMTIME utc{}, parts{};
    if (!FileTimeToSystemTime(&moment, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &parts))
        return false;
    local = {parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
    return true;
}

int64_t seconds_of(const FILETIME& time) {
    const auto units = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return units / FILETIME_UNITS_PER_SECOND - FILETIME_EPOCH_OFFSET;
}

// Describes a file by its attributes, last-write time and size; name is the
// file's name in UTF-8, already checked.
void describe_file(std::string name, DWORD attributes, const FILETIME& written, DWORD size_high,
                   DWORD size_low, ListedFile& file) {
    file.name = std::move(name);
    file.attribute = (attributes & FILE_ATTRIBUTE_READONLY) ? READ_ONLY_ATTRIBUTE : 0;
    const DosStamp stamp = pack_dos_time(seconds_of(written), to_local);
    file.time = stamp.time;
    file.date = stamp.date;
    file.size = capped_size((static_cast<uint64_t>(size_high) << 32) | size_low);
}

// Gives the UTF-8 name of a search result when it is an ordinary file whose
// name converts and is listable.
bool listable_found(const WIN32_FIND_DATAW& data, std::string& name) {
    return (data.dwFileAttributes & UNLISTED_ATTRIBUTES) == 0 && to_utf8(data.cFileName, name) &&
           listable_name(name.c_str());
}

bool describe_found(const WIN32_FIND_DATAW& data, ListedFile& file) {
    std::string name;
    if (!listable_found(data, name)) return false;
    describe_file(std::move(name), data.dwFileAttributes, data.ftLastWriteTime, data.nFileSizeHigh,
                  data.nFileSizeLow, file);
    return true;
}

std::wstring current_folder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

// A listed name holding one of these opens as no file at all (the file
// system refuses the name) or, with a separator, as a file elsewhere.
constexpr char UNOPENABLE_CHARACTERS[] = "<>\"|\\/";

bool opens_as_itself(const char* name) {
    return std::strpbrk(name, UNOPENABLE_CHARACTERS) == nullptr;
}

// The full path by which name, in the current folder, reaches that very
// file: a relative name goes through the Win32 rules, which take aux.cd1
// for a device, Z:ANNA.cd1 for ANNA.cd1 in drive Z's folder and cut a
// trailing dot or space, where a \\?\ path reaches the file system as it
// stands (past 260 characters too).  False for a name that opens as no
// file of the folder, or a folder that cannot be told.
bool verbatim_path(const char* name, std::wstring& path) {
    std::wstring wide;
    if (!opens_as_itself(name) || !to_utf16(name, wide)) return false;
    const std::wstring folder = current_folder();
    if (folder.empty()) return false;
    if (folder.rfind(L"\\\\?\\", 0) == 0)
        path = folder;
    else if (folder.rfind(L"\\\\", 0) == 0)
        path = L"\\\\?\\UNC\\" + folder.substr(2);
    else
        path = L"\\\\?\\" + folder;
    if (path.back() != L'\\') path += L'\\';
    path += wide;
    return true;
}

// The ordinary files with listable names that the latest listing found, as
// the folder held them, and that folder.  An exact name among them is
// spelled as the folder holds it (unless it changed since), so its look-up
// needs no search for the name: the file's attributes are one call, with no
// handle, where a search opens and reads the folder.
struct ListedNames {
    std::wstring folder;
    CaseIndex names;
};

ListedNames listed_names;

bool listed_as_spelled(const char* name) {
    return !listed_names.folder.empty() && holds_spelling(listed_names.names, name) &&
           listed_names.folder == current_folder();
}

// Describes the file that name reaches by the file system's rules, from its
// attributes; false when there is none or it is no ordinary file.
bool describe_by_attributes(const char* name, const std::wstring& path, ListedFile& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & UNLISTED_ATTRIBUTES) != 0)
        return false;
    describe_file(name, data.dwFileAttributes, data.ftLastWriteTime, data.nFileSizeHigh,
                  data.nFileSizeLow, file);
    return true;
}

// The C runtime gives a closed pipe as EINVAL ("Invalid argument"), which
// tells a user nothing: the system's own reason is given as Linux words it.
bool note_write_error() {
    const DWORD error = GetLastError();
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) errno = EPIPE;
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) errno = ENOSPC;
    return false;
}

// Writes all of text to out, retrying short writes.
bool write_all(HANDLE out, const char* text, std::size_t length) {
    while (length > 0) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(length > 0x10000 ? 0x10000 : length);
        if (!WriteFile(out, text, chunk, &written, nullptr) || written == 0)
            return note_write_error();
        text += written;
        length -= written;
    }
    return true;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// Set for data whose line ends are written as they must stand (CSV's CR LF).
bool binary_report = false;

class LocalMemory {
public:
    explicit LocalMemory(void* memory) : memory_(memory) {}
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    ~LocalMemory() {
        if (memory_ != nullptr) LocalFree(memory_);
    }

private:
    void* memory_;
};

std::string system_message(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const LocalMemory owned(text);
    if (length == 0) return "error " + std::to_string(error);
    std::string message = lenient_utf8(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

// Why the latest open failed, for the problems of a season.
std::string open_failure;

// The console's output code page before the program changed it, or 0.
UINT saved_code_page = 0;

void restore_code_page() {
    if (saved_code_page != 0) SetConsoleOutputCP(saved_code_page);
    saved_code_page = 0;
}

// Ctrl+C and a closed window end the process without returning from main.
BOOL WINAPI on_console_event(DWORD) {
    restore_code_page();
    return FALSE;
}

// Started from Explorer, the program is alone on a console made for it,
// which closes as soon as the program ends.
bool owns_its_console() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1 && is_console(GetStdHandle(STD_INPUT_HANDLE)) &&
           is_console(GetStdHandle(STD_OUTPUT_HANDLE));
}

void wait_for_enter() {
    console_write("\r\nPress Enter to close this window.");
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(input);
    wchar_t typed[64];
    DWORD count = 0;
    while (ReadConsoleW(input, typed, 64, &count, nullptr) && count > 0) {
        if (wmemchr(typed, L'\n', count) != nullptr || wmemchr(typed, L'\r', count) != nullptr)
            break;
    }
}

// An ordinary, visible file that matches but whose name no entrant may
// hold is noted, so a check can say why it is not ranked.
void note_left_out(const WIN32_FIND_DATAW& data, const char* pattern, LeftOutFiles& left_out) {
    std::string name;
    if ((data.dwFileAttributes & UNLISTED_ATTRIBUTES) != 0 || !to_utf8(data.cFileName, name))
        return;
    if (name[0] != '.' && match_pattern(pattern, name.c_str())) left_out.name_rule.push_back(name);
}

// Two names equal ignoring case are two files only where the file system
// tells case apart (under Wine, say), and then which of them a name absent
// as spelled opens is the system's whim: it opens the first in byte order
// that the latest listing held, as on every other system.
std::string spelling_to_open(const char* name) {
    if (listed_names.folder.empty() || holds_spelling(listed_names.names, name) ||
        listed_names.folder != current_folder())
        return name;
    const std::string* held = first_equal_ignoring_case(listed_names.names, name);
    return held != nullptr ? *held : name;
}

// A name that reaches a folder or a loop of links opens no file at all.
bool reaches_no_file(const std::wstring& path, DWORD error) {
    if (error == ERROR_CANT_RESOLVE_FILENAME) return true;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE open_for_reading(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The basic information alone: the whole (GetFileInformationByHandle)
// holds the volume's serial number, which Wine asks its mount manager for
// on every call.
bool is_disk_file(HANDLE file) {
    FILE_BASIC_INFO info{};
    return GetFileType(file) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info) &&
           (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Under Wine a pipe or a device in the folder is listed as an empty
// ordinary file; only opening it tells, and only an empty file needs it.
bool listed_as_file(const char* name, const WIN32_FIND_DATAW& data) {
    if (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0) return true;
    std::wstring path;
    if (!verbatim_path(name, path)) return true;
    const HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE) return true;
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return disk;
}

}  // namespace

// The whole folder is listed and each long name matched here: Windows would
// match a pattern against the short 8.3 names as well ("*.cd1" finds
// "abc.cd1x" through "ABC~1.CD1"), and the names of the other files serve
// the exact look-ups that follow.
void list_directory(const char* pattern, std::vector<ListedFile>& files, LeftOutFiles& left_out,
                    bool) {
    listed_names = ListedNames{};
    WIN32_FIND_DATAW data{};
    FindHandle search(L"*", data);
    if (!search.found()) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            left_out.folder_error = system_message(GetLastError());
        return;
    }
    std::string name;
    do {
        if (!listable_found(data, name)) {
            note_left_out(data, pattern, left_out);
            continue;
        }
        add_to_case_index(listed_names.names, name.c_str());
        if (!match_pattern(pattern, name.c_str())) continue;
        if (!opens_as_itself(name.c_str())) {
            left_out.unopenable.push_back(name);
            continue;
        }
        if (!listed_as_file(name.c_str(), data)) continue;
        files.emplace_back();
        describe_file(name, data.dwFileAttributes, data.ftLastWriteTime, data.nFileSizeHigh,
                      data.nFileSizeLow, files.back());
    } while (search.next(data));
    sort_case_index(listed_names.names);
    listed_names.folder = current_folder();
}

// A name the latest listing held as spelled is described by its attributes
// (see ListedNames); any other goes through a search, which gives the name
// as the folder holds it, perhaps in other letter case, to be checked by
// the listing rule.
bool describe_exact(const char* name, ListedFile& file) {
    std::wstring path;
    if (!verbatim_path(name, path)) return false;
    if (listed_as_spelled(name) && describe_by_attributes(name, path, file)) return true;
    WIN32_FIND_DATAW data{};
    FindHandle search(path.c_str(), data);
    return search.found() && describe_found(data, file);
}

namespace {

// Wide text on the console shows whatever its code page, which is UTF-8
// only while a report goes to it; a message may come before that, or with
// the report redirected.
bool write_console_wide(HANDLE console, const char* text, std::size_t length) {
    std::string lines;
    lines.reserve(length + 16);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') lines += '\r';
        lines += text[i];
    }
    const int size = static_cast<int>(lines.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, lines.data(), size, nullptr, 0);
    if (units <= 0) return size == 0;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, lines.data(), size, wide.data(), units);
    for (std::size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 0x4000));
        if (!WriteConsoleW(console, wide.data() + at, chunk, &written, nullptr) || written == 0)
            return note_write_error();
        at += written;
    }
    return true;
}

bool error_on_console() {
    static const bool console = is_console(GetStdHandle(STD_ERROR_HANDLE));
    return console;
}

}  // namespace

bool write_message_stream(std::FILE* err, const char* text, std::size_t length) {
    if (err == stderr && error_on_console())
        return write_console_wide(GetStdHandle(STD_ERROR_HANDLE), text, length);
    return std::fwrite(text, 1, length, err) == length || note_write_error();
}

// A FILETIME counts 100 ns from 1601; 1970 is 11644473600 s later.
long long current_time_seconds() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

bool error_is_terminal() {
    return error_on_console();
}

int16_t write_console_device(const char* text) {
    return write_all(GetStdHandle(STD_OUTPUT_HANDLE), text, std::strlen(text)) ? 0 : -1;
}

// The C runtime writes a console a byte at a time (Wine's, at least), which
// splits UTF-8 characters into replacement marks; so the report goes to a
// console as a DOS program's did, each piece at once with CR LF line ends.
bool write_report_stream(std::FILE* out, const char* text, std::size_t length) {
    static const bool console = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
    if (out == stderr) return write_message_stream(out, text, length);
    if (out != stdout || !console)
        return std::fwrite(text, 1, length, out) == length || note_write_error();
    if (binary_report) return write_all(GetStdHandle(STD_OUTPUT_HANDLE), text, length);
    char lines[CONSOLE_PIECE_SIZE];
    std::size_t used = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') lines[used++] = '\r';
        lines[used++] = text[i];
        if ((used + 2 > sizeof lines || i + 1 == length) &&
            !write_all(GetStdHandle(STD_OUTPUT_HANDLE), lines, std::exchange(used, 0)))
            return false;
    }
    return true;
}

// Wine's C runtime passes the text of each printf on stdout on at once,
// whatever its buffering, which would move a diagnostic within a
// redirected report: a format is made here and written as text.
bool write_report_format(std::FILE* out, const char* format, std::va_list args) {
    char piece[FORMATTED_PIECE_SIZE];
    const int length = std::vsnprintf(piece, sizeof piece, format, args);
    return length >= 0 && static_cast<std::size_t>(length) < sizeof piece &&
           write_report_stream(out, piece, static_cast<std::size_t>(length));
}

bool flush_report_stream(std::FILE* out) {
    return (std::fflush(out) == 0 && !std::ferror(out)) || note_write_error();
}

void use_binary_report(std::FILE* out) {
    std::fflush(out);
    _setmode(_fileno(out), _O_BINARY);
    binary_report = true;
}

void close_console_line() {
    if (is_console(GetStdHandle(STD_OUTPUT_HANDLE))) write_console_device("\r\n");
}

std::vector<std::string> utf8_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    const LocalMemory owned(wide);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(lenient_utf8(wide[i]));
    return arguments;
}

int16_t enter_folder(const char* folder, std::string& reason) {
    std::wstring wide;
    if (to_utf16(folder, wide) && SetCurrentDirectoryW(wide.c_str())) return 0;
    reason = system_message(GetLastError());
    return -1;
}

// The C runtime takes any character device for a terminal and leaves the
// stream unbuffered, so a report to NUL would be one write for each byte;
// only a console is a terminal, and the report reaches that directly.
void begin_console() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!is_console(out)) {
        if (GetFileType(out) == FILE_TYPE_CHAR)
            std::setvbuf(stdout, nullptr, _IOFBF, REPORT_BUFFER_SIZE);
        return;
    }
    const UINT current = GetConsoleOutputCP();
    if (current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    saved_code_page = current;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void end_console() {
    if (owns_its_console()) wait_for_enter();
    restore_code_page();
}

RecordFile::~RecordFile() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

const char* latest_open_failure() {
    return open_failure.c_str();
}

namespace {

// The folder's names equal to name ignoring case, and its files misnamed
// as Notepad names it.  A search for the exact name gives one file, the
// first the file system finds; a wildcard lists every spelling, which a
// folder shared from Linux, or Wine's, may hold, and the misnamed too.
void find_season_spellings(const char* name, std::vector<std::string>& spellings,
                           std::vector<DWORD>& attributes, std::vector<std::string>& misnamed) {
    const std::string pattern = std::string(name) + '*';
    std::wstring path;
    if (!verbatim_path(pattern.c_str(), path)) return;
    WIN32_FIND_DATAW data{};
    FindHandle search(path.c_str(), data);
    for (bool more = search.found(); more; more = search.next(data)) {
        std::string found;
        if (!to_utf8(data.cFileName, found)) continue;
        if (misnamed_season_spelling(found.c_str(), name) &&
            (data.dwFileAttributes & UNLISTED_ATTRIBUTES) == 0)
            misnamed.push_back(found);
        if (!season_spelling(found.c_str(), name)) continue;
        spellings.push_back(found);
        attributes.push_back(data.dwFileAttributes);
    }
}

// False for what opens as no disk file (under Wine a FIFO, or a link to a
// device), asked with no access to its data, so nothing waits for a writer.
bool opens_as_disk_file(const char* name) {
    std::wstring path;
    if (!verbatim_path(name, path)) return true;
    const HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;  // the read says why
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return disk;
}

}  // namespace

// Only a disk file is read: a folder, or under Wine a FIFO or a device,
// would never end or never start, so it is refused unread.
int16_t read_season_file(const char* name, std::string& text, std::string& reason) {
    std::vector<std::string> spellings;
    std::vector<DWORD> attributes;
    std::vector<std::string> misnamed;
    find_season_spellings(name, spellings, attributes, misnamed);
    const DWORD kind = attributes.size() == 1 ? attributes[0] : 0;
    std::string held;
    const int16_t chosen = choose_season_spelling(spellings, held, reason);
    if (chosen != 1) misnamed.clear();
    keep_misnamed_season_files(std::move(misnamed));
    if (chosen != 0) return chosen;
    if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0 || !opens_as_disk_file(held.c_str())) {
        reason = "not a regular file";
        return -1;
    }
    return read_whole_file(held.c_str(), text, reason);
}

// By its full path a name opens the file itself, never the device a device
// name (CON, NUL, COM1, with any extension) stands for by the Win32 rules;
// whatever else a handle reaches that is no disk file, a directory or a
// pipe, is no record file either: only a disk file is kept.
namespace {

// A handle that reaches no disk file is closed at once and said so.
bool keeps_disk_file(HANDLE file) {
    if (is_disk_file(file)) return true;
    open_failure = NOT_REGULAR_FILE;
    CloseHandle(file);
    return false;
}

}  // namespace

// Windows tells no letter case apart: the name as spelled finds any
// spelling.
int16_t read_folder_list(const char* name, std::string& text, std::string& reason) {
    return read_text_file(name, LIST_FILE_LIMIT, text, reason);
}

// A path as the user gave it, not a verbatim one: "..\\lists\\e.csv" and
// forward slashes are the system's to resolve.  A device name opens no disk
// file and is refused.
int16_t RecordFile::open_path(const char* path) {
    std::wstring wide;
    if (!to_utf16(path, wide)) {
        open_failure = system_message(ERROR_INVALID_NAME);
        return -1;
    }
    const HANDLE file = open_for_reading(wide);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 1;
        open_failure = reaches_no_file(wide, error) ? NOT_REGULAR_FILE : system_message(error);
        return -1;
    }
    if (!keeps_disk_file(file)) return -1;
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return 0;
}

int16_t RecordFile::open(const char* name) {
    std::wstring path;
    if (!verbatim_path(spelling_to_open(name).c_str(), path)) {
        open_failure = system_message(ERROR_INVALID_NAME);
        return -1;
    }
    const HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        open_failure = reaches_no_file(path, error) ? NOT_REGULAR_FILE : system_message(error);
        return -1;
    }
    if (!keeps_disk_file(file)) return -1;
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return 0;
}

// By the handle: the name may reach another file by now.  The basic and
// standard information only, as in open.
int16_t RecordFile::describe(DirEntry& entry) const {
    const auto file = reinterpret_cast<HANDLE>(handle_);
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (handle_ == -1 || !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
        return -1;
    const FILETIME written{basic.LastWriteTime.LowPart,
                           static_cast<DWORD>(basic.LastWriteTime.HighPart)};
    ListedFile described;
    describe_file({}, basic.FileAttributes, written,
                  static_cast<DWORD>(standard.EndOfFile.HighPart), standard.EndOfFile.LowPart,
                  described);
    copy_description(described, entry);
    return 0;
}

int32_t RecordFile::read(void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    const auto file = reinterpret_cast<HANDLE>(handle_);
    std::size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        if (!ReadFile(file, bytes + done, static_cast<DWORD>(size - done), &got, nullptr))
            return -1;
        if (got == 0) break;
        done += got;
    }
    return static_cast<int32_t>(done);
}
