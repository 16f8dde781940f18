#pragma once
// "-o -": the image on standard output, for a pipe (`... -o - --type png |
// wl-copy`). It is written first to a private temporary file of its type,
// which the writers' atomic save needs, then copied out. Main thread.
#include <filesystem>
#include <string>

namespace r57::cli {

inline constexpr const char *kStandardOutputName = "-";

// Where the image is written before it goes out: a file named for `type`
// (jpg, png or pdf) in a new private folder. Empty, with `error` set, when
// standard output is a terminal or carries JSON too (`json`), the type is
// missing or the folder could not be made.
std::filesystem::path stageStandardOutput(const std::string &type, bool json, std::string &error);

// Copies the staged file to standard output and removes its folder. False
// when the bytes could not all be written (a reader that went away).
bool sendStagedToStandardOutput(const std::filesystem::path &staged);

// Removes the staged file's folder without sending it (after a failure).
void dropStaged(const std::filesystem::path &staged);

// The staged file of one command: sent once, or removed with its folder
// when the command ends without sending it. Empty: nothing staged.
class StagedOutput {
public:
    explicit StagedOutput(std::filesystem::path file) : m_file(std::move(file)) {}
    ~StagedOutput() {
        if (!m_file.empty())
            dropStaged(m_file);
    }
    StagedOutput(const StagedOutput &) = delete;
    StagedOutput &operator=(const StagedOutput &) = delete;

    bool send() {
        const std::filesystem::path file = std::move(m_file);
        m_file.clear();
        return sendStagedToStandardOutput(file);
    }

private:
    std::filesystem::path m_file;
};

} // namespace r57::cli
