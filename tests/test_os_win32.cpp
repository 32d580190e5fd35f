// The Windows side of the test helpers: file times and attributes, runs of
// the built program and captures of standard output.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <stdexcept>

#include "record_files.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int64_t FILETIME_EPOCH_OFFSET = 11644473600;  // seconds from 1601 to 1970
constexpr DWORD RUN_TIMEOUT_MS = 20000;

// Owns one handle and closes it once; copying is barred because two owners would close it twice.
// Null counts as empty as well as INVALID_HANDLE_VALUE, since Windows calls differ in which of
// them means no handle.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Marks the handle empty after closing, so a later reset or the destructor does nothing.
    void reset() {
        if (valid()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

std::wstring wide(const std::string& text) {
    return utf8_path(text).wstring();
}

// The program's path taken in while the working directory is still the
// build tree's, since the tests move to folders on other drives.
const std::wstring& program_path() {
    static const std::wstring path = fs::absolute(ROVARANK_BINARY).wstring();
    return path;
}
// Its initializer calls program_path() during start-up, which fills the static path there before a
// test can change folder.
[[maybe_unused]] const std::wstring& program_path_at_start = program_path();

// The TRUE in the attributes lets a child process inherit the handle. The caller owns the result
// and must check it for INVALID_HANDLE_VALUE.
HANDLE inheritable_file(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Quotes keep an argument with spaces whole: a b arrives as one argument. Nothing is escaped, so
// an argument must hold no quote and not end in a backslash.
std::wstring command_line(const std::vector<std::string>& args) {
    std::wstring line = L"\"" + program_path() + L"\"";
    for (const std::string& arg : args) line += L" \"" + wide(arg) + L"\"";
    return line;
}

// Starts the program in dir on the given standard handles and waits for it.
int run_with_handles(const std::string& dir, const std::vector<std::string>& args, HANDLE out,
                     HANDLE err) {
    // Reading from NUL ends at once, so the program cannot wait for input.
    Handle in(inheritable_file(L"NUL", GENERIC_READ, OPEN_EXISTING));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring line = command_line(args);
    const std::wstring folder = wide(dir);
    // With no application name, the program is taken from the quoted start of the line. TRUE
    // passes on the inheritable handles, and the null environment gives the child this process's
    // own, TZ included.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        throw std::runtime_error("CreateProcessW failed");
    Handle child(process.hProcess), thread(process.hThread);
    if (WaitForSingleObject(child.get(), RUN_TIMEOUT_MS) != WAIT_OBJECT_0) {
        TerminateProcess(child.get(), 255);
        // TerminateProcess only starts the end of the process. Waiting for it makes sure the
        // child's handles are closed before the caller reads and removes the files.
        WaitForSingleObject(child.get(), INFINITE);
        return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(child.get(), &status);
    // A crash code turns negative in the cast: 0xC0000005 becomes -1073741819.
    return static_cast<int>(status);
}

// The working directory as Wine's \\?\unix\ path, or nothing when this is
// not Wine.  Wine's kernel32 gives the Unix path of a Windows one.
std::wstring unix_working_directory() {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto get = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (get == nullptr) return {};
    char* unix_path = get(fs::current_path().wstring().c_str());
    if (unix_path == nullptr) return {};
    std::wstring path = L"\\\\?\\unix" + wide(unix_path);
    // Wine allocates the string on the process heap and leaves it to the caller to free, here
    // after wide has copied it.
    HeapFree(GetProcessHeap(), 0, unix_path);
    for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
    return path;
}

}  // namespace

// Takes a name relative to the working directory. False means either that this is not Wine or that
// the file was not written in full.
bool write_file_from_unix(const std::string& name, const std::string& bytes) {
    const std::wstring folder = unix_working_directory();
    if (folder.empty()) return false;
    Handle file(CreateFileW((folder + L"\\" + wide(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file.valid() &&
           WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

bool remove_file_from_unix(const std::string& name) {
    const std::wstring folder = unix_working_directory();
    return !folder.empty() && DeleteFileW((folder + L"\\" + wide(name)).c_str());
}

// Sets nothing: children inherit this process's TZ, and zone_in_force tells whether it is the
// wanted one.
void use_test_zone() {}

void set_file_time(const std::string& name, int64_t seconds) {
    // A FILETIME counts steps of 100 ns from 1601, so 0 seconds gives 116444736000000000, split
    // below into a low and a high half of 32 bits.
    const int64_t units = (seconds + FILETIME_EPOCH_OFFSET) * 10000000;
    const FILETIME time{static_cast<DWORD>(units & 0xFFFFFFFF), static_cast<DWORD>(units >> 32)};
    // The backup flag is what lets CreateFileW open a folder, so folders can be dated too.
    Handle file(CreateFileW(wide(name).c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // The null leaves the creation time as it was; access and write time both get the new one.
    if (!file.valid() || !SetFileTime(file.get(), nullptr, &time, &time))
        throw std::runtime_error("SetFileTime failed on " + name);
}

// The call replaces the whole set of attributes, so marking a file hidden and then system leaves
// it only system.
void mark_hidden(const std::string& name) {
    if (!SetFileAttributesW(wide(name).c_str(), FILE_ATTRIBUTE_HIDDEN))
        throw std::runtime_error("cannot hide " + name);
}

void mark_system(const std::string& name) {
    if (!SetFileAttributesW(wide(name).c_str(), FILE_ATTRIBUTE_SYSTEM))
        throw std::runtime_error("cannot mark " + name);
}

bool zone_in_force(const std::string& zone) {
    const char* tz = std::getenv("TZ");
    return tz != nullptr && zone == tz;
}

bool write_unpaired_surrogate_record() {
    // 0xD800 is the first half of a surrogate pair and no second half follows. Valid UTF-8 cannot
    // spell such a name, so it is given in UTF-16 units.
    const wchar_t name[] = {L'l', L'o', L'n', L'e', 0xD800, L'.', L'c', L'd', L'1', 0};
    Handle file(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file.valid()) return false;
    const std::string header = record_header(0, 0, 1);
    DWORD written = 0;
    return WriteFile(file.get(), header.data(), static_cast<DWORD>(header.size()), &written,
                     nullptr) &&
           written == header.size();
}

RunResult run_program(const std::string& dir, const std::vector<std::string>& args,
                      const std::string& stdout_path, const std::string& zone) {
    // The child inherits the environment, so a different zone cannot be passed to it; a mismatch
    // stops the run before anything is created.
    if (!zone_in_force(zone)) throw std::runtime_error("the program would not run in " + zone);
    const fs::path folder = fresh_directory("rovarank-run-");
    const std::string out = stdout_path.empty() ? (folder / "out").string() : stdout_path;
    const std::string err = (folder / "err").string();
    RunResult result;
    {
        // The inner block closes both files before they are read and their folder is removed, as
        // Windows would not delete them while these handles are open.
        Handle out_file(inheritable_file(wide(out), GENERIC_WRITE, CREATE_ALWAYS));
        Handle err_file(inheritable_file(wide(err), GENERIC_WRITE, CREATE_ALWAYS));
        if (!out_file.valid() || !err_file.valid()) throw std::runtime_error("cannot capture");
        result.status = run_with_handles(dir, args, out_file.get(), err_file.get());
    }
    if (stdout_path.empty()) result.raw_out = read_file(out);
    result.out = lf_lines(result.raw_out);
    result.err = lf_lines(read_file(err));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}

RunResult run_program_into_closed_pipe(const std::string& dir) {
    const fs::path folder = fresh_directory("rovarank-run-");
    const std::string err = (folder / "err").string();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("no pipe");
    Handle reader(read_end), writer(write_end);
    // With the only read end closed before the start, the program's writes to standard output
    // fail. The write end stays open to be inherited.
    reader.reset();
    RunResult result;
    {
        Handle err_file(inheritable_file(wide(err), GENERIC_WRITE, CREATE_ALWAYS));
        result.status = run_with_handles(dir, {}, writer.get(), err_file.get());
    }
    result.err = lf_lines(read_file(err));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}

// Counts handles of every kind, not files alone, so only a difference between two calls tells
// anything.
int open_descriptor_count() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return static_cast<int>(count);
}

// console_write goes to the standard output handle, the report stream to
// descriptor 1: both are redirected.
CapturedStdout::CapturedStdout() {
    std::fflush(stdout);
    path_ = (fresh_directory("rovarank-run-") / "stdout").string();
    // Binary mode keeps the bytes as written, with no CR added before LF.
    const int fd = _wopen(wide(path_).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + path_);
    saved_ = _dup(1);
    saved_handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
    _dup2(fd, 1);
    _close(fd);
    // Descriptor 1 has its own duplicate of the file's handle, which stays open after fd is
    // closed.
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
}

CapturedStdout::~CapturedStdout() {
    finish();
}

std::string CapturedStdout::finish() {
    if (saved_ < 0) return "";
    std::fflush(stdout);
    // Also closes the capture file on descriptor 1, so that it can be read and removed below.
    _dup2(saved_, 1);
    _close(saved_);
    saved_ = -1;
    SetStdHandle(STD_OUTPUT_HANDLE, saved_handle_);
    std::string text = read_file(path_);
    std::error_code ignored;
    fs::remove_all(fs::path(path_).parent_path(), ignored);
    return text;
}

ReadLock::ReadLock(const std::string& name) : name_(name) {
    // Share mode 0 makes other attempts to open the file fail while this handle lives. If the file
    // cannot be opened so, works_ is false and there is nothing to release.
    const HANDLE file = CreateFileW(utf8_path(name).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    works_ = file != INVALID_HANDLE_VALUE;
    handle_ = works_ ? file : nullptr;
}

ReadLock::~ReadLock() {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

// The system gives no file events that the tests read here.
OpenCounter::OpenCounter(const std::string&) {}

OpenCounter::~OpenCounter() {}

std::map<std::string, int> OpenCounter::take() {
    return {};
}
