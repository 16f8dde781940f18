#include "image_compose.h"

#include "image/board_image.h"
#include "image/read_image_file.h"
#include "output/file_type.h"
#include "output/save_image_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace r57::cli {
namespace {

using image::ProjectionCorners;

nlohmann::json cornersJson(const ProjectionCorners &c) {
    nlohmann::json a = nlohmann::json::array();
    for (const image::Point &p : c.p)
        a.push_back({p.x, p.y});
    return a;
}

// Loads, whitens and detects, as the image window does with a received scan.
ExitCode loadAndDetect(const std::filesystem::path &file, int markColour, bool wide,
                       image::BoardImage &board, ProjectionCorners &corners, std::ostream &err,
                       unsigned *foundMarks = nullptr) {
    std::string message;
    const int loaded = image::LoadBoardImage(file, {}, board, &message);
    if (loaded != image::kLoadOk) {
        err << "r57cli: " << message << "\n";
        return ExitCode::FileError;
    }
    image::WhitenBoardImage(board.body);
    if (image::Detect(board.body, markColour, wide, corners, foundMarks) != 0) {
        err << "r57cli: the detection of the projected area could not run on " << file.string()
            << "\n";
        return ExitCode::Failure;
    }
    return ExitCode::Ok;
}

} // namespace

ExitCode runDetect(const DetectOptions &options, std::ostream &out, std::ostream &err) {
    image::BoardImage board;
    ProjectionCorners corners;
    unsigned found = 0;
    const ExitCode code =
        loadAndDetect(options.image, options.markColour, options.wide, board, corners, err, &found);
    if (code != ExitCode::Ok)
        return code;
    nlohmann::json missing = nlohmann::json::array();
    for (std::string_view name : image::missingMarkNames(found))
        missing.push_back(name);
    out << nlohmann::json{{"corners", cornersJson(corners)}, {"missing", missing}}.dump() << "\n";
    return ExitCode::Ok;
}

ExitCode runCompose(const ComposeOptions &options, std::ostream &out, std::ostream &err) {
    const std::optional<output::FileTypeCode> kind =
        output::fileTypeForName(options.output.string());
    if (!kind) {
        err << "r57cli: the output name must end in .jpg, .jpeg, .png or .pdf: "
            << options.output.string() << "\n";
        return ExitCode::Usage;
    }

    image::BoardImage board;
    ProjectionCorners detected;
    ExitCode code =
        loadAndDetect(options.board, options.markColour, options.wide, board, detected, err);
    if (code != ExitCode::Ok)
        return code;

    image::Raster screenshot;
    if (options.screenshotRaster != nullptr) {
        screenshot = *options.screenshotRaster;
    } else if (const image::ReadResult shot = image::readImageFile(options.screenshot, screenshot);
               shot.status != image::ReadStatus::Ok) {
        err << "r57cli: " << shot.message << "\n";
        return ExitCode::FileError;
    }

    // A wide board opens unsqueezed; any other board counts as squeezed but
    // keeps its own aspect ratio.
    const bool aspectSqueezed = !options.wide;
    const double loadedWidth = board.loadedWidth;
    const double loadedHeight = board.loadedHeight;
    image::ComposeRequest request;
    // Handed over, so the screenshot is freed as soon as it is warped.
    request.screenshot = std::make_shared<const image::Raster>(std::move(screenshot));
    request.detected = detected;
    request.display = image::FitDisplaySize(
        kAssumedScreenWidth, kAssumedScreenHeight,
        image::displayAspectRatio(loadedWidth, loadedHeight, options.wide, aspectSqueezed));
    image::Composition composition;
    image::ComposeProjection(std::move(board), std::move(request), composition);

    output::OutputSource source;
    // The layers are merged once; freeing them then keeps the board and the
    // projection out of memory while the output is scaled and written.
    source.merge = [&composition] {
        std::optional<image::Raster> merged = output::MergeLayers(composition);
        composition.base.reset();
        composition.handwriting.reset();
        composition.projection = {};
        composition.header = {};
        composition.footer = {};
        return merged;
    };
    source.loadedWidth = loadedWidth;
    source.loadedHeight = loadedHeight;
    source.modelVariant = options.wide ? "W" : "";
    source.aspectSqueezed = aspectSqueezed;
    output::SaveHooks hooks;
    std::string pdfError;
    hooks.pdfError = [&](const std::string &m) { pdfError = m; };
    int fileError = 0;
    hooks.fileError = [&](int error) { fileError = error; };
    int width = 0;
    int height = 0;
    hooks.prepared = [&](const image::Raster &result) {
        width = result.width();
        height = result.height();
    };
    const output::SaveOutcome saved =
        output::SaveImageFile(source, options.output, *kind, std::string(), hooks);
    switch (saved) {
    case output::SaveOutcome::Saved:
    case output::SaveOutcome::Cancelled:
        break;
    case output::SaveOutcome::MergeFailed:
        err << "r57cli: the layers could not be merged\n";
        return ExitCode::Failure;
    case output::SaveOutcome::SizeFailed:
        err << "r57cli: the output image could not be made\n";
        return ExitCode::Failure;
    case output::SaveOutcome::WriteFailed:
        err << "r57cli: could not write " << options.output.string();
        if (fileError != 0)
            err << ": " << std::generic_category().message(fileError);
        else if (!pdfError.empty())
            err << " (" << pdfError.substr(0, pdfError.find_last_not_of('\n') + 1) << ")";
        err << "\n";
        return ExitCode::FileError;
    }
    const ProjectionCorners used = composition.corners;
    if (options.json)
        out << nlohmann::json{{"corners", cornersJson(used)},
                              {"detected", cornersJson(detected)},
                              {"width", width},
                              {"height", height}}
                   .dump()
            << "\n";
    return ExitCode::Ok;
}

} // namespace r57::cli
