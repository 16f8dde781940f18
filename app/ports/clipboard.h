#pragma once
// The desktop's clipboard, for a capture copied without a window (r57cli
// --copy). The program's image window copies through Qt itself.
#include <filesystem>
#include <string>

namespace r57::ports {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Offers `png` as image/png and, when `savedFile` is not empty, that
    // file as text/uri-list. Empty when the clipboard holds them, else why
    // not, in a few words.
    virtual std::string offerImage(const std::string &png,
                                   const std::filesystem::path &savedFile) = 0;
};

} // namespace r57::ports
