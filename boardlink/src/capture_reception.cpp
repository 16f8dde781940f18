/*
 * Receives a captured image over TCP into a file. receiveCapture binds a listener on the requested
 * port, accepts a connection from the expected board and hands the stream to copyStream. Copying
 * ends when the peer closes, the size limit is hit or the registration's wake descriptor fires.
 * Every wait also watches that descriptor, so an abort from another thread ends the reception with
 * -3. Checked mode waits before binding and opens the file after connecting; unchecked mode opens
 * it first. File errors reach the caller through the request's fileError.
 */
#include "capture_reception.h"

#include "socket.h"
#include "stream_copy.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <sys/socket.h>

namespace r57::boardlink {

namespace {

constexpr int kWaitBeforeBindMs = 1000;
constexpr int kIdleReceives = 5;
constexpr int kIdleSleepMs = 200;

// Owns a FILE opened for binary writing. An explicit close reports whether the buffered bytes
// reached the file, while the destructor's close discards that result.
class File {
public:
    explicit File(const std::string &path) : m_file(std::fopen(path.c_str(), "wb")) {}
    ~File() { close(); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    std::FILE *get() const { return m_file; }
    // False when the buffered bytes could not be written.
    bool close() {
        if (m_file == nullptr) {
            return true;
        }
        const bool ok = std::fclose(m_file) == 0;
        // Clearing the pointer makes the destructor's later close do nothing.
        m_file = nullptr;
        return ok;
    }

private:
    std::FILE *m_file;
};

} // namespace

std::string makeCaptureFileName(const std::tm &t) {
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections; the suffix is always -1.
    std::snprintf(name, sizeof name, "%04d%02d%02d_%02d%02d%02d-%d.Jpg", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1);
    return name;
}

std::string makeCaptureFileName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return makeCaptureFileName(local);
}

int receiveCapture(const ReceptionRequest &request, const ReceptionRegistration &registration,
                   const Tracer &trace) {
    const bool checked = request.checkedSteps;
    // The folder is prefixed as it stands: folder "img" and name "a.Jpg" give "imga.Jpg".
    const std::string path = (request.folder.empty() ? "./" : request.folder) + request.fileName;
    trace("_fullpath:%s\n", path.c_str());
    const auto fileFailed = [&](int error) {
        if (request.fileError != nullptr) {
            *request.fileError = error;
        }
        // File failures return -3 like every other failure; only fileError tells them apart.
        return -3;
    };
    const int wakeFd = registration.wakeFd();
    const auto aborted = [&] {
        trace("reception aborted.\n");
        return -3;
    };
    Socket listener = Socket::tcp();
    if (!registration.valid() || !listener.valid()) {
        return -3;
    }
    // Sleeps 1000 ms on the wake descriptor alone (fd -1), so an abort during the sleep ends it
    // early.
    if (checked && waitFor(-1, 0, wakeFd, kWaitBeforeBindMs) == WaitResult::Woken) {
        return aborted();
    }
    // Catches an abort already recorded on the registration before any socket work starts.
    if (registration.aborted()) {
        return aborted();
    }

    // Reuse: the port may still hold the command connection or an earlier
    // reception's connection in TIME_WAIT.
    setReuseAddress(listener.fd());
    setNonBlocking(listener.fd());
    const int port = request.listenPort;
    const sockaddr_in local = anyAddress(static_cast<uint16_t>(port));
    // Ports outside 1 to 65535, including 0, are never bound. Checked mode stops here, while
    // unchecked mode reports the failure only after opening the file.
    const bool bound =
        port > 0 && port <= 65535 &&
        ::bind(listener.fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
    if (checked && !bound) {
        trace("bind failure.\n");
        return -3;
    }
    // A backlog of 1 suffices, since one board connection is expected.
    const bool listening = bound && ::listen(listener.fd(), 1) == 0;
    if (checked && !listening) {
        trace("listen failure.\n");
        return -3;
    }
    std::unique_ptr<File> file;
    if (!checked) {
        // This family opens the file first and finds a failed bind or listen
        // only when it would receive.
        file = std::make_unique<File>(path);
        if (file->get() == nullptr) {
            const int error = errno;
            trace("file open failure.\n");
            return fileFailed(error);
        }
        // Opening with "wb" has already created or truncated the file, so this failure leaves an
        // empty file behind.
        if (!listening) {
            return -3;
        }
    }

    trace("Waiting for connection ...\n");
    in_addr expected{};
    // An empty or unparsable boardAddress turns filtering off, so any peer is accepted.
    const bool filtered = parseIpv4(request.boardAddress.c_str(), expected);
    Socket data;
    sockaddr_in peer{};
    for (;;) {
        // The timeout is infinite: only a connection, a wake or a failed poll ends this wait.
        const WaitResult waited = waitFor(listener.fd(), POLLIN, wakeFd, -1);
        if (waited == WaitResult::Woken) {
            return aborted();
        }
        socklen_t length = sizeof peer;
        const int fd = waited == WaitResult::Ready
                           ? ::accept4(listener.fd(), reinterpret_cast<sockaddr *>(&peer), &length,
                                       SOCK_NONBLOCK | SOCK_CLOEXEC)
                           : -1;
        if (fd < 0) {
            // Spurious readiness, a connection aborted before accept, or a signal just retries.
            // Any other accept error, or a poll failure (fd stays -1), ends the reception.
            if (waited == WaitResult::Ready &&
                (wouldBlock() || errno == ECONNABORTED || errno == EINTR)) {
                continue;
            }
            if (checked) {
                trace("accept failure.\n");
            }
            return -3;
        }
        Socket candidate(fd);
        if (filtered && peer.sin_addr.s_addr != expected.s_addr) {
            trace("Refused connection from %s\n", dottedAddress(peer.sin_addr).c_str());
            // The refused peer is reset, and the listener keeps waiting for the board.
            candidate.closeAbortive();
            continue;
        }
        data = std::move(candidate);
        break;
    }
    const int peerPort = ntohs(peer.sin_port);
    trace("Connected from %s\n", dottedAddress(peer.sin_addr).c_str());
    if (checked) {
        trace("---\ndatasocket_src _port:%d\n", port);
        trace("dataAddr_dst _port:%d\n---\n", peerPort);
        file = std::make_unique<File>(path);
        if (file->get() == nullptr) {
            const int error = errno;
            trace("file open failure.\n");
            return fileFailed(error);
        }
    }

    // Per-chunk tracing happens only in checked mode.
    const StreamTrace lines{checked ? &trace : nullptr, port, peerPort};
    StreamCopy copy;
    // copyStream reports WriteFailed with EFBIG once the file would pass this limit.
    copy.limit = request.maxFileBytes;
    copyStream(data.fd(), file->get(), wakeFd, lines, copy);
    // The board has closed its side: a few more receives, 200 ms apart,
    // before the reception ends.
    for (int idle = 1; copy.end == StreamEnd::Closed; ++idle) {
        if (waitFor(-1, 0, wakeFd, kIdleSleepMs) == WaitResult::Woken) {
            copy.end = StreamEnd::Aborted;
            break;
        }
        if (idle >= kIdleReceives) {
            break;
        }
        copyStream(data.fd(), file->get(), wakeFd, lines, copy);
    }

    // Only Closed counts as success. Every other end resets the connection, and only a write
    // failure is reported as a file error.
    switch (copy.end) {
    case StreamEnd::Closed:
        break;
    case StreamEnd::Aborted:
        data.closeAbortive();
        return aborted();
    case StreamEnd::ReceiveFailed:
        if (checked) {
            trace("recv failure.\n");
        }
        data.closeAbortive();
        return -3;
    case StreamEnd::WriteFailed:
        trace(copy.error == EFBIG ? "image too large.\n" : "file write failure.\n");
        data.closeAbortive();
        return fileFailed(copy.error);
    }
    // fclose can still fail while flushing the last buffered bytes, so success waits for it.
    if (!file->close()) {
        const int error = errno;
        trace("file write failure.\n");
        return fileFailed(error);
    }
    return 0;
}

} // namespace r57::boardlink
