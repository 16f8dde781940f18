#pragma once
// A folder of the fuzz target's own for the files it writes, removed when
// the process ends normally. In memory (/dev/shm) when there is one: the
// rewrites sync their files, which on a disk makes each run take
// milliseconds.
#include "temp_folder.h"

#include <filesystem>
#include <string>

class FuzzScratch : public r57::testing::TempFolder {
public:
    explicit FuzzScratch(const char *name)
        : TempFolder(std::string("r57-fuzz-") + name, memoryFolder()) {}

private:
    static std::filesystem::path memoryFolder() {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        return std::filesystem::is_directory(memory, error) ? memory : std::filesystem::path{};
    }
};
