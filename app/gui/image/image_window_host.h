#pragma once
// What the image window reads from and asks of the program around it: the
// main window's working values it needs, the screen, and the questions and
// messages it shows. Filled by whoever builds the window set, so that the
// image window does not depend on the main window. GUI thread only.
#include "output/file_type.h"
#include "raster/raster.h"

#include <QPoint>
#include <QSize>

#include <filesystem>
#include <functional>
#include <string>

namespace r57::image {

struct ImageWindowInputs {
    char ModelVariant = 0; // 'W' for a wide board
    int BoardValue1 = 0;   // header height
    int BoardValue3 = 0;   // footer height
    int MarkColourIndex = 0;
    int MonitorIndex = 0;
    bool ShutdownPending = false;
    QPoint mainWindowPosition;
};

struct ImageWindowHost {
    std::function<ImageWindowInputs()> inputs;
    // Defaults: message boxes titled with the confirmation caption.
    std::function<bool(const std::string &)> askYesNo;
    std::function<void(const std::string &)> showMessage;
    // Takes the projector screenshot with the main window and the marks out
    // of the picture (ProjectorCapture): true when taken. Unset: no live grab.
    std::function<bool(Raster &screenshot)> captureProjector;
    // Puts the main window back on top (the full-screen view covers it).
    std::function<void()> raiseMain;
    // Saving: the main window's save folder and type (updated by the save
    // dialog), its board model text, and its buttons (off while saving).
    std::filesystem::path *SaveFolder = nullptr;
    output::FileTypeCode *SaveFileType = nullptr;
    std::function<std::string()> modelText;
    std::function<void(bool)> enableMainButtons;
    // The album menu: the album window and a new album (unset: disabled).
    std::function<void()> showAlbum;
    std::function<void()> newAlbum;
    // The shown album page's look was stored, so its thumbnail is out of date.
    std::function<void(const std::filesystem::path &album, int number)> albumPageStored;
};

} // namespace r57::image
