/*
 * Delivers a captured image to the PC on a worker thread. run waits out the simulated scan, opens
 * a TCP connection back from the board's address, and streams a 15-byte header followed by the
 * image. It then reports the result through finishCapture. Every stage rechecks the capture ticket
 * between short waits, so a cancel or shutdown ends the thread quickly. Only one thread is held at
 * a time, because start joins the previous one first. The image buffer is shared read-only through
 * a shared_ptr.
 */
#include "image_sender.h"

#include "board_request.h"
#include "net_util.h"
#include "unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace r57::boardsim {

namespace {

constexpr int kSliceMs = 100; // longest wait before the ticket is checked again
constexpr auto kRetryPause = std::chrono::milliseconds(50);
constexpr std::size_t kChunk = 64 * 1024;
constexpr auto kStallLimit = std::chrono::seconds(30); // PC stopped reading

// Writes the value little-endian: 0x00012345 becomes 45 23 01 00.
void putLe32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

std::vector<std::uint8_t> streamHeader(std::size_t imageSize) {
    std::vector<std::uint8_t> header(kStreamHeaderSize, 0);
    header[0] = 'D';
    header[1] = 'A';
    header[2] = 'R';
    header[3] = 'O';
    putLe32(header, 4, static_cast<std::uint32_t>(imageSize));
    putLe32(header, 8, 2);
    header[13] = 6;
    // The checksum is filled in last because it covers every other byte, including the size, the
    // word 2 and the code. Byte 14 stays zero.
    header[12] = packetChecksum(header, 12);
    return header;
}

ImageSender::ImageSender(BoardState &state, const Logger &log, in_addr boardAddress,
                         std::shared_ptr<const std::vector<std::uint8_t>> image)
    : m_state(state), m_log(log), m_boardAddress(boardAddress), m_image(std::move(image)) {
}

// Joining here keeps the thread from touching members after destruction. The wait ends once the
// transfer completes or its ticket stops being current.
ImageSender::~ImageSender() {
    join();
}

void ImageSender::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ImageSender::start(CaptureTicket ticket, sockaddr_in pc) {
    // By the time start runs, handle has already made the older ticket stale, so the previous
    // thread exits within a poll slice and this join is short.
    join();
    m_thread = std::thread([this, ticket, pc] { run(ticket, pc); });
}

void ImageSender::run(CaptureTicket ticket, sockaddr_in pc) {
    if (!m_state.waitScanned(ticket)) {
        m_log.info("capture ended before the image went out");
        return;
    }
    // When not connecting back, the capture is finished as successful right after the scan time.
    if (!m_state.behaviour().connectBack) {
        m_log.info("scan done; not connecting back (--no-connect-back)");
        m_state.finishCapture(ticket, true);
        return;
    }
    const int fd = connectBack(ticket, pc);
    // -2 means the ticket ended, so BoardState already holds the outcome and nothing more is
    // reported.
    if (fd == -2) {
        return; // cancelled or shutting down
    }
    if (fd < 0) {
        m_log.error("the PC never accepted the image connection to " + endpoint(pc));
        m_state.finishCapture(ticket, false);
        return;
    }
    UniqueFd connection(fd);
    m_log.info("image connection open to " + endpoint(pc));
    // On a false return, stream has either called finishCapture itself or found the ticket no
    // longer current.
    if (!stream(ticket, connection.get())) {
        return;
    }
    ::shutdown(connection.get(), SHUT_WR);
    // The write side is shut first so the PC sees the end of the stream. finishCapture comes only
    // after the socket is closed, so status shows the transfer until then.
    connection.reset();
    m_state.finishCapture(ticket, true);
}

// The connected descriptor, -1 when the PC did not listen within the limit,
// -2 when the capture ended meanwhile.
int ImageSender::connectBack(CaptureTicket ticket, const sockaddr_in &pc) {
    // Attempts repeat until connectSeconds have passed. Each attempt uses a fresh non-blocking
    // socket, waits up to 1 s in 100 ms poll slices for the connect, then pauses 50 ms before the
    // next try.
    const auto limit =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(m_state.behaviour().connectSeconds));
    int attempts = 0;
    while (Clock::now() < limit) {
        if (!m_state.current(ticket)) {
            return -2;
        }
        ++attempts;
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd.valid()) {
            m_log.error("socket: " + errnoText(errno));
            return -1;
        }
        // Leave from the board's own address, as a board on the LAN would.
        const sockaddr_in local = makeAddress(m_boardAddress, 0);
        // Binding to port 0 sets the source address while letting the kernel pick the local port.
        if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
            m_log.error("bind for the image connection: " + errnoText(errno));
            return -1;
        }
        int result = ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&pc), sizeof pc);
        int error = result == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            pollfd p{fd.get(), POLLOUT, 0};
            // ETIMEDOUT stays if the socket never became writable within 1 s or the ticket ended
            // during the wait. Once it is writable, SO_ERROR holds the connect result, with 0
            // meaning connected.
            error = ETIMEDOUT;
            for (int waited = 0; waited < 1000 && m_state.current(ticket); waited += kSliceMs) {
                if (::poll(&p, 1, kSliceMs) > 0) {
                    socklen_t length = sizeof error;
                    ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length);
                    break;
                }
            }
        }
        if (error == 0) {
            m_log.info("connected back after " + std::to_string(attempts) + " attempt(s)");
            // release hands ownership of the descriptor to run, which wraps it in its own
            // UniqueFd.
            return fd.release();
        }
        // A failed attempt's socket is closed by its UniqueFd at the end of the iteration.
        if (!m_state.sleepFor(ticket, kRetryPause)) {
            return -2;
        }
    }
    return -1;
}

