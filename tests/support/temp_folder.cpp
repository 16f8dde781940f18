/*
 * Creates a uniquely named folder with mkdtemp and deletes it, with its contents, on destruction.
 * It also offers sorted listing and whole-file binary reads and writes. The folder exists from
 * construction on, so a test can write into path() at once.
 */
#include "temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace r57::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view prefix, fs::path base) {
    if (base.empty()) {
        base = fs::temp_directory_path();
    }
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the six trailing X in place, so pattern itself ends up holding the created
    // folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a failed removal just leaves the
    // folder behind.
    fs::remove_all(m_path, ignored);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(m_path)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator order is unspecified, so sorting makes the list comparable against
    // expected names.
    std::sort(names.begin(), names.end());
    return names;
}

void writeBytes(const fs::path &file, std::string_view bytes) {
    // trunc discards any earlier content; a failed open or write is not reported.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the range is empty and an empty
    // string results.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace r57::testing
