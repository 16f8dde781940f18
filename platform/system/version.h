#pragma once
// The program's version, compiled in from the build (FileVersion text such as
// "3.0.2.0"). Any thread.
#include <string>
#include <string_view>

namespace r57::platform {

// FileVersion text of this build; empty when the build gave none.
std::string fileVersionText();

// "V" followed by `fileVersion` cut before its second "."; "3.0.2.0" gives
// "V3.0", a text without a second "." is kept whole, an empty one gives "V".
std::string versionCaption(std::string_view fileVersion);

// versionCaption(fileVersionText()): the caption of LabelVerTitle.
std::string versionCaption();

} // namespace r57::platform
