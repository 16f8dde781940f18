#pragma once
// Reads the start of a small file on the board's drive with plain system
// reads (no stream buffer between the device and the bytes). Any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace r57::platform {

// Fills `bytes` from the start of the file, as far as the file reaches.
// nullopt when the file cannot be opened; a read that fails part-way gives 0,
// so that half a file is never taken for a whole one.
std::optional<std::size_t> readFileStart(const std::string &path, std::span<std::uint8_t> bytes);

} // namespace r57::platform
