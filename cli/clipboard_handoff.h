#pragma once
// r57cli --copy: the image onto the desktop's clipboard from a process that
// ends right after. A clipboard is served by the process that set it, so
// the image is handed to one that stays: on Wayland wl-copy; on X11
// r57cli's own holder (image/png and the saved file as text/uri-list), else
// xclip. The holder stays until another program takes the clipboard.
// Main thread.
#include "ports/clipboard.h"

#include <filesystem>
#include <string>

namespace r57::cli {

// This build has the holder (r57cli's Qt module).
void setOwnClipboardHolder(bool available);

class DesktopClipboard final : public ports::Clipboard {
public:
    std::string offerImage(const std::string &png, const std::filesystem::path &savedFile) override;
};

} // namespace r57::cli
