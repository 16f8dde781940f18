#pragma once
// Keeps the program's large image buffers in the heap once freed, so that the
// next warp or merge of the same size reuses them instead of paying the
// system's page faults on fresh memory every time (a 2400 x 1800 reshape
// spends most of its time there otherwise). Call once at start, before any
// thread starts. Does nothing where the C library has no such setting.
#include <cstddef>

namespace r57::platform {

void keepLargeImageBuffersInHeap();

// The opposite, for a process that makes each large image once (r57cli):
// every buffer from 1 MB up is mapped on its own and given back to the system
// the moment it is freed, so freed images never add to the peak memory. Call
// once at start, before any thread starts.
void returnLargeImageBuffersAtOnce();

// Asks the system to back a large image buffer, not yet written, with large
// pages: a 2400 x 1800 image then costs a handful of page faults instead of
// thousands, which is most of a whole-process compose's time. Only the
// buffer's whole large pages are affected. Does nothing where the system
// has no such advice.
void preferLargePages(void *buffer, std::size_t size);

// The size of those large pages (x86-64 and arm64 with 4 KB base pages).
inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

} // namespace r57::platform
