#pragma once
// The rules of a board connection that both front ends apply: the address
// and port checks, the default port, the password text and the board list.
// Pure; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace r57::capture {

inline constexpr int DefaultBoardPort = 60001;

// How the board is reached. The settings file keeps it as a number
// (ConnectMethod); a number not named here reaches the board over USB.
enum class ConnectionMode : int { Automatic = 0, Usb = 1, Network = 2 };

// Digits and dots only, exactly three dots, 7 to 15 characters.
bool addressLooksValid(std::string_view address);
// 0 to 65535.
bool portInRange(int port);
// Up to nine decimal digits (leading zeros allowed); an empty text is 0.
// nullopt for any other text: the password dialog then uses 0, which the
// board refuses.
std::optional<int> passwordFromText(std::string_view text);
// The entries of the valid part of a board list ("a;b;"), each cut to 24
// characters; text after the last ";" is ignored.
std::vector<std::string> splitBoardList(std::string_view list);

} // namespace r57::capture