bool ImageSender::stream(CaptureTicket ticket, int fd) {
    const std::vector<std::uint8_t> &image = *m_image;
    std::vector<std::uint8_t> header = streamHeader(image.size());
    const std::size_t total = header.size() + image.size();
    const bool abort = m_state.behaviour().abortStream;
    // With abortStream, only half of the header plus image is sent. A 15-byte header and a
    // 985-byte image give total 1000 and end 500.
    const std::size_t end = abort ? total / 2 : total;
    // Maps a stream offset into either the header or the image.
    const auto byteAt = [&](std::size_t offset) {
        return offset < header.size() ? header.data() + offset
                                      : image.data() + (offset - header.size());
    };
    std::size_t sent = 0;
    auto lastProgress = Clock::now();
    m_state.setTransferred(ticket, 0);
    while (sent < end) {
        if (!m_state.current(ticket)) {
            m_log.info("image stream stopped: the capture ended");
            return false;
        }
        // Header and the start of the image go out in one piece, so the PC's
        // first receive holds more than the header.
        std::size_t piece = std::min(kChunk, end - sent);
        std::vector<std::uint8_t> first;
        const std::uint8_t *data = byteAt(sent);
        // While the header is unfinished, a temporary buffer holds the rest of the header plus up
        // to kChunk image bytes. At sent 0 with a large image, that is 15 + 65536 = 65551 bytes,
        // capped at end minus sent.
        if (sent < header.size()) {
            first.assign(header.begin() + static_cast<std::ptrdiff_t>(sent), header.end());
            const std::size_t fromImage = std::min(image.size(), kChunk);
            first.insert(first.end(), image.begin(),
                         image.begin() + static_cast<std::ptrdiff_t>(fromImage));
            piece = std::min(first.size(), end - sent);
            data = first.data();
        }
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a signal.
        const ssize_t n = ::send(fd, data, piece, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            lastProgress = Clock::now();
            // The fraction is taken against total even when aborting, so an aborted stream stops
            // near 0.5, which status reports as 89.
            m_state.setTransferred(ticket, static_cast<double>(sent) / static_cast<double>(total));
            continue;
        }
        // When the socket is full, the loop waits up to 100 ms for room and rechecks the ticket.
        // It gives up after 30 s without any progress.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (Clock::now() - lastProgress > kStallLimit) {
                m_log.error("the PC stopped reading the image");
                m_state.finishCapture(ticket, false);
                return false;
            }
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, kSliceMs);
            continue;
        }
        m_log.error("image stream failed: " + errnoText(errno));
        m_state.finishCapture(ticket, false);
        return false;
    }
    // An aborted stream also returns true, so run half-closes the socket and finishes the capture
    // as successful.
    if (abort) {
        m_log.info("image stream aborted after " + std::to_string(sent) + " of " +
                   std::to_string(total) + " bytes (--abort-stream)");
    } else {
        m_log.info("image sent: " + std::to_string(total) + " bytes");
    }
    return true;
}

} // namespace r57::boardsim
