#pragma once
// Shell special folders by their Windows numbers, on this system's folders.
// Any thread.
#include <string>

namespace r57::config {

inline constexpr int kCsidlPersonal = 5;       // the user's documents
inline constexpr int kCsidlCommonAppData = 35; // the common application data

// The folder's path without a trailing separator; empty when the folder is
// unknown or the number is not one of the above.
std::string GetSpecialFolderPath(int folder);

} // namespace r57::config
