#pragma once
// One-page PDF: A4 landscape (842 x 595 points), the image scaled to fit in
// whole-percent steps and centred, all streams compressed (the image as
// PNG-filtered rows with /Predictor 15). The document is built in memory and written through a
// temporary file in the target's folder that is renamed over the target only on success. Runs on
// the calling thread (the GUI thread in the program); the callbacks are called on that thread.
#include "output/file_type.h"
#include "output/pdf_page.h"
#include "raster/raster.h"
#include "text/recognised_word.h"

#include <filesystem>
#include <functional>
#include <string>

namespace r57::output {

struct PdfCallbacks {
    // Called after each row of pixels has been collected (rowsDone from 1 to
    // rowCount). Return false to cancel: nothing is written and WritePdfFile
    // returns kWriteOk; the caller knows it cancelled and treats the image as
    // unsaved. May process pending events. Empty: never cancels.
    std::function<bool(int rowsDone, int rowCount)> progress;
    // Receives "ERROR: error_no=%04X, detail_no=%d\n" when the PDF library
    // (or writing the file) fails; the program shows it titled "PDF error"
    // before its own save failure message. Empty: not reported.
    std::function<void(const std::string &message)> error;
    // Receives errno when the file could not be created or written, after
    // `error`. Empty: not reported.
    std::function<void(int systemError)> fileError;
};

// kWriteOk (0) when the file was written or the progress callback cancelled,
// kWriteFailed (8) when the document was not made or not written. Large
// images are deflated on two threads (band_deflate.h). `words`, in the image's pixels, become the
// page's invisible text layer (pdf_text_layer.h); without words the page has no text.
int WritePdfFile(const std::filesystem::path &path, const image::Raster &image,
                 const PdfCallbacks &callbacks = {}, const text::PlacedWords &words = {});

// The same page from a PNG or JPEG file. An 8-bit RGB PNG that is not
// interlaced keeps its compressed image data, checked to inflate to exactly
// its rows, as the image stream; progress is called once, for all rows.
// Any other file is decoded and written as WritePdfFile does. kWriteFailed
// also when the file cannot be read.
int WritePdfFileFromPng(const std::filesystem::path &path, const std::filesystem::path &png,
                        const PdfCallbacks &callbacks = {}, const text::PlacedWords &words = {});

} // namespace r57::output
