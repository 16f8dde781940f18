#include "platform/system/large_image_heap.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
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

} // namespace r57::platform
