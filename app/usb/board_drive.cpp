/*
 * Finds the board's removable drive by exact label match against BoardLabels, and builds paths in
 * its exchange folder by plain concatenation.
 */
#include "board_drive.h"

#include "platform/drives/drive_list.h"
#include "ports/usb_protocol.h"

namespace r57::usb {

std::optional<BoardDrive> searchBoardDrive(const platform::DriveRoots &roots) {
    for (const auto &drive : platform::listRemovableDrives(roots)) {
        if (!drive.label) {
            continue;
        }
        // The first drive matching any model wins; drives with other labels are skipped.
        for (const char *model : BoardLabels) {
            if (*drive.label == model) {
                return BoardDrive{drive.root, *drive.label};
            }
        }
    }
    return std::nullopt;
}

// No separator is added, so root must already end in '/'.
std::string boardFolder(const std::string &root) {
    return root + BoardFolderName;
}

std::string boardFile(const std::string &root, const char *name) {
    return boardFolder(root) + name;
}

} // namespace r57::usb
