/*
 * Returns the version text compiled in by the build and turns it into the short caption shown to
 * the user.
 */
#include "platform/system/version.h"

namespace r57::platform {

std::string fileVersionText() {
#ifdef R57_VERSION_TEXT
    return R57_VERSION_TEXT;
#else
    return {};
#endif
}

std::string versionCaption(std::string_view fileVersion) {
    const std::size_t first = fileVersion.find('.');
    if (first != std::string_view::npos) {
        const std::size_t second = fileVersion.find('.', first + 1);
        if (second != std::string_view::npos) {
            fileVersion = fileVersion.substr(0, second);
        }
    }
    return "V" + std::string(fileVersion);
}

std::string versionCaption() {
    return versionCaption(fileVersionText());
}

} // namespace r57::platform
