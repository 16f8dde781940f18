#pragma once
// r57cli print: a saved image on one landscape page of a printer, as the
// image window prints (same print code, no dialog). Calling thread.
#include "exit_codes.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace r57::cli {

struct PrintCommandOptions {
    std::filesystem::path image;
    std::string printer; // empty: the default printer
    int copies = 1;
};

ExitCode runPrint(const PrintCommandOptions &options, std::ostream &err);

} // namespace r57::cli
