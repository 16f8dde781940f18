#pragma once
// Writing a composed scan to a file, as it stands after the capture (the
// board's own aspect, the projection where the composition put it): what
// r57cli's compose and capture write. Calling thread.
#include "image/composition/compose_scan.h"
#include "output/file_type.h"
#include "output/output_source.h"
#include "output/save_image_file.h"

#include <filesystem>
#include <optional>
#include <string>

namespace r57::output {

struct SaveReport {
    SaveOutcome outcome = SaveOutcome::MergeFailed;
    int systemError = 0;  // errno when the file could not be made or written
    std::string pdfError; // the PDF library's account, when it had one
    int width = 0;        // the image written
    int height = 0;
};

// What a save of the scan starts from; the scan must outlive it. With
// `freeLayers` the merge lets go of the layers. `text`, when given, is placed
// on the composition as the PDF's text layer.
OutputSource composedScanSource(image::ComposedScan &scan, bool freeLayers,
                                const text::ScreenshotText *text = nullptr);

// Merges, scales and writes. With `freeLayers` the layers go as soon as they
// are merged (nothing shows them afterwards), which keeps the memory peak to
// the merged image and the output. A PDF has `text`'s words as its text layer.
SaveReport SaveComposedScan(image::ComposedScan &scan, const std::filesystem::path &path,
                            FileTypeCode type, bool freeLayers,
                            const text::ScreenshotText *text = nullptr);

// The image a save writes, as PNG bytes (for a clipboard); nothing when it
// could not be made.
std::optional<std::string> composedPng(image::ComposedScan &scan, bool freeLayers);

// The reason of a failed save in a few words ("No space left on device",
// the PDF library's error), empty when there is none to give.
std::string saveFailureReason(const SaveReport &report);

} // namespace r57::output
