#pragma once
// The board's side of an image transfer: after the scan time it connects
// from the board's own address back to the PC's port of the capture command
// (retrying until the PC listens) and streams 15 header bytes and the image.
// start, join and the destructor run on the command server's thread; the
// transfer runs on a thread of its own and follows the board state, so a
// cancel or shutdown ends it within a poll slice.
#include "board_state.h"
#include "logger.h"

#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <thread>
#include <vector>

namespace r57::boardsim {

inline constexpr std::size_t kStreamHeaderSize = 15;

// The 15 bytes that precede the image: "DARO", the image size and the word 2,
// little-endian, the checksum, the capture code and a zero.
std::vector<std::uint8_t> streamHeader(std::size_t imageSize);

class ImageSender {
public:
    ImageSender(BoardState &state, const Logger &log, in_addr boardAddress,
                std::shared_ptr<const std::vector<std::uint8_t>> image);
    ~ImageSender();
    ImageSender(const ImageSender &) = delete;
    ImageSender &operator=(const ImageSender &) = delete;

    // Waits for an earlier transfer to end, then starts this one.
    void start(CaptureTicket ticket, sockaddr_in pc);
    void join();

private:
    void run(CaptureTicket ticket, sockaddr_in pc);
    int connectBack(CaptureTicket ticket, const sockaddr_in &pc);
    bool stream(CaptureTicket ticket, int fd);

    BoardState &m_state;
    const Logger &m_log;
    in_addr m_boardAddress;
    std::shared_ptr<const std::vector<std::uint8_t>> m_image;
    std::thread m_thread;
};

} // namespace r57::boardsim
