/*
 * Builds the 15-byte request that the command exchange sends, with its code, password byte and
 * one-byte checksum.
 */
#include "board_request.h"

#include <cstddef>

namespace r57::boardlink {

BoardRequest buildRequest(CommandCode code, int password) {
    BoardRequest request{'D', 'A', 'R', 'O', 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
    const bool takesPassword = code != CommandCode::ShowPassword && code != CommandCode::ModelName;
    request[13] = static_cast<uint8_t>(code);
    // Only the low 8 bits of the password are sent; for example, 300 sends 44.
    request[14] = takesPassword ? static_cast<uint8_t>(static_cast<unsigned>(password) & 0xFFu) : 0;
    unsigned sum = 0;
    for (int i = 0; i < kRequestSize; ++i) {
        if (i != 12) {
            sum += request[static_cast<std::size_t>(i)];
        }
    }
    // The checksum keeps only the low byte of the sum of the 14 other bytes. Byte 12 is still 0
    // while they are added.
    request[12] = static_cast<uint8_t>(sum & 0xFFu);
    return request;
}

} // namespace r57::boardlink
