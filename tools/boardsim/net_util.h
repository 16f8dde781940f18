#pragma once
// Small helpers over POSIX sockets shared by the board's LAN pieces.
#include <netinet/in.h>
#include <string>

namespace r57::boardsim {

// Strict dotted-quad text to an address; false for anything else.
bool parseIpv4(const std::string &text, in_addr &out);
std::string dotted(in_addr address);
std::string endpoint(const sockaddr_in &address); // "a.b.c.d:port"
sockaddr_in makeAddress(in_addr address, std::uint16_t port);
std::string errnoText(int error);

} // namespace r57::boardsim
