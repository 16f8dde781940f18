#pragma once
// One set of exit statuses for every r57cli command.
namespace r57::cli {

enum class ExitCode : int {
    Ok = 0,
    Failure = 1,   // the operation ran and failed (board error, refused, ...)
    Usage = 2,     // bad arguments
    NoBoard = 3,   // the board did not answer
    FileError = 4, // unreadable input or unwritable output
    Cancelled = 5, // interrupted by the user
};

inline int toInt(ExitCode code) {
    return static_cast<int>(code);
}

} // namespace r57::cli
