#pragma once
// Where the encoders put their bytes. write() returns false once the bytes
// could not be stored; an encoder then stops and reports failure.
#include <cstddef>

namespace r57::output {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const void *bytes, std::size_t size) = 0;
};

} // namespace r57::output
