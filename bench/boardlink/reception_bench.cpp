// Receives a 64 MiB stream over loopback into a file, data phase only (no
// 1000 ms wait before listening, no idle second at the end):
//   BM_LibraryReception - the library's reception loop (non-blocking receives
//                         that wait with poll on the socket and the abort
//                         descriptor, header rule, write checks, trace off);
//   BM_PlainCopy        - blocking recv of 4096 bytes and fwrite, nothing else.
// Both read from a sender thread that writes 1 MiB at a time.

#include "reception_registration.h"
#include "socket.h"
#include "stream_copy.h"
#include "tracer.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace r57::boardlink;

constexpr size_t kStreamSize = size_t{64} << 20;
constexpr size_t kSendPiece = size_t{1} << 20;

// A connected loopback pair: the sender thread streams kStreamSize bytes and
// closes; the caller gets the accepted socket.
class LoopbackStream {
public:
    LoopbackStream() {
        Socket listener = Socket::tcp();
        in_addr loopback{};
        loopback.s_addr = htonl(INADDR_LOOPBACK);
        sockaddr_in local = makeAddress(loopback, 0);
        socklen_t length = sizeof local;
        if (::bind(listener.fd(), reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
            ::listen(listener.fd(), 1) != 0 ||
            ::getsockname(listener.fd(), reinterpret_cast<sockaddr *>(&local), &length) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        m_sender = std::thread([local] {
            Socket out = Socket::tcp();
            if (::connect(out.fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local) !=
                0) {
                return;
            }
            static const std::vector<char> piece(kSendPiece, 'x');
            for (size_t sent = 0; sent < kStreamSize;) {
                const ssize_t n = ::send(out.fd(), piece.data(),
                                         std::min(kSendPiece, kStreamSize - sent), MSG_NOSIGNAL);
                if (n <= 0) {
                    return;
                }
                sent += static_cast<size_t>(n);
            }
        });
        m_data = Socket(::accept(listener.fd(), nullptr, nullptr));
    }
    ~LoopbackStream() { m_sender.join(); }
    LoopbackStream(const LoopbackStream &) = delete;
    LoopbackStream &operator=(const LoopbackStream &) = delete;
    int fd() const { return m_data.fd(); }

private:
    std::thread m_sender;
    Socket m_data;
};

std::string outputPath() {
    return std::filesystem::temp_directory_path() / "boardlink-bench.out";
}

void finish(benchmark::State &state, double seconds, long long received) {
    state.SetIterationTime(seconds);
    if (received != static_cast<long long>(kStreamSize)) {
        state.SkipWithError("stream incomplete");
    }
}

void BM_LibraryReception(benchmark::State &state) {
    ::setenv("BOARDLINK_TRACE", "0", 1);
    const Tracer trace;
    const ReceptionRegistration registration(0);
    for (auto _ : state) {
        LoopbackStream stream;
        setNonBlocking(stream.fd());
        const auto start = std::chrono::steady_clock::now();
        std::FILE *file = std::fopen(outputPath().c_str(), "wb");
        StreamCopy copy;
        copyStream(stream.fd(), file, registration.wakeFd(), StreamTrace{&trace, 1, 2}, copy);
        std::fclose(file);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        finish(state, took.count(), copy.end == StreamEnd::Closed ? copy.total : -1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamSize));
}

void BM_PlainCopy(benchmark::State &state) {
    for (auto _ : state) {
        LoopbackStream stream;
        const auto start = std::chrono::steady_clock::now();
        std::FILE *file = std::fopen(outputPath().c_str(), "wb");
        char buffer[4096];
        long long total = 0;
        for (;;) {
            const ssize_t n = ::recv(stream.fd(), buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            std::fwrite(buffer, 1, static_cast<size_t>(n), file);
            total += n;
        }
        std::fclose(file);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        finish(state, took.count(), total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamSize));
}

BENCHMARK(BM_LibraryReception)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
