/*
 * Helpers for IPv4 text and socket addresses. Addresses stay in network byte order inside in_addr,
 * while endpoint and makeAddress convert the port, so callers pass and read ports as plain
 * numbers.
 */
#include "net_util.h"

#include <arpa/inet.h>
#include <system_error>

namespace r57::boardsim {

bool parseIpv4(const std::string &text, in_addr &out) {
    // inet_pton accepts only the four-part dotted form, unlike inet_aton.
    return ::inet_pton(AF_INET, text.c_str(), &out) == 1;
}

std::string dotted(in_addr address) {
    // INET_ADDRSTRLEN fits the longest dotted form plus its terminator.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

std::string endpoint(const sockaddr_in &address) {
    return dotted(address.sin_addr) + ":" + std::to_string(ntohs(address.sin_port));
}

sockaddr_in makeAddress(in_addr address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr = address;
    a.sin_port = htons(port);
    return a;
}

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

} // namespace r57::boardsim
