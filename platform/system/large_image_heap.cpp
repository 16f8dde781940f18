#include "platform/system/large_image_heap.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace r57::platform {

void keepLargeImageBuffersInHeap() {
#if defined(__GLIBC__)
    // Buffers up to 256 MB come from the heap, and up to 512 MB of free heap
    // is kept: the largest working image (a warp at twice a 4K screenshot's
    // size) is below that.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
}

void returnLargeImageBuffersAtOnce() {
#if defined(__GLIBC__)
    // A fixed threshold also stops the C library from raising it each time a
    // mapped buffer is freed, which would keep the next images in the heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void preferLargePages(void *buffer, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t page = kLargePageBytes;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + size) & ~(page - 1);
    if (first < end) {
        // Advice only: where it is refused the buffer works as before.
        (void)madvise(static_cast<char *>(buffer) + (first - start), end - first, MADV_HUGEPAGE);
    }
#else
    (void)buffer;
    (void)size;
#endif
}

} // namespace r57::platform
