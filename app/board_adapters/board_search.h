#pragma once
// The LAN board search behind the settings dialog's list button: list the
// boards that answer the broadcast, ask each for its model and keep those
// whose model starts with "R-". Plain C++; it blocks for the library's
// listening time, so the dialog runs it on a worker thread. Thread-safe as
// long as the calls it is given are.
#include <string>
#include <vector>

namespace r57::adapters {

// The two board library calls the search uses; tests substitute them.
struct BoardSearchCalls {
    int (*list)(char *list, int *length);
    int (*type)(const char *address, int localPort, char *model, int *length);
};

BoardSearchCalls boardLinkSearchCalls();

// Entries "address (model)"; when none qualifies, notFoundText alone.
std::vector<std::string> searchBoards(const BoardSearchCalls &calls, int localPort,
                                      const std::string &notFoundText);

} // namespace r57::adapters
