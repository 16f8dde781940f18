#pragma once
// The save core: merge the layers, scale to the output size, write the file
// as the type says. Reports its own failures through the hooks. Calling
// thread (the GUI thread in the program); the hooks run on it.
#include "output/file_type.h"
#include "output/output_source.h"
#include "output/pdf_writer.h"

#include <filesystem>
#include <functional>
#include <string>

namespace r57::output {

enum class SaveOutcome {
    Saved,
    Cancelled,   // the PDF export was cancelled: nothing written, no message
    MergeFailed, // nothing written
    SizeFailed,  // the output size was unusable; nothing written
    WriteFailed, // the writer failed; an earlier file of that name is untouched
};

struct SaveHooks {
    // Shows a message (titled MsgConfirmation); receives the save failure text.
    std::function<void(const std::string &text)> message;
    // Shows the PDF library's error (titled "PDF error") before the failure text.
    std::function<void(const std::string &text)> pdfError;
    // Receives errno when the output file could not be created or written.
    std::function<void(int systemError)> fileError;
    // Called after each row collected for a PDF; false cancels.
    std::function<bool(int rowsDone, int rowCount)> pdfProgress;
    // Sees the output image just before it is written.
    std::function<void(const image::Raster &output)> prepared;
};

// JPEG and PNG go to the raster writer, every other type to the PDF writer
// (with `words`, in the image's pixels, as its text layer).
// kWriteOk or kWriteFailed as the writers answer; `cancelled` tells a
// cancelled PDF from a written one.
int WriteOutputFile(const std::filesystem::path &path, const image::Raster &image,
                    FileTypeCode type, const SaveHooks &hooks, bool &cancelled,
                    const text::PlacedWords &words = {});

// Every outcome but Saved and Cancelled has shown `saveErrorText`
// (MsgFileSaveErr) through hooks.message.
SaveOutcome SaveImageFile(const OutputSource &source, const std::filesystem::path &path,
                          FileTypeCode type, const std::string &saveErrorText,
                          const SaveHooks &hooks);

} // namespace r57::output
