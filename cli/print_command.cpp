#include "print_command.h"

#include "image/codecs/read_image_file.h"
#include "qt_module.h"

#include <string>

namespace r57::cli {

ExitCode runPrint(const PrintCommandOptions &options, std::ostream &err) {
    image::Raster picture;
    const image::ReadResult read = image::readImageFile(options.image, picture);
    if (read.status != image::ReadStatus::Ok) {
        err << "r57cli: " << read.message << "\n";
        return ExitCode::FileError;
    }
    // The file is read before Qt is loaded: a bad file costs no start of Qt.
    std::string failure;
    const QtModuleEntries *qt = loadQtModule(failure);
    if (qt == nullptr) {
        err << failure << "\n";
        return ExitCode::Failure;
    }
    return qt->printPicture(picture, options, err);
}

} // namespace r57::cli
