#pragma once
// The DOS hidden attribute of a folder, the turn token between the PC and
// the board. On a FAT mount it is the real attribute (FAT ioctls); elsewhere
// it lives in the extended attribute user.DOSATTRIB as hex text ("0x2").
// Any thread; the board and the PC may act on the same folder at once.
#include <optional>
#include <string>
#include <system_error>

namespace r57::platform {

inline constexpr unsigned DosAttributeHidden = 0x2;

// True/false, or nothing with ec set (missing folder, unreadable attribute,
// filesystem without user extended attributes).
std::optional<bool> isFolderHidden(const std::string &path, std::error_code &ec);

// Sets the attributes to hidden alone, or to normal. False with ec set on failure.
bool setFolderHidden(const std::string &path, bool hidden, std::error_code &ec);

} // namespace r57::platform
