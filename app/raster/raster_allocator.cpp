#include "raster/raster_allocator.h"

#include "platform/system/large_image_heap.h"

namespace r57::image::detail {

void *allocateLargeBuffer(std::size_t bytes) {
    // Aligned, so that the advice covers the whole buffer but its last part.
    void *buffer = ::operator new (bytes, std::align_val_t{platform::kLargePageBytes});
    platform::preferLargePages(buffer, bytes);
    return buffer;
}

void freeLargeBuffer(void *buffer, std::size_t) noexcept {
    ::operator delete (buffer, std::align_val_t{platform::kLargePageBytes});
}

} // namespace r57::image::detail
