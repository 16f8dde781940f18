#pragma once
// Output formats by their numbers. JPEG and PNG keep the numbers of the
// image file formats; any number other than 2 and 5 is written as PDF.
#include <cstdint>
#include <optional>
#include <string_view>

namespace r57::output {

enum class FileTypeCode : std::int16_t { Jpeg = 2, Png = 5, Pdf = 11 };

// Result codes of the writers.
inline constexpr int kWriteOk = 0;
inline constexpr int kWriteFailed = 8;

// ".JPG" for 2, ".PNG" for 5, ".PDF" for any other code.
std::string_view fileTypeExtension(FileTypeCode type);

// The format a file name asks for by its extension, in any case: .jpg or
// .jpeg, .png, .pdf; nothing for any other name.
std::optional<FileTypeCode> fileTypeForName(std::string_view name);

} // namespace r57::output
