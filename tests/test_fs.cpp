// The test helpers that work through std::filesystem, on every system but
// WASI (whose C++ library has none; test_os_wasi.cpp has its own).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "record_files.hpp"

namespace fs = std::filesystem;

fs::path fresh_directory(const char* prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / (prefix + std::to_string(random()));
        if (fs::create_directory(candidate)) return candidate;
    }
    test_helper_failure("cannot make a temporary directory");
}
// Windows names are UTF-16, and a path made from char holds the ANSI code
// page; POSIX names are bytes and go through unchanged, valid UTF-8 or not.
fs::path utf8_path(const std::string& name) {
#ifdef _WIN32
    return fs::path(std::u8string(name.begin(), name.end()));
#else
    return fs::path(name);
#endif
}

ScratchDir::ScratchDir() {
    use_test_zone();
    path_ = fresh_directory("rovarank-test-").string();
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Windows will not remove a read-only file; links are left alone, as
    // their targets may lie outside.
    for (const auto& item : fs::recursive_directory_iterator(path_, ignored)) {
        if (!item.is_symlink(ignored))
            fs::permissions(item.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

void make_directory(const std::string& name) {
    if (!fs::create_directory(utf8_path(name))) test_helper_failure("cannot make " + name);
}
void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream file(utf8_path(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) test_helper_failure("cannot write " + name);
}
std::string read_file(const std::string& path) {
    std::ifstream file(utf8_path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}
MemoryStream::MemoryStream() : path_((fresh_directory("rovarank-stream-") / "report").string()) {
    stream_ = std::fopen(path_.c_str(), "w+b");
    if (stream_ == nullptr) test_helper_failure("cannot open " + path_);
}

MemoryStream::~MemoryStream() {
    std::fclose(stream_);
    std::error_code ignored;
    fs::remove_all(fs::path(path_).parent_path(), ignored);
}
