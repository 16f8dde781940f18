#pragma once
// A fresh folder for one test, removed with everything in it afterwards, and
// whole-file reads and writes for what the tests put in it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace r57::testing {

class TempFolder {
public:
    // Under base (the system's temporary folder when empty), named
    // prefix-XXXXXX. Throws when the folder cannot be made.
    explicit TempFolder(std::string_view prefix = "r57-test", std::filesystem::path base = {});
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    // Names of everything in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path m_path;
};

void writeBytes(const std::filesystem::path &file, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string readBytes(const std::filesystem::path &file);

} // namespace r57::testing
