/*
 * Turns an output source into a saved file. SaveImageFile merges and scales through
 * MakeOutputImage and lets the prepared hook see the result. For a PDF it scales the source's
 * words to the output size. It then hands everything to WriteOutputFile, which picks the raster or
 * the PDF writer. Every failure except a cancel passes through one reporting lambda, so each shows
 * the error text once.
 */
#include "save_image_file.h"

#include "output/raster_writer.h"
#include "text/word_placement.h"

namespace r57::output {

int WriteOutputFile(const std::filesystem::path &path, const image::Raster &image,
                    FileTypeCode type, const SaveHooks &hooks, bool &cancelled,
                    const text::PlacedWords &words) {
    // Cleared first so that a raster write, which cannot be cancelled, never reports a stale true.
    cancelled = false;
    if (type == FileTypeCode::Jpeg || type == FileTypeCode::Png) {
        int systemError = 0;
        const int written = WriteRasterFile(path, image, type, &systemError);
        // The errno is passed on only when the writer set one; the return value alone still
        // decides success.
        if (systemError != 0 && hooks.fileError) {
            hooks.fileError(systemError);
        }
        return written;
    }
    PdfCallbacks callbacks;
    callbacks.error = hooks.pdfError;
    callbacks.fileError = hooks.fileError;
    // Wraps the caller's progress hook so that a false answer is recorded in `cancelled`; with no
    // hook the export always continues.
    callbacks.progress = [&](int rowsDone, int rowCount) {
        if (hooks.pdfProgress && !hooks.pdfProgress(rowsDone, rowCount)) {
            cancelled = true;
            return false;
        }
        return true;
    };
    return WritePdfFile(path, image, callbacks, words);
}

SaveOutcome SaveImageFile(const OutputSource &source, const std::filesystem::path &path,
                          FileTypeCode type, const std::string &saveErrorText,
                          const SaveHooks &hooks) {
    // Shows saveErrorText and passes the outcome through, so each failing return is one
    // expression.
    const auto fail = [&](SaveOutcome outcome) {
        if (hooks.message) {
            hooks.message(saveErrorText);
        }
        return outcome;
    };
    OutputImage output = MakeOutputImage(source);
    if (output.status == OutputImageStatus::MergeFailed) {
        return fail(SaveOutcome::MergeFailed);
    }
    if (output.status == OutputImageStatus::SizeFailed) {
        return fail(SaveOutcome::SizeFailed);
    }
    if (hooks.prepared) {
        hooks.prepared(output.image);
    }
    text::PlacedWords words;
    // The factors map the words from merged-image pixels to the output size: a 2400-wide merge
    // saved 1200 wide scales x by 0.5. Raster types get no words.
    if (type == FileTypeCode::Pdf && source.words) {
        words = text::scaleWords(source.words(),
                                 static_cast<double>(output.image.width()) / output.mergedWidth,
                                 static_cast<double>(output.image.height()) / output.mergedHeight);
    }
    bool cancelled = false;
    const int written = WriteOutputFile(path, output.image, type, hooks, cancelled, words);
    // Cancel is checked before the write result, so it returns without the failure message.
    if (cancelled) {
        return SaveOutcome::Cancelled;
    }
    return written == kWriteOk ? SaveOutcome::Saved : fail(SaveOutcome::WriteFailed);
}

} // namespace r57::output
