#pragma once
// Where the encoders put their bytes. write() returns false once the bytes
// could not be stored; an encoder then stops and reports failure.
#include <cstddef>
#include <string>

namespace r57::output {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const void *bytes, std::size_t size) = 0;
};

// The bytes kept in memory (a small image for the clipboard).
class MemorySink final : public ByteSink {
public:
    bool write(const void *data, std::size_t size) override {
        bytes.append(static_cast<const char *>(data), size);
        return true;
    }
    std::string bytes;
};

} // namespace r57::output
