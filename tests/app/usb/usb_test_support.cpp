/*
 * Builds a board drive inside a prepared drive tree: a board folder with cmd/ beneath it,
 * registered as the simulated drive labelled R-57. Its helpers set or query the hidden attribute
 * of cmd/ and read or write whole files there.
 */
#include "usb_test_support.h"

#include "platform/drives/hidden_attribute.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace r57::testing {

namespace fs = std::filesystem;

BoardFolder::BoardFolder() {
    const fs::path board = m_tree.path() / "board";
    fs::create_directories(board / "cmd");
    m_rootPath = board.string() + "/";
    m_roots = m_tree.roots();
    m_roots.simulatedDrives = "R-57=" + board.string();
}

void BoardFolder::setHidden(bool hidden) const {
    std::error_code ec;
    if (!platform::setFolderHidden(cmd(), hidden, ec)) {
        throw std::runtime_error("cannot set the hidden attribute: " + ec.message());
    }
}

bool BoardFolder::hidden() const {
    std::error_code ec;
    // An attribute that cannot be read counts as not hidden.
    return platform::isFolderHidden(cmd(), ec).value_or(false);
}

void BoardFolder::write(const char *name, const std::vector<std::uint8_t> &bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::vector<std::uint8_t>> BoardFolder::read(const char *name) const {
    std::ifstream in(file(name), std::ios::binary);
    // nullopt only when the file cannot be opened; an empty file yields an empty vector.
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace r57::testing
