/*
 * Gives each test a fresh folder under the system's temporary directory and clears it away
 * afterwards. File names are joined to that folder's path, and the destructors use error codes so
 * that a failed cleanup does not throw.
 */
#include "TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vesk::test {

namespace stdfs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (stdfs::temp_directory_path() / "vesk-test-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so it needs a writable, null-terminated buffer, which
    // then holds the real path.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Folders made read-only by a test must be writable again to be removed.
    for (auto it = stdfs::recursive_directory_iterator(path_, ec);
         !ec && it != stdfs::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator enters a folder only on the next increment, so the rights added here
        // already apply when it does.
        stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    }
    // The iterator yields only what is inside, not the folder itself.
    stdfs::permissions(path_, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    stdfs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    const stdfs::path full = *this / name;
    stdfs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    // A missing file leaves this empty, just as an empty file does; exists() tells them apart.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::exists(const std::string& name) const {
    return stdfs::exists(*this / name);
}

void TempDir::mkdir(const std::string& name) const {
    stdfs::create_directories(*this / name);
}

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(stdfs::current_path().string()) {}

CurrentDirectoryGuard::~CurrentDirectoryGuard() {
    std::error_code ec;
    stdfs::current_path(saved_, ec);
}

}  // namespace vesk::test
