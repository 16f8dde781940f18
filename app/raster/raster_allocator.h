#pragma once
// The allocator of image pixels. Large buffers are aligned to the system's
// large pages and advised to use them (see platform/system/large_image_heap.h),
// and elements are left unwritten when no value is given: a decoder or a
// filter that writes every pixel then pays for no fill it overwrites.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace r57::image {

namespace detail {
inline constexpr std::size_t kLargeBuffer = std::size_t{4} << 20;
void *allocateLargeBuffer(std::size_t bytes);
void freeLargeBuffer(void *buffer, std::size_t bytes) noexcept;
} // namespace detail

template <class T> class RasterAllocator {
public:
    using value_type = T;

    RasterAllocator() = default;
    template <class U> RasterAllocator(const RasterAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::kLargeBuffer)
            return static_cast<T *>(detail::allocateLargeBuffer(bytes));
        return static_cast<T *>(::operator new(bytes));
    }
    void deallocate(T *p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::kLargeBuffer)
            detail::freeLargeBuffer(p, bytes);
        else
            ::operator delete(p);
    }

    // Default-initialised, so bytes made without a value are left unwritten.
    template <class U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const RasterAllocator &, const RasterAllocator &) { return true; }
};

} // namespace r57::image
