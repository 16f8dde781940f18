#include "file_type.h"

namespace r57::output {

std::string_view fileTypeExtension(FileTypeCode type) {
    switch (type) {
    case FileTypeCode::Jpeg:
        return ".JPG";
    case FileTypeCode::Png:
        return ".PNG";
    default:
        return ".PDF";
    }
}

} // namespace r57::output
