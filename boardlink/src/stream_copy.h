#pragma once

// The data phase of the image reception: receives the board's stream in
// pieces of up to 4096 bytes and writes it, less its 15 header bytes, to a
// buffered file. Runs on the reception's thread.

#include "tracer.h"

#include <climits>
#include <cstdio>

namespace r57::boardlink {

inline constexpr int kStreamHeaderSize = 15;
inline constexpr int kReceiveChunk = 4096;

enum class StreamEnd { Closed, Aborted, ReceiveFailed, WriteFailed };

// The state of one stream across calls of copyStream.
struct StreamCopy {
    StreamEnd end = StreamEnd::Closed;
    long long total = 0;                      // bytes received, header included
    long long headerLeft = kStreamHeaderSize; // header bytes still to drop
    long long written = 0;                    // bytes that went to the file
    long long limit = LLONG_MAX;              // more than this is refused
    int error = 0;                            // errno behind WriteFailed
};

// What the per-receive trace line shows; trace == nullptr leaves it out.
struct StreamTrace {
    const Tracer *trace = nullptr;
    int sourcePort = 0;
    int peerPort = 0;
};

// Copies until the peer closes (a receive of zero bytes), an error, or wakeFd
// becomes readable, and sets copy.end. A stream that would put more than
// copy.limit bytes in the file ends as WriteFailed with EFBIG. dataFd must be non-blocking. The
// first 15 bytes of the stream are dropped whatever pieces they arrive in.
void copyStream(int dataFd, std::FILE *file, int wakeFd, const StreamTrace &lines,
                StreamCopy &copy);

} // namespace r57::boardlink
